// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
//
// The simulator against the workstation's own link, over a real
// pseudo-terminal and at the link's real pace.

#include "link/controller_link.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <optional>

using namespace tarvok::link;

namespace {

// The simulator binary is found through TARVOK_BUILD_DIR.
QString simPath()
{
    return qEnvironmentVariable("TARVOK_BUILD_DIR") + QStringLiteral("/tarvok-sim");
}

class Simulator : public ::testing::Test {
protected:
    // The link is destroyed first so the port is closed before the simulator is stopped; a
    // simulator still running gets SIGTERM and up to 5 s to exit.
    ~Simulator() override
    {
        link.reset();
        if (sim.state() != QProcess::NotRunning) {
            sim.terminate();
            sim.waitForFinished(5000);
        }
    }

    // Starts the simulator with args plus a log, and opens COM5 on it.
    void start(QStringList args)
    {
        ASSERT_TRUE(dir.isValid());
        logPath = dir.filePath(QStringLiteral("sim.log"));
        args << QStringLiteral("--log") << logPath;
        sim.start(simPath(), args);
        ASSERT_TRUE(sim.waitForStarted(5000)) << qPrintable(simPath());
        // Waits until the simulator's first output line is complete, or until 5 s pass with no new
        // output.
        while (!sim.canReadLine() && sim.waitForReadyRead(5000)) {
        }
        ASSERT_TRUE(sim.canReadLine());
        ptyPath = QString::fromLocal8Bit(sim.readLine()).trimmed();
        ASSERT_TRUE(ptyPath.startsWith(QStringLiteral("/dev/pts/"))) << qPrintable(ptyPath);
        // The pty path is put in TARVOK_COM5 before port 5 is opened below.
        qputenv("TARVOK_COM5", ptyPath.toLocal8Bit());
        // The link is built over image, which the tests inspect after each exchange.
        link.emplace(image);
        ASSERT_EQ(link->Initial(5, 115200, QStringLiteral("open"), QStringLiteral("error")),
                  QStringLiteral("open"));
    }

    int poll()
    {
        // The same read as the "poll read" frame in the request test: station 1, function 1, 150
        // bytes from start 0. The error code it gives is 0 on success; the tests see 5 for no
        // reply and 6 for bad replies.
        link->Trans(1, 0, 1, 0, 0, 150);
        return link->ExchangeError();
    }

    QStringList logLines()
    {
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // An unreadable log gives an empty list; blank lines are dropped.
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QProcess sim;
    QString logPath;
    QString ptyPath;
    ControllerImage image;
    std::optional<ControllerLink> link;
};

TEST_F(Simulator, AnswersReadsWithAPlantThatFinishesDoses)
{
    start({QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--dose-every"),
           QStringLiteral("3")});
    static const QRegularExpression doseLine(
        QStringLiteral("^poll=(\\d+) dose doser=(\\d) marker=(\\d+) setpoint=(\\d+) task=(\\d+) "
                       "material=(\\d+) weight=(\\d+)$"));
    int dosesChecked = 0;
    // The last marker seen for each of the six dosers, all zero at first.
    std::array<int, 6> lastMarker{};
    for (int i = 1; i <= 15; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(poll(), 0);
        // The top three bits of byte 88 must be clear after every poll.
        EXPECT_EQ(image.main[88] & 0xE0, 0);
        for (int k = 1; k <= 6; ++k) {
            // For doser k the checked byte is 3k - 1, e.g. main[2] for k = 1; the signed value at
            // 34 + 2k may lie between -3 and the unsigned value at 19 + 2k plus 3.
            EXPECT_GE(image.main[3 * k - 1], 1);
            EXPECT_LE(image.main[3 * k - 1], 9);
            EXPECT_GE(image.s16(34 + 2 * k), -3);
            EXPECT_LE(image.s16(34 + 2 * k), image.u16(19 + 2 * k) + 3);
        }
        // Each dose the log reports for this poll is what the image holds.
        for (const QString& line : logLines()) {
            const auto m = doseLine.match(line);
            // Only dose lines logged for this poll are checked; the log's poll count matches i
            // because each loop pass makes exactly one request.
            if (!m.hasMatch() || m.captured(1).toInt() != i)
                continue;
            const DoserRecord& r = image.dosers[m.captured(2).toInt() - 1];
            EXPECT_EQ(r.marker(), m.captured(3).toInt());
            // A new dose must change the doser's marker.
            EXPECT_NE(r.marker(), lastMarker[m.captured(2).toInt() - 1]);
            EXPECT_EQ(r.setpoint(), m.captured(4).toInt());
            EXPECT_EQ(r.task(), m.captured(5).toInt());
            EXPECT_EQ(r.material(), m.captured(6).toInt());
            EXPECT_EQ(r.weight(), m.captured(7).toInt());
            lastMarker[m.captured(2).toInt() - 1] = r.marker();
            ++dosesChecked;
        }
    }
    // With a dose every third poll, 15 polls must give at least 20 checked doses.
    EXPECT_GE(dosesChecked, 20);
    const QStringList lines = logLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("poll=1 request read start=0 count=150")));
    // A reply 3 bytes longer than the 150 data bytes it carries.
    EXPECT_TRUE(lines.contains(QStringLiteral("poll=1 reply read ok length=153")));
}

