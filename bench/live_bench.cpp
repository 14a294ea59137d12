// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// The live view's update after one good poll, beside the poll step's own
// follow-up (alarms, dose check, archive append, stop indicator, link
// supervision) measured in the same run, in the workstation's main window
// offscreen. Every poll moves all six weights, as a running plant does.
//   tarvok_live_bench [benchmark flags]
//
// BM_PollFollowUp          the follow-up, live view closed (what every poll costs anyway)
// BM_LiveUpdate            the live view's update alone: the plant data and the changed labels
// BM_LiveUpdateAndPaint    the same with the repaint it causes
// BM_PollFollowUpLiveOpen  the follow-up with the live view open

#include "app/main_form.h"
#include "bench/window_bench.h"
#include "link/controller_image.h"
#include "live/live_form.h"
#include "live/plant_view.h"
#include "platform/clock.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tarvok;

namespace {

// The main window in a working folder of its own, polled by hand.
class Station {
public:
    Station()
    {
        QDir::setCurrent(work_.path());
        main_ = std::make_unique<bench::MainWindow>(1280, 1000);
        link::ControllerImage& image = main_->window().dm().image();
        for (int k = 1; k <= 6; ++k) {
            image.main[3 * k] = static_cast<std::uint8_t>(200 * k & 0xFF);
            image.main[3 * k + 1] = static_cast<std::uint8_t>(200 * k >> 8);
        }
        image.alarmBytes = {0x01, 0, 0x40, 0, 0x02, 0};
        poll(); // the first good read: the day's archive is created
    }

    // The image of a new poll: every weight moved.
    void nextImage()
    {
        link::ControllerImage& image = main_->window().dm().image();
        ++n_;
        for (int k = 1; k <= 6; ++k) {
            const int weight = (n_ * 7 + k * 90) % 1300;
            image.main[34 + 2 * k] = static_cast<std::uint8_t>(weight & 0xFF);
            image.main[35 + 2 * k] = static_cast<std::uint8_t>(weight >> 8);
        }
    }

    void poll() { main_->window().PollStepFollowUp(true, link::ExchangeOk); }

    void openLive()
    {
        main_->window().runCommand(app::Command::Live);
        QCoreApplication::processEvents();
    }

    app::TMainFormAlb& window() { return main_->window(); }

private:
    QTemporaryDir work_;
    std::unique_ptr<bench::MainWindow> main_;
    int n_ = 0;
};

void BM_PollFollowUp(benchmark::State& state)
{
    Station station;
    for (auto _ : state) {
        station.nextImage();
        station.poll();
    }
}
BENCHMARK(BM_PollFollowUp)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The live view's update alone; with paint, also the repaint it causes.
void liveUpdate(benchmark::State& state, bool paint)
{
    Station station;
    station.openLive();
    live::PlantView& plant = station.window().plantView();
    const link::ControllerImage& image = station.window().dm().image();
    for (auto _ : state) {
        station.nextImage();
        plant.step(&image, 1, platform::systemClock().now());
        if (paint)
            QCoreApplication::processEvents();
    }
}

void BM_LiveUpdate(benchmark::State& state)
{
    liveUpdate(state, false);
}
BENCHMARK(BM_LiveUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LiveUpdateAndPaint(benchmark::State& state)
{
    liveUpdate(state, true);
}
BENCHMARK(BM_LiveUpdateAndPaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PollFollowUpLiveOpen(benchmark::State& state)
{
    Station station;
    station.openLive();
    for (auto _ : state) {
        station.nextImage();
        station.poll();
    }
}
BENCHMARK(BM_PollFollowUpLiveOpen)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::settleLocalTimeZone();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
