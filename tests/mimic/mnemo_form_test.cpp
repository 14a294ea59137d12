// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "mimic/mnemo_form.h"

#include "mimic/mimic_picture.h"
#include "mimic/pictures.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using tarvok::mimic::MimicPicture;
using tarvok::mimic::TMnemoForm;

namespace {

// Opaque ARGB colours. Water fills the pipes and the particle brushes, LightWater outlines pipe
// particles, and Grey is the branch wall and the colour of a stopped pump's branch.
constexpr QRgb Water = 0xFF0093DDu;
constexpr QRgb LightWater = 0xFF79D3FFu;
constexpr QRgb Grey = 0xFF808080u;

// `MotorNames[k]` belongs to `pumpRunning(k)`, so k = 0 is H13. The loops index it up to
// `PumpCount`.
const QStringList MotorNames = {QStringLiteral("H13"), QStringLiteral("H12"), QStringLiteral("H11"),
                                QStringLiteral("H10"), QStringLiteral("H09"), QStringLiteral("H08"),
                                QStringLiteral("H07"), QStringLiteral("H06"), QStringLiteral("H05"),
                                QStringLiteral("H04"), QStringLiteral("H03"), QStringLiteral("H02"),
                                QStringLiteral("H01")};

// Looks up the picture by object name and returns a reference to its image. Callers keep that
// reference across `DrawMnemo` calls; `Q_ASSERT` checks only in debug builds.
const QImage& pictureOf(const QWidget& form, const QString& name)
{
    const auto* pic = form.findChild<MimicPicture*>(name);
    Q_ASSERT(pic);
    return pic->image();
}

using OffscreenOf = std::function<const QImage*(const TMnemoForm&)>;
// Paints what lies under a pipe picture: the water and the particles at
// their current positions.
using WaterOf = std::function<void(QPainter&, TMnemoForm&)>;

// Every particle of an area as a plain ellipse in its box, set 1 to 3 per
// particle: the drawing the window's frame must match pixel for pixel.
void ellipses(QPainter& p, const tarvok::mimic::BubbleArea& area, QRgb outline)
{
    // The rule supplies the particle count, the horizontal draw offset and one shape size per set.
    const auto& r = area.rule();
    p.setPen(QPen(QColor::fromRgb(outline), 1));
    p.setBrush(QColor::fromRgb(Water));
    for (int i = 0; i < r.count; ++i)
        for (int s = 0; s < 3; ++s) {
            // Particles are drawn in index order and, within each index, set 0 to 2. Overlapping
            // ellipses therefore stack in this order.
            const auto& q = area.set(s)[std::size_t(i)];
            // Only x is shifted by `drawOffsetX`. The box is one pixel smaller than the shape so
            // that, with the one-pixel pen, the outline spans the shape's full size.
            p.drawEllipse(QRect(q.x + r.drawOffsetX, q.y, r.shapeW[std::size_t(s)] - 1,
                                r.shapeH[std::size_t(s)] - 1));
        }
}

} // namespace

// Lets the `std::function` types be stored in QTest data columns.
Q_DECLARE_METATYPE(OffscreenOf)
Q_DECLARE_METATYPE(WaterOf)

class MnemoFormTest : public QObject {
    Q_OBJECT

private slots:
    void motorsAlternateOnlyWhenRunning();
    // QtTest runs each `_data` slot first and then calls its test slot once per row it adds.
    void bubblesShowOnlyThroughTeal_data();
    void bubblesShowOnlyThroughTeal();
    void framesMatchPlainEllipses_data();
    void framesMatchPlainEllipses();
    void pumpBranchesShowRunningState();
    void newWindowStartsFresh();
    void closingReleasesAndStopsFrames();
    void closeButtonRemovesMdiSubwindow();
    void loadLanguage_data();
    void loadLanguage();
    void tickWritesDateAndTime();
};

