// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "alarms/event_strip.h"
#include "alarms/event_strip_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

using namespace tarvok::alarms;

// Qt Test cases for the event strip: the line text, the model's bounded newest-first list, the red
// test on colours, and how the delegate paints a line.
class EventStripTest : public QObject {
    Q_OBJECT
private slots:
    void lineTextFollowsTheRussianLocale();
    void thirtyFirstLineDropsTheOldest();
    void clearThenOneLine();
    void onlyPureRedIsRed_data();
    void onlyPureRedIsRed();
    void drawsWhiteLineWithFlagColour_data();
    void drawsWhiteLineWithFlagColour();
};

// The expected day-first date and the two-space separators rely on the Russian locale that main
// sets before the application starts.
void EventStripTest::lineTextFollowsTheRussianLocale()
{
    const QDateTime when(QDate(2024, 1, 5), QTime(14, 5, 9));
    QCOMPARE(eventLineText(when, QStringLiteral("Останов")),
             QStringLiteral("05.01.2024  14:05:09  Останов"));
}

void EventStripTest::thirtyFirstLineDropsTheOldest()
{
    EventStripModel model;
    for (int i = 1; i <= 31; ++i) {
        // Each new line is inserted at the top, so the index returned is always row 0.
        const QModelIndex top = model.addLine(QStringLiteral("event %1").arg(i), false);
        QCOMPARE(top.row(), 0);
    }
    // Thirty-one adds against a capacity of 30 leave 30 rows: event 31 is on top and event 1 is
    // dropped, so the bottom row is event 2.
    QCOMPARE(model.rowCount(), EventStripModel::Capacity);
    QCOMPARE(model.rowCount(), 30);
    QCOMPARE(model.lineText(0), QStringLiteral("event 31"));
    QCOMPARE(model.lineText(29), QStringLiteral("event 2"));
    for (int i = 0; i < 10; ++i)
        model.addLine(QStringLiteral("more"), true);
    // Ten more adds make 41 lines in all, and keeping the newest 30 drops the first 11, so the
    // oldest line left is event 12.
    QCOMPARE(model.rowCount(), 30);
    QCOMPARE(model.lineText(29), QStringLiteral("event 12"));
}

void EventStripTest::clearThenOneLine()
{
    EventStripModel model;
    model.addLine(QStringLiteral("a"), true);
    model.addLine(QStringLiteral("b"), false);
    // Clearing drops the red flags with the texts, so the next line starts again at row 0 with
    // only its own flag.
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    model.addLine(QStringLiteral("c"), true);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.lineText(0), QStringLiteral("c"));
    QVERIFY(model.lineRed(0));
}

void EventStripTest::onlyPureRedIsRed_data()
{
    QTest::addColumn<uint>("colour");
    QTest::addColumn<bool>("red");
    QTest::newRow("red") << uint(0xFF0000) << true;
    // qRgb adds an opaque alpha byte (0xFFFF0000), so this row shows that isRedEvent compares only
    // the RGB part.
    QTest::newRow("red with alpha") << uint(qRgb(255, 0, 0)) << true;
    QTest::newRow("black") << uint(0) << false;
    QTest::newRow("blue link restored") << uint(0x0000FF) << false;
    // Any other channel value, even one step off pure red, does not count as red.
    QTest::newRow("dark red") << uint(0x800000) << false;
    QTest::newRow("near red") << uint(0xFF0001) << false;
}

void EventStripTest::onlyPureRedIsRed()
{
    QFETCH(uint, colour);
    QFETCH(bool, red);
    QCOMPARE(isRedEvent(colour), red);
}

void EventStripTest::drawsWhiteLineWithFlagColour_data()
{
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("selected");
    QTest::newRow("red") << true << false;
    QTest::newRow("black") << false << false;
    QTest::newRow("red selected") << true << true;
}

// Counts the line's pixels by colour: the fill is white whatever the
// selection, and the text is pure red or black.
void EventStripTest::drawsWhiteLineWithFlagColour()
{
    QFETCH(bool, red);
    QFETCH(bool, selected);
    EventStripModel model;
    model.addLine(QStringLiteral("ЖЖЖЖ Авария"), red);
    EventStripDelegate delegate;

    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, EventStripDelegate::LineHeight);
    option.state = selected ? QStyle::State_Selected | QStyle::State_HasFocus : QStyle::State_None;
    // sizeHint must give the fixed line height of 16 px, which is the height of the image below.
    QCOMPARE(delegate.sizeHint(option, model.index(0)).height(), 16);

    QImage image(200, 16, QImage::Format_RGB32);
    // The delegate never paints green, so any pure-green pixel left after painting marks
    // background it missed.
    image.fill(Qt::green);
    QPainter p(&image);
    delegate.paint(&p, option, model.index(0));
    p.end();

    // Anti-aliased glyph edges fall into none of the three counts; only exact white, exact ink and
    // untouched green are tallied.
    int white = 0, ink = 0, other = 0, leftMost = 200;
    const QRgb wanted = red ? qRgb(255, 0, 0) : qRgb(0, 0, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb c = image.pixel(x, y);
            if (c == qRgb(255, 255, 255)) {
                ++white;
            } else if (c == wanted) {
                ++ink;
                leftMost = std::min(leftMost, x);
            } else if (qGreen(c) == 255 && qRed(c) == 0) {
                ++other; // unpainted background
            }
        }
    QCOMPARE(other, 0);
    // More than half of the 3200 pixels must be white, and this holds whether or not the line is
    // selected.
    QVERIFY(white > 200 * 16 / 2);
    QVERIFY(ink > 20);
    QVERIFY2(leftMost >= 2, "text starts 2 px from the left edge");
    QCOMPARE(EventStripDelegate::lineFont().pixelSize(), 13);
    QVERIFY(EventStripDelegate::lineFont().bold());
}

int main(int argc, char* argv[])
{
    // QLocale::system() reads these once, on first use.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qputenv("LANG", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    EventStripTest test;
    // qExec runs every private slot, calling each _data slot first to feed its rows to the
    // matching test.
    return QTest::qExec(&test, argc, argv);
}

#include "event_strip_test.moc"
