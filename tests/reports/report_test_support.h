// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "reports/report.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <optional>
#include <vector>

namespace tarvok::testing {

// Records held in memory: one list of texts per record, in field order.
class ListSource : public reports::RecordSource {
public:
    ListSource(QStringList fields, std::vector<QStringList> rows)
        : m_fields(std::move(fields)), m_rows(std::move(rows))
    {
    }
    bool first() override
    {
        m_at = 0;
        return m_at < m_rows.size();
    }
    bool next() override { return ++m_at < m_rows.size(); }
    QString text(const QString& field) const override
    {
        const qsizetype i = m_fields.indexOf(field);
        return i < 0 || m_at >= m_rows.size() ? QString() : m_rows[m_at].at(i);
    }

private:
    QStringList m_fields;
    std::vector<QStringList> m_rows;
    std::size_t m_at = 0;
};

// The Text primitives of a page, in drawing order.
inline QList<reports::Primitive> textsOf(const reports::Page& page)
{
    QList<reports::Primitive> out;
    for (const reports::Primitive& p : page.items)
        if (p.kind == reports::Primitive::Kind::Text)
            out.append(p);
    return out;
}

inline QStringList stringsOf(const reports::Page& page)
{
    QStringList out;
    for (const reports::Primitive& p : textsOf(page))
        out.append(p.text);
    return out;
}

// Runs a tool; its standard output, or a null string when it cannot run.
inline QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF as pdftotext lays it out, pages separated by form feeds;
// a null string when it cannot be read.
inline QString pdfText(const QString& pdf)
{
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// A run of build/tarvok-report; status -1 when it did not end normally.
struct CliRun {
    int status = -1;
    QString out, err;
};

// tarvok-report as cron runs it, in workDir.
inline CliRun report(const QStringList& args, const QString& workDir = QDir::tempPath())
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.start(qEnvironmentVariable("TARVOK_BUILD_DIR") + QStringLiteral("/tarvok-report"), args);
    CliRun r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Names, sizes, times and contents of a folder's entries: what "nothing
// written" compares.
inline QStringList snapshot(const QString& dir)
{
    QStringList out;
    for (const QFileInfo& f :
         QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QFile file(f.filePath());
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        out.append(QStringLiteral("%1 %2 %3 %4")
                       .arg(f.fileName())
                       .arg(f.size())
                       .arg(f.lastModified().toMSecsSinceEpoch())
                       .arg(QString::fromLatin1(bytes.toHex())));
    }
    return out;
}

// The CUPS queue of cups-pdf that scripts/cups_pdf_queue.sh adds, and the
// folder its PDFs land in; nullopt when lpstat does not list the queue.
struct CupsPdfQueue {
    QString queue, spool;
};

inline std::optional<CupsPdfQueue> cupsPdfQueue()
{
    CupsPdfQueue q{
        qEnvironmentVariable("TARVOK_CUPS_QUEUE", QStringLiteral("tarvok-pdf")),
        qEnvironmentVariable("TARVOK_CUPS_PDF_DIR", QStringLiteral("/var/spool/cups-pdf/tarvok"))};
    if (!runTool(QStringLiteral("lpstat"), {QStringLiteral("-p")}).contains(q.queue))
        return std::nullopt;
    return q;
}

inline void removeSpooled(const CupsPdfQueue& q, const QStringList& pattern)
{
    for (const QString& name : QDir(q.spool).entryList(pattern))
        QFile::remove(QDir(q.spool).filePath(name));
}

// The path of the first spooled PDF matching pattern once it is whole, or
// empty after a minute. cups-pdf writes in place: the file is whole once
// pdfinfo reads it.
inline QString waitForSpooled(const CupsPdfQueue& q, const QStringList& pattern)
{
    for (int waited = 0; waited < 600; ++waited) {
        const QStringList found = QDir(q.spool).entryList(pattern);
        if (!found.isEmpty()) {
            const QString path = QDir(q.spool).filePath(found.first());
            if (!runTool(QStringLiteral("pdfinfo"), {path}).isEmpty())
                return path;
        }
        QThread::msleep(100);
    }
    return {};
}

// tarvok-report sent to queue q (--printer appended to args), and the whole
// PDF cups-pdf made of the job, found by pattern; pdf is empty when the run
// failed or nothing came. PDFs left under pattern by an earlier run are
// removed first, so that the one found is this run's.
struct QueuedRun {
    CliRun run;
    QString pdf;
};

inline QueuedRun reportToQueue(const CupsPdfQueue& q, const QStringList& args,
                               const QStringList& pattern)
{
    removeSpooled(q, pattern);
    QueuedRun r{report(args + QStringList{QStringLiteral("--printer"), q.queue}), {}};
    if (r.run.status == 0)
        r.pdf = waitForSpooled(q, pattern);
    return r;
}

} // namespace tarvok::testing
