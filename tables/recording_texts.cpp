// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "tables/recording_texts.h"

#include <QFileInfo>

#include <cstdio>

namespace tarvok::tables {

// Maps an engine error to the operator's cause. Io errors are split further by the platform's
// refusal, so a read-only folder and a full disk read differently. NotFound gives notFound whether
// it comes as the engine's code or as the platform's refusal. Io refusals None and Other, and any
// code not listed, all give other.
const QString& FailureCauses::of(const Error& error) const
{
    using Failure = platform::RawFile::Failure;
    switch (error.code) {
    case Error::Code::NotFound:
        return notFound;
    case Error::Code::InvalidFile:
    case Error::Code::EmptyLayout:
    case Error::Code::TooManyRecords:
        return damaged;
    case Error::Code::Io:
        switch (error.refusal) {
        case Failure::AccessDenied:
        case Failure::NotAFile: // a folder where the file should be
            return accessDenied;
        case Failure::NoSpace:
            return noSpace;
        case Failure::TooLarge:
            return tooLarge;
        case Failure::NotFound:
            return notFound;
        case Failure::None:
        case Failure::Other:
            break;
        }
        return other;
    default:
        return other;
    }
}

// The two-argument arg fills %1 and %2 in one pass, so a % sign inside the cause is not replaced
// again. Only the file's name is kept: logs/day.dbf gives day.dbf.
QString failureText(const QString& format, const QString& cause, const QString& path)
{
    return format.arg(cause, QFileInfo(path).fileName());
}

QString RecordingTexts::failure(const QString& cause, const QString& path) const
{
    return failureText(failed, cause, path);
}

// With late "%1 late", dropped "%1 lost", 12 written and 3 dropped this gives "12 late; 3 lost";
// with 0 dropped it gives only "12 late".
QString RecordingTexts::recovery(std::uint64_t written, std::uint64_t droppedCount) const
{
    QString text = late.arg(written);
    if (droppedCount > 0)
        text += QStringLiteral("; ") + dropped.arg(droppedCount);
    return text;
}

// The function is noexcept, so any throw from formatting or encoding is caught here rather than
// ending the program.
void logFailure(const QString& what, const QString& detail) noexcept
{
    try {
        const QByteArray line =
            (QStringLiteral("tarvok: %1: %2\n").arg(what, detail)).toLocal8Bit();
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    } catch (...) {
        // Only a log line; the operator has been told already.
    }
}

void logWriteFailure(const QString& what, const QString& detail) noexcept
{
    try {
        logFailure(what + QStringLiteral(" not written"), detail);
    } catch (...) {
        // As above.
    }
}

// Logs first, then builds the text: the maintainer's line carries the engine's full message, while
// the operator gets only the cause and the file's name.
QString writeFailureText(const QString& what, const RecordingTexts& texts, const Error& error,
                         const QString& path)
{
    logWriteFailure(what, error.message);
    return texts.failure(texts.causes.of(error), path);
}

// The early return also keeps the log line to one per episode, which latch.failed alone would not
// do.
void reportUnexpected(FailureLatch& latch, const QString& what, const RecordingTexts& texts,
                      const QString& path) noexcept
{
    try {
        if (latch.reported())
            return;
        logWriteFailure(what, QStringLiteral("unexpected exception"));
        latch.failed(texts.failure(texts.causes.unexpected, path));
    } catch (...) {
        // Nothing more can be told; the records are still held.
    }
}

} // namespace tarvok::tables
