// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "dosing/shift_report.h"

#include "tests/dosing/protocol_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tarvok;
using namespace tarvok::dosing;
using tarvok::testing::Dose;

namespace {

// SetUp writes files for Day − 1, Day and Day + 1; Day + 2 has none.
const QDate Day(2024, 1, 5);

// Writes arbitrary bytes over a file, for planting damaged or stale tables.
bool putBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "DD HH:MM:SS" of each gathered row, in order.
QStringList stamps(const QList<DoseRow>& rows)
{
    QStringList out;
    // A row without a date shows day 00.
    for (const DoseRow& r : rows)
        out.append(QStringLiteral("%1 %2")
                       .arg(r.date ? r.date->day() : 0, 2, 10, QChar(u'0'))
                       .arg(r.time));
    return out;
}

class ShiftDays : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        using tarvok::testing::dosesAt;
        write(Day.addDays(-1), dosesAt({"21:59:59", "22:00:00", "23:59:59"}));
        // File order, not time order: 0:00:00 was appended after 6:00:00.
        write(Day, dosesAt({"6:00:00", "0:00:00", "6:00:01", "13:59:59", "14:00:00", "21:59:59",
                            "22:00:00", "??:00:00", "22:00:01", "23:59:59"}));
        // Day + 1's file supplies the after-midnight part of its own night shift 1.
        write(Day.addDays(1), dosesAt({"5:59:59", "6:00:00", "6:00:01"}));
    }
    void write(const QDate& day, const QList<Dose>& doses)
    {
        QString error;
        ASSERT_TRUE(tarvok::testing::writeProtocolDay(dir.path(), day, doses, &error))
            << error.toStdString();
    }
    QString tmpPath(const QString& name) const { return dir.filePath(name); }
    bool workingFilesGone() const
    {
        return !QFile::exists(tmpPath(QStringLiteral("tmp.dbf"))) &&
               !QFile::exists(tmpPath(QStringLiteral("tmp.mdx")));
    }

    QTemporaryDir dir;
};

// dayOffset counts from Day. The stamps are "DD H:MM:SS", in the order gathered.
struct ShiftCase {
    const char* name;
    int dayOffset; // from Day
    int shift;
    std::vector<const char*> stamps;
};

class ShiftMembership : public ShiftDays, public ::testing::WithParamInterface<ShiftCase> {};

// The day before's part comes first, then the day's own part, each in file order. So in
// night_of_D, 05 6:00:00 comes before 05 0:00:00.
TEST_P(ShiftMembership, TakesEveryEndOfItsWindowsInPartAndFileOrder)
{
    const ShiftCase& c = GetParam();
    TimeWindow bounds;
    const Gathered g = gatherShift(dir.path(), Day.addDays(c.dayOffset), c.shift, bounds);
    ASSERT_EQ(g.status, Gathered::Status::Ok) << g.failure.detail().toStdString();
    QStringList expected;
    for (const char* s : c.stamps)
        expected.append(QString::fromUtf8(s));
    EXPECT_EQ(stamps(g.rows), expected);
}

// Both ends of a window are in. For example, 05 22:00:00 is in evening_of_D and also in
// night_of_D_plus_1, and 06 6:00:00 is in both that night and morning_of_D_plus_1.
INSTANTIATE_TEST_SUITE_P(
    Shifts, ShiftMembership,
    ::testing::Values(
        ShiftCase{"night_of_D", 0, 1, {"04 22:00:00", "04 23:59:59", "05 6:00:00", "05 0:00:00"}},
        ShiftCase{"morning_of_D", 0, 2, {"05 6:00:00", "05 6:00:01", "05 13:59:59", "05 14:00:00"}},
        ShiftCase{"evening_of_D", 0, 3, {"05 14:00:00", "05 21:59:59", "05 22:00:00"}},
        ShiftCase{"night_of_D_plus_1",
                  1,
                  1,
                  {"05 22:00:00", "05 22:00:01", "05 23:59:59", "06 5:59:59", "06 6:00:00"}},
        ShiftCase{"morning_of_D_plus_1", 1, 2, {"06 6:00:00", "06 6:00:01"}},
        // No file for the day before: only the part after midnight, no failure.
        ShiftCase{"night_without_day_before", -1, 1, {}},
        ShiftCase{"shift_without_records", -1, 2, {}}),
    [](const ::testing::TestParamInfo<ShiftCase>& row) { return std::string(row.param.name); });