void MnemoFormTest::motorsAlternateOnlyWhenRunning()
{
    // An empty path means no language file, so the built-in captions are used.
    TMnemoForm form(QString{});
    const QImage& mot1 = pictureOf(form, QStringLiteral("imgMot1"));
    const QImage& mot2 = pictureOf(form, QStringLiteral("imgMot2"));
    // The two motor frames must differ, or the alternation check below could not fail.
    QVERIFY(mot1 != mot2);
    for (int frame = 1; frame <= 3; ++frame) {
        form.DrawMnemo();
        for (int k = 0; k < TMnemoForm::PumpCount; ++k) {
            // Running pumps show the second motor frame on odd frames (1 and 3) and the first on
            // frame 2. Stopped pumps always show the first.
            const bool second = TMnemoForm::pumpRunning(k) && frame % 2 == 1;
            QVERIFY2(pictureOf(form, MotorNames[k]) == (second ? mot2 : mot1),
                     qPrintable(QStringLiteral("frame %1 %2").arg(frame).arg(MotorNames[k])));
        }
    }
    int running = 0;
    for (int k = 0; k < TMnemoForm::PumpCount; ++k)
        running += TMnemoForm::pumpRunning(k);
    // `pumpRunning` depends only on the index, so exactly 6 of the pumps run in every form.
    QCOMPARE(running, 6);
}

void MnemoFormTest::bubblesShowOnlyThroughTeal_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<OffscreenOf>("offscreen");
    QTest::addColumn<QString>("shown"); // empty: not copied 1:1 anywhere
    // Row offset between the off-screen picture and the pipe picture. For the tower, -1 maps
    // off-screen row y to picture row y + 1.
    QTest::addColumn<int>("spriteY");

    // The main pipe's off-screen picture is not shown 1:1; `pumpBranchesShowRunningState` compares
    // the top 976×43 of Tube1 with it.
    QTest::newRow("main pipe") << QStringLiteral("imgMainTube")
                               << OffscreenOf(
                                      [](const TMnemoForm& f) { return f.offscreenMainTube(); })
                               << QString() << 0;
    QTest::newRow("riser") << QStringLiteral("imgHiTube")
                           << OffscreenOf([](const TMnemoForm& f) { return f.offscreenHiTube(); })
                           << QStringLiteral("HiTube") << 0;
    QTest::newRow("short pipe") << QStringLiteral("imgShortTube")
                                << OffscreenOf(
                                       [](const TMnemoForm& f) { return f.offscreenShortTube(); })
                                << QStringLiteral("ShortTube") << 0;
    QTest::newRow("tower") << QStringLiteral("imgTower")
                           << OffscreenOf([](const TMnemoForm& f) { return f.offscreenTower(); })
                           << QStringLiteral("Tower") << -1;
}

void MnemoFormTest::bubblesShowOnlyThroughTeal()
{
    QFETCH(QString, source);
    QFETCH(OffscreenOf, offscreen);
    QFETCH(QString, shown);
    QFETCH(int, spriteY);

    TMnemoForm form(QString{});
    const QImage& sprite = pictureOf(form, source);
    int lightSeen = 0;
    for (int frame = 0; frame < 4; ++frame) {
        form.DrawMnemo();
        const QImage& off = *offscreen(form);
        for (int y = 0; y < off.height(); ++y) {
            // Off-screen rows whose picture row lies past the picture's bottom are not checked.
            const int sy = y - spriteY;
            if (sy >= sprite.height())
                continue;
            for (int x = 0; x < off.width(); ++x) {
                const QRgb s = sprite.pixel(x, sy);
                const QRgb o = off.pixel(x, y);
                // Pixels where the picture is not Teal must be copied unchanged. Teal pixels may
                // show Water, LightWater or opaque black, the tower's lower background.
                if (s != tarvok::mimic::Teal) {
                    if (o != s)
                        QFAIL(qPrintable(
                            QStringLiteral("bubble over the picture at %1,%2").arg(x).arg(y)));
                } else {
                    if (o != Water && o != LightWater && o != 0xFF000000u)
                        QFAIL(qPrintable(QStringLiteral("not water at %1,%2").arg(x).arg(y)));
                    // Over four frames at least one LightWater pixel must appear, proving bubbles
                    // are actually drawn.
                    lightSeen += o == LightWater;
                }
            }
        }
        // The visible label must equal the top-left part of the off-screen picture at the label's
        // size.
        if (!shown.isEmpty()) {
            const QImage& vis = pictureOf(form, shown);
            QCOMPARE(vis, off.copy(0, 0, vis.width(), vis.height()));
        }
    }
    QVERIFY(lightSeen > 0);
}

