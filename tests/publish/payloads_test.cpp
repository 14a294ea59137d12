// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "publish/payloads.h"

#include "tables/dbf_table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

namespace tarvok::publish {
namespace {

using tables::dateField;
using tables::DbfTable;
using tables::numberField;
using tables::textField;

// Records of each kind written as the recorders write them, read back as
// the publisher reads them, in a zone with summer time.
class PayloadTest : public ::testing::Test {
protected:
    // Tests the JSON payload builders. Each record test writes one record into a fresh DBF table
    // and reopens it for reading on that record. It passes the table to recordPayload with a
    // stream kind and three values that come out as seq, session and hist, then parses the bytes
    // and checks them field by field. TZ is switched per test and restored afterwards, so local
    // record times become ISO text with that day's offset and epoch milliseconds. The last test
    // covers the retained status, link and alarm payloads.
    void SetUp() override
    {
        // qgetenv gives a null array when TZ is unset, which TearDown uses to unset it again
        // rather than set it empty.
        savedTz_ = qgetenv("TZ");
        qputenv("TZ", "Europe/Kyiv");
        // tzset makes the C library reread TZ; without it local-time conversions keep the previous
        // zone.
        tzset();
    }
    void TearDown() override
    {
        if (savedTz_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", savedTz_);
        // Restoring needs its own tzset, or later tests would still convert in the last zone set
        // here.
        tzset();
    }

    // One record in a new file; the table is left on it for reading.
    void write(const QList<tables::FieldDef>& fields, const std::function<void(DbfTable&)>& fill)
    {
        // Each call uses a new name (t1.dbf, t2.dbf, ...), so a loop can write several tables
        // without touching an earlier file.
        const QString path = dir_.filePath(QStringLiteral("t%1.dbf").arg(++files_));
        table_.setPath(path);
        // create, open and post give a value that tests false on success, hence ASSERT_FALSE.
        ASSERT_FALSE(table_.create(fields));
        ASSERT_FALSE(table_.open());
        table_.beginRecord();
        fill(table_);
        ASSERT_FALSE(table_.post());
        // Closing and reopening read-only makes the payload read the record as it was written to
        // the file.
        table_.close();
        ASSERT_FALSE(table_.open(tables::OpenMode::Read));
        ASSERT_TRUE(table_.first());
    }
    static QJsonObject parse(const QByteArray& bytes)
    {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        // A parse failure prints the raw bytes; the empty object returned then makes the later
        // checks fail too.
        EXPECT_EQ(error.error, QJsonParseError::NoError) << bytes.constData();
        return doc.object();
    }

    QTemporaryDir dir_;
    DbfTable table_;
    int files_ = 0;
    QByteArray savedTz_;
};

TEST_F(PayloadTest, EventKeepsCyrillicAndTheOffsetInForceThatDay)
{
    const struct {
        const char* zone;
        QDate date;
        const char* time;
        const char* iso;
        qint64 ts;
    } cases[] = {
        {"Europe/Kyiv", QDate(2024, 1, 5), "9:15:00", "2024-01-05T09:15:00+02:00", 1704438900000},
        {"Europe/Kyiv", QDate(2024, 7, 1), "23:59:59", "2024-07-01T23:59:59+03:00", 1719867599000},
        // A station kept on UTC still writes its offset, as consumers parse it.
        {"UTC", QDate(2024, 1, 5), "9:15:00", "2024-01-05T09:15:00+00:00", 1704446100000},
        {"America/Sao_Paulo", QDate(2024, 1, 5), "9:15:00", "2024-01-05T09:15:00-03:00",
         1704456900000},
    };
    // The same wall-clock time maps to a different offset and epoch value in each zone; e.g.
    // 9:15:00 at +02:00 is two hours before 9:15:00 UTC (1704446100000 − 1704438900000 = 7200000
    // ms).
    for (const auto& tc : cases) {
        qputenv("TZ", tc.zone);
        tzset();
        // The fill lambda's field indexes follow this list: TIME 0, DAT 1, REC_STR 2, CODZ 3.
        write({textField(QStringLiteral("TIME"), 8), dateField(QStringLiteral("DAT")),
               textField(QStringLiteral("REC_STR"), 90), numberField(QStringLiteral("CODZ"))},
              [&](DbfTable& t) {
                  (void)t.setText(0, QString::fromLatin1(tc.time));
                  (void)t.setDate(1, tc.date);
                  (void)t.setText(2, QStringLiteral("Авария насоса №3: ввод ёЁ"));
                  (void)t.setInteger(3, 1);
              });
        const QJsonObject o = parse(recordPayload(Stream::Events, table_, {41, 7, true}));
        EXPECT_EQ(o.value(QStringLiteral("time")).toString(), QString::fromLatin1(tc.iso));
        EXPECT_EQ(o.value(QStringLiteral("ts")).toInteger(), tc.ts);
        EXPECT_EQ(o.value(QStringLiteral("text")).toString(),
                  QStringLiteral("Авария насоса №3: ввод ёЁ"));
        // code must come out as a JSON number, not as the text of the numeric field.
        EXPECT_TRUE(o.value(QStringLiteral("code")).isDouble());
        EXPECT_EQ(o.value(QStringLiteral("code")).toInt(), 1);
        EXPECT_EQ(o.value(QStringLiteral("seq")).toInteger(), 41);
        EXPECT_EQ(o.value(QStringLiteral("session")).toInteger(), 7);
        EXPECT_TRUE(o.value(QStringLiteral("hist")).toBool());
    }
}

TEST_F(PayloadTest, DoseNumbersAreNumbersAndTheModeIsNamed)
{
    const struct {
        const char* mode;
        const char* published;
    } modes[] = {{"Автомат", "auto"}, {"Ручной", "manual"}};
    for (const auto& m : modes) {
        // DOZATOR is a text field, yet doser must come out as the number 3; HOUR and MIN are left
        // unset.
        write({textField(QStringLiteral("TIME"), 8), dateField(QStringLiteral("DAT")),
               numberField(QStringLiteral("HOUR")), numberField(QStringLiteral("MIN")),
               textField(QStringLiteral("DOZATOR"), 5), numberField(QStringLiteral("ZAD")),
               numberField(QStringLiteral("SKOR_ZAD")), textField(QStringLiteral("COD_MAT"), 5),
               numberField(QStringLiteral("VES")), textField(QStringLiteral("REG_DOZ"), 15)},
              [&](DbfTable& t) {
                  (void)t.setText(0, QStringLiteral("14:02:03"));
                  (void)t.setDate(1, QDate(2024, 3, 30));
                  (void)t.setText(4, QStringLiteral("3"));
                  (void)t.setInteger(5, 65535);
                  (void)t.setInteger(6, 1200);
                  (void)t.setText(7, QStringLiteral("07"));
                  (void)t.setInteger(8, 10000);
                  (void)t.setText(9, QString::fromUtf8(m.mode));
              });
        const QJsonObject o = parse(recordPayload(Stream::Doses, table_, {1, 1, false}));
        EXPECT_EQ(o.value(QStringLiteral("doser")).toInt(-1), 3);
        EXPECT_EQ(o.value(QStringLiteral("setpoint")).toInt(), 65535);
        EXPECT_EQ(o.value(QStringLiteral("task")).toInt(), 1200);
        // The stored code text, leading zero and all.
        EXPECT_EQ(o.value(QStringLiteral("material")).toString(), QStringLiteral("07"));
        EXPECT_EQ(o.value(QStringLiteral("weight")).toInt(), 10000);
        EXPECT_EQ(o.value(QStringLiteral("mode")).toString(), QString::fromLatin1(m.published));
        EXPECT_EQ(o.value(QStringLiteral("time")).toString(),
                  QStringLiteral("2024-03-30T14:02:03+02:00"));
        // toBool(true) would pass if hist were missing, so this check requires an explicit false.
        EXPECT_FALSE(o.value(QStringLiteral("hist")).toBool(true));
    }
}

TEST_F(PayloadTest, ArchiveGivesSixOfEachAndBlankTimeAsNull)
{
    QList<tables::FieldDef> fields{textField(QStringLiteral("TIME"), 8),
                                   dateField(QStringLiteral("DAT"))};
    // Fields after TIME and DAT run ZAD1, KOR1, VES1, ZAD2, ..., so set k (from 0) takes indexes
    // 2+3k to 4+3k; e.g. k = 5 gives 17, 18 and 19.
    for (int k = 1; k <= 6; ++k)
        for (const char* f : {"ZAD", "KOR", "VES"})
            fields.append(numberField(QString::fromLatin1(f) + QString::number(k)));
    // TIME and DAT stay blank, which must publish time and ts as JSON null.
    write(fields, [](DbfTable& t) {
        for (int k = 0; k < 6; ++k) {
            (void)t.setInteger(2 + 3 * k, 100 + k);
            (void)t.setInteger(3 + 3 * k, 200 + k);
            (void)t.setInteger(4 + 3 * k, -2 - k);
        }
    });
    const QJsonObject o = parse(recordPayload(Stream::Archive, table_, {9, 2, false}));
    const QJsonArray setpoint = o.value(QStringLiteral("setpoint")).toArray();
    const QJsonArray corrected = o.value(QStringLiteral("corrected")).toArray();
    const QJsonArray weight = o.value(QStringLiteral("weight")).toArray();
    ASSERT_EQ(setpoint.size(), 6);
    ASSERT_EQ(corrected.size(), 6);
    ASSERT_EQ(weight.size(), 6);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(setpoint.at(k).toInt(), 100 + k);
        EXPECT_EQ(corrected.at(k).toInt(), 200 + k);
        // Negative weights must stay numbers; isDouble is how QJsonValue reports any number.
        EXPECT_TRUE(weight.at(k).isDouble());
        EXPECT_EQ(weight.at(k).toInt(), -2 - k);
    }
    EXPECT_TRUE(o.value(QStringLiteral("time")).isNull());
    EXPECT_TRUE(o.value(QStringLiteral("ts")).isNull());
}

TEST_F(PayloadTest, RetainedTopics)
{
    // The millisecond part, 123, must survive into the link payload's ts.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1704438900123);
    EXPECT_EQ(parse(statusPayload(false, 12, QStringLiteral("1.1"))),
              (QJsonObject{{QStringLiteral("state"), QStringLiteral("offline")},
                           {QStringLiteral("session"), 12},
                           {QStringLiteral("version"), QStringLiteral("1.1")}}));
    EXPECT_EQ(parse(linkPayload(LinkState::Lost, at)),
              (QJsonObject{{QStringLiteral("state"), QStringLiteral("lost")},
                           {QStringLiteral("ts"), qint64(1704438900123)}}));
    // Each active alarm gives byte, bit, text and since in epoch milliseconds. bit is read with
    // default -1 so a missing key is not taken for 0.
    const QJsonObject alarms = parse(alarmsPayload(
        at, {{83, 0, QStringLiteral("Авария"), QDateTime::fromMSecsSinceEpoch(1000)}}));
    const QJsonObject first = alarms.value(QStringLiteral("active")).toArray().at(0).toObject();
    EXPECT_EQ(first.value(QStringLiteral("byte")).toInt(), 83);
    EXPECT_EQ(first.value(QStringLiteral("bit")).toInt(-1), 0);
    EXPECT_EQ(first.value(QStringLiteral("text")).toString(), QStringLiteral("Авария"));
    EXPECT_EQ(first.value(QStringLiteral("since")).toInteger(), 1000);
}

} // namespace
} // namespace tarvok::publish
