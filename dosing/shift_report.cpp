// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "dosing/shift_report.h"

#include "dosing/dose_recorder.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "tables/daily_files.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace tarvok::dosing {

namespace {

using tables::MaybeError;

// Field numbers of the protocol layout, looked up once per file (files of
// other writers may order their fields differently).
struct Columns {
    // Each index is looked up by field name, so a file whose fields are in another order still
    // reads correctly.
    int time, dat, hour, min, dozator, codMat, skorZad, regDoz, ves;
    explicit Columns(const tables::DbfTable& t)
        : time(t.fieldIndex(u"TIME")), dat(t.fieldIndex(u"DAT")), hour(t.fieldIndex(u"HOUR")),
          min(t.fieldIndex(u"MIN")), dozator(t.fieldIndex(u"DOZATOR")),
          codMat(t.fieldIndex(u"COD_MAT")), skorZad(t.fieldIndex(u"SKOR_ZAD")),
          regDoz(t.fieldIndex(u"REG_DOZ")), ves(t.fieldIndex(u"VES"))
    {
    }
};

// Copies the record under the cursor through the indices that Columns found for this table.
DoseRow readRow(const tables::DbfTable& t, const Columns& c)
{
    DoseRow r;
    r.time = t.text(c.time);
    r.date = t.date(c.dat);
    r.hour = t.integer(c.hour);
    r.minute = t.integer(c.min);
    r.dozator = t.text(c.dozator);
    r.codMat = t.text(c.codMat);
    r.skorZad = t.integer(c.skorZad);
    r.regDoz = t.text(c.regDoz);
    r.ves = t.integer(c.ves);
    return r;
}

// An empty value writes a blank field rather than 0, so blank numbers stay blank in the working
// table.
MaybeError setNumber(tables::DbfTable& t, int field, const std::optional<std::int64_t>& value)
{
    return value ? t.setInteger(field, *value) : t.setBlank(field);
}

// Reads a whole table through its cursor (filter and order as set).
QList<DoseRow> readAll(tables::DbfTable& table)
{
    QList<DoseRow> rows;
    const Columns c(table);
    // first() is false for an empty table or one whose filter hides every record, and then nothing
    // is appended.
    for (bool more = table.first(); more; more = table.next())
        rows.append(readRow(table, c));
    return rows;
}

QString numberText(const std::optional<std::int64_t>& value)
{
    // A blank number reads as empty text, not "0".
    return value ? QString::number(*value) : QString();
}

Gathered failed(ShiftFailure failure)
{
    Gathered g;
    g.status = Gathered::Status::Failed;
    g.failure = std::move(failure);
    return g;
}

ShiftRun failedRun(ShiftFailure failure)
{
    // The run's message is the table layer's own text for the failure.
    ShiftRun run{ShiftRun::Status::Failed, failure.detail(), std::move(failure)};
    return run;
}

} // namespace

QString protocolPath(const QString& dir, const QDate& day)
{
    return platform::joinPath(dir, tables::DailyFileName(QStringLiteral("doz_"), day));
}

Gathered gatherShift(const QString& dir, const QDate& day, int shift, TimeWindow& bounds)
{
    // An empty list means the shift number has no parts, for example 4; the fault text names that
    // number.
    const QList<ShiftPart> parts = shiftParts(shift);
    if (parts.isEmpty())
        return failed(
            {std::nullopt, protocolPath(dir, day), QStringLiteral("no shift %1").arg(shift)});
    Gathered result;
    // The day's own file is checked before any part is read, so a missing day gives DayMissing for
    // every shift, even if the day before exists.
    if (!QFile::exists(protocolPath(dir, day))) {
        result.status = Gathered::Status::DayMissing;
        return result;
    }
    tables::DbfTable rapView;
    for (const ShiftPart& part : parts) {
        const QString path = protocolPath(dir, day.addDays(part.dayOffset));
        // Only optional parts may be skipped; a required file that is missing fails at open().
        if (part.optional && !QFile::exists(path))
            continue;
        // bounds is written before the filter is built from it. Because the data module shares it,
        // it keeps the window of the last part read, including the failing part when open() fails.
        bounds = part.window;
        rapView.setPath(path);
        // On failure the rows gathered so far are dropped: failed() returns a fresh Gathered.
        if (MaybeError e = rapView.open(tables::OpenMode::Read))
            return failed({std::move(e), path, {}});
        rapView.setFilter(timeFilter(bounds));
        result.rows.append(readAll(rapView));
        rapView.close();
        // The filter is cleared after close(), so the table starts the next part unfiltered until
        // the new window is set.
        rapView.setFilter({});
    }
    return result;
}