// Day + 2 has no file, though its day before (Day + 1) does; every shift still reports the day as
// missing.
TEST_F(ShiftDays, MissingDayIsReportedForEveryShift)
{
    for (int shift = 1; shift <= 3; ++shift) {
        TimeWindow bounds;
        // The day before (D + 1) exists; the day itself does not.
        const Gathered g = gatherShift(dir.path(), Day.addDays(2), shift, bounds);
        EXPECT_EQ(g.status, Gathered::Status::DayMissing) << shift;
        EXPECT_TRUE(g.rows.isEmpty());
    }
}

// The 8:30–9:15 start is overwritten. Shift 1 leaves the after-midnight window 0:00–6:00, and
// shift 3 leaves 14:00–22:00.
TEST_F(ShiftDays, BoundsStayAsTheLastPartLeftThem)
{
    TimeWindow bounds{8, 30, 9, 15, 0};
    ASSERT_EQ(gatherShift(dir.path(), Day, 1, bounds).status, Gathered::Status::Ok);
    EXPECT_EQ(bounds, (TimeWindow{0, 0, 6, 0, 0}));
    ASSERT_EQ(gatherShift(dir.path(), Day, 3, bounds).status, Gathered::Status::Ok);
    EXPECT_EQ(bounds, (TimeWindow{14, 0, 22, 0, 0}));
}

// Shift 2 reads only Day's file, so the damaged day before does not affect it and it stays Ok.
TEST_F(ShiftDays, DamagedFileFailsInsteadOfReportingPartOfTheShift)
{
    TimeWindow bounds;
    // The day before is damaged: a night report without it would be short.
    const QString dayBefore = tarvok::testing::protocolFile(dir.path(), Day.addDays(-1));
    ASSERT_TRUE(putBytes(dayBefore, "garbage"));
    const Gathered g = gatherShift(dir.path(), Day, 1, bounds);
    EXPECT_EQ(g.status, Gathered::Status::Failed);
    // The operator is told which file: the day before, not the day asked for.
    EXPECT_EQ(g.failure.path, dayBefore);
    ASSERT_TRUE(g.failure.error);
    EXPECT_EQ(g.failure.error->code, tables::Error::Code::InvalidFile);
    EXPECT_EQ(gatherShift(dir.path(), Day, 2, bounds).status, Gathered::Status::Ok);
}

// A stale tmp.dbf must not stop CreateTemp. The calls yield nothing on success, hence
// ASSERT_FALSE. The codes 12, 100, 07, 12, 07 are appended with TIME 0–4. Read back in index
// order, they come out as 07/2, 07/4, 100/1, 12/0, 12/3: by code as text, then in append order.
TEST_F(ShiftDays, WorkingTableIsIndexedOrderedByCodeTextAndRemovedWithIt)
{
    ASSERT_TRUE(putBytes(tmpPath(QStringLiteral("tmp.dbf")), "stale table"));
    QList<DoseRow> rows;
    for (const char* code : {"12", "100", "07", "12", "07"})
        rows.append(DoseRow{QString::number(rows.size()), Day, 1, 2, QStringLiteral("3"),
                            QString::fromLatin1(code), 4, QStringLiteral("Ручной"), 5});
    {
        WorkingTable temp(dir.path());
        ASSERT_FALSE(temp.CreateTemp());
        EXPECT_TRUE(QFile::exists(tmpPath(QStringLiteral("tmp.mdx"))));
        ASSERT_FALSE(temp.append(rows));
        ASSERT_FALSE(temp.openOrdered());
        tables::DbfTable& t = temp.table();
        EXPECT_TRUE(t.indexFlag());
        QStringList names;
        for (const tables::FieldDef& f : t.fields())
            names.append(f.name);
        EXPECT_EQ(names, tarvok::testing::texts({"TIME", "DAT", "HOUR", "MIN", "DOZATOR", "ZAD",
                                                 "SKOR_ZAD", "COD_MAT", "VES", "REG_DOZ"}));
        QStringList order;
        for (bool more = t.first(); more; more = t.next()) {
            order.append(t.text(u"COD_MAT") + u'/' + t.text(u"TIME"));
            EXPECT_TRUE(t.isBlank(u"ZAD"));
            EXPECT_EQ(t.integer(u"VES"), 5);
            EXPECT_EQ(t.date(u"DAT"), Day);
        }
        EXPECT_EQ(order, tarvok::testing::texts({"07/2", "07/4", "100/1", "12/0", "12/3"}));
    }
    // Leaving the block destroyed the WorkingTable, which removed both the table and its index.
    EXPECT_TRUE(workingFilesGone());
}

