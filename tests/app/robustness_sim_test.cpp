// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
//
// The workstation broken on purpose while it polls the simulator at DelayTime
// 0: killed at random moments, its disk made unwritable and full, its replies
// cut, its serial device pulled out and plugged back. What it leaves is
// compared with the simulator's log: no record may be lost but the poll in
// flight at a kill.
//
// TARVOK_KILLS (default 3) and TARVOK_KILL_SEED choose the kills,
// TARVOK_OUTAGE_MS (default 2500) the length of each write outage.
#include "tables/dbf_table.h"
#include "tests/support/dbfread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <tuple>

using namespace tarvok;

namespace {

QString buildDir()
{
    return qEnvironmentVariable("TARVOK_BUILD_DIR");
}

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (done())
            return true;
        QThread::msleep(20);
    }
    return done();
}

bool runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A dose as the simulator logs it and the protocol stores it.
using Dose = std::tuple<QString, qint64, qint64, int, qint64>; // doser, ZAD, SKOR_ZAD, COD_MAT, VES

struct SimLog {
    struct Poll {
        bool goodReply = false;
        std::vector<Dose> doses;
    };
    std::map<long, Poll> polls; // by request number
    int goodReplies = 0;

    static SimLog read(const QString& path)
    {
        SimLog log;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return log;
        static const QRegularExpression doseLine(
            QStringLiteral("^poll=(\\d+) dose doser=(\\d) marker=\\d+ setpoint=(\\d+) task=(\\d+) "
                           "material=(\\d+) weight=(\\d+)"));
        static const QRegularExpression goodLine(QStringLiteral("^poll=(\\d+) reply read ok"));
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            if (const auto m = goodLine.match(line); m.hasMatch()) {
                log.polls[m.captured(1).toLong()].goodReply = true;
                ++log.goodReplies;
            } else if (const auto d = doseLine.match(line); d.hasMatch()) {
                log.polls[d.captured(1).toLong()].doses.emplace_back(
                    d.captured(2), d.captured(3).toLongLong(), d.captured(4).toLongLong(),
                    d.captured(5).toInt(), d.captured(6).toLongLong());
            }
        }
        return log;
    }
};

struct Table {
    int records = 0;
    std::multiset<Dose> doses;
};

// Every daily file of the kind, checked as a reader finds it: the engine
// and tarvok-dbf open it, the header's count matches the size, dbfread reads
// the same number of records.
Table readAll(const QString& dir, const QString& pattern, bool doses)
{
    Table out;
    for (const QString& name : QDir(dir).entryList({pattern}, QDir::Files)) {
        const QString path = QDir(dir).filePath(name);
        SCOPED_TRACE(path.toStdString());
        tables::DbfTable t;
        t.setPath(path);
        if (t.open(tables::OpenMode::Read)) {
            ADD_FAILURE() << "the engine refuses it";
            continue;
        }
        QFile raw(path);
        EXPECT_TRUE(raw.open(QIODevice::ReadOnly));
        const QByteArray header = raw.read(12);
        const auto u16 = [&](int at) {
            return int(quint8(header[at])) | (int(quint8(header[at + 1])) << 8);
        };
        const qint64 count = qint64(quint8(header[4])) | (qint64(quint8(header[5])) << 8) |
                             (qint64(quint8(header[6])) << 16) | (qint64(quint8(header[7])) << 24);
        const qint64 body = raw.size() - u16(8);
        // The records, and at most the end-of-file mark after them.
        EXPECT_TRUE(body == count * u16(10) || body == count * u16(10) + 1)
            << "count " << count << " for " << body << " bytes of records";
        EXPECT_EQ(t.recordCount(), count);
        EXPECT_TRUE(runTool(buildDir() + QStringLiteral("/tarvok-dbf"), {path}));
        QString error;
        const QJsonObject dump = tarvok::testing::dbfreadDump(path, &error);
        if (!tarvok::testing::pythonWithDbfread().isEmpty()) {
            EXPECT_EQ(dump.value(QStringLiteral("records")).toArray().size(), count)
                << error.toStdString();
        }
        out.records += t.recordCount();
        if (!doses)
            continue;
        for (bool ok = t.first(); ok; ok = t.next())
            out.doses.insert({t.text(u"DOZATOR"), *t.integer(u"ZAD"), *t.integer(u"SKOR_ZAD"),
                              t.text(u"COD_MAT").toInt(), *t.integer(u"VES")});
    }
    return out;
}

class RobustnessSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        work = dir.filePath(QStringLiteral("work"));
        ASSERT_TRUE(QDir().mkpath(work));
        ini = dir.filePath(QStringLiteral("tarvok.ini"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Data]\nDelayTime=0\n");
        plc = dir.filePath(QStringLiteral("plc"));
        simLog = dir.filePath(QStringLiteral("sim.log"));
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
        if (sim.state() != QProcess::NotRunning) {
            sim.terminate();
            sim.waitForFinished();
        }
        if (!mounted.isEmpty())
            runTool(QStringLiteral("umount"), {QStringLiteral("-l"), mounted});
    }

    void startSim(const QStringList& options)
    {
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim.start(buildDir() + QStringLiteral("/tarvok-sim"),
                  QStringList{QStringLiteral("--link"), plc, QStringLiteral("--log"), simLog} +
                      options);
        ASSERT_TRUE(sim.waitForReadyRead(10000));
        ASSERT_TRUE(QFileInfo::exists(plc));
    }

    void startWorkstation()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVOK_INI"), ini);
        env.insert(QStringLiteral("TARVOK_COM1"), plc);
        env.insert(QStringLiteral("TARVOK_SPLASH_MS"), QStringLiteral("0"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(work);
        if (programErrors.isEmpty())
            program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        else
            program.setStandardErrorFile(programErrors);
        program.start(buildDir() + QStringLiteral("/tarvok"), {});
        ASSERT_TRUE(program.waitForStarted());
    }

    int simCount(const QString& what) const
    {
        QFile f(simLog);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return int(f.readAll().count(what.toUtf8()));
    }

    // Waits for n more good replies than there are now.
    void awaitGoodReplies(int n)
    {
        const int target = simCount(QStringLiteral("reply read ok")) + n;
        ASSERT_TRUE(
            waitUntil([&] { return simCount(QStringLiteral("reply read ok")) >= target; }, 20000))
            << "the workstation does not poll";
    }

    void stopWorkstation()
    {
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    long requestsSoFar() const { return simCount(QStringLiteral(" request ")); }

    // Doses the protocol must hold: every logged dose but those of the first
    // good reply of each run (they only prime the check) and those of a
    // killed run's last request (in flight at the kill).
    std::multiset<Dose> expectedDoses(const SimLog& log, const std::vector<long>& runStarts,
                                      const std::vector<long>& killedRunEnds) const
    {
        std::multiset<Dose> expected;
        std::size_t run = 0;
        bool primed = false;
        for (const auto& [poll, p] : log.polls) {
            while (run + 1 < runStarts.size() && poll > runStarts[run + 1]) {
                ++run;
                primed = false;
            }
            const bool inFlight = run < killedRunEnds.size() && poll == killedRunEnds[run];
            if (primed && !inFlight)
                expected.insert(p.doses.begin(), p.doses.end());
            if (p.goodReply)
                primed = true;
        }
        return expected;
    }

    QTemporaryDir dir;
    QString work;
    QString ini;
    QString plc;
    QString simLog;
    QString mounted;
    QProcess sim;
    QProcess program;
    // Where the workstation's standard error goes when set; else to ours.
    QString programErrors;
};

TEST_F(RobustnessSimTest, KilledAtRandomMomentsLosesOnlyThePollInFlight)
{
    const int kills = envInt("TARVOK_KILLS", 3);
    std::mt19937 rng(static_cast<std::uint32_t>(envInt("TARVOK_KILL_SEED", 20261212)));
    std::uniform_int_distribution<int> delayMs(50, 1500);
    startSim({QStringLiteral("--dose-every"), QStringLiteral("4")});

    std::vector<long> runStarts; // requests logged before each run
    std::vector<long> killedRunEnds;
    for (int k = 0; k <= kills; ++k) {
        runStarts.push_back(requestsSoFar());
        startWorkstation();
        awaitGoodReplies(3);
        if (k == kills)
            break;
        QThread::msleep(static_cast<unsigned long>(delayMs(rng)));
        program.kill();
        ASSERT_TRUE(program.waitForFinished(10000));
        // Its last request may still be answered, into the port's queue.
        QThread::msleep(150);
        killedRunEnds.push_back(requestsSoFar());
    }
    awaitGoodReplies(5);
    stopWorkstation();
    sim.terminate();
    sim.waitForFinished();

    const SimLog log = SimLog::read(simLog);
    const Table archive = readAll(work, QStringLiteral("arh_*.dbf"), false);
    const Table protocol = readAll(work, QStringLiteral("doz_*.dbf"), true);
    std::printf("kills %d: good replies %d, archive records %d; protocol records %zu\n", kills,
                log.goodReplies, archive.records, protocol.doses.size());
    // At most the reply in flight per kill is missing.
    EXPECT_LE(archive.records, log.goodReplies);
    EXPECT_GE(archive.records, log.goodReplies - kills);
    const std::multiset<Dose> expected = expectedDoses(log, runStarts, killedRunEnds);
    std::vector<Dose> missing;
    std::set_difference(expected.begin(), expected.end(), protocol.doses.begin(),
                        protocol.doses.end(), std::back_inserter(missing));
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << expected.size()
                                 << " expected doses missing";
}

TEST_F(RobustnessSimTest, CutAndSpoiledRepliesAndStaleBytesAtOpenLoseNoGoodPoll)
{
    startSim({QStringLiteral("--bad-rate"), QStringLiteral("0.2"), QStringLiteral("--stale"),
              QStringLiteral("1"), QStringLiteral("--dose-every"), QStringLiteral("3")});
    startWorkstation();
    awaitGoodReplies(60);
    stopWorkstation();
    sim.terminate();
    sim.waitForFinished();

    const SimLog log = SimLog::read(simLog);
    ASSERT_GT(simCount(QStringLiteral("reply read cut")), 0) << "no cut reply in this run";
    const Table archive = readAll(work, QStringLiteral("arh_*.dbf"), false);
    const Table protocol = readAll(work, QStringLiteral("doz_*.dbf"), true);
    // The stop may come while the last reply the simulator sent is still on
    // the line: that one poll, and only when it is the last of the log, may
    // be missing, as for a kill.
    const long lastPoll = log.polls.empty() ? -1 : log.polls.rbegin()->first;
    const bool lastWasGood = lastPoll >= 0 && log.polls.rbegin()->second.goodReply;
    EXPECT_TRUE(archive.records == log.goodReplies ||
                (lastWasGood && archive.records == log.goodReplies - 1))
        << archive.records << " archive records for " << log.goodReplies << " good replies";
    EXPECT_TRUE(protocol.doses == expectedDoses(log, {0}, {}) ||
                protocol.doses == expectedDoses(log, {0}, {lastPoll}));
}

// Read-only, then full, then past the file-size limit; each for a few
// seconds, with the workstation polling at full speed all along.
TEST_F(RobustnessSimTest, WriteOutagesLoseNothing)
{
    // A small file system of its own; without the right to mount one, the
    // file-size limit alone.
    const QString fs = dir.filePath(QStringLiteral("fs"));
    ASSERT_TRUE(QDir().mkpath(fs));
    if (runTool(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=8m"), QStringLiteral("tmpfs"), fs})) {
        mounted = fs;
        work = fs;
    }
    const int outageMs = envInt("TARVOK_OUTAGE_MS", 2500);
    programErrors = dir.filePath(QStringLiteral("stderr.txt"));
    startSim({QStringLiteral("--dose-every"), QStringLiteral("3")});
    startWorkstation();
    awaitGoodReplies(10);
    const QString pid = QString::number(program.processId());
    const auto remount = [&](const char* how) {
        return waitUntil(
            [&] {
                return runTool(QStringLiteral("mount"),
                               {QStringLiteral("-o"),
                                QStringLiteral("remount,") + QString::fromLatin1(how), mounted});
            },
            5000);
    };

    if (!mounted.isEmpty()) {
        ASSERT_TRUE(remount("ro"));
        QThread::msleep(static_cast<unsigned long>(outageMs));
        ASSERT_TRUE(remount("rw"));
        awaitGoodReplies(5);

        // Full: a filler takes every free block.
        const QString filler = QDir(fs).filePath(QStringLiteral("filler"));
        {
            QFile f(filler);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            const QByteArray block(64 * 1024, 'x');
            while (f.write(block) == block.size()) {
            }
        }
        QThread::msleep(static_cast<unsigned long>(outageMs));
        ASSERT_TRUE(QFile::remove(filler));
        awaitGoodReplies(5);
    }

    // No file may grow past a byte.
    ASSERT_TRUE(runTool(QStringLiteral("prlimit"),
                        {QStringLiteral("--pid"), pid, QStringLiteral("--fsize=1:unlimited")}));
    QThread::msleep(static_cast<unsigned long>(outageMs));
    ASSERT_TRUE(runTool(QStringLiteral("prlimit"),
                        {QStringLiteral("--pid"), pid, QStringLiteral("--fsize=unlimited")}));
    awaitGoodReplies(10);
    ASSERT_EQ(program.state(), QProcess::Running) << "killed by the file-size limit";
    stopWorkstation();
    sim.terminate();
    sim.waitForFinished();

    const SimLog log = SimLog::read(simLog);
    const Table archive = readAll(work, QStringLiteral("arh_*.dbf"), false);
    const Table protocol = readAll(work, QStringLiteral("doz_*.dbf"), true);
    std::printf("outages of %d ms%s: good replies %d, archive records %d; protocol records %zu\n",
                outageMs, mounted.isEmpty() ? " (file-size limit only)" : "", log.goodReplies,
                archive.records, protocol.doses.size());
    EXPECT_EQ(archive.records, log.goodReplies);
    EXPECT_EQ(protocol.doses, expectedDoses(log, {0}, {}));

    // The journal tells the failure and the late writing, and lost nothing
    // of its own: the start entry comes first, the exit entry is there.
    QStringList texts;
    for (const QString& name : QDir(work).entryList({QStringLiteral("jur_*.dbf")}, QDir::Files)) {
        tables::DbfTable t;
        t.setPath(QDir(work).filePath(name));
        ASSERT_FALSE(t.open(tables::OpenMode::Read).has_value());
        for (bool ok = t.first(); ok; ok = t.next())
            texts << t.text(u"REC_STR");
    }
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QStringLiteral("Запуск программы"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Выход из программы")));
    EXPECT_FALSE(texts.filter(QStringLiteral("Записано в архив с опозданием")).isEmpty());
    // Each outage as the operator reads it: the cause, then the file's name,
    // all of it within the journal's 90 characters.
    std::vector<QString> causes{QStringLiteral("превышен размер файла")};
    if (!mounted.isEmpty())
        causes.insert(causes.begin(),
                      {QStringLiteral("нет доступа"), QStringLiteral("нет места на диске")});
    const QStringList failures = texts.filter(QStringLiteral("Ошибка записи архива"));
    for (const QString& cause : causes) {
        const QRegularExpression stored(QStringLiteral("^Ошибка записи архива: ") + cause +
                                        QStringLiteral(" \\(arh_\\d{4}_\\d\\d_\\d\\d\\.dbf\\)$"));
        EXPECT_EQ(failures.filter(stored).size(), 1) << qPrintable(cause) << " in:\n"
                                                     << qPrintable(failures.join(u'\n'));
    }
    // The maintainer's side: the engine's words with the whole path.
    QFile errors(programErrors);
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    const QString errorLog = QString::fromLocal8Bit(errors.readAll());
    std::fputs(qPrintable(errorLog), stderr);
    EXPECT_TRUE(errorLog.contains(QStringLiteral("tarvok: archive not written: ")) &&
                errorLog.contains(QDir(work).absolutePath() + QStringLiteral("/arh_")))
        << qPrintable(errorLog);
}

TEST_F(RobustnessSimTest, DeviceRemovedAndBroughtBackIsPolledAgainWithinThreeSeconds)
{
    startSim({});
    startWorkstation();
    awaitGoodReplies(5);
    const QString simPid = QString::number(sim.processId());

    ASSERT_TRUE(runTool(QStringLiteral("kill"), {QStringLiteral("-USR1"), simPid}));
    ASSERT_TRUE(waitUntil([&] { return simCount(QStringLiteral("device removed")) > 0; }, 5000));
    // Long enough for the link to be declared lost.
    QThread::msleep(2000);
    ASSERT_TRUE(runTool(QStringLiteral("kill"), {QStringLiteral("-USR2"), simPid}));
    ASSERT_TRUE(waitUntil([&] { return simCount(QStringLiteral("device back")) > 0; }, 5000));
    const int before = simCount(QStringLiteral("reply read ok"));
    EXPECT_TRUE(waitUntil([&] { return simCount(QStringLiteral("reply read ok")) > before; }, 3000))
        << "no poll within 3 s of the device coming back";
    awaitGoodReplies(3);
    stopWorkstation();

    QStringList texts;
    for (const QString& name : QDir(work).entryList({QStringLiteral("jur_*.dbf")}, QDir::Files)) {
        tables::DbfTable t;
        t.setPath(QDir(work).filePath(name));
        ASSERT_FALSE(t.open(tables::OpenMode::Read).has_value());
        for (bool ok = t.first(); ok; ok = t.next())
            texts << t.text(u"REC_STR");
    }
    const QString good = QStringLiteral("Связь с ШУ установлена");
    const QString bad = QStringLiteral("Сбой связи с ШУ");
    EXPECT_EQ(texts.count(bad), 1);
    EXPECT_EQ(texts.count(good), 2);
    EXPECT_GT(texts.lastIndexOf(good), texts.indexOf(bad));
}

} // namespace
