// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/splash_form.h"

#include "app/splash_picture.h"
#include "widgets/palette.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace tarvok::app {

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    // The size is fixed before the children are laid out, because the panel takes rect() as its
    // geometry.
    setFixedSize(478, 206);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(rect());
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    widgets::setBackground(panel, QColor(0xA7, 0xA7, 0xD4));

    // The picture sits at (10, 8), and the name label's top-left corner is at (32, 114) on the
    // panel.
    addNamePlate(panel, QPoint(32, 114));

    auto* bevel1 = new QFrame(panel);
    bevel1->setObjectName(QStringLiteral("Bevel1"));
    bevel1->setFrameStyle(QFrame::HLine | QFrame::Raised);
    bevel1->setGeometry(8, 179, 457, 2);

    auto* label1 = new QLabel(QStringLiteral("Загружается..."), panel);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(8, 184, 457, 16);
    label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    widgets::setPaletteColour(label1, {QPalette::WindowText}, QColor(0x36, 0x36, 0x70));

    // The window is moved so that its centre matches the screen's centre; with no primary screen
    // it keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TSplashForm::showAndPaint()
{
    show();
    raise();
    repaint();
    // Pending events are handled at once so that the splash is drawn before startup work blocks
    // the event loop.
    QCoreApplication::processEvents();
}

void TSplashForm::holdFor(int milliseconds)
{
    // Events keep being handled meanwhile: the splash repaints when exposed
    // and a stop request is noted for when the main window exists.
    QEventLoop wait;
    QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
    // exec() returns when the timer quits the loop; because the loop is the timer's context, the
    // timer is dropped if the loop goes away first.
    wait.exec();
}

int splashMilliseconds()
{
    bool ok = false;
    const int fromEnv = qEnvironmentVariableIntValue("TARVOK_SPLASH_MS", &ok);
    // The environment variable overrides the duration: "0" shows the splash for 0 ms, while a
    // negative or non-numeric value falls back to 3000 ms.
    return ok && fromEnv >= 0 ? fromEnv : 3000;
}

} // namespace tarvok::app
