// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "archive/archive_recorder.h"
#include "archive/history_data.h"
#include "tables/dbf_table.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace tarvok;
using archive::HistoryDay;
using archive::loadHistoryDay;

namespace {

// One archive record: the time text and, per doser 1..6, setpoint,
// corrected setpoint and weight (nullopt stores a blank field).
struct Row {
    QString time;
    // Indexed [doser - 1][kind], where kind 0 is the setpoint, 1 the corrected setpoint and 2 the
    // weight. The {} leaves every value nullopt, so a row fills only what a test sets.
    std::array<std::array<std::optional<std::int64_t>, 3>, 6> values{};
};

// A value that tells doser, kind and record apart.
std::int64_t valueFor(int doser, int kind, int record)
{
    // Doser 3, kind 2, record 5 gives 3205. The value differs for every doser, kind and record
    // while records stay below 100.
    return doser * 1000 + kind * 100 + record;
}

// table is the one the loader is given, so a test can check that it is left open. Each test writes
// its archive into dir.
class HistoryDataTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    tables::DbfTable table;

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Builds a day file from the recorder's own field list, so its layout matches what the
    // recorder writes. Every record carries DAT 2012-05-03 and only the values that are not blank.
    // The table calls give a value that tests false on success, hence ASSERT_FALSE.
    void writeArchive(const QString& file, const std::vector<Row>& rows)
    {
        tables::DbfTable writer;
        writer.setPath(file);
        ASSERT_FALSE(writer.create(archive::ArchiveRecorder::fields()));
        ASSERT_FALSE(writer.open());
        for (const Row& row : rows) {
            writer.beginRecord();
            ASSERT_FALSE(writer.setText(u"TIME", row.time));
            ASSERT_FALSE(writer.setDate(u"DAT", QDate(2012, 5, 3)));
            for (int k = 1; k <= 6; ++k) {
                // historyFields(k) names the three fields of doser k, for dosers 1 to 6.
                const auto fields = archive::historyFields(k);
                const QString names[3] = {fields->setpoint, fields->corrected, fields->weight};
                for (int kind = 0; kind < 3; ++kind) {
                    if (const auto v = row.values[k - 1][kind]) {
                        ASSERT_FALSE(writer.setInteger(names[kind], *v));
                    }
                }
            }
            ASSERT_FALSE(writer.post());
        }
        writer.close();
    }

    std::vector<Row> numberedRows(int count)
    {
        std::vector<Row> rows(count);
        for (int r = 0; r < count; ++r) {
            // Times run 9:05:00, 9:05:01 and so on, with the seconds zero-padded to two digits.
            rows[r].time = QStringLiteral("9:05:%1").arg(r, 2, 10, QLatin1Char('0'));
            for (int k = 1; k <= 6; ++k)
                for (int kind = 0; kind < 3; ++kind)
                    rows[r].values[k - 1][kind] = valueFor(k, kind, r);
        }
        return rows;
    }
};

TEST_F(HistoryDataTest, EachDoserReadsItsOwnThreeFieldsAndTheTimesInFileOrder)
{
    writeArchive(path("arh.dbf"), numberedRows(4));
    // Every archived doser reads from the same file. A mix-up of doser or kind shows as a wrong
    // thousands or hundreds digit.
    for (int k = 1; k <= archive::ArchivedDosers; ++k) {
        SCOPED_TRACE(k);
        const auto loaded = loadHistoryDay(table, path("arh.dbf"), k);
        ASSERT_TRUE(loaded.ok()) << loaded.error().message.toStdString();
        const HistoryDay& day = loaded.value();
        ASSERT_EQ(day.size(), 4u);
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(day.setpoint()[r], valueFor(k, 0, r));
            EXPECT_EQ(day.corrected()[r], valueFor(k, 1, r));
            EXPECT_EQ(day.weight()[r], valueFor(k, 2, r));
            EXPECT_EQ(day.timeText(r), QStringLiteral("9:05:%1").arg(r, 2, 10, QLatin1Char('0')));
        }
        // The window keeps the day's file open while it shows it.
        EXPECT_TRUE(table.isOpen());
    }
}

TEST_F(HistoryDataTest, StoredExtremesAndBlanks)
{
    std::vector<Row> rows(2);
    rows[0].time = QStringLiteral("23:59:59");
    // 65535 is the largest setpoint two bytes can hold, and -2 is a negative weight.
    rows[0].values[0] = {65535, 0, -2};
    rows[1].time = QStringLiteral("0:00:00");
    // The setpoint and weight of record 1 are written blank.
    rows[1].values[0] = {std::nullopt, 10000, std::nullopt};
    writeArchive(path("arh.dbf"), rows);

    const auto loaded = loadHistoryDay(table, path("arh.dbf"), 1);
    ASSERT_TRUE(loaded.ok());
    const HistoryDay& day = loaded.value();
    EXPECT_EQ(day.setpoint()[0], 65535);
    EXPECT_EQ(day.weight()[0], -2);
    EXPECT_EQ(day.corrected()[1], 10000);
    // A blank is a gap, not a zero.
    EXPECT_TRUE(std::isnan(day.setpoint()[1]));
    EXPECT_TRUE(std::isnan(day.weight()[1]));
    EXPECT_EQ(day.timeText(0), QStringLiteral("23:59:59"));
}