TEST_F(Simulator, ScriptedSilenceGivesNoReplyThenAnswersAgain)
{
    start({QStringLiteral("--silent-after"), QStringLiteral("2"), QStringLiteral("--silent-polls"),
           QStringLiteral("3")});
    std::vector<int> errors;
    for (int i = 0; i < 6; ++i)
        errors.push_back(poll());
    // Polls 1 and 2 are answered, the simulator stays silent for polls 3 to 5 (error 5), and poll
    // 6 is answered again.
    EXPECT_EQ(errors, (std::vector<int>{0, 0, 5, 5, 5, 0}));
    EXPECT_EQ(logLines().filter(QStringLiteral(" silent")).size(), 3);
}

TEST_F(Simulator, WriteIsAnsweredWithTheResultCodeAndLogged)
{
    start({QStringLiteral("--write-result"), QStringLiteral("3")});
    // All 30 task bytes are cleared first so the logged data is known: 0x10 first, 0xab last,
    // zeros between, written as lowercase hex separated by spaces.
    link->taskBlock().fill(0);
    link->taskBlock()[0] = 0x10;
    link->taskBlock()[29] = 0xAB;
    link->Trans(1, 0, 2, 150, 0, 30);
    // The link reports the result code the simulator was told to send.
    EXPECT_EQ(link->ExchangeError(), 3);
    QString data = QStringLiteral("10");
    for (int i = 1; i < 29; ++i)
        data += QStringLiteral(" 00");
    data += QStringLiteral(" ab");
    EXPECT_TRUE(logLines().contains(
        QStringLiteral("poll=1 request write start=150 count=30 data=") + data));
    EXPECT_TRUE(logLines().contains(QStringLiteral("poll=1 reply write code=3")));
    EXPECT_EQ(poll(), 0); // reads go on as before
}

TEST_F(Simulator, BadRepliesAreNeverTakenAsGood)
{
    start({QStringLiteral("--bad-rate"), QStringLiteral("1"), QStringLiteral("--seed"),
           QStringLiteral("3")});
    std::map<int, int> seen;
    for (int i = 0; i < 12; ++i)
        ++seen[poll()];
    EXPECT_EQ(seen.count(0), 0u);
    // With every reply bad, none is accepted, at least 6 polls give error 6, and no snapshot is
    // taken.
    EXPECT_GE(seen[6], 6);
    EXPECT_FALSE(image.snapshotTaken);
    for (const char* kind : {"bad-crc", "cut", "swapped-addresses"})
        EXPECT_FALSE(logLines().filter(QString::fromLatin1(kind)).isEmpty()) << kind;
}

TEST_F(Simulator, PortReopensAndSigtermRemovesTheLink)
{
    // --link asks the simulator to make a symlink to its pty at this path.
    const QString linkPath = dir.filePath(QStringLiteral("plc"));
    start({QStringLiteral("--link"), linkPath});
    EXPECT_EQ(QFileInfo(linkPath).symLinkTarget(), ptyPath);
    EXPECT_EQ(poll(), 0);
    // The port is closed and reopened at another speed on the same pty.
    link->closePort();
    ASSERT_EQ(link->Initial(5, 9600, QStringLiteral("open"), QStringLiteral("error")),
              QStringLiteral("open"));
    EXPECT_EQ(poll(), 0);

    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(linkPath));
    EXPECT_FALSE(QFileInfo(linkPath).isSymLink());
    // After SIGTERM the pty is gone, so a poll can only end with error 5.
    EXPECT_EQ(poll(), 5); // the device is gone; no crash, no reply
}

// What a shell user and the package's manual page rely on: help and version
// on standard output with status 0 and no device made; a refused option
// with status 2 and the usage on standard error only.
TEST(SimulatorOptions, HelpVersionAndBadOptions)
{
    // The version string comes from the TARVOK_VERSION macro.
    const QString version = QStringLiteral("tarvok-sim " TARVOK_VERSION "\n");
    const struct {
        QStringList args;
        int status;
        QString out; // standard output starts with this
        QString err; // standard error contains this ("" for nothing at all)
    } cases[] = {
        {{QStringLiteral("--help")}, 0, QStringLiteral("usage: tarvok-sim [--seed N]"), {}},
        {{QStringLiteral("-h")}, 0, QStringLiteral("usage: tarvok-sim [--seed N]"), {}},
        {{QStringLiteral("--version")}, 0, version, {}},
        {{QStringLiteral("-V")}, 0, version, {}},
        // Asked for after other options: still answered, and no device made.
        {{QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--version")},
         0,
         version,
         {}},
        {{QStringLiteral("--bad-rate"), QStringLiteral("2")}, 2, {}, QStringLiteral("usage:")},
        {{QStringLiteral("--silent-after"), QStringLiteral("3")}, 2, {}, QStringLiteral("usage:")},
        {{QStringLiteral("--silent"), QStringLiteral("3-4")}, 2, {}, QStringLiteral("usage:")},
        {{QStringLiteral("--write-result"), QStringLiteral("300")},
         2,
         {},
         QStringLiteral("usage:")},
        {{QStringLiteral("--frobnicate"), QStringLiteral("1")}, 2, {}, QStringLiteral("usage:")},
        {{QStringLiteral("--seed")}, 2, {}, QStringLiteral("--seed needs a value")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        QProcess p;
        p.start(simPath(), c.args);
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.status);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // An empty expected output means standard output must be entirely empty.
        if (c.out.isEmpty())
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        else
            EXPECT_TRUE(out.startsWith(c.out)) << out.toStdString();
        if (c.err.isEmpty())
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        else
            EXPECT_TRUE(err.contains(c.err)) << err.toStdString();
    }
}

} // namespace