TEST_F(ShiftDays, RunShowsOneReportAndLeavesNoWorkingTable)
{
    // A stale index left by an earlier run must neither stop the report nor survive it.
    ASSERT_TRUE(putBytes(tmpPath(QStringLiteral("tmp.mdx")), "stale index"));
    TimeWindow bounds;
    int shown = 0;
    const ShiftRun run =
        runShiftReport(dir.path(), Day, 2, bounds, ShiftTexts{}, QStringLiteral("05.01.2024"),
                       [&](const reports::PreparedReport& report) {
                           ++shown;
                           EXPECT_FALSE(report.pages.isEmpty());
                           // The preview is up: the table is still there.
                           EXPECT_TRUE(QFile::exists(tmpPath(QStringLiteral("tmp.dbf"))));
                       });
    EXPECT_EQ(run.status, ShiftRun::Status::Shown) << run.message.toStdString();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(workingFilesGone());
}

// The exception passes out of runShiftReport, yet the working files are gone, so the cleanup also
// runs while the exception unwinds.
TEST_F(ShiftDays, FailuresLeaveNoWorkingTable)
{
    TimeWindow bounds;
    const QString date = QStringLiteral("05.01.2024");
    // The preview (or printing from it) throws.
    EXPECT_THROW(runShiftReport(dir.path(), Day, 2, bounds, ShiftTexts{}, date,
                                [](const reports::PreparedReport&) {
                                    throw std::runtime_error("printer gone");
                                }),
                 std::runtime_error);
    EXPECT_TRUE(workingFilesGone());

    // A damaged day's file.
    ASSERT_TRUE(putBytes(tarvok::testing::protocolFile(dir.path(), Day), "garbage"));
    int shown = 0;
    const ShiftRun run = runShiftReport(dir.path(), Day, 2, bounds, ShiftTexts{}, date,
                                        [&](const reports::PreparedReport&) { ++shown; });
    EXPECT_EQ(run.status, ShiftRun::Status::Failed);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(workingFilesGone());
}

