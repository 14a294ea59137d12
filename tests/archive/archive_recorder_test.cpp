// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

#include "archive/archive_recorder.h"

#include "tests/dosing/recording_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <optional>
#include <string>

using namespace tarvok;
using namespace tarvok::testing;
using archive::ArchiveRecorder;

namespace {

// Stores a 16-bit value low byte first: put16(image, 6, 0x10, 0x27) leaves 0x2710, that is 10000,
// at offsets 6 and 7.
void put16(link::ControllerImage& image, int at, std::uint8_t lo, std::uint8_t hi)
{
    image.main[at] = lo;
    image.main[at + 1] = hi;
}

// Each test gets a fresh temporary folder, a clock standing at 2024-01-05 09:05:03 and a recorder
// writing into that folder whose messages land in reports. Members are built in declaration order,
// so recorder has to stay below dir, maxArhDay and clock, which its initializer reads.
class ArchiveRecorderTest : public ::testing::Test {
protected:
    // Day file for a date inside the temporary folder: 2024-01-05 gives arh_2024_01_05.dbf.
    QString dayFile(const QDate& d) const
    {
        return dir.filePath(
            QStringLiteral("arh_%1.dbf").arg(d.toString(QStringLiteral("yyyy_MM_dd"))));
    }
    // Only names matching arh_*.dbf are listed. QDir sorts by name by default, which for these
    // names is date order, and the tests compare whole lists in that order.
    QStringList archiveFiles() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("arh_*.dbf")});
    }

    QTemporaryDir dir;
    // Retention bound in days, handed to the recorder. A test lowers it after the recorder exists
    // and expects the new bound to apply.
    std::atomic<int> maxArhDay{45};
    StepClock clock{at(2024, 1, 5, 9, 5, 3)};
    QStringList reports;
    // Kept in an optional so that a test can destroy the recorder and build a new one over the
    // same folder with emplace, as a program restart would.
    std::optional<ArchiveRecorder> recorder{std::in_place, dir.path(), maxArhDay, clock,
                                            [this](const QString& m) { reports.append(m); }};
    // Controller memory image whose main bytes hold the polled values. Tests write only the
    // offsets they check.
    link::ControllerImage image;
};