void MnemoFormTest::framesMatchPlainEllipses_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<OffscreenOf>("offscreen");
    QTest::addColumn<WaterOf>("water");
    QTest::addColumn<int>("spriteY");

    // Builds the painter for one pipe: Water over the whole device, then its particles outlined in
    // LightWater. The captureless lambdas below convert to the function-pointer parameter.
    auto pipe = [](tarvok::mimic::BubbleArea& (*area)(TMnemoForm&)) {
        return WaterOf([area](QPainter& p, TMnemoForm& f) {
            p.fillRect(QRect(0, 0, p.device()->width(), p.device()->height()),
                       QColor::fromRgb(Water));
            ellipses(p, area(f), LightWater);
        });
    };
    QTest::newRow("main pipe")
        << QStringLiteral("imgMainTube")
        << OffscreenOf([](const TMnemoForm& f) { return f.offscreenMainTube(); })
        << pipe([](TMnemoForm& f) -> tarvok::mimic::BubbleArea& { return f.bubbles().mainPipe; })
        << 0;
    QTest::newRow("riser") << QStringLiteral("imgHiTube") << OffscreenOf([](const TMnemoForm& f) {
        return f.offscreenHiTube();
    }) << pipe([](TMnemoForm& f) -> tarvok::mimic::BubbleArea& { return f.bubbles().riser; })
                           << 0;
    QTest::newRow("short pipe")
        << QStringLiteral("imgShortTube")
        << OffscreenOf([](const TMnemoForm& f) { return f.offscreenShortTube(); })
        << pipe([](TMnemoForm& f) -> tarvok::mimic::BubbleArea& { return f.bubbles().shortPipe; })
        << 0;
    QTest::newRow("tower") << QStringLiteral("imgTower") << OffscreenOf([](const TMnemoForm& f) {
        return f.offscreenTower();
    }) << WaterOf([](QPainter& p, TMnemoForm& f) {
        // The tower is black with Water over its top 141 rows. Upper particles get LightWater
        // outlines; lower ones are Water ellipses drawn over the black.
        p.fillRect(QRect(0, 0, 170, 365), Qt::black);
        p.fillRect(QRect(0, 0, 170, 141), QColor::fromRgb(Water));
        ellipses(p, f.bubbles().towerUpper, LightWater);
        ellipses(p, f.bubbles().towerLower, Water);
    }) << -1;
}

// Composes the expected off-screen picture independently: QPainter ellipses
// at the particles' positions, then the pipe picture wherever it is not
// Teal.
void MnemoFormTest::framesMatchPlainEllipses()
{
    QFETCH(QString, source);
    QFETCH(OffscreenOf, offscreen);
    QFETCH(WaterOf, water);
    QFETCH(int, spriteY);

    TMnemoForm form(QString{});
    const QImage& sprite = pictureOf(form, source);
    for (int frame = 0; frame < 3; ++frame) {
        form.DrawMnemo();
        const QImage& off = *offscreen(form);
        QImage expected(off.size(), QImage::Format_RGB32);
        {
            QPainter p(&expected);
            // The painter must end with this scope before `setPixel` writes into the same image.
            water(p, form);
        }
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const int sy = y - spriteY;
                // Lays the pipe picture over the water wherever it is not Teal, as in
                // `bubblesShowOnlyThroughTeal`.
                if (sy < sprite.height() && sprite.pixel(x, sy) != tarvok::mimic::Teal)
                    expected.setPixel(x, y, sprite.pixel(x, sy));
            }
        QCOMPARE(off, expected);
    }
}

void MnemoFormTest::pumpBranchesShowRunningState()
{
    TMnemoForm form(QString{});
    form.DrawMnemo();
    const QImage& tube = pictureOf(form, QStringLiteral("Tube1"));
    const QImage& main = *form.offscreenMainTube();
    // After one frame, Tube1's top 976×43 pixels equal the main pipe's off-screen picture.
    QCOMPARE(tube.copy(0, 0, 976, 43), main.copy(0, 0, 976, 43));
    for (int k = 0; k < TMnemoForm::PumpCount; ++k) {
        // Branch k starts at x = 23 + 76k (k = 1 → 99). Its walls at `left` and `left + 13` are
        // Grey for rows 43 to 58. Its centre at `left + 6`, row 52, is Water if the pump runs and
        // Grey if not. Row 52 just outside both walls is 0xFFDFDFDE.
        const int left = 23 + 76 * k;
        QCOMPARE(tube.pixel(left + 6, 52), TMnemoForm::pumpRunning(k) ? Water : Grey);
        for (int y = 43; y < 59; ++y) {
            QCOMPARE(tube.pixel(left, y), Grey);
            QCOMPARE(tube.pixel(left + 13, y), Grey);
        }
        QCOMPARE(tube.pixel(left + 14, 52), 0xFFDFDFDEu);
        QCOMPARE(tube.pixel(left - 1, 52), 0xFFDFDFDEu);
    }
}

