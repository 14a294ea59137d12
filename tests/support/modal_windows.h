// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// A modal window runs its own event loop: the test that opens one gets
// control back only once it is closed. Waiting for it on a timer misses a
// window that comes up late and then blocks for good; watching for its Show
// event does not.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

namespace tarvok::testing {

// For as long as it lives: every modal window of type W, once it is up, is
// handed to onShown and then closed (a dialog is rejected) unless onShown
// closed it already.
template <class W = QWidget> class ModalWatcher : public QObject {
public:
    explicit ModalWatcher(std::function<void(W*)> onShown) : onShown_(std::move(onShown))
    {
        qApp->installEventFilter(this);
    }
    ~ModalWatcher() override { qApp->removeEventFilter(this); }
    // How many windows it handed to onShown.
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* window = qobject_cast<W*>(watched);
        if (!window || !window->isWindow() || !window->isModal())
            return false;
        // Queued: the Show event comes before the window is on screen and
        // before its own loop runs; closing it here would leave that loop
        // waiting.
        QPointer<W> p(window);
        QMetaObject::invokeMethod(
            this,
            [this, p] {
                if (!p || !p->isVisible())
                    return;
                ++shown;
                onShown_(p.data());
                if (!p || !p->isVisible())
                    return;
                if (auto* dialog = qobject_cast<QDialog*>(p.data()))
                    dialog->reject();
                else
                    p->close();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void(W*)> onShown_;
};

} // namespace tarvok::testing
