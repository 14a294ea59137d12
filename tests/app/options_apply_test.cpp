// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/options_apply.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace tarvok::app;

namespace {

// One row: the port and speed stored before applying, the dialog's choice as {port, archive days,
// speed text, delay}, then the four values expected in Settings afterwards.
struct ApplyCase {
    std::string name;
    int oldPort, oldSpeed;
    OptionsChoice choice;
    int port, maxArhDay, speed, delay;
};

class ApplyOptions : public testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyOptions, StoresWhatTheDialogHolds)
{
    const ApplyCase& c = GetParam();
    // MaxArhDay and DelayTime start at 45 and 500, values no case expects, so each case proves
    // both are overwritten from the choice.
    Settings s;
    s.ComPort = c.oldPort;
    s.ComSpeed = c.oldSpeed;
    s.MaxArhDay = 45;
    s.DelayTime = 500;
    applyOptions(s, c.choice);
    EXPECT_EQ(s.ComPort, c.port);
    EXPECT_EQ(s.MaxArhDay, c.maxArhDay);
    EXPECT_EQ(s.ComSpeed, c.speed);
    EXPECT_EQ(s.DelayTime, c.delay);
}

// In "AllTaken" the choice's port 2 is stored as ComPort 3, and port 0 becomes 1, so the dialog's
// port is one below the stored number; -1 leaves the old port alone, even 0 or -3. The name lambda
// turns each row's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyOptions,
    testing::Values(
        ApplyCase{"AllTaken", 1, 115200, {2, 10, QStringLiteral("9600"), 250}, 3, 10, 9600, 250},
        // No port shown (ComPort below 1): the old value stays, not 0.
        ApplyCase{
            "NoPortKeepsOldPort", 0, 9600, {-1, 7, QStringLiteral("19200"), 100}, 0, 7, 19200, 100},
        ApplyCase{"NoPortKeepsNegativePort",
                  -3,
                  9600,
                  {-1, 7, QStringLiteral("9600"), 100},
                  -3,
                  7,
                  9600,
                  100},
        // No speed shown (a speed not offered): the rest is still applied.
        ApplyCase{"NoSpeedKeepsOldSpeed", 2, 250000, {0, 9, QString(), 42}, 1, 9, 250000, 42},
        ApplyCase{
            "TypedValuesAsTheyCome", 4, 110, {3, 150, QStringLiteral("110"), 1}, 4, 150, 110, 1}),
    [](const testing::TestParamInfo<ApplyCase>& param_info) { return param_info.param.name; });

// One log for every call, so the order is what is checked.
struct FakePort : PortControl {
    std::vector<std::string> log;
    bool openOk = true;
    bool throwOnOpen = false;
    // The hold's callback logs "resume", so the log shows where the hold ends relative to close
    // and open.
    tarvok::link::PollHold holdPolling() override
    {
        log.push_back("pause");
        return tarvok::link::PollHold([this] { log.push_back("resume"); });
    }
    void closePort() override { log.push_back("close"); }
    Opened openPort(int comPort, int comSpeed) override
    {
        log.push_back("open " + std::to_string(comPort) + " " + std::to_string(comSpeed));
        // Stands in for a device that disappears during open; reopenPort must let the exception
        // through.
        if (throwOnOpen)
            throw std::runtime_error("device vanished");
        // These two messages are the only ones the tests compare against.
        return openOk ? Opened{QStringLiteral("COM-порт открыт"), true}
                      : Opened{QStringLiteral("Ошибка COM-порта -1"), false};
    }
};

// Holds the continuation until the test fires it, as a timer would.
struct HeldScheduler {
    std::vector<int> delays;
    std::vector<std::function<void()>> pending;
    // The returned Scheduler runs nothing: it records each delay and keeps each continuation until
    // the test calls it.
    Scheduler scheduler()
    {
        return [this](int ms, std::function<void()> then) {
            delays.push_back(ms);
            pending.push_back(std::move(then));
        };
    }
};

struct ReopenCase {
    std::string name;
    bool openOk;
};

class Reopen : public testing::TestWithParam<ReopenCase> {};

TEST_P(Reopen, WaitsThenPausesClosesOpensWithNewSettingsAndResumes)
{
    FakePort port;
    port.openOk = GetParam().openOk;
    Settings settings;
    settings.ComPort = 1;
    settings.ComSpeed = 115200;
    HeldScheduler timer;
    std::vector<PortControl::Opened> shown;

    reopenPortLater(port, settings, timer.scheduler(),
                    [&shown](const PortControl::Opened& o) { shown.push_back(o); });
    // Nothing touches the port before the delay has passed, and the values
    // used are those in force when it has.
    EXPECT_TRUE(port.log.empty());
    EXPECT_EQ(timer.delays, std::vector<int>{600});
    // Changed after scheduling but before firing, so the expected "open 2 9600" rather than "open
    // 1 115200" shows the settings are read only when the continuation runs.
    settings.ComPort = 2;
    settings.ComSpeed = 9600;
    ASSERT_EQ(timer.pending.size(), 1u);
    // Firing the stored continuation stands in for the timer expiring.
    timer.pending[0]();

    EXPECT_EQ(port.log, (std::vector<std::string>{"pause", "close", "open 2 9600", "resume"}));
    ASSERT_EQ(shown.size(), 1u);
    // The Opened from openPort reaches the callback once, whether the open succeeded or failed.
    EXPECT_EQ(shown[0].ok, GetParam().openOk);
    EXPECT_EQ(shown[0].message, GetParam().openOk ? QStringLiteral("COM-порт открыт")
                                                  : QStringLiteral("Ошибка COM-порта -1"));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, Reopen,
                         testing::Values(ReopenCase{"Opened", true}, ReopenCase{"Failed", false}),
                         [](const testing::TestParamInfo<ReopenCase>& param_info) {
                             return param_info.param.name;
                         });

// Each call runs the full pause, close, open, resume sequence, even when the port and speed have
// not changed.
TEST(ReopenPort, UnchangedSettingsStillReopen)
{
    FakePort port;
    Settings settings; // defaults: COM 1, 115200
    reopenPort(port, settings);
    reopenPort(port, settings);
    EXPECT_EQ(port.log, (std::vector<std::string>{"pause", "close", "open 1 115200", "resume",
                                                  "pause", "close", "open 1 115200", "resume"}));
}

// The open throws, yet "resume" still follows it in the log, so polling is not left paused when
// reopenPort fails.
TEST(ReopenPort, ResumesWhenOpeningThrows)
{
    FakePort port;
    port.throwOnOpen = true;
    Settings settings;
    EXPECT_THROW(reopenPort(port, settings), std::runtime_error);
    EXPECT_EQ(port.log, (std::vector<std::string>{"pause", "close", "open 1 115200", "resume"}));
}

} // namespace
