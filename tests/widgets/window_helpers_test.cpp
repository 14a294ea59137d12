// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "widgets/palette.h"
#include "widgets/window_placement.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace tarvok;

class WindowHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void centredOnFirstShowOnly();
    void backgroundIsPaintedInItsColour();
};

void WindowHelpersTest::centredOnFirstShowOnly()
{
    QWidget window;
    window.resize(210, 90);
    window.move(0, 0);
    // Centring is requested before the first show; the check after exposure compares frame centres
    // with the screen's available area.
    widgets::centreOnFirstShow(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint centre = window.screen()->availableGeometry().center();
    // A tolerance of one pixel allows for halving odd frame sizes when centring.
    QVERIFY2((window.frameGeometry().center() - centre).manhattanLength() <= 1,
             qPrintable(QStringLiteral("frame centre %1,%2")
                            .arg(window.frameGeometry().center().x())
                            .arg(window.frameGeometry().center().y())));

    // Moved by the operator, hidden and shown again: it stays put.
    window.move(7, 9);
    // After the operator's move, hiding and showing again must leave the window where it was
    // rather than centring it a second time.
    window.hide();
    window.show();
    QCOMPARE(window.pos(), QPoint(7, 9));
}

// A child panel over a differently coloured parent shows its own ground.
void WindowHelpersTest::backgroundIsPaintedInItsColour()
{
    QWidget parent;
    parent.resize(40, 40);
    widgets::setBackground(&parent, Qt::green);
    auto* panel = new QWidget(&parent);
    panel->setGeometry(10, 10, 20, 20);
    widgets::setBackground(panel, QColor(0xDF, 0xDF, 0xDE));
    widgets::setPaletteColour(panel, {QPalette::WindowText, QPalette::Text}, Qt::red);

    // The grab renders both widgets: pixel 2,2 lies on the parent only, and pixel 20,20 lies
    // inside the panel, which covers 10 to 30.
    const QImage shot = parent.grab().toImage();
    QCOMPARE(shot.pixelColor(2, 2), QColor(Qt::green));
    QCOMPARE(shot.pixelColor(20, 20), QColor(0xDF, 0xDF, 0xDE));
    QCOMPARE(panel->palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(panel->palette().color(QPalette::Text), QColor(Qt::red));
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(0xDF, 0xDF, 0xDE));
}

QTEST_MAIN(WindowHelpersTest)
#include "window_helpers_test.moc"