WorkingTable::WorkingTable(QString dir) : m_dir(std::move(dir))
{
    // The path is set once; CreateTemp deletes the same file and creates it anew.
    m_table.setPath(platform::joinPath(m_dir, tableName()));
}

WorkingTable::~WorkingTable()
{
    // Runs on every exit, exceptions included, so neither tmp file outlives the object.
    remove();
}

MaybeError WorkingTable::CreateTemp()
{
    // The table is closed before its file is deleted, so the file is not held open.
    m_table.close();
    QFile::remove(m_table.path());
    return m_table.create(DoseRecorder::fields(), tables::CreateOptions{true});
}

MaybeError WorkingTable::append(const QList<DoseRow>& rows)
{
    // Opened for writing on each call. For each row the fields are set in turn, and the first
    // error skips the remaining steps.
    if (MaybeError e = m_table.open(tables::OpenMode::ReadWrite))
        return e;
    const Columns c(m_table);
    for (const DoseRow& r : rows) {
        m_table.beginRecord();
        MaybeError e = m_table.setText(c.time, r.time);
        if (!e)
            e = r.date ? m_table.setDate(c.dat, *r.date) : m_table.setBlank(c.dat);
        if (!e)
            e = setNumber(m_table, c.hour, r.hour);
        if (!e)
            e = setNumber(m_table, c.min, r.minute);
        if (!e)
            e = m_table.setText(c.dozator, r.dozator);
        if (!e)
            e = m_table.setText(c.codMat, r.codMat);
        if (!e)
            e = setNumber(m_table, c.skorZad, r.skorZad);
        if (!e)
            e = m_table.setText(c.regDoz, r.regDoz);
        if (!e)
            e = setNumber(m_table, c.ves, r.ves);
        if (!e)
            e = m_table.post();
        // Rows posted before the failing one stay in the table; the table is closed and that row's
        // error is returned.
        if (e) {
            m_table.close();
            return e;
        }
    }
    // The result of close() is returned, so an error while closing still reaches the caller.
    return m_table.close();
}

MaybeError WorkingTable::openOrdered()
{
    if (MaybeError e = m_table.open(tables::OpenMode::Read))
        return e;
    return m_table.setOrder(u"COD_MAT");
}

void WorkingTable::remove()
{
    m_table.close();
    // Both files are deleted by name. A failed delete, for example of a file that was never
    // created, is ignored.
    QFile::remove(platform::joinPath(m_dir, tableName()));
    QFile::remove(platform::joinPath(m_dir, indexName()));
}

DoseRowSource::DoseRowSource(QList<DoseRow> rows) : m_rows(std::move(rows))
{
    // Compares the QString codes by their numeric Unicode values. The stable sort keeps equal
    // codes in the order they were gathered, as openOrdered promises for the working table.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const DoseRow& a, const DoseRow& b) { return a.codMat < b.codMat; });
}

bool DoseRowSource::first()
{
    // Restarts at the first row; false when there are no rows.
    m_at = 0;
    return !m_rows.isEmpty();
}

bool DoseRowSource::next()
{
    // Stops at the end and never moves past it, so further next() calls stay false and text()
    // returns empty text.
    if (m_at < m_rows.size())
        ++m_at;
    return m_at < m_rows.size();
}

QString DoseRowSource::text(const QString& field) const
{
    if (m_at >= m_rows.size())
        return {};
    const DoseRow& r = m_rows[m_at];
    if (field == u"COD_MAT")
        return r.codMat;
    if (field == u"VES")
        return numberText(r.ves);
    if (field == u"REG_DOZ")
        return r.regDoz;
    if (field == u"TIME")
        return r.time;
    // The date is formatted by shownDate; a blank date is empty text.
    if (field == u"DAT")
        return r.date ? platform::shownDate(*r.date) : QString();
    if (field == u"HOUR")
        return numberText(r.hour);
    if (field == u"MIN")
        return numberText(r.minute);
    if (field == u"DOZATOR")
        return r.dozator;
    if (field == u"SKOR_ZAD")
        return numberText(r.skorZad);
    // Names not handled above read as empty text.
    return {};
}