// The same failure is worded in each texts set, while the raw engine message names the full path
// in quotes or reads "Invalid DBF file.". Each failureMessage call writes one line to standard
// error, so the two calls give two identical lines. The planted folder is removed after each case;
// the damaged day case comes last because it is not undone.
TEST_F(ShiftDays, FailureIsToldByItsCauseAndTheFileNameInTheTextsLanguage)
{
    ShiftTexts english;
    english.failed = QStringLiteral("Report not made: %1 (%2)");
    english.causes.accessDenied = QStringLiteral("access denied");
    english.causes.damaged = QStringLiteral("file damaged");
    struct Case {
        const char* name;
        std::function<bool()> spoil;
        const char* russian;
        const char* inEnglish;
    } cases[] = {
        {"a folder where the working table goes",
         [&] { return QDir(dir.path()).mkpath(QStringLiteral("tmp.dbf/kept")); },
         "Рапорт не составлен: нет доступа (tmp.dbf)", "Report not made: access denied (tmp.dbf)"},
        {"a damaged day",
         [&] { return putBytes(tarvok::testing::protocolFile(dir.path(), Day), "garbage"); },
         "Рапорт не составлен: файл повреждён (doz_2024_01_05.dbf)",
         "Report not made: file damaged (doz_2024_01_05.dbf)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.spoil());
        TimeWindow bounds;
        const ShiftRun run =
            runShiftReport(dir.path(), Day, 2, bounds, ShiftTexts{}, QStringLiteral("05.01.2024"),
                           [](const reports::PreparedReport&) {});
        ASSERT_EQ(run.status, ShiftRun::Status::Failed);
        // The table layer's own words stay whole for the maintainer.
        EXPECT_TRUE(run.message.contains(u'"' + run.failure.path + u'"') ||
                    run.message == QStringLiteral("Invalid DBF file."))
            << run.message.toStdString();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(failureMessage(ShiftTexts{}, run.failure), QString::fromUtf8(c.russian));
        EXPECT_EQ(failureMessage(english, run.failure), QString::fromUtf8(c.inEnglish));
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, "tarvok: shift report: " + run.message.toStdString() + "\n" +
                           "tarvok: shift report: " + run.message.toStdString() + "\n");
        QDir(dir.path() + QStringLiteral("/tmp.dbf")).removeRecursively();
    }
}

// The message takes the date text as given ("07.01.2024"), not a date formatted from the day.
TEST_F(ShiftDays, MissingDayGivesTheMessageAndNoReport)
{
    TimeWindow bounds;
    int shown = 0;
    const ShiftRun run = runShiftReport(dir.path(), Day.addDays(2), 1, bounds, ShiftTexts{},
                                        QStringLiteral("07.01.2024"),
                                        [&](const reports::PreparedReport&) { ++shown; });
    EXPECT_EQ(run.status, ShiftRun::Status::DayMissing);
    EXPECT_EQ(run.message, QStringLiteral("Рапорт за 07.01.2024 отсутствует"));
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(workingFilesGone());
}

// The in-memory report leaves an operator's tmp files byte for byte as they were. It must equal
// the working-table report made in another folder that holds copies of Day − 1 and Day; a missing
// day gives the same status both ways.
TEST_F(ShiftDays, InMemoryReportMatchesTheWorkingTableOneAndTouchesNoTmpFile)
{
    // An operator's report is running: its working table must stay as it is.
    ASSERT_TRUE(putBytes(tmpPath(QStringLiteral("tmp.dbf")), "operator's table"));
    ASSERT_TRUE(putBytes(tmpPath(QStringLiteral("tmp.mdx")), "operator's index"));
    const QString date = QStringLiteral("05.01.2024");
    const PreparedShift inMemory = prepareShiftInMemory(dir.path(), Day, 1, ShiftTexts{}, date);
    ASSERT_EQ(inMemory.run.status, ShiftRun::Status::Shown);
    EXPECT_EQ(bytesOf(tmpPath(QStringLiteral("tmp.dbf"))), "operator's table");
    EXPECT_EQ(bytesOf(tmpPath(QStringLiteral("tmp.mdx"))), "operator's index");

    QTemporaryDir other;
    for (int offset : {-1, 0})
        ASSERT_TRUE(QFile::copy(tarvok::testing::protocolFile(dir.path(), Day.addDays(offset)),
                                tarvok::testing::protocolFile(other.path(), Day.addDays(offset))));
    TimeWindow bounds;
    reports::PreparedReport viaTable;
    runShiftReport(other.path(), Day, 1, bounds, ShiftTexts{}, date,
                   [&](const reports::PreparedReport& r) { viaTable = r; });
    EXPECT_EQ(inMemory.report, viaTable);

    const PreparedShift missing =
        prepareShiftInMemory(dir.path(), Day.addDays(2), 3, ShiftTexts{}, date);
    EXPECT_EQ(missing.run.status, ShiftRun::Status::DayMissing);
}

} // namespace
