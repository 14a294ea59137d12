// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/about_box.h"
#include "app/attention_button.h"
#include "app/opt_form.h"
#include "app/splash_form.h"
#include "app/splash_picture.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tarvok::app;

namespace {

// pictureBackgroundIsSeeThrough does not use this colour; panelShowsAroundThePicture compares
// grabbed pixels against it exactly, so it has to equal the window's panel background to the last
// bit.
const QColor PanelColour(0xA7, 0xA7, 0xD4);

// The window as drawn, with the colour under a point of one of its children.
QColor shownAt(QWidget& window, const QWidget& child, QPoint inChild)
{
    // grab() renders the whole window with its children into a pixmap, so the pixel read here is
    // what the child looks like over its parent, not the child's own content; mapTo turns the
    // child-local point into window coordinates for pixelColor.
    const QImage shot = window.grab().toImage();
    return shot.pixelColor(child.mapTo(&window, inChild));
}

} // namespace

// What the operator sees of the shell's small windows, beyond their layout.
class LookTest : public QObject {
    Q_OBJECT
private slots:
    void pictureBackgroundIsSeeThrough();
    void panelShowsAroundThePicture_data();
    void panelShowsAroundThePicture();
    void attentionTextIsNotBold();
    void numberFieldArrows_data();
    void numberFieldArrows();
};

// Compares the keyed picture with the decoded one pixel by pixel: the two may differ only in
// alpha, and only where the background was removed.
void LookTest::pictureBackgroundIsSeeThrough()
{
    const QImage opaque = splashPicture();
    const QImage keyed = transparentSplashPicture();
    QVERIFY(!opaque.isNull());
    // The keyed copy keeps the source size, so the corner points below (column 104, row 98) are
    // the last column and row.
    QCOMPARE(keyed.size(), QSize(105, 99));
    QVERIFY(keyed.hasAlphaChannel());
    // The sky above the building is background; the water runs to the
    // bottom edge and is drawing.
    for (QPoint p : {QPoint(0, 0), QPoint(104, 0), QPoint(3, 20), QPoint(100, 20)})
        QCOMPARE(qAlpha(keyed.pixel(p)), 0);
    // Both bottom corners lie in the water, so unlike the top corners they must come out fully
    // opaque.
    for (QPoint p : {QPoint(0, 98), QPoint(104, 98)})
        QCOMPARE(qAlpha(keyed.pixel(p)), 255);
    // The drawing stays exactly as decoded wherever it is not background,
    // and the pale inside of the building (enclosed by its dark outline,
    // close to the background colour) is kept opaque.
    int keyedOut = 0;
    // Counts opaque pixels with gray below 100, which shows that the dark outline survives the
    // keying.
    int darkKept = 0;
    for (int y = 0; y < keyed.height(); ++y) {
        for (int x = 0; x < keyed.width(); ++x) {
            const QRgb k = keyed.pixel(x, y);
            // Alpha is all or nothing: clear pixels are counted and skipped, and every other pixel
            // must be exactly 255, with no partial edge.
            if (qAlpha(k) == 0) {
                ++keyedOut;
                continue;
            }
            QCOMPARE(qAlpha(k), 255);
            // OR-ing in 0xFF000000 forces both alphas to 255, so only the RGB parts are compared
            // and a kept pixel must keep its exact decoded colour.
            QCOMPARE(k | 0xFF000000u, opaque.pixel(x, y) | 0xFF000000u);
            if (qGray(k) < 100)
                ++darkKept;
        }
    }
    // The picture has 105 * 99 = 10395 pixels; with integer division a fifth is 2079 and four
    // fifths is 41580 / 5 = 8316, so the keyed-out count must fall strictly between those two.
    QVERIFY2(keyedOut > 105 * 99 / 5, "most of the background is see-through");
    QVERIFY2(keyedOut < 105 * 99 * 4 / 5, "the drawing itself is kept");
    QVERIFY(darkKept > 0);
    // The point is bright in the source (gray above 180) yet must stay opaque, so the keying
    // cannot pick pixels by colour alone.
    const QPoint inside(35, 50); // the pale square of the building
    QVERIFY(qGray(opaque.pixel(inside)) > 180);
    QCOMPARE(qAlpha(keyed.pixel(inside)), 255);
    // Made once: the same data every time.
    QCOMPARE(transparentSplashPicture().constBits(), keyed.constBits());
}

