// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "tables/dbf_error.h"
#include "tables/failure_latch.h"

#include <QString>

#include <cstdint>

namespace tarvok::tables {

// Why a daily file could not be written, in the operator's words. The
// language file sets them; the defaults are the built-in Russian texts.
struct FailureCauses {
    QString accessDenied = QStringLiteral("нет доступа");
    QString noSpace = QStringLiteral("нет места на диске");
    QString tooLarge = QStringLiteral("превышен размер файла");
    QString notFound = QStringLiteral("папка не найдена");
    QString damaged = QStringLiteral("файл повреждён");
    QString other = QStringLiteral("ошибка ввода-вывода");
    // A fault of the program itself (an exception), not of the disk.
    QString unexpected = QStringLiteral("непредвиденная ошибка");

    const QString& of(const Error& error) const;
};

// What a daily-file writer tells the operator about one failure episode.
// The cause comes before the file's name, so that an entry cut to the
// journal's 90 characters still keeps the reason; the full path and the
// system's own words go to standard error (logWriteFailure).
struct RecordingTexts {
    QString failed;  // %1 the cause, %2 the file's name
    QString late;    // %1 the count written late
    QString dropped; // %1 the count dropped for want of room
    FailureCauses causes;

    // failed with the cause and the name of the file at path (no folder).
    QString failure(const QString& cause, const QString& path) const;
    // late, then "; " and dropped when records were dropped.
    QString recovery(std::uint64_t written, std::uint64_t droppedCount) const;
};

// format ("… %1 (%2)") with the cause and the name of the file at path, no
// folder: the cause comes first, as in every failure the operator is told.
QString failureText(const QString& format, const QString& cause, const QString& path);

// One line on standard error for a maintainer: what failed ("shift report")
// and the engine's message, which names the full path and the system's
// reason.
void logFailure(const QString& what, const QString& detail) noexcept;
// The same for a writer: what was not written.
void logWriteFailure(const QString& what, const QString& detail) noexcept;

// The operator's text of error on the file at path; the engine's message
// goes to standard error. what names the writer there ("archive").
QString writeFailureText(const QString& what, const RecordingTexts& texts, const Error& error,
                         const QString& path);

// An exception while recording (a fault of the program, not of the disk),
// reported like a failed write of the file at path, once per episode.
void reportUnexpected(FailureLatch& latch, const QString& what, const RecordingTexts& texts,
                      const QString& path) noexcept;

} // namespace tarvok::tables