// Each of the 18 values has its own bytes, so a wrong offset or a wrong
// signedness shows as a wrong field.
TEST_F(ArchiveRecorderTest, ValuesComeFromTheirOffsetsSetpointsUnsignedWeightsSigned)
{
    // One archived value: its field name, the offset of its low byte in image.main, its two bytes,
    // and the number the file must hold.
    struct Value {
        const char* field;
        int offset;
        std::uint8_t lo, hi;
        int stored;
    };
    // Setpoints sit every 3 bytes from offset 3, corrected setpoints every 2 from 21, and weights
    // every 2 from 36. FF FF is stored as 65535 under ZAD1 but as -1 under VES5, so only weights
    // are read as signed.
    const Value values[] = {
        {"ZAD1", 3, 0xFF, 0xFF, 65535},   {"KOR1", 21, 0xFE, 0xFF, 65534},
        {"VES1", 36, 0xFE, 0xFF, -2},     {"ZAD2", 6, 0x10, 0x27, 10000},
        {"KOR2", 23, 0x00, 0x80, 32768},  {"VES2", 38, 0x10, 0x27, 10000},
        {"ZAD3", 9, 0x03, 0x00, 3},       {"KOR3", 25, 0x04, 0x01, 260},
        {"VES3", 40, 0x00, 0x80, -32768}, {"ZAD4", 12, 0x05, 0x00, 5},
        {"KOR4", 27, 0x06, 0x00, 6},      {"VES4", 42, 0xFF, 0x7F, 32767},
        {"ZAD5", 15, 0x07, 0x00, 7},      {"KOR5", 29, 0x08, 0x00, 8},
        {"VES5", 44, 0xFF, 0xFF, -1},     {"ZAD6", 18, 0x09, 0x00, 9},
        {"KOR6", 31, 0x0A, 0x00, 10},     {"VES6", 46, 0x00, 0x00, 0},
    };
    image.main.fill(0x55); // bytes between the values must not leak in
    for (const Value& v : values)
        put16(image, v.offset, v.lo, v.hi);
    // The clock still stands at 09:05:03, and that one time both names the file and fills TIME and
    // DAT.
    ASSERT_TRUE(recorder->Arhive(image));

    const QString path = dayFile(QDate(2024, 1, 5));
    const auto records = engineRecords(path);
    ASSERT_EQ(records.size(), 1);
    // The hour has no leading zero, so TIME holds 7 characters within its 8-character field.
    EXPECT_EQ(records[0][QStringLiteral("TIME")], QStringLiteral("9:05:03"));
    EXPECT_EQ(records[0][QStringLiteral("DAT")], QStringLiteral("20240105"));
    for (const Value& v : values)
        EXPECT_EQ(records[0][QString::fromUtf8(v.field)], QString::number(v.stored)) << v.field;

    // The bytes of the record: TIME, DAT, then eighteen right-aligned N(9).
    const QByteArray file = fileBytes(path);
    // The header is 32 bytes plus 20 descriptors of 32 bytes plus a terminator byte, 673 in all. A
    // record is the flag byte plus 8 for TIME, 8 for DAT and 18 times 9, which is 179. The last
    // byte is the end-of-file marker.
    ASSERT_EQ(file.size(), 673 + 179 + 1);
    // Header length and record length as little-endian 16-bit numbers: 0x02A1 is 673 and 0x00B3 is
    // 179.
    EXPECT_EQ(file.mid(8, 4), QByteArray("\xA1\x02\xB3\x00", 4)); // 673, 179
    // Each descriptor holds its name padded with zero bytes to 11, its type letter at byte 11 (C
    // for TIME, D for DAT, N for values) and its field length at byte 16.
    for (int i = 0; i < 20; ++i) {
        const QByteArray d = file.mid(32 + 32 * i, 32);
        EXPECT_EQ(d.left(11), QByteArray(i == 0   ? "TIME"
                                         : i == 1 ? "DAT"
                                                  : values[i - 2].field)
                                  .leftJustified(11, '\0'));
        EXPECT_EQ(d[11], i == 0 ? 'C' : i == 1 ? 'D' : 'N');
        EXPECT_EQ(int(d[16]), i < 2 ? 8 : 9);
    }
    // The leading space is the flag of a live record. TIME is space-padded on the right to 8
    // characters, and DAT is yyyyMMdd.
    QByteArray expected = QByteArray(" ") + "9:05:03 " + "20240105";
    for (const Value& v : values)
        expected += QByteArray::number(v.stored).rightJustified(9, ' ');
    EXPECT_EQ(file.mid(673, 179), expected);
    EXPECT_EQ(file.back(), '\x1A');

    // Python's dbfread reads the same file as a second, separate reader. When it cannot run, the
    // test is reported as skipped, but only after the byte checks above have passed.
    QString error;
    const auto independent = dbfreadRecords(path, &error);
    if (!independent)
        GTEST_SKIP() << "python3 with dbfread is not available";
    ASSERT_EQ(independent->size(), 1) << qPrintable(error);
    const QJsonObject r = independent->at(0).toObject();
    EXPECT_EQ(r[QStringLiteral("TIME")].toString(), QStringLiteral("9:05:03"));
    // dbfread turns a D field into a date, hence the ISO form.
    EXPECT_EQ(r[QStringLiteral("DAT")].toString(), QStringLiteral("2024-01-05"));
    for (const Value& v : values)
        EXPECT_EQ(r[QString::fromUtf8(v.field)].toInt(), v.stored) << v.field;
}

TEST_F(ArchiveRecorderTest, OneRecordPerCallAndARestartInTheDayAppendsWithoutRetention)
{
    // Only two days are kept. The two files planted below hold one byte each, not a table.
    maxArhDay = 2;
    for (int d : {1, 2})
        ASSERT_TRUE(putBytes(dayFile(QDate(2024, 1, d)), QByteArray("x")));

    // Three polls one second apart, with ZAD1 set to the poll number, all going into the same day
    // file.
    for (int i = 0; i < 3; ++i) {
        put16(image, 3, std::uint8_t(i), 0);
        clock.set(at(2024, 1, 5, 9, 5, i));
        ASSERT_TRUE(recorder->Arhive(image));
    }
    // The day's first poll deleted the oldest file.
    EXPECT_EQ(archiveFiles(), (QStringList{QStringLiteral("arh_2024_01_02.dbf"),
                                           QStringLiteral("arh_2024_01_05.dbf")}));

    // A program started again later that day, with an older file planted
    // meanwhile: it appends and deletes nothing.
    ASSERT_TRUE(putBytes(dayFile(QDate(2023, 12, 31)), QByteArray("x")));
    // A new recorder over the same folder and clock, as after a restart. Its first call finds the
    // day's file already there.
    recorder.emplace(dir.path(), maxArhDay, clock, [this](const QString& m) { reports.append(m); });
    put16(image, 3, 9, 0);
    clock.set(at(2024, 1, 5, 14, 0, 0));
    ASSERT_TRUE(recorder->Arhive(image));
    // The 2023-12-31 file is older than both kept days, yet it survives: 2023_12_31, 2024_01_02
    // and 2024_01_05 remain.
    EXPECT_EQ(archiveFiles().size(), 3);

    const auto records = engineRecords(dayFile(QDate(2024, 1, 5)));
    QStringList got;
    for (const auto& r : records)
        got << r[QStringLiteral("TIME")] + u'=' + r[QStringLiteral("ZAD1")];
    // All four records are in one file in call order; the restarted recorder appends after the
    // first three.
    EXPECT_EQ(got, (QStringList{QStringLiteral("9:05:00=0"), QStringLiteral("9:05:01=1"),
                                QStringLiteral("9:05:02=2"), QStringLiteral("14:00:00=9")}));
    // Neither the deletion nor the restart gives a report.
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(ArchiveRecorderTest, FileNameFromTheFirstReadingTimeAndDateFromTheSecond)
{
    // The test expects Arhive to read the clock twice. The first reading, 100 ms before midnight,
    // names the file; the second, 100 ms after, fills TIME and DAT.
    clock.steps({at(2024, 1, 5, 23, 59, 59, 900), at(2024, 1, 6, 0, 0, 0, 100)});
    ASSERT_TRUE(recorder->Arhive(image));
    EXPECT_EQ(archiveFiles(), QStringList{QStringLiteral("arh_2024_01_05.dbf")});
    const auto records = engineRecords(dayFile(QDate(2024, 1, 5)));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0][QStringLiteral("TIME")], QStringLiteral("0:00:00"));
    EXPECT_EQ(records[0][QStringLiteral("DAT")], QStringLiteral("20240106"));
}

