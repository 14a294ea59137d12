// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "widgets/window_placement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace tarvok::widgets {
namespace {

// Lives as the window's child and goes at the first show, so nothing is left
// to remember whether the window has been centred.
class FirstShowCentring : public QObject {
public:
    explicit FirstShowCentring(QWidget* window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show) {
            if (QScreen* screen = window_->screen()) {
                QRect frame = window_->frameGeometry();
                frame.moveCenter(screen->availableGeometry().center());
                window_->move(frame.topLeft());
            }
            window_->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

void centreOnFirstShow(QWidget* window)
{
    new FirstShowCentring(window);
}

} // namespace tarvok::widgets
