// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "dosing/shift_report_layout.h"
#include "dosing/time_window.h"
#include "reports/report.h"
#include "tables/dbf_table.h"
#include "tables/recording_texts.h"

#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace tarvok::dosing {

// One dose as the shift report copies it from a protocol file (ZAD is not
// copied). Blank number and date fields stay blank.
struct DoseRow {
    QString time;
    std::optional<QDate> date;
    std::optional<std::int64_t> hour;
    std::optional<std::int64_t> minute;
    QString dozator;
    QString codMat;
    std::optional<std::int64_t> skorZad;
    QString regDoz;
    std::optional<std::int64_t> ves;
};

// What refused the shift report: the table layer's error (none for a fault
// of the program) on the file at path.
struct ShiftFailure {
    std::optional<tables::Error> error;
    QString path;
    QString fault; // without an error: what went wrong in the program
    // The table layer's own words (the full path and the system's reason).
    QString detail() const;
};

struct Gathered {
    enum class Status { Ok, DayMissing, Failed };
    Status status = Status::Ok;
    ShiftFailure failure = {}; // Failed: what and where
    QList<DoseRow> rows;
};

// The protocol file of day in dir ("doz_YYYY_MM_DD.dbf").
QString protocolPath(const QString& dir, const QDate& day);

// Reads shift 1, 2 or 3 of day from the protocol files in dir, part by part
// in the shift's order, each file in file order. bounds are the data
// module's five bounds: each part sets them and filters on them, and they
// stay as the last part left them. DayMissing when the file of day itself
// is missing (whatever the shift); the day before missing only drops that
// part of shift 1.
Gathered gatherShift(const QString& dir, const QDate& day, int shift, TimeWindow& bounds);

// The working table "tmp.dbf", with the index flag and "tmp.mdx" beside it,
// in a directory. Whatever happens between, both files are gone once the
// object is: the shift report never leaves a stale working table behind.
class WorkingTable {
public:
    explicit WorkingTable(QString dir);
    ~WorkingTable();
    WorkingTable(const WorkingTable&) = delete;
    WorkingTable& operator=(const WorkingTable&) = delete;

    static QString tableName() { return QStringLiteral("tmp.dbf"); }
    static QString indexName() { return QStringLiteral("tmp.mdx"); }

    // Deletes a table left from before and creates it empty with the ten
    // protocol fields.
    [[nodiscard]] tables::MaybeError CreateTemp();
    [[nodiscard]] tables::MaybeError append(const QList<DoseRow>& rows);
    // Opens it for reading ordered by COD_MAT as text (equal codes keep the
    // order they were gathered in).
    [[nodiscard]] tables::MaybeError openOrdered();
    tables::DbfTable& table() { return m_table; }
    // Closes the table and deletes both files.
    void remove();

private:
    QString m_dir;
    tables::DbfTable m_table;
};

// Gathered rows as a report's records, ordered by COD_MAT text, stable.
// Fields read as the viewer shows them (dates in the short date format).
class DoseRowSource : public reports::RecordSource {
public:
    explicit DoseRowSource(QList<DoseRow> rows);
    bool first() override;
    bool next() override;
    QString text(const QString& field) const override;

private:
    QList<DoseRow> m_rows;
    qsizetype m_at = 0;
};

// The texts of the report for a day and a shift, from section "Main".
struct ShiftTexts {
    QString rapName = QStringLiteral("Рапорт за");
    QStringList shifts{QStringLiteral("1 смена с 22.00 до 06.00"),
                       QStringLiteral("2 смена с 06.00 до 14.00"),
                       QStringLiteral("3 смена с 14.00 до 22.00")};
    QString kodm = QStringLiteral("Код материала");
    QString regm = QStringLiteral("Режим работы");
    QString vves = QStringLiteral("Отгружено, кг");
    QString kalosh = QStringLiteral("Отгружено, калош");
    QString autoRow = QStringLiteral("автоматический");
    QString handRow = QStringLiteral("ручной");
    QString allRow = QStringLiteral("всего");
    QString absent = QStringLiteral("отсутствует");
    // A report that could not be made: %1 the cause, %2 the file's name.
    QString failed = QStringLiteral("Рапорт не составлен: %1 (%2)");
    tables::FailureCauses causes = {};
};

// "Рапорт за 05.01.2024 отсутствует": dateText as the caller shows dates.
QString missingDayMessage(const ShiftTexts& texts, const QString& dateText);
dosing::ShiftReportTexts reportTexts(const ShiftTexts& texts, const QString& dateText, int shift);

struct ShiftRun {
    enum class Status { Shown, DayMissing, Failed };
    Status status = Status::Shown;
    // DayMissing: the message to show; Failed: the table layer's own text.
    QString message;
    ShiftFailure failure = {}; // Failed: what and where
};

// The operator's text of a failed run: the cause first, then the name of
// the file (no folder), in the texts' language. The table layer's own text
// goes to standard error.
QString failureMessage(const ShiftTexts& texts, const ShiftFailure& failure);

// The shift report as the workstation runs it: the working table in dir is
// made anew, filled with the shift's records, ordered by COD_MAT and
// prepared into a report that show() gets (the preview, which may print or
// throw); then the working table is removed, also when anything failed.
ShiftRun runShiftReport(const QString& dir, const QDate& day, int shift, TimeWindow& bounds,
                        const ShiftTexts& texts, const QString& dateText,
                        const std::function<void(const reports::PreparedReport&)>& show);

// The same report without any working table, for a caller that must not
// touch "tmp.dbf" in dir (a job running beside an operator's report).
struct PreparedShift {
    ShiftRun run;
    reports::PreparedReport report;
};
PreparedShift prepareShiftInMemory(const QString& dir, const QDate& day, int shift,
                                   const ShiftTexts& texts, const QString& dateText);

} // namespace tarvok::dosing