TEST_F(HistoryDataTest, TimeTextOutsideTheDayIsEmpty)
{
    writeArchive(path("arh.dbf"), numberedRows(2));
    const auto loaded = loadHistoryDay(table, path("arh.dbf"), 3);
    ASSERT_TRUE(loaded.ok());
    // -1 lies before the first record, 2 equals the record count, and 2^40 is far past it. Each
    // gives empty text.
    for (std::int64_t n : {std::int64_t{-1}, std::int64_t{2}, std::int64_t{1} << 40})
        EXPECT_TRUE(loaded.value().timeText(n).isEmpty()) << n;
}

TEST_F(HistoryDataTest, EntriesWithoutArchiveFieldsGiveAnEmptyDay)
{
    writeArchive(path("arh.dbf"), numberedRows(3));
    // 0 lies below the first doser, 7 is past the six archived ones, and 13 is the last list
    // entry. Such entries load successfully and give no records.
    for (int doser : {0, 7, 13}) {
        const auto loaded = loadHistoryDay(table, path("arh.dbf"), doser);
        ASSERT_TRUE(loaded.ok()) << doser;
        EXPECT_TRUE(loaded.value().empty()) << doser;
    }
}

// Each kind of refusal comes back with its own error code.
TEST_F(HistoryDataTest, RefusedFilesGiveTheEngineError)
{
    // Not a table at all.
    {
        QFile f(path("junk.dbf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text is long enough to hold a header, so the file is refused for its content rather
        // than its size.
        f.write("this is no table, just some text that is long enough to hold a header");
    }
    // A table, but not an archive.
    {
        tables::DbfTable other;
        other.setPath(path("other.dbf"));
        // A valid table with only TIME and ZAD1, lacking the other archive fields.
        ASSERT_FALSE(other.create({tables::textField(QStringLiteral("TIME"), 8),
                                   tables::numberField(QStringLiteral("ZAD1"))}));
    }
    struct Case {
        const char* file;
        int doser;
        tables::Error::Code code;
    };
    const Case cases[] = {
        {"missing.dbf", 1, tables::Error::Code::NotFound},
        {"junk.dbf", 1, tables::Error::Code::InvalidFile},
        // Refused even for an entry that reads nothing.
        {"junk.dbf", 9, tables::Error::Code::InvalidFile},
        {"other.dbf", 1, tables::Error::Code::UnknownField},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto loaded = loadHistoryDay(table, path(c.file), c.doser);
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error().code, c.code);
    }
}

TEST_F(HistoryDataTest, ServesTheCallerBetweenChunksOfRecords)
{
    writeArchive(path("arh.dbf"), numberedRows(7));
    int served = 0;
    // Seven records in chunks of 3 make chunks of 3, 3 and 1, and the callback runs between
    // chunks, twice.
    const auto loaded = loadHistoryDay(
        table, path("arh.dbf"), 2, [&] { ++served; }, 3);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.value().size(), 7u);
    EXPECT_EQ(served, 2);
}

// Rounds to the nearest record, with halves going to the even one: 0.5 gives 0, 1.5 and 2.5 give
// 2, 3.5 gives 4, and 169999.5 gives 170000. -0.5 still rounds to 0, but -0.51 rounds to -1 and,
// like NaN, gives no record.
TEST(HistoryPointIndex, NearestRecordHalvesToEven)
{
    struct Case {
        double x;
        std::optional<std::int64_t> n;
    };
    const Case cases[] = {
        {0.0, 0},
        {0.49, 0},
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {3.51, 4},
        {-0.4, 0},
        {-0.5, 0},
        {-0.51, std::nullopt},
        {-3, std::nullopt},
        {169999.5, 170000},
        {NAN, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(archive::pointIndex(c.x), c.n) << c.x;
}

// At most three decimals are shown (1.23456 gives 1.235), with grouping by thousands. A value that
// rounds to zero shows as 0 with no minus sign. The Russian locale groups with a no-break space
// and uses a decimal comma.
TEST(HistoryFormatValue, AxisFormatWithTheLocalesSeparators)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QString nbsp(QChar(0x00A0));
    struct Case {
        double value;
        QString english;
        QString russian;
    };
    const Case cases[] = {
        {1234.5, QStringLiteral("1,234.5"), QStringLiteral("1") + nbsp + QStringLiteral("234,5")},
        {125.5, QStringLiteral("125.5"), QStringLiteral("125,5")},
        {0, QStringLiteral("0"), QStringLiteral("0")},
        {10000, QStringLiteral("10,000"), QStringLiteral("10") + nbsp + QStringLiteral("000")},
        {-2, QStringLiteral("-2"), QStringLiteral("-2")},
        {1.23456, QStringLiteral("1.235"), QStringLiteral("1,235")},
        {0.1, QStringLiteral("0.1"), QStringLiteral("0,1")},
        {-0.0004, QStringLiteral("0"), QStringLiteral("0")},
        {1234567.891, QStringLiteral("1,234,567.891"),
         QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567,891")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(archive::formatChartValue(c.value, english), c.english) << c.value;
        EXPECT_EQ(archive::formatChartValue(c.value, russian), c.russian) << c.value;
    }
}

} // namespace