// One row for each window that shows the picture in a label named Image2.
void LookTest::panelShowsAroundThePicture_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("splash") << QStringLiteral("splash");
    QTest::newRow("about") << QStringLiteral("about");
}

void LookTest::panelShowsAroundThePicture()
{
    QFETCH(QString, window);
    std::unique_ptr<QWidget> w;
    // Any name other than "splash" builds the about box.
    if (window == QStringLiteral("splash"))
        w = std::make_unique<TSplashForm>();
    else
        w = std::make_unique<TAboutBox>();
    // Both windows are expected to hold a QLabel with this object name; without it the test stops
    // here.
    auto* image2 = w->findChild<QLabel*>(QStringLiteral("Image2"));
    QVERIFY(image2);
    // These points lie in the sky, which is clear in the keyed picture, so the panel behind the
    // label has to show through.
    QCOMPARE(shownAt(*w, *image2, QPoint(1, 1)), PanelColour);
    QCOMPARE(shownAt(*w, *image2, QPoint(103, 20)), PanelColour);
    // Inside the building the window must show the decoded colour itself; rgb() on both sides
    // leaves alpha out of the comparison.
    QCOMPARE(shownAt(*w, *image2, QPoint(35, 50)).rgb(),
             QColor(splashPicture().pixel(35, 50)).rgb());
}

// Checks the button as constructed, before any window is shown: a plain weight and white text.
void LookTest::attentionTextIsNotBold()
{
    QWidget parent;
    AttentionButton button(&parent);
    QVERIFY(!button.font().bold());
    QCOMPARE(button.palette().color(QPalette::WindowText), QColor(Qt::white));
}

void LookTest::numberFieldArrows_data()
{
    // Columns: the field's object name, its starting text, the arrow button's object name, how
    // many clicks to make, and the text expected afterwards.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("start"); // the field's text before the click
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("shown");
    QTest::newRow("pause up") << "SpinEdit1"
                              << "500"
                              << "btnUp" << 1 << "501";
    QTest::newRow("pause down") << "SpinEdit1"
                                << "500"
                                << "btnDown" << 2 << "498";
    QTest::newRow("pause stops at 1000") << "SpinEdit1"
                                         << "999"
                                         << "btnUp" << 3 << "1000";
    QTest::newRow("pause stops at 2") << "SpinEdit1"
                                      << "3"
                                      << "btnDown" << 3 << "2";
    // From 0, which is below the range, one click up shows 2 (the lower bound), not 3.
    QTest::newRow("typed below range, up") << "SpinEdit1"
                                           << "0"
                                           << "btnUp" << 1 << "2";
    // Text that is not a number is taken as 2, so one click up shows 3.
    QTest::newRow("not a number reads as 2") << "SpinEdit1"
                                             << "-"
                                             << "btnUp" << 1 << "3";
    QTest::newRow("days stop at 100") << "SpinEdit2"
                                      << "99"
                                      << "btnUp" << 2 << "100";
    // From a typed 150, above SpinEdit2's range, one click down shows 100 (the upper bound), not
    // 149.
    QTest::newRow("days down from typed 150") << "SpinEdit2"
                                              << "150"
                                              << "btnDown" << 1 << "100";
}

void LookTest::numberFieldArrows()
{
    QFETCH(QString, field);
    QFETCH(QString, start);
    QFETCH(QString, arrow);
    QFETCH(int, clicks);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    Settings settings;
    // The settings path names a file that does not exist in the fresh temporary folder, so the
    // dialog starts with no stored file.
    TOptForm dialog(settings, dir.filePath(QStringLiteral("none.ini")));
    // The dialog is shown and exposed first, because isVisible on the arrow buttons is true only
    // once their window is shown.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* edit = dialog.findChild<NumberField*>(field);
    QVERIFY(edit);
    edit->setText(start);
    // The arrows are child buttons of the field itself, found by their object names.
    auto* button = edit->findChild<QToolButton*>(arrow);
    QVERIFY(button);
    QVERIFY(button->isVisible());
    // The button's geometry is in the field's coordinates, so this keeps the arrow drawn inside
    // the field's own rectangle.
    QVERIFY(edit->rect().contains(button->geometry()));
    // NoFocus lets a click on an arrow leave keyboard focus in the text.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    for (int i = 0; i < clicks; ++i)
        QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(edit->text(), shown);
}

QTEST_MAIN(LookTest)
#include "look_test.moc"
