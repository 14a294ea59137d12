// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// Publishing to a Mosquitto broker the bench starts on a loopback port:
//  - one poll's follow-up (alarms, dose check, archive append) and the
//    publisher's hand-off, with publishing off (the reference) and on;
//  - a backlog of one day of archive (170,000 records) replayed from the
//    daily file, beside the time to read and format those records without
//    a broker, while a live event is journalled every half second; its
//    delay to a subscriber (mosquitto_sub) is measured.
//   tarvok_publish_bench [benchmark flags]

#include "alarms/alarm_evaluator.h"
#include "archive/archive_recorder.h"
#include "bench/archive_day.h"
#include "dosing/dose_recorder.h"
#include "link/controller_image.h"
#include "platform/clock.h"
#include "platform/tcp_probe.h"
#include "publish/payloads.h"
#include "publish/publisher.h"
#include "tables/daily_files.h"
#include "tables/dbf_table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

using namespace tarvok;

namespace {

// A broker of the bench's own, gone with it.
class Broker {
public:
    // Derives a port from the process id, writes a broker configuration into its own temporary
    // directory, starts mosquitto on it and waits until the port answers.
    Broker()
    {
        // The port falls in 20000–39999; for example, pid 12345 gives 20000 + 12345 = 32345.
        port_ = 20000 + static_cast<int>(QCoreApplication::applicationPid() % 20000);
        const QString conf = dir_.filePath(QStringLiteral("mosquitto.conf"));
        QFile f(conf);
        // If the configuration cannot be written, no process is started, so up() reports false and
        // main exits with 1.
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n"
                               "max_queued_messages 0\n")
                    .arg(port_)
                    .toUtf8());
        f.close();
        process_.start(QStringLiteral("/usr/sbin/mosquitto"), {QStringLiteral("-c"), conf});
        // Probes up to 100 times, each probe taking at most 100 ms and followed by a 50 ms pause,
        // so the wait is bounded at about 15 s. It stops at the first answer.
        for (int i = 0; i < 100 && !platform::tcpReachable(QStringLiteral("127.0.0.1"), port_, 100);
             ++i)
            QThread::msleep(50);
    }
    // Terminates the broker and waits up to 5 s for it to exit, so it does not outlive the bench.
    ~Broker()
    {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    // Uses a longer probe timeout than the start-up loop, because this is a single check.
    bool up() const { return platform::tcpReachable(QStringLiteral("127.0.0.1"), port_, 500); }
    // Every client of the bench, the publishers and mosquitto_sub, gets its host, port and topics
    // from this one configuration.
    publish::MqttConfig config() const
    {
        publish::MqttConfig c;
        c.host = QStringLiteral("127.0.0.1");
        c.port = port_;
        c.root = QStringLiteral("bench/ws");
        c.clientId = QStringLiteral("tarvok-bench");
        return c;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

// Set in main before any benchmark runs; BM_PollFollowUp and replayDay dereference it.
Broker* broker = nullptr;

// The follow-up of one good poll as the poll step runs it, then the
// publisher's hand-off as the data module makes it (arg 1), or nothing
// (arg 0, publishing off).
void BM_PollFollowUp(benchmark::State& state)
{
    // Arg 0 measures only the poll follow-up, as the reference. Arg 1 adds the publisher's
    // hand-off on top of the same work.
    const bool publishing = state.range(0) != 0;
    QTemporaryDir dir;
    // The same counter is handed to both recorders.
    std::atomic<int> maxArhDay{45};
    dosing::DoseRecorder doses(dir.path(), maxArhDay, platform::systemClock());
    archive::ArchiveRecorder archive(dir.path(), maxArhDay, platform::systemClock());
    alarms::AlarmEvaluator alarmEval;
    link::ControllerImage image;
    // Fills the main bytes with i*37 truncated to a byte; for example, i = 7 gives 259, which
    // stores 3.
    for (int i = 0; i < link::ControllerImage::MainSize; ++i)
        image.main[i] = static_cast<std::uint8_t>(i * 37);
    image.alarmBytes = {0x01, 0, 0x80, 0, 0, 0};
    std::unique_ptr<publish::Publisher> publisher;
    if (publishing) {
        // The broker check comes before any publisher is made, so a run without a broker is
        // skipped instead of hanging on a connection.
        if (!broker->up()) {
            state.SkipWithError("no broker");
            return;
        }
        publisher = std::make_unique<publish::Publisher>(broker->config(), dir.path(),
                                                         QStringLiteral("bench"));
        publisher->start();
    }
    // Alarm events are dropped; only the evaluation cost is measured.
    const alarms::AlarmSink sink = [](const alarms::AlarmEvent&) {};
    std::int64_t step = 0;
    for (auto _ : state) {
        alarmEval.evaluate(image.alarmBytes, sink);
        doses.CompleteDoza(image);
        if (!archive.Arhive(image)) {
            state.SkipWithError("archive append failed");
            break;
        }
        if (publisher) {
            // What TDM::publishPollStep does: a changed alarm set now and then.
            image.alarmBytes[1] = (++step % 64) == 0 ? 0x02 : 0;
            const QDateTime now = QDateTime::currentDateTimeUtc();
            publisher->notifyRecords();
            publisher->setAlarmBytes(image.alarmBytes, now);
            publisher->setLink(publish::LinkState::Good, now);
        }
    }
    // Stops the publisher after the loop, with 2000 passed as the limit.
    if (publisher)
        publisher->stop(2000);
}

BENCHMARK(BM_PollFollowUp)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A day's archive of records copies of the first poll's record.
bool writeArchiveDay(const QString& dir, const QDate& day, std::int64_t records)
{
    // The clock is pinned to noon of the given day, so the first append goes into that day's daily
    // file whatever the real date is.
    std::atomic<int> maxArhDay{45};
    class DayClock : public platform::Clock {
    public:
        explicit DayClock(QDate d) : d_(d) {}
        QDateTime now() const override { return QDateTime(d_, QTime(12, 0, 0)); }

    private:
        QDate d_;
    } clock(day);
    archive::ArchiveRecorder archive(dir, maxArhDay, clock);
    link::ControllerImage image;
    for (int i = 0; i < link::ControllerImage::MainSize; ++i)
        image.main[i] = static_cast<std::uint8_t>(i * 13);
    // The first append creates the file with one record; growArchive then grows it to the
    // requested count.
    if (!archive.Arhive(image))
        return false;
    return bench::growArchive(
        QDir(dir).filePath(tables::DailyFileName(QStringLiteral("arh_"), day)), records);
}

// Reads the acknowledged archive count from the publisher's state file. A missing or unreadable
// file, or a missing key, yields 0, so the caller keeps waiting.
std::int64_t archiveAcked(const QString& stateFile)
{
    QFile f(stateFile);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return QJsonDocument::fromJson(f.readAll())
        .object()
        .value(QStringLiteral("archive"))
        .toObject()
        .value(QStringLiteral("acked"))
        .toInteger();
}

void replayDay()
{
    constexpr std::int64_t Records = 170000;
    QTemporaryDir dir;
    // The archive, the journal and the live events all use today's date.
    const QDate today = QDate::currentDate();
    if (!writeArchiveDay(dir.path(), today, Records)) {
        std::puts("replay: could not write the day's archive");
        return;
    }
    const QString path =
        QDir(dir.path()).filePath(tables::DailyFileName(QStringLiteral("arh_"), today));

    // Reference: reading and formatting every payload, no broker.
    QElapsedTimer timer;
    timer.start();
    {
        tables::DbfTable table;
        table.setPath(path);
        if (table.open(tables::OpenMode::Read))
            return;
        qint64 bytes = 0;
        for (std::int64_t r = 0; r < Records && table.goTo(r); ++r)
            bytes +=
                publish::recordPayload(publish::Stream::Archive, table, {r + 1, 1, true}).size();
        benchmark::DoNotOptimize(bytes);
    }
    // The read-and-format figure covers only the block above: it stops at Records or at the first
    // failed goTo.
    const double formatSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;

    publish::MqttConfig config = broker->config();
    QProcess sub;
    // Subscribes at QoS 1 to the events topic; mosquitto_sub prints one JSON message per line on
    // standard output.
    sub.start(QStringLiteral("mosquitto_sub"),
              {QStringLiteral("-h"), config.host, QStringLiteral("-p"),
               QString::number(config.port), QStringLiteral("-q"), QStringLiteral("1"),
               QStringLiteral("-t"), config.topic(QStringLiteral("events"))});
    sub.waitForStarted();
    // Gives the subscriber time to connect, since events published before its subscription would
    // never reach it.
    QThread::msleep(300);

    tables::DbfTable journal;
    journal.setPath(
        QDir(dir.path()).filePath(tables::DailyFileName(QStringLiteral("jur_"), today)));
    if (journal.create({tables::textField(QStringLiteral("TIME"), 8),
                        tables::dateField(QStringLiteral("DAT")),
                        tables::textField(QStringLiteral("REC_STR"), 90),
                        tables::numberField(QStringLiteral("CODZ"))}))
        return;

    publish::Publisher publisher(config, dir.path(), QStringLiteral("bench"));
    // Restarted here so that both the replay time and each event's send time count from the
    // publisher's start.
    timer.restart();
    publisher.start();
    const QString stateFile = QDir(dir.path()).filePath(QStringLiteral("mqtt_state.json"));
    QList<double> delays;
    QList<qint64> sentAt;
    QByteArray received;
    // The first live event is due 500 ms after the start and each following one 500 ms later.
    qint64 nextEvent = 500;
    // Runs until the broker has acknowledged every archive record, or until 180 s have passed.
    while (archiveAcked(stateFile) < Records && timer.elapsed() < 180000) {
        QThread::msleep(20);
        if (timer.elapsed() >= nextEvent) {
            nextEvent += 500;
            // The journal is opened and closed around each record, so the record is written before
            // notifyRecords tells the publisher.
            if (journal.open())
                break;
            // Field 2 carries "live N", where N is this event's index in sentAt; the subscriber
            // side uses it to match the message to its send time.
            journal.beginRecord();
            (void)journal.setText(0, platform::storedTime(QTime::currentTime()));
            (void)journal.setDate(1, today);
            (void)journal.setText(2, QStringLiteral("live %1").arg(sentAt.size()));
            (void)journal.post();
            journal.close();
            sentAt.append(timer.elapsed());
            publisher.notifyRecords();
        }
        // A zero timeout polls without blocking, so the 20 ms pacing of the loop holds.
        sub.waitForReadyRead(0);
        received += sub.readAllStandardOutput();
        // Handles each complete line and removes it from the buffer; a partial line stays for the
        // next pass.
        for (qsizetype at; (at = received.indexOf('\n')) >= 0;) {
            const QJsonObject o = QJsonDocument::fromJson(received.left(at)).object();
            received.remove(0, at + 1);
            const QString text = o.value(QStringLiteral("text")).toString();
            // mid(5) skips the five characters of "live ". For example, "live 3" gives n = 3, and
            // its delay is the current time minus sentAt[3].
            const int n = text.mid(5).toInt();
            if (text.startsWith(QStringLiteral("live ")) && n < sentAt.size())
                delays.append(static_cast<double>(timer.elapsed() - sentAt[n]) / 1000.0);
        }
    }
    const double replaySeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    publisher.stop(2000);
    sub.terminate();
    sub.waitForFinished(2000);
    // Sorting lets the median be read at index size/2 and the maximum at the last position; with 7
    // delays, the median is at index 3.
    std::sort(delays.begin(), delays.end());
    std::printf("replay of %lld archive records to a local broker: %.1f s (%.0f records/s); "
                "reading and formatting them without a broker: %.2f s\n",
                static_cast<long long>(Records), replaySeconds, Records / replaySeconds,
                formatSeconds);
    if (!delays.isEmpty())
        std::printf("live events during the replay: %lld of %lld received, delay median %.3f s, "
                    "max %.3f s\n",
                    static_cast<long long>(delays.size()), static_cast<long long>(sentAt.size()),
                    delays[delays.size() / 2], delays.last());
}

} // namespace

int main(int argc, char** argv)
{
    tarvok::platform::settleLocalTimeZone();
    QCoreApplication app(argc, argv);
    // The broker lives on main's stack: it outlasts the benchmarks and replayDay, and it is
    // terminated when main returns.
    Broker local;
    broker = &local;
    if (!local.up()) {
        std::puts("mosquitto did not start (is the mosquitto package installed?)");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // Unknown flags end the run with 1 before any benchmark or replay starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the registered benchmarks whatever the benchmark filter is, and prints its own
    // lines.
    replayDay();
    return 0;
}
