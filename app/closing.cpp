// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/closing.h"

namespace tarvok::app {

std::optional<QString> runClosing(const ClosingSteps& steps)
{
    if (steps.saveSettings) {
        // A message from saveSettings ends the closing at once and goes back to the caller; no
        // later step runs.
        if (auto refused = steps.saveSettings())
            return refused;
    }
    if (steps.journalExit)
        steps.journalExit();
    if (steps.stopPollThread)
        steps.stopPollThread();
    if (steps.closePort)
        steps.closePort();
    if (steps.releaseStatusBitmap)
        steps.releaseStatusBitmap();
    // No message means the closing went through and the window may close.
    return std::nullopt;
}

} // namespace tarvok::app
