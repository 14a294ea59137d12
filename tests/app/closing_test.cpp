// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/closing.h"

#include <gtest/gtest.h>

namespace tarvok::app {
namespace {

// Each step only appends its name to steps, so a test can compare the exact order in which
// runClosing called them.
struct Recorder {
    std::vector<std::string> steps;
    // Left empty, the settings write succeeds; a message here makes saveSettings hand that text
    // back to runClosing as a refusal.
    std::optional<QString> settingsResult;

    ClosingSteps closingSteps()
    {
        ClosingSteps s;
        // The lambdas capture this, so the Recorder must outlive the returned ClosingSteps, as
        // each test's local r does.
        s.journalExit = [this] { steps.push_back("journal"); };
        s.saveSettings = [this] {
            steps.push_back("settings");
            return settingsResult;
        };
        s.stopPollThread = [this] { steps.push_back("thread"); };
        s.closePort = [this] { steps.push_back("port"); };
        s.releaseStatusBitmap = [this] { steps.push_back("bitmap"); };
        return s;
    }
};

TEST(Closing, RunsEveryStepInOrder)
{
    Recorder r;
    // Settings come first, ahead of the journal exit entry, so a refused write can still abort the
    // closing.
    EXPECT_EQ(runClosing(r.closingSteps()), std::nullopt);
    EXPECT_EQ(r.steps,
              (std::vector<std::string>{"settings", "journal", "thread", "port", "bitmap"}));
}

TEST(Closing, RefusedSettingsWriteStopsBeforeTheExitEntryAndTheLink)
{
    Recorder r;
    r.settingsResult = QStringLiteral("Unable to write to /x/tarvok.ini");
    EXPECT_EQ(runClosing(r.closingSteps()), r.settingsResult);
    // No exit entry for a program that goes on running.
    EXPECT_EQ(r.steps, (std::vector<std::string>{"settings"}));
}

TEST(Closing, AbsentLinkStepsAreSkipped)
{
    Recorder r;
    ClosingSteps s = r.closingSteps();
    // Emptied link steps are not called; the steps around them still run in their usual order.
    s.stopPollThread = nullptr;
    s.closePort = nullptr;
    EXPECT_EQ(runClosing(s), std::nullopt);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"settings", "journal", "bitmap"}));
}

} // namespace
} // namespace tarvok::app
