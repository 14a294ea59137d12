// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tarvok::app {

// The steps of the main window's closing. A step left empty is skipped (a
// poll thread or a port that was never started).
struct ClosingSteps {
    std::function<void()> journalExit;                    // exit entry, journal only
    std::function<std::optional<QString>()> saveSettings; // message when refused
    std::function<void()> stopPollThread;                 // request stop, await, destroy
    std::function<void()> closePort;
    std::function<void()> releaseStatusBitmap;
};

// Runs the steps in their fixed order. The settings are written first: when
// they cannot be written the closing does not go through, nothing else is
// run and the message is returned (the window stays open, with its link
// still running, and the operator can fix the file and close again), so the
// journal never gets an exit entry for a program that went on running. The
// exit entry still comes before anything can block on a controller that does
// not answer.
std::optional<QString> runClosing(const ClosingSteps& steps);

} // namespace tarvok::app
