// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// tarvok-report history as cron runs it, on a full archive day (170,000
// records): the whole process from start to the written PDF, beside the
// tool's start alone (tarvok-report --help: process, QApplication, exit),
// measured in the same run.
//   build/tarvok_history_cli_bench [benchmark flags]

#include "archive/archive_recorder.h"
#include "platform/clock.h"
#include "tables/daily_files.h"
#include "tables/dbf_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace tarvok;

namespace {

constexpr int DayRecords = 170000;
const QDate BenchDay(2024, 1, 5);

QTemporaryDir& benchDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tarvok-history-cli-bench-XXXXXX"));
    return dir;
}

// Polls every half second; weights that fill and empty, so the chart has
// real lines to draw.
bool writeFullDay()
{
    tables::DbfTable t;
    t.setPath(benchDir().filePath(tables::DailyFileName(QStringLiteral("arh_"), BenchDay)));
    if (t.create(archive::ArchiveRecorder::fields()) || t.open())
        return false;
    for (int n = 0; n < DayRecords; ++n) {
        t.beginRecord();
        (void)t.setText(0, platform::storedTime(QTime(0, 0).addMSecs(n * 500)));
        (void)t.setDate(1, BenchDay);
        for (int k = 1; k <= 6; ++k) {
            const int zad = 500 + 100 * k + 50 * ((n / 7200 + k) % 5);
            const int base = 2 + 3 * (k - 1);
            (void)t.setInteger(base, zad);
            (void)t.setInteger(base + 1, zad + (n / 600 + k) % 21 - 10);
            (void)t.setInteger(base + 2, (n * (k + 3)) % (zad + 40) - 20);
        }
        if (t.post())
            return false;
    }
    return !t.close();
}

// Milliseconds of one tarvok-report run, or a negative value when it failed.
double runReport(const QStringList& args)
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tarvok-report"), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The floor, best of five, for the label beside each figure.
std::string withFloor()
{
    static const double floorMs = [] {
        double best = 1e9;
        for (int i = 0; i < 5; ++i)
            best = std::min(best, runReport({QStringLiteral("--help")}));
        return best;
    }();
    char text[120];
    std::snprintf(text, sizeof text, "same run, tarvok-report --help: %.1f ms", floorMs);
    return text;
}

void BM_CliHistoryFullDayPdf(benchmark::State& state)
{
    static const bool written = writeFullDay();
    if (!written) {
        state.SkipWithError("the archive day could not be written");
        return;
    }
    const QStringList args{
        QStringLiteral("history"),
        QStringLiteral("--date"),
        BenchDay.toString(Qt::ISODate),
        QStringLiteral("--doser"),
        QStringLiteral("3"),
        QStringLiteral("--dir"),
        benchDir().path(),
        QStringLiteral("--pdf"),
        QDir(QDir::tempPath()).filePath(QStringLiteral("tarvok-history-cli-bench.pdf"))};
    for (auto _ : state) {
        const double ms = runReport(args);
        if (ms < 0) {
            state.SkipWithError("tarvok-report history failed");
            return;
        }
        state.SetIterationTime(ms / 1000);
    }
    QFile::remove(args.last());
    state.SetLabel(withFloor());
}
BENCHMARK(BM_CliHistoryFullDayPdf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_CliStartFloor(benchmark::State& state)
{
    for (auto _ : state) {
        const double ms = runReport({QStringLiteral("--help")});
        if (ms < 0) {
            state.SkipWithError("tarvok-report --help failed");
            return;
        }
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_CliStartFloor)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
