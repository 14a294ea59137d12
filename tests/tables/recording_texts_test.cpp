// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "tables/daily_writer.h"
#include "tables/recording_texts.h"

#include "platform/raw_file.h"
#include "tests/tables/table_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>

using namespace tarvok::tables;
using tarvok::testing::FakeClock;
using tarvok::testing::writeAll;

namespace {

// Every write goes to this day, and the clock starts at 10:00 on it. The expected file name
// arh_2024_01_05.dbf comes from the "arh_" prefix and this date.
const QDate day(2024, 1, 5);

// How the day's file is made unwritable before the append, and the words the
// operator is then given.
struct RefusalCase {
    // Becomes the test's parameter name through the generator passed to INSTANTIATE_TEST_SUITE_P.
    const char* name;
    // Returns false when the damage could not be done, so the test stops at its assertion instead
    // of appending to an intact file.
    std::function<bool(const QString& dir, const QString& file)> breakIt;
    // Chooses which FailureCauses text the operator must see. When it is tooLarge, the test also
    // caps the file size before the append.
    QString FailureCauses::*cause;
};

// Past a file-size limit a write fails with EFBIG, once the signal that would
// kill the process is ignored, as the workstation ignores it.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, so the write that crosses the limit returns an
    // error instead of ending the test process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is changed. The hard limit is copied from the old values and stays
        // as it was, and the destructor puts back exactly what was read here.
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit is restored before the old handler, so a large write can never raise SIGXFSZ while
    // the default action is back in place.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // False when setrlimit failed. RLIM_INFINITY cases also go through setrlimit, so every case
    // checks this.
    bool set() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {
protected:
    QTemporaryDir dir;
    FakeClock clock{QDateTime(day, QTime(10, 0))};
};

TEST_P(RefusalTest, TheOperatorGetsTheCauseAndTheFileNameWithinTheJournalsWidth)
{
    const RefusalCase& c = GetParam();
    const QString folder = dir.filePath(QStringLiteral("plant"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The table has one 8-wide text column, TIME.
    DailyWriter writer(
        folder, QStringLiteral("arh_"), {textField(QStringLiteral("TIME"), 8)}, [] { return 45; },
        clock);
    // This is the path that each breakIt lambda damages.
    const QString file = writer.pathFor(day);
    // A day already begun, so that every case appends to an existing file.
    ASSERT_FALSE(writer.append(day, {QStringLiteral("9:59:59")}).has_value());
    ASSERT_TRUE(c.breakIt(folder, file));

    MaybeError failure;
    {
        // With the cap at the file's present size, one more record of bytes pushes it past the
        // limit. Every other case gets RLIM_INFINITY. The scope ends the limit before anything
        // else writes.
        FileSizeLimit limit(c.cause == &FailureCauses::tooLarge
                                ? static_cast<rlim_t>(QFileInfo(file).size())
                                : RLIM_INFINITY);
        ASSERT_TRUE(limit.set());
        failure = writer.append(day, {QStringLiteral("10:00:00")});
    }
    ASSERT_TRUE(failure.has_value());

    // The {} leaves `causes` at its defaults, which the expectation reads back through
    // `texts.causes`. Only the first format is filled here: %1 takes the cause and %2 the file
    // name.
    RecordingTexts texts{QStringLiteral("Ошибка записи архива: %1 (%2)"), QString(), QString(), {}};
    ::testing::internal::CaptureStderr();
    const QString text = writeFailureText(QStringLiteral("archive"), texts, *failure, file);
    const std::string log = ::testing::internal::GetCapturedStderr();

    // %2 is only the file name, not the full path, so the text stays short.
    EXPECT_EQ(
        text,
        QStringLiteral("Ошибка записи архива: %1 (arh_2024_01_05.dbf)").arg(texts.causes.*c.cause));
    // 90 characters is the journal's width that the test name refers to.
    EXPECT_LE(text.size(), 90);
    // The engine's English message, path and all, is for standard error.
    EXPECT_EQ(log.rfind("tarvok: archive not written: ", 0), 0u) << log;
    EXPECT_NE(log.find(failure->message.toStdString()), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(RefusalCase{"FolderWhereTheFileWas",
                                  [](const QString&, const QString& file) {
                                      // A directory now stands where the file was, under the same
                                      // name.
                                      return QFile::remove(file) && QDir().mkdir(file);
                                  },
                                  &FailureCauses::accessDenied},
                      RefusalCase{"FolderGone",
                                  [](const QString& folder, const QString&) {
                                      // Removes the folder and the file inside it.
                                      return QDir(folder).removeRecursively();
                                  },
                                  &FailureCauses::notFound},
                      RefusalCase{"DamagedHeader",
                                  [](const QString&, const QString& file) {
                                      // The file now exists but holds bytes that are no table
                                      // header.
                                      return writeAll(file, QByteArray("no table, just text"));
                                  },
                                  &FailureCauses::damaged},
                      RefusalCase{"FileSizeLimit",
                                  [](const QString&, const QString&) { return true; },
                                  &FailureCauses::tooLarge}),
    [](const ::testing::TestParamInfo<RefusalCase>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(RefusalOfTheSystem, AFullDiskIsToldApartFromOtherFailures)
{
    // /dev/full takes an open and refuses every write with ENOSPC.
    tarvok::platform::RawFile full;
    ASSERT_TRUE(full.open(QStringLiteral("/dev/full"), tarvok::platform::RawFile::Mode::ReadWrite));
    EXPECT_FALSE(full.writeAt(0, "x", 1));
    EXPECT_EQ(full.failure(), tarvok::platform::RawFile::Failure::NoSpace);

    const FailureCauses causes;
    // The third member, Failure::NoSpace, picks the noSpace text. The message with the same Io
    // code below has no such member and gets `other`, so the message wording does not decide it.
    const Error noSpace{Error::Code::Io, QStringLiteral("Write \"x\": No space left on device"),
                        tarvok::platform::RawFile::Failure::NoSpace};
    EXPECT_EQ(causes.of(noSpace), causes.noSpace);
    const Error other{Error::Code::Io, QStringLiteral("Write \"x\": Input/output error")};
    EXPECT_EQ(causes.of(other), causes.other);
}

TEST(RecoveryText, TellsTheDroppedOnlyWhenAnyWere)
{
    // The first format is left empty. The second and third are the recovery parts, each with %1.
    const RecordingTexts texts{
        QString(), QStringLiteral("late: %1"), QStringLiteral("lost: %1"), {}};
    // With zero dropped, only the late part appears.
    EXPECT_EQ(texts.recovery(7, 0), QStringLiteral("late: 7"));
    // Both parts appear, joined by "; ".
    EXPECT_EQ(texts.recovery(7, 2), QStringLiteral("late: 7; lost: 2"));
}

} // namespace
