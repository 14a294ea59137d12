// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "publish/stream_cursor.h"

#include "tables/dbf_table.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvok::publish {
namespace {

const QDate Today(2024, 1, 5);
const QString Yesterday = QStringLiteral("jur_2024_01_04.dbf");
const QString TodayFile = QStringLiteral("jur_2024_01_05.dbf");

// A void helper is used because ASSERT_TRUE can only return from a void function. A failed
// assertion ends this helper, not the calling test, and skips the checks that would read through
// an empty result. The seq is streamed into every message so a failure names the sequence number.
void expectAt(const StreamCursor& c, std::int64_t seq, const QString& file, std::int64_t record)
{
    const auto pos = c.locate(seq);
    ASSERT_TRUE(pos) << seq;
    EXPECT_EQ(pos->file, file) << seq;
    EXPECT_EQ(pos->record, record) << seq;
}

// Passes the cursor through toJson and fromJson, the same path a restart takes. If the state is
// refused, a failure is recorded and a default cursor is returned so the test can still run to its
// end.
StreamCursor reloaded(const StreamCursor& c)
{
    auto copy = StreamCursor::fromJson(c.toJson());
    EXPECT_TRUE(copy);
    return copy.value_or(StreamCursor());
}

TEST(StreamCursorTest, FirstStartTakesTodayOnlyAndNumbersInFileOrder)
{
    StreamCursor c;
    // A fresh cursor with true as the last argument numbers only today's file. Yesterday's 5
    // records get no seq, and today's 3 take 1 to 3, so nextSeq is 4.
    const auto u =
        c.update({{Yesterday, Today.addDays(-1), 5}, {TodayFile, Today, 3}}, Today, true);
    EXPECT_EQ(u.added, 3);
    EXPECT_EQ(c.nextSeq(), 4);
    expectAt(c, 1, TodayFile, 0);
    expectAt(c, 3, TodayFile, 2);
    // Records numbered in this run are live. After a reload they are not, as the restart test
    // shows.
    EXPECT_TRUE(c.locate(1)->live);
    // Seq 4 has not been handed out yet, so locate gives an empty result.
    EXPECT_FALSE(c.locate(4));
}

// A restart (the state as written, read back) keeps every number where it
// was: unacknowledged records go again under the same seq, new ones follow.
TEST(StreamCursorTest, RestartKeepsNumbersAndLateRecordsGetNewOnes)
{
    StreamCursor c;
    c.update({{Yesterday, Today.addDays(-1), 5}, {TodayFile, Today, 3}}, Today, true);
    c.acknowledge(1);
    c.acknowledge(2);
    StreamCursor r = reloaded(c);
    EXPECT_EQ(r.acknowledged(), 2);
    EXPECT_EQ(r.nextToSend(1), 3);
    expectAt(r, 3, TodayFile, 2);
    // The reloaded cursor keeps seq 3 at record 2 of today's file but marks it as not live.
    EXPECT_FALSE(r.locate(3)->live) << "what was pending before the restart is history";

    // Two records written late into yesterday's file, one more today.
    const auto u =
        r.update({{Yesterday, Today.addDays(-1), 7}, {TodayFile, Today, 4}}, Today, true);
    EXPECT_EQ(u.added, 3);
    expectAt(r, 4, Yesterday, 5);
    expectAt(r, 5, Yesterday, 6);
    expectAt(r, 6, TodayFile, 3);
    // A second restart with nothing new changes nothing.
    StreamCursor again = reloaded(r);
    // The counts equal what the cursor already knows, so nothing is added and nextSeq stays at 7.
    EXPECT_EQ(
        again.update({{Yesterday, Today.addDays(-1), 7}, {TodayFile, Today, 4}}, Today, true).added,
        0);
    EXPECT_EQ(again.nextSeq(), 7);
}

TEST(StreamCursorTest, AcknowledgementsOutOfOrderAdvanceOnlyWithoutGaps)
{
    StreamCursor c;
    // Four records numbered 1 to 4.
    c.update({{TodayFile, Today, 4}}, Today, true);
    c.acknowledge(2);
    c.acknowledge(3);
    // Acknowledging 2 and 3 leaves a gap at 1, so acknowledged() does not move from 0.
    EXPECT_EQ(c.acknowledged(), 0);
    EXPECT_EQ(c.nextToSend(1), 1);
    // nextToSend passes over numbers already acknowledged: starting from 2 it skips 2 and 3 and
    // gives 4.
    EXPECT_EQ(c.nextToSend(2), 4);
    c.acknowledge(1);
    // Acknowledging 1 closes the gap, so the count jumps to 3 and only seq 4 is left pending.
    EXPECT_EQ(c.acknowledged(), 3);
    EXPECT_EQ(c.pending(), 1);
    c.acknowledge(4);
    EXPECT_EQ(c.pending(), 0);
    // Once every number is acknowledged, the cursor keeps no runs at all.
    EXPECT_TRUE(c.runs().isEmpty());
}

TEST(StreamCursorTest, FileRemovedBeforeItsRecordsWentIsCountedLost)
{
    StreamCursor c;
    // Today's file takes seq 1 to 3.
    c.update({{TodayFile, Today, 3}}, Today, false);
    const QString next = QStringLiteral("jur_2024_01_06.dbf");
    // On the next day the new file's two records take seq 4 and 5.
    c.update({{TodayFile, Today, 3}, {next, Today.addDays(1), 2}}, Today.addDays(1), false);
    c.acknowledge(1);
    // Retention took the older file: seq 2 and 3 are gone for good, the
    // numbers are skipped and never handed out again.
    const auto u = c.update({{next, Today.addDays(1), 3}}, Today.addDays(1), false);
    EXPECT_EQ(u.lost, 2);
    EXPECT_EQ(u.added, 1);
    // Lost numbers no longer hold back the count: with 1 acknowledged and 2 and 3 lost,
    // acknowledged() reads 3.
    EXPECT_EQ(c.acknowledged(), 3);
    EXPECT_FALSE(c.locate(2));
    EXPECT_EQ(c.nextToSend(1), 4);
    expectAt(c, 4, next, 0);
    expectAt(c, 6, next, 2);
}

TEST(StreamCursorTest, DamagedStateIsRefused)
{
    // Each text must be refused: a next of zero, acknowledged equal to next, a run that does not
    // fit below next, a run with an empty file name, and a negative file count.
    const char* damaged[] = {
        R"({"next":0,"acked":0})",
        R"({"next":3,"acked":3})",
        R"({"next":5,"acked":0,"runs":[[1,"a.dbf",0,9,false]]})",
        R"({"next":5,"acked":0,"runs":[[1,"",0,2,false]]})",
        R"({"next":5,"acked":0,"files":{"a.dbf":-1}})",
    };
    for (const char* text : damaged)
        EXPECT_FALSE(StreamCursor::fromJson(QJsonDocument::fromJson(text).object())) << text;
}

TEST(BacklogStateTest, SavedDurablyAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mqtt_state.json"));
    QString error;
    // A state file that does not exist yet loads as session 0 and reports no error.
    BacklogState fresh = BacklogState::load(path, &error);
    EXPECT_EQ(fresh.session, 0);
    EXPECT_TRUE(error.isEmpty());

    fresh.session = 4;
    fresh.doses = StreamCursor();
    fresh.doses->update({{QStringLiteral("doz_2024_01_05.dbf"), Today, 2}}, Today, true);
    // An empty string from save means it succeeded.
    ASSERT_EQ(fresh.save(path), QString());
    // The .tmp side file must not remain after a successful save.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
    const BacklogState back = BacklogState::load(path, &error);
    EXPECT_EQ(back.session, 4);
    ASSERT_TRUE(back.doses);
    EXPECT_EQ(back.doses->nextSeq(), 3);
    // The events cursor was never set, so it is still empty after the state is read back.
    EXPECT_FALSE(back.events);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Truncated JSON: load falls back to session 0 and fills the error text.
    f.write("{\"sess");
    f.close();
    const BacklogState broken = BacklogState::load(path, &error);
    EXPECT_EQ(broken.session, 0);
    EXPECT_FALSE(error.isEmpty());
}

// Record counts come from the files' sizes and headers, written by the
// table engine as the recorders write them.
TEST(CountDailyFilesTest, CountsWholeRecordsOldestFirst)
{
    QTemporaryDir dir;
    // Writes a table with the given number of records. At the end it is called again on an
    // existing name and writes that file anew with five records.
    const auto make = [&](const QString& name, int records) {
        tables::DbfTable t;
        t.setPath(dir.filePath(name));
        ASSERT_FALSE(t.create({tables::textField(QStringLiteral("TIME"), 8),
                               tables::numberField(QStringLiteral("CODZ"))}));
        ASSERT_FALSE(t.open());
        for (int i = 0; i < records; ++i) {
            t.beginRecord();
            (void)t.setInteger(1, i);
            ASSERT_FALSE(t.post());
        }
        t.close();
    };
    make(QStringLiteral("jur_2024_01_05.dbf"), 3);
    make(QStringLiteral("jur_2023_12_31.dbf"), 0);
    make(QStringLiteral("jur_2024_01_04.dbf"), 7);
    // jur_copy.dbf carries no date in its name and doz_ has another prefix; the three-file result
    // below shows both are left out.
    make(QStringLiteral("jur_copy.dbf"), 2);
    make(QStringLiteral("doz_2024_01_05.dbf"), 2);
    // The cache holds each file's geometry between calls, keyed per file.
    QHash<QString, Geometry> cache;
    auto files = countDailyFiles(dir.path(), QStringLiteral("jur_"), cache);
    ASSERT_EQ(files.size(), 3);
    // Ordered by the date in the name, not by creation order: 2023_12_31, then 2024_01_04, then
    // 2024_01_05.
    EXPECT_EQ(files[0].name, QStringLiteral("jur_2023_12_31.dbf"));
    EXPECT_EQ(files[0].records, 0);
    EXPECT_EQ(files[1].records, 7);
    EXPECT_EQ(files[2].records, 3);
    // Appends are seen through the cached geometry; a removed file leaves it.
    make(QStringLiteral("jur_2024_01_05.dbf"), 5);
    QFile::remove(dir.filePath(QStringLiteral("jur_2023_12_31.dbf")));
    files = countDailyFiles(dir.path(), QStringLiteral("jur_"), cache);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[1].records, 5);
    // The entry of the removed file is dropped from the cache, leaving two.
    EXPECT_EQ(cache.size(), 2);
}

} // namespace
} // namespace tarvok::publish