// Runs the outage test once for each Breakage value listed in the instantiation at the end.
class ArchiveWriteFailure : public ArchiveRecorderTest,
                            public ::testing::WithParamInterface<Breakage> {};

TEST_P(ArchiveWriteFailure, FailedRecordsAreHeldInOrderAndWrittenWhenTheFileRecovers)
{
    const QString path = dayFile(QDate(2024, 1, 5));
    std::vector<bool> written;
    // Polls once with ZAD1 set to zad and records whether Arhive reported the record written. A
    // throw fails the check instead of ending the test.
    auto poll = [&](int zad) {
        put16(image, 3, std::uint8_t(zad), 0);
        bool ok = false;
        EXPECT_NO_THROW(ok = recorder->Arhive(image));
        written.push_back(ok);
    };
    poll(1);
    poll(2);
    // From here on the day file cannot be written, in the way GetParam names, so polls 3 to 5 are
    // held.
    ASSERT_TRUE(breakFile(path, GetParam()));
    ::testing::internal::CaptureStderr();
    poll(3);
    poll(4);
    poll(5);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // There is one report for the whole outage, not one per failed poll.
    EXPECT_EQ(reports.size(), 1);
    // A maintainer gets the engine's own words once, with the whole path.
    EXPECT_EQ(QString::fromStdString(log).count(QStringLiteral("tarvok: archive not written: ")), 1)
        << log;
    // When a folder stands in the file's place, the log must name the full path, which the report
    // leaves out.
    if (GetParam() == Breakage::DirectoryInPlace) {
        EXPECT_NE(log.find(path.toStdString()), std::string::npos) << log;
    }
    // After the repair, the next poll writes the three held records ahead of its own.
    ASSERT_TRUE(repairFile(path, GetParam()));
    poll(6);
    poll(7);
    ASSERT_TRUE(breakFile(path, GetParam()));
    poll(8);
    ASSERT_TRUE(repairFile(path, GetParam()));
    poll(9);

    // Polls 3 to 5 and 8 fail. Every other poll succeeds, including the first one after each
    // repair.
    EXPECT_EQ(written,
              (std::vector<bool>{true, true, false, false, false, true, true, false, true}));
    // The reports are the first error, 3 written late, the second outage's error (its text is not
    // checked), and 1 written late.
    ASSERT_EQ(reports.size(), 4);
    EXPECT_EQ(reports[0], QStringLiteral("Ошибка записи архива: %1 (%2)")
                              .arg(builtInCause(GetParam()), QFileInfo(path).fileName()));
    EXPECT_EQ(reports[1], QStringLiteral("Записано в архив с опозданием: 3"));
    EXPECT_EQ(reports[3], QStringLiteral("Записано в архив с опозданием: 1"));
    QStringList zad;
    for (const auto& r : engineRecords(path))
        zad << r[QStringLiteral("ZAD1")];
    // Every value reaches the file exactly once and in poll order, held records included.
    EXPECT_EQ(zad, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")}));
}

TEST_F(ArchiveRecorderTest, HeldRecordsGoToTheirOwnDaysFileAndBeyondTheBoundTheOldestAreDropped)
{
    // At most three records may wait; a fourth drops the oldest.
    recorder->setHeldCapacity(3);
    auto poll = [&](int zad, const QDateTime& when) {
        put16(image, 3, std::uint8_t(zad), 0);
        clock.set(when);
        recorder->Arhive(image);
    };
    const QString day5 = dayFile(QDate(2024, 1, 5));
    const QString day6 = dayFile(QDate(2024, 1, 6));
    // Record 1 is written before the files break. Records 2 and 3 belong to the 5th, and 4 and 5
    // to the 6th.
    poll(1, at(2024, 1, 5, 23, 59, 58));
    ASSERT_TRUE(breakFile(day5, Breakage::DirectoryInPlace));
    ASSERT_TRUE(breakFile(day6, Breakage::DirectoryInPlace));
    poll(2, at(2024, 1, 5, 23, 59, 59));
    poll(3, at(2024, 1, 5, 23, 59, 59));
    poll(4, at(2024, 1, 6, 0, 0, 1));
    poll(5, at(2024, 1, 6, 0, 0, 1)); // one more than the bound: 2 goes
    // Records 2, 3, 4 and 5 were held, and 2 was dropped as the oldest when 5 arrived.
    EXPECT_EQ(recorder->heldCount(), 3u);
    // A retry while the files are still broken writes nothing and keeps all the held records.
    recorder->retry();
    EXPECT_EQ(recorder->heldCount(), 3u);

    ASSERT_TRUE(repairFile(day5, Breakage::DirectoryInPlace));
    ASSERT_TRUE(repairFile(day6, Breakage::DirectoryInPlace));
    // The clock is already on the 6th, yet each held record goes to the file of the day it was
    // polled on, with its own TIME.
    clock.set(at(2024, 1, 6, 0, 0, 2));
    recorder->retry();
    EXPECT_EQ(recorder->heldCount(), 0u);

    auto column = [](const QString& path, const char* field) {
        QStringList values;
        for (const auto& r : engineRecords(path))
            values << r[QString::fromLatin1(field)];
        return values;
    };
    EXPECT_EQ(column(day5, "ZAD1"), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(column(day5, "TIME"),
              (QStringList{QStringLiteral("23:59:58"), QStringLiteral("23:59:59")}));
    EXPECT_EQ(column(day6, "ZAD1"), (QStringList{QStringLiteral("4"), QStringLiteral("5")}));
    EXPECT_EQ(column(day6, "DAT"),
              (QStringList{QStringLiteral("20240106"), QStringLiteral("20240106")}));
    ASSERT_EQ(reports.size(), 2);
    // The late report also counts the dropped record: 3 written, 1 not.
    EXPECT_EQ(reports[1], QStringLiteral("Записано в архив с опозданием: 3; не записано: 1"));
}

TEST_F(ArchiveRecorderTest, CatchingUpAfterALongOutageIsSpreadOverSeveralCalls)
{
    const QString path = dayFile(QDate(2024, 1, 5));
    recorder->Arhive(image);
    ASSERT_TRUE(breakFile(path, Breakage::DirectoryInPlace));
    // Twice the per-call catch-up quota plus 10, so emptying the queue takes more than two calls.
    const std::size_t held = ArchiveRecorder::LateWritesPerCall * 2 + 10;
    for (std::size_t i = 0; i < held; ++i)
        recorder->Arhive(image);
    ASSERT_TRUE(repairFile(path, Breakage::DirectoryInPlace));
    // One retry writes exactly LateWritesPerCall held records and leaves the rest queued.
    recorder->retry();
    EXPECT_EQ(recorder->heldCount(), held - ArchiveRecorder::LateWritesPerCall);
    // A new record still queues behind the held ones.
    put16(image, 3, 77, 0);
    // Record 77 joins the queue behind the records still held, and two more retries are enough to
    // empty it.
    recorder->Arhive(image);
    recorder->retry();
    recorder->retry();
    EXPECT_EQ(recorder->heldCount(), 0u);
    const auto records = engineRecords(path);
    // The record written before the outage, the held ones, and 77 make held + 2.
    ASSERT_EQ(records.size(), qsizetype(held + 2));
    EXPECT_EQ(records.back()[QStringLiteral("ZAD1")], QStringLiteral("77"));
    // Only two reports cover the whole outage and catch-up, although catching up took several
    // calls.
    EXPECT_EQ(reports.size(), 2);
}

// Names each instance after its breakage, so a failure shows which way the file was broken.
INSTANTIATE_TEST_SUITE_P(Breakages, ArchiveWriteFailure,
                         ::testing::Values(Breakage::DirectoryInPlace, Breakage::DamagedHeader),
                         [](const auto& param_info) {
                             return std::string(breakageName(param_info.param));
                         });

} // namespace
