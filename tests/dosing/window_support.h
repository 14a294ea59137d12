// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// The workstation's main window in a fresh working folder, and answers to
// the modal windows the protocol viewer and the shift report open.

#include "reports/preview_form.h"
#include "tests/support/message_boxes.h"
#include "tests/support/modal_windows.h"
#include "tests/support/workstation.h"

#include <functional>

namespace tarvok::testing {

// Closes every preview window as soon as it is shown, keeping what it showed.
class PreviewCloser {
public:
    struct Seen {
        QString caption;
        reports::PreparedReport report;
    };
    QList<Seen> seen;
    // Runs while the preview is up, before it is closed.
    std::function<void()> whileShown;

private:
    ModalWatcher<reports::TPreviewForm> watcher_{[this](reports::TPreviewForm* preview) {
        seen.append({preview->windowTitle(), preview->report()});
        if (whileShown)
            whileShown();
    }};
};

} // namespace tarvok::testing
