// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// The real program, stopped the way session managers and service tools stop
// it. A stop must still journal, save the settings and end with status 0.
class ShutdownTest : public QObject {
    Q_OBJECT
private slots:
    void sigtermSavesSettingsAndExitsCleanly_data();
    void sigtermSavesSettingsAndExitsCleanly();
    void stopEndsTheProgramWhateverHoldsIt_data();
    void stopEndsTheProgramWhateverHoldsIt();
};

namespace {

// SIGTERM is caught once the program has installed its handler; before that
// the default action would kill it. Linux shows the caught set in /proc.
bool catchesSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ull << (15 - 1))); // SIGTERM is 15
        }
    }
    return false;
}

// Journal texts (code page 866 in the file) by entry code.
QList<QPair<QByteArray, int>> journalEntries(const QString& dir)
{
    QList<QPair<QByteArray, int>> out;
    const QStringList files = QDir(dir).entryList({QStringLiteral("jur_*.dbf")}, QDir::Files);
    if (files.size() != 1)
        return out;
    QFile f(QDir(dir).filePath(files.first()));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = f.readAll();
    const auto u16 = [&](int at) {
        return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8;
    };
    const int headerLength = u16(8);
    const int recordLength = u16(10);
    // TIME C(8), DAT D(8), REC_STR C(90), CODZ N(9) after the deletion flag.
    for (qsizetype at = headerLength; at + recordLength <= bytes.size(); at += recordLength)
        out.append({bytes.mid(at + 17, 90).trimmed(), bytes.mid(at + 107, 9).trimmed().toInt()});
    return out;
}

bool runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

} // namespace

void ShutdownTest::sigtermSavesSettingsAndExitsCleanly_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("no settings file")
        << QByteArray()
        << QByteArray(
               "[Data]\nComPort=1\nMaxArhDay=45\nComSpeed=115200\nDelayTime=500\nLanguage=\n");
    QTest::newRow("other sections, keys and comments kept")
        << QByteArray("; written by hand\n[Site]\nName = Intake 4\n\n[Data]\n; speed of the line\n"
                      "ComSpeed = 9600\nExtra=keep\n\n[Last]\nx=1\n")
        << QByteArray(
               "; written by hand\n[Site]\nName = Intake 4\n\n[Data]\n; speed of the line\n"
               "ComSpeed=9600\nExtra=keep\nComPort=1\nMaxArhDay=45\nDelayTime=500\nLanguage=\n"
               "\n[Last]\nx=1\n");
}

void ShutdownTest::sigtermSavesSettingsAndExitsCleanly()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir config;
    QTemporaryDir work;
    const QString ini = config.filePath(QStringLiteral("tarvok.ini"));
    if (!before.isNull()) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVOK_INI"), ini);
    env.insert(QStringLiteral("TARVOK_SPLASH_MS"), QStringLiteral("0"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
    // No controller here: COM1 names a device that does not exist, whatever
    // serial ports this machine has.
    env.insert(QStringLiteral("TARVOK_COM1"), work.filePath(QStringLiteral("no-such-port")));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(qEnvironmentVariable("TARVOK_BUILD_DIR") + QStringLiteral("/tarvok"), {});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(catchesSigterm(program.processId()), 60000);

    program.terminate(); // SIGTERM
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), after);

    // The day's journal holds the start and the exit entries (table text is
    // code page 866: "Запуск", "Выход").
    const QStringList journals =
        QDir(work.path()).entryList({QStringLiteral("jur_*.dbf")}, QDir::Files);
    QCOMPARE(journals.size(), 1);
    QFile journal(work.filePath(journals.first()));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QByteArray records = journal.readAll();
    const qsizetype start = records.indexOf("\x87\xA0\xAF\xE3\xE1\xAA");
    const qsizetype exit = records.indexOf("\x82\xEB\xE5\xAE\xA4");
    QVERIFY(start > 0);
    QVERIFY(exit > start);
}

// SIGTERM must end the program within 2 s at any moment: with the start-up
// message about a bad setting still open, with a language file that would
// block or never end, and with a settings file that cannot be written (then
// without an exit entry, the message on standard error and in the journal, a
// non-zero status).
void ShutdownTest::stopEndsTheProgramWhateverHoldsIt_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("language"); // "fifo", "zero" or none
    QTest::addColumn<bool>("settingsWritable");
    QTest::newRow("start-up message about a bad value")
        << QByteArray("[Data]\nDelayTime=5x\n") << QString() << true;
    QTest::newRow("language file is a FIFO")
        << QByteArray("[Data]\nLanguage=lang.ini\n") << QStringLiteral("fifo") << true;
    QTest::newRow("language file links to /dev/zero")
        << QByteArray("[Data]\nLanguage=lang.ini\n") << QStringLiteral("zero") << true;
    QTest::newRow("settings file cannot be written") << QByteArray() << QString() << false;
}

void ShutdownTest::stopEndsTheProgramWhateverHoldsIt()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, language);
    QFETCH(bool, settingsWritable);
    QTemporaryDir config;
    QTemporaryDir work;
    // A path under a plain file cannot be written, not even by root.
    QString ini = config.filePath(QStringLiteral("tarvok.ini"));
    if (!settingsWritable) {
        QFile blocker(config.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        ini = blocker.fileName() + QStringLiteral("/tarvok.ini");
    }
    if (!settings.isNull()) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(settings);
    }
    const QString lang = work.filePath(QStringLiteral("lang.ini"));
    if (language == QStringLiteral("fifo"))
        QVERIFY(runTool(QStringLiteral("mkfifo"), {lang}));
    else if (language == QStringLiteral("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), lang));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVOK_INI"), ini);
    env.insert(QStringLiteral("TARVOK_SPLASH_MS"), QStringLiteral("0"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TARVOK_COM1"), work.filePath(QStringLiteral("no-such-port")));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work.path());
    program.start(qEnvironmentVariable("TARVOK_BUILD_DIR") + QStringLiteral("/tarvok"), {});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(catchesSigterm(program.processId()), 60000);
    // Time for the creation to reach the message box or the language file.
    QTest::qWait(1000);
    QVERIFY(program.state() == QProcess::Running);
    // The message box holds the creation before the journal is opened.
    if (settings.contains("5x"))
        QVERIFY(journalEntries(work.path()).isEmpty());

    program.terminate();
    QVERIFY2(program.waitForFinished(2000), "still running 2 s after SIGTERM");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const auto journal = journalEntries(work.path());
    QVERIFY(!journal.isEmpty());
    QCOMPARE(journal.first().first,
             QByteArray("\x87\xA0\xAF\xE3\xE1\xAA \xAF\xE0\xAE\xA3\xE0\xA0\xAC\xAC\xEB"));
    const bool exitEntry =
        std::any_of(journal.begin(), journal.end(), [](const auto& e) { return e.second == 2; });
    if (settingsWritable) {
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(exitEntry);
    } else {
        QVERIFY(program.exitCode() != 0);
        QVERIFY(!exitEntry);
        QVERIFY(program.readAllStandardError().contains("Unable to write to"));
        QVERIFY(std::any_of(journal.begin(), journal.end(), [](const auto& e) {
            return e.first.startsWith("Unable to write to") && e.second == 1;
        }));
    }
}

QTEST_GUILESS_MAIN(ShutdownTest)
#include "shutdown_test.moc"
