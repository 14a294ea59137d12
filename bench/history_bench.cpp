// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// The history window on a full archive day (170,000 records), offscreen:
// choosing the day until the chart is painted, a zoom step, a zoom reset and
// a read-out update, beside the same file read by the table engine alone.
//   tarvok_history_bench [benchmark flags]
//   tarvok_history_bench --show-day DIR YYYY-MM-DD DOSER [--shot PNG] [--pdf PDF]
//                        [--zoom STEPS] [--scroll STEPS]
//       opens the workstation's main window, the history window and that day
//       (for /usr/bin/time -v and for looking at it), zoomed in and scrolled
//       by that many button clicks and key steps (negative: earlier), then
//       quits.

#include "app/desk_form.h"
#include "archive/archive_recorder.h"
#include "archive/history_chart.h"
#include "archive/history_data.h"
#include "archive/history_form.h"
#include "bench/window_bench.h"
#include "platform/clock.h"
#include "tables/daily_files.h"
#include "tables/dbf_table.h"
#include "widgets/date_edit.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace tarvok;

namespace {

constexpr int DayRecords = 170000;
const QDate BenchDay(2024, 1, 5);

QTemporaryDir& benchDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tarvok-history-bench-XXXXXX"));
    return dir;
}

// A day of polls every half second: setpoints that change a few times an
// hour, corrected setpoints near them, weights that fill and empty.
QString fullDay()
{
    static const QString path = bench::writeDayFile(
        benchDir().filePath(tables::DailyFileName(QStringLiteral("arh_"), BenchDay)),
        archive::ArchiveRecorder::fields(), DayRecords, [](tables::DbfTable& t, int n) {
            const QTime time = QTime(0, 0).addMSecs(n * 500);
            (void)t.setText(0, platform::storedTime(time));
            (void)t.setDate(1, BenchDay);
            for (int k = 1; k <= 6; ++k) {
                const int zad = 500 + 100 * k + 50 * ((n / 7200 + k) % 5);
                const int kor = zad + (n / 600 + k) % 21 - 10;
                const int ves = (n * (k + 3)) % (zad + 40) - 20;
                const int base = 2 + 3 * (k - 1);
                (void)t.setInteger(base, zad);
                (void)t.setInteger(base + 1, kor);
                (void)t.setInteger(base + 2, ves);
            }
            return true;
        });
    return path;
}

// The window as the workstation opens it, shown at a common screen size.
struct Window {
    archive::THistoryForm form{QString(), benchDir().path(), {}, [](const QString& text) {
                                   auto desk = std::make_unique<app::TDeskForm>();
                                   desk->setCaption(text);
                                   desk->showAndPaint();
                                   return std::unique_ptr<QWidget>(std::move(desk));
                               }};
    QComboBox* list = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));

    Window()
    {
        // The day is written by whichever benchmark runs first, also when a
        // filter runs one alone.
        (void)fullDay();
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        bench::showAt(form, 1280, 900);
        form.findChild<widgets::DateEdit*>(QStringLiteral("DateEdit1"))->setDate(BenchDay);
    }
    void choose(int entry)
    {
        list->setCurrentIndex(entry);
        form.chart()->plotArea()->repaint();
    }
};

// Reference: the same file, the same four fields, the table engine alone.
bool readWithEngineAlone(const QString& path)
{
    tables::DbfTable t;
    t.setPath(path);
    if (t.open(tables::OpenMode::Read))
        return false;
    double sum = 0;
    std::size_t bytes = 0;
    for (bool more = t.first(); more; more = t.next()) {
        sum += static_cast<double>(t.integer(2).value_or(0) + t.integer(3).value_or(0) +
                                   t.integer(4).value_or(0));
        bytes += static_cast<std::size_t>(t.rawField(0).size());
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(bytes);
    return true;
}

// The reference once more, best of five, for the labels beside each figure.
std::string withReference(const char* goal)
{
    static const double referenceMs = [] {
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (!readWithEngineAlone(fullDay()))
                return -1.0;
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
        }
        return best;
    }();
    char text[160];
    std::snprintf(text, sizeof text, "%s; same run, table engine alone: %.1f ms", goal,
                  referenceMs);
    return text;
}

void BM_ReferenceTableRead(benchmark::State& state)
{
    const QString path = fullDay();
    for (auto _ : state) {
        if (!readWithEngineAlone(path)) {
            state.SkipWithError("cannot open the day");
            return;
        }
    }
    state.SetLabel("reference: table engine alone, 170,000 records");
}
BENCHMARK(BM_ReferenceTableRead)->Unit(benchmark::kMillisecond);

// Reference: the loader without any window (one pass, three vectors).
void BM_LoadDayData(benchmark::State& state)
{
    const QString path = fullDay();
    for (auto _ : state) {
        tables::DbfTable t;
        auto day = archive::loadHistoryDay(t, path, 1);
        if (!day) {
            state.SkipWithError("cannot load the day");
            return;
        }
        benchmark::DoNotOptimize(day.value().size());
    }
    state.SetLabel("the day's three trends read, no window");
}
BENCHMARK(BM_LoadDayData)->Unit(benchmark::kMillisecond);

// Choosing a doser of a full day until the chart is painted (goal < 300 ms).
void BM_ChooseDayUntilPainted(benchmark::State& state)
{
    if (fullDay().isEmpty()) {
        state.SkipWithError("cannot create the day");
        return;
    }
    Window w;
    int entry = 0;
    for (auto _ : state) {
        w.choose(entry);
        entry = 1 - entry;
    }
    if (w.form.chart()->pointCount(0) != DayRecords)
        state.SkipWithError("the day was not shown");
    state.SetLabel(withReference("goal < 300 ms"));
}
BENCHMARK(BM_ChooseDayUntilPainted)->Unit(benchmark::kMillisecond)->Iterations(10);