QString ShiftFailure::detail() const
{
    // With no table error, detail() is the program's own fault text.
    if (!error)
        return fault;
    // The engine says nothing about a header length of 0: name the file.
    return error->message.isEmpty() ? QDir::toNativeSeparators(path) : error->message;
}

QString failureMessage(const ShiftTexts& texts, const ShiftFailure& failure)
{
    // The full detail is logged before the operator's shorter text is built.
    tables::logFailure(QStringLiteral("shift report"), failure.detail());
    // A table error chooses its cause through causes.of; a program fault uses the unexpected
    // cause.
    const QString& cause =
        failure.error ? texts.causes.of(*failure.error) : texts.causes.unexpected;
    return tables::failureText(texts.failed, cause, failure.path);
}

QString missingDayMessage(const ShiftTexts& texts, const QString& dateText)
{
    // For example, rapName + " " + "05.01.2024" + " " + absent gives one line with the date in the
    // middle.
    return texts.rapName + u' ' + dateText + u' ' + texts.absent;
}

dosing::ShiftReportTexts reportTexts(const ShiftTexts& texts, const QString& dateText, int shift)
{
    dosing::ShiftReportTexts r;
    r.name = texts.rapName + u' ' + dateText;
    // Shift numbers start at 1: shift 2 takes index 1. Out of range, for example shift 4, the
    // period is empty.
    r.period = texts.shifts.value(shift - 1);
    r.kodm = texts.kodm;
    r.regm = texts.regm;
    r.vves = texts.vves;
    r.kalosh = texts.kalosh;
    r.autoRow = texts.autoRow;
    r.handRow = texts.handRow;
    r.allRow = texts.allRow;
    return r;
}

namespace {

ShiftRun notShown(const Gathered& g, const ShiftTexts& texts, const QString& dateText)
{
    // A missing day gets its message; any other status is reported as a failure.
    if (g.status == Gathered::Status::DayMissing)
        return {ShiftRun::Status::DayMissing, missingDayMessage(texts, dateText), {}};
    return failedRun(g.failure);
}

reports::PreparedReport prepareShift(QList<DoseRow> rows, const ShiftTexts& texts,
                                     const QString& dateText, int shift)
{
    // The source re-sorts the rows stably by COD_MAT.
    DoseRowSource source(std::move(rows));
    return reports::prepare(dosing::shiftTemplate(),
                            dosing::shiftVariables(reportTexts(texts, dateText, shift)), source);
}

} // namespace

ShiftRun runShiftReport(const QString& dir, const QDate& day, int shift, TimeWindow& bounds,
                        const ShiftTexts& texts, const QString& dateText,
                        const std::function<void(const reports::PreparedReport&)>& show)
{
    // The check comes before the working table exists, so a missing day leaves any tmp files
    // untouched.
    if (!QFile::exists(protocolPath(dir, day)))
        return {ShiftRun::Status::DayMissing, missingDayMessage(texts, dateText), {}};
    WorkingTable temp(dir); // removed on every way out, exceptions included
    const QString tempPath = temp.table().path();
    if (MaybeError e = temp.CreateTemp())
        return failedRun({std::move(e), tempPath, {}});
    // gatherShift checks the day again and may also fail; either way temp's destructor removes the
    // files.
    const Gathered g = gatherShift(dir, day, shift, bounds);
    if (g.status != Gathered::Status::Ok)
        return notShown(g, texts, dateText);
    if (MaybeError e = temp.append(g.rows))
        return failedRun({std::move(e), tempPath, {}});
    if (MaybeError e = temp.openOrdered())
        return failedRun({std::move(e), tempPath, {}});
    // The report reads what the working table holds, in its order.
    const reports::PreparedReport report =
        prepareShift(readAll(temp.table()), texts, dateText, shift);
    // The table is closed before show(); temp removes both files once show() returns or throws.
    temp.table().close();
    show(report);
    // A default ShiftRun has status Shown.
    return {};
}

PreparedShift prepareShiftInMemory(const QString& dir, const QDate& day, int shift,
                                   const ShiftTexts& texts, const QString& dateText)
{
    // A local window, so the data module's shared bounds are left unchanged and no working table
    // is touched.
    TimeWindow bounds;
    Gathered g = gatherShift(dir, day, shift, bounds);
    if (g.status != Gathered::Status::Ok)
        return {notShown(g, texts, dateText), {}};
    return {{}, prepareShift(std::move(g.rows), texts, dateText, shift)};
}

} // namespace tarvok::dosing
