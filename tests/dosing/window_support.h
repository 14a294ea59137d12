// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// The workstation's main window in a fresh working folder, and answers to
// the modal windows the protocol viewer and the shift report open.

#include "reports/preview_form.h"
#include "tests/support/message_boxes.h"
#include "tests/support/workstation.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

#include <functional>

namespace tarvok::testing {

// Closes every preview window as soon as it is shown, keeping what it showed.
class PreviewCloser : public QObject {
public:
    struct Seen {
        QString caption;
        reports::PreparedReport report;
    };
    PreviewCloser() { qApp->installEventFilter(this); }
    ~PreviewCloser() override { qApp->removeEventFilter(this); }
    QList<Seen> seen;
    // Runs while the preview is up, before it is closed.
    std::function<void()> whileShown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* preview = qobject_cast<reports::TPreviewForm*>(watched);
        if (preview && event->type() == QEvent::Show) {
            QPointer<reports::TPreviewForm> p(preview);
            QMetaObject::invokeMethod(
                preview,
                [this, p] {
                    if (!p)
                        return;
                    seen.append({p->windowTitle(), p->report()});
                    if (whileShown)
                        whileShown();
                    p->close();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace tarvok::testing