void MnemoFormTest::newWindowStartsFresh()
{
    auto positions = [](TMnemoForm& f) {
        QList<int> out;
        for (int s = 0; s < 3; ++s)
            for (const auto& p : f.bubbles().mainPipe.set(s))
                out << p.x << p.y;
        return out;
    };
    TMnemoForm first(QString{});
    const QList<int> a = positions(first);
    // The first form is closed before the second one is built. The second must start from other
    // particle positions and from a frame count of 0, so one draw gives 1.
    first.close();
    TMnemoForm second(QString{});
    QVERIFY(a != positions(second));
    second.DrawMnemo();
    QCOMPARE(second.framesDrawn(), 1);
}

void MnemoFormTest::closingReleasesAndStopsFrames()
{
    QPointer<TMnemoForm> form = new TMnemoForm(QString{});
    // Once shown, the form's timer named DrawTimer must be running at 50 ms and all off-screen
    // pictures must exist.
    form->show();
    auto* timer = form->findChild<QTimer*>(QStringLiteral("DrawTimer"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 50);
    QVERIFY(form->offscreenMainTube() && form->offscreenTower());

    // The Close button stops the timer and releases all four off-screen pictures. Later timer
    // ticks and draw calls must then leave the frame count unchanged.
    form->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    QVERIFY(!timer->isActive());
    QVERIFY(!form->offscreenMainTube());
    QVERIFY(!form->offscreenHiTube());
    QVERIFY(!form->offscreenShortTube());
    QVERIFY(!form->offscreenTower());
    const int frames = form->framesDrawn();
    form->DrawTimerTimer();
    form->DrawMnemo();
    QCOMPARE(form->framesDrawn(), frames);

    // The form is deleted through a posted deferred delete. Processing it makes the `QPointer`
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form.isNull());
}

void MnemoFormTest::closeButtonRemovesMdiSubwindow()
{
    QMdiArea area;
    QPointer<TMnemoForm> form = new TMnemoForm(QString{});
    QMdiSubWindow* sub = area.addSubWindow(form);
    QPointer<QMdiSubWindow> guard = sub;
    area.show();
    sub->showMaximized();
    QVERIFY(sub->isMaximized());

    // Closing the form from inside a maximised MDI subwindow must also remove that subwindow once
    // deferred deletes run.
    form->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form.isNull());
    QVERIFY(area.subWindowList().isEmpty());
}

void MnemoFormTest::loadLanguage_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("button");

    // Only the [Mnemo] section counts: `MnemoForm` sets the title and `btnClose` sets the button.
    // The [Main] keys are ignored, and any missing key keeps its built-in Russian caption.
    QTest::newRow("translated") << QByteArray("[Main]\nbtnClose=Wrong\n[Mnemo]\nMnemoForm=Station\n"
                                              "btnClose=Close\n")
                                << QStringLiteral("Station") << QStringLiteral("Close");
    QTest::newRow("one key missing") << QByteArray("[Mnemo]\nbtnClose=Close\n")
                                     << QString::fromUtf8("Мнемосхема") << QStringLiteral("Close");
    QTest::newRow("no section") << QByteArray("[Main]\nMnemoForm=Wrong\n")
                                << QString::fromUtf8("Мнемосхема") << QString::fromUtf8("Закрыть");
    QTest::newRow("no file") << QByteArray() << QString::fromUtf8("Мнемосхема")
                             << QString::fromUtf8("Закрыть");
}

void MnemoFormTest::loadLanguage()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, caption);
    QFETCH(QString, button);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("english.ini"));
    // With no content no file is written, so the form gets a path that does not exist inside an
    // existing directory.
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    TMnemoForm form(path);
    // The object name stays "MnemoForm" whatever the language file contains.
    QCOMPARE(form.objectName(), QStringLiteral("MnemoForm"));
    QCOMPARE(form.windowTitle(), caption);
    QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("btnClose"))->text(), button);
}

void MnemoFormTest::tickWritesDateAndTime()
{
    TMnemoForm form(QString{});
    // One timer tick fills both date and time labels and draws exactly one frame.
    form.DrawTimerTimer();
    QVERIFY(!form.findChild<QLabel*>(QStringLiteral("LblDate"))->text().isEmpty());
    QVERIFY(!form.findChild<QLabel*>(QStringLiteral("LblTime"))->text().isEmpty());
    QCOMPARE(form.framesDrawn(), 1);
}

QTEST_MAIN(MnemoFormTest)
#include "mnemo_form_test.moc"