// One zoom-in step until repainted (goal < 30 ms); every fifth step the
// view goes back to the whole day, untimed.
void BM_ZoomStepUntilPainted(benchmark::State& state)
{
    Window w;
    w.choose(0);
    int steps = 0;
    for (auto _ : state) {
        if (++steps % 5 == 0) {
            state.PauseTiming();
            w.form.btnResetClick();
            state.ResumeTiming();
        }
        w.form.btnZoomInClick();
        w.form.chart()->plotArea()->repaint();
    }
    state.SetLabel(withReference("goal < 30 ms"));
}
BENCHMARK(BM_ZoomStepUntilPainted)->Unit(benchmark::kMillisecond);

// Zoom reset from two steps in until repainted (goal < 30 ms).
void BM_ResetUntilPainted(benchmark::State& state)
{
    Window w;
    w.choose(0);
    for (auto _ : state) {
        state.PauseTiming();
        w.form.btnZoomInClick();
        w.form.btnZoomInClick();
        state.ResumeTiming();
        w.form.btnResetClick();
        w.form.chart()->plotArea()->repaint();
    }
    state.SetLabel(withReference("goal < 30 ms"));
}
BENCHMARK(BM_ResetUntilPainted)->Unit(benchmark::kMillisecond);

// One scroll step of a view zoomed to a tenth of the day until repainted
// (goal < 30 ms, as a zoom step); it turns at the day's ends.
void BM_ScrollStepUntilPainted(benchmark::State& state)
{
    Window w;
    w.choose(0);
    archive::HistoryChart* chart = w.form.chart();
    const archive::HistoryChart::Range day = chart->horizontalRange();
    const double width = (day.upper - day.lower) / 10;
    chart->setRanges({day.lower, day.lower + width}, chart->verticalRange());
    int direction = 1;
    for (auto _ : state) {
        const double before = chart->horizontalRange().lower;
        chart->scrollSteps(direction);
        w.form.chart()->plotArea()->repaint();
        if (chart->horizontalRange().lower == before)
            direction = -direction;
    }
    state.SetLabel(withReference("goal < 30 ms"));
}
BENCHMARK(BM_ScrollStepUntilPainted)->Unit(benchmark::kMillisecond);

// Reference: a repaint of the chart with nothing changed (the blit alone).
void BM_RepaintUnchanged(benchmark::State& state)
{
    Window w;
    w.choose(0);
    for (auto _ : state)
        w.form.chart()->plotArea()->repaint();
    state.SetLabel("reference: repaint without replot");
}
BENCHMARK(BM_RepaintUnchanged)->Unit(benchmark::kMillisecond);

// The read-out under a moving cursor, its two labels repainted (goal < 1 ms).
void BM_ReadOutUpdate(benchmark::State& state)
{
    Window w;
    w.choose(0);
    archive::HistoryChart* chart = w.form.chart();
    const QRect plot = chart->plotRect();
    auto* labTime = w.form.findChild<QLabel*>(QStringLiteral("labTime"));
    auto* labVes = w.form.findChild<QLabel*>(QStringLiteral("labVes"));
    int x = 0;
    for (auto _ : state) {
        w.form.DBChart1MouseMove(QPoint(plot.left() + x, plot.center().y()));
        labTime->repaint();
        labVes->repaint();
        x = (x + 37) % plot.width();
    }
    state.SetLabel(withReference("goal < 1 ms"));
}
BENCHMARK(BM_ReadOutUpdate)->Unit(benchmark::kMicrosecond);

// --show-day: the workstation's main window with the history window on a day.
int showDay(const QStringList& args)
{
    if (args.size() < 3) {
        std::fprintf(stderr, "--show-day DIR YYYY-MM-DD DOSER [--shot PNG] [--pdf PDF]"
                             " [--zoom STEPS] [--scroll STEPS]\n");
        return 2;
    }
    const QString dir = args[0];
    const QDate date = QDate::fromString(args[1], QStringLiteral("yyyy-MM-dd"));
    const int doser = args[2].toInt();
    QString shot;
    QString pdf;
    int zoomSteps = 0;
    int scrollSteps = 0;
    for (qsizetype i = 3; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--shot"))
            shot = args[i + 1];
        else if (args[i] == QLatin1String("--pdf"))
            pdf = args[i + 1];
        else if (args[i] == QLatin1String("--zoom"))
            zoomSteps = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--scroll"))
            scrollSteps = args[i + 1].toInt();
    }
    if (!bench::enterFolder(dir))
        return 2;
    bench::MainWindow main(1280, 900);
    auto* form = main.open<archive::THistoryForm>(app::Command::History);
    if (!form)
        return 1;
    form->findChild<widgets::DateEdit*>(QStringLiteral("DateEdit1"))->setDate(date);
    form->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(doser - 1);
    QCoreApplication::processEvents();
    if (!form->day()) {
        std::fprintf(stderr, "no day shown\n");
        return 1;
    }
    std::printf("%zu records shown\n", form->day()->size());
    archive::HistoryChart* chart = form->chart();
    for (int i = 0; i < zoomSteps; ++i)
        form->btnZoomInClick();
    chart->scrollSteps(scrollSteps);
    // A read-out a third of the way along, at mid height.
    const QRect plot = chart->plotRect();
    form->DBChart1MouseMove(QPoint(plot.left() + plot.width() / 3, plot.top() + plot.height() / 3));
    QCoreApplication::processEvents();
    if (!shot.isEmpty() && !main.window().grab().save(shot))
        return 1;
    if (!pdf.isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        if (!form->printChart(printer))
            return 1;
    }
    main.window().close();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, showDay);
}
