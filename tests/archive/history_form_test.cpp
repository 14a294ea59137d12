// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/main_form.h"
#include "archive/archive_recorder.h"
#include "archive/history_chart.h"
#include "archive/history_data.h"
#include "archive/history_form.h"
#include "tables/dbf_table.h"
#include "tests/support/calendar.h"
#include "tests/support/message_boxes.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/workstation.h"
#include "widgets/date_edit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>

using namespace tarvok;
using archive::HistoryChart;
using archive::THistoryForm;

namespace {

// The day that every test writes, and its file name in the arh_yyyy_MM_dd.dbf pattern.
const QDate Day(2012, 5, 3);
const QString DayFile = QStringLiteral("arh_2012_05_03.dbf");
// The Russian locale's group separator, as in 1 234,5.
const QString Nbsp(QChar(0x00A0));

// Answers every message box with OK and remembers it; remembers every
// please-wait window shown and whether it is gone.
class Watcher : public QObject {
public:
    // Records the caption and text of every message box in boxes.seen.
    testing::BoxAnswerer boxes;
    // The caption of each wait window shown, in order. A test counts day loads by the list's
    // length.
    QStringList waitCaptions;
    // QPointer, so a wait window that has been deleted reads as null.
    QList<QPointer<QWidget>> waitWindows;

    // Filters the events of every object while the watcher lives. The destructor removes the
    // filter, so the watcher must go before the application does.
    Watcher() { qApp->installEventFilter(this); }
    ~Watcher() override { qApp->removeEventFilter(this); }

    // True when every wait window seen is deleted or hidden, and also when none was shown.
    bool waitWindowsGone() const
    {
        for (const QPointer<QWidget>& w : waitWindows)
            if (w && w->isVisible())
                return false;
        return true;
    }

protected:
    // A Show event for a widget named DeskForm is taken as a wait window, and the text of its
    // Panel1 label, when present, as its caption. Returning false lets the event still reach the
    // widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QStringLiteral("DeskForm")) {
            auto* w = static_cast<QWidget*>(watched);
            waitWindows.append(w);
            if (auto* panel = w->findChild<QLabel*>(QStringLiteral("Panel1")))
                waitCaptions.append(panel->text());
        }
        return false;
    }
};

// Setpoint, corrected setpoint and weight of doser k in record r.
double setpointOf(int k, int r)
{
    // For doser 2, record 4: setpoint 2004, corrected 2104 and weight -16, so the three curves
    // never meet.
    return 1000.0 * k + r;
}
double correctedOf(int k, int r)
{
    return 1000.0 * k + 100 + r;
}
double weightOf(int k, int r)
{
    return -10.0 * k + r;
}

// Record r falls r seconds after 10:00:00: 75 gives 10:01:15.
QString timeOf(int r)
{
    return QStringLiteral("10:%1:%2")
        .arg(r / 60, 2, 10, QLatin1Char('0'))
        .arg(r % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// QTest runs each private slot below as a test, calling init before and cleanup after each one. A
// slot ending in _data supplies the rows for the slot of the same name.
class HistoryFormTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensEmptyUntilADoserIsChosen();
    void textsComeFromTheChosenLanguage();
    void dayWithoutFileGivesTheMessageAndAnEmptyChart();
    void loadedDayBehindTheWaitWindow();
    void damagedFileClosesTheWaitWindow();
    void entriesWithoutArchiveFieldsShowNoSeries();
    void readOut_data();
    void readOut();
    void readOutFollowsTheMouse();
    void zoomButtonsAndReset();
    void mouseZoomAndReset();
    void scrollMovesAZoomedView_data();
    void scrollMovesAZoomedView();
    void scrollStopsAtTheDaysEnds_data();
    void scrollStopsAtTheDaysEnds();
    void readOutFollowsTheViewUnderTheCursor_data();
    void readOutFollowsTheViewUnderTheCursor();
    void printsLandscapeAndRestoresOrientation_data();
    void printsLandscapeAndRestoresOrientation();
    void failedPrintJobIsReported_data();
    void failedPrintJobIsReported();
    void printsADayWithoutTheWindow_data();
    void printsADayWithoutTheWindow();
    void calendarLoadsADayOnlyWhenOneIsPicked();

private:
    void writeDay(const QString& name, int records);
    THistoryForm* open();
    // The day of `records` records written, the window opened on it and
    // `entry` of the doser list chosen.
    THistoryForm* openDay(int records, int entry);
    void choose(THistoryForm* f, const QDate& date, int entry);
    // Looks up a named child of the window and warns with the name when it is absent, so the log
    // says which widget was lacking.
    template <typename T> T* find(THistoryForm* f, const char* name)
    {
        T* w = f->findChild<T*>(QString::fromUtf8(name));
        if (!w)
            qWarning("no %s", name);
        return w;
    }

    // Built afresh for each test and torn down after it.
    std::unique_ptr<testing::Workstation> ws;
    std::unique_ptr<Watcher> watcher;
};

// A new workstation for each test; entered() must hold before anything else runs. The watcher is
// made after it.
void HistoryFormTest::init()
{
    ws = std::make_unique<testing::Workstation>();
    QVERIFY(ws->entered());
    watcher = std::make_unique<Watcher>();
}

// Reverse order of init: the watcher stops filtering before the workstation goes.
void HistoryFormTest::cleanup()
{
    watcher.reset();
    ws.reset();
}

// Writes a day of records dated Day, using the recorder's fields. Values come from setpointOf,
// correctedOf and weightOf for dosers 1 to 6, and times from timeOf.
void HistoryFormTest::writeDay(const QString& name, int records)
{
    tables::DbfTable t;
    t.setPath(ws->path(name));
    QVERIFY(!t.create(archive::ArchiveRecorder::fields()));
    QVERIFY(!t.open());
    for (int r = 0; r < records; ++r) {
        t.beginRecord();
        QVERIFY(!t.setText(u"TIME", timeOf(r)));
        QVERIFY(!t.setDate(u"DAT", Day));
        for (int k = 1; k <= 6; ++k) {
            const auto fields = archive::historyFields(k);
            QVERIFY(!t.setInteger(fields->setpoint, std::int64_t(setpointOf(k, r))));
            QVERIFY(!t.setInteger(fields->corrected, std::int64_t(correctedOf(k, r))));
            QVERIFY(!t.setInteger(fields->weight, std::int64_t(weightOf(k, r))));
        }
        QVERIFY(!t.post());
    }
    t.close();
}

// Opens a history window through the main form's command. Returns null unless exactly one MDI
// subwindow exists and it holds a THistoryForm.
THistoryForm* HistoryFormTest::open()
{
    // The main window reads the settings and the language at its creation.
    if (!ws->form)
        ws->create();
    ws->form->runCommand(app::Command::History);
    const auto windows = ws->form->mdiArea()->subWindowList();
    if (windows.size() != 1)
        return nullptr;
    auto* f = qobject_cast<THistoryForm*>(windows.first()->widget());
    // Handles the new window's pending events before the test looks at it.
    if (f)
        QCoreApplication::processEvents();
    return f;
}

THistoryForm* HistoryFormTest::openDay(int records, int entry)
{
    writeDay(DayFile, records);
    // A failed QVERIFY in writeDay returns only from writeDay, so the failure is checked here
    // before any window opens.
    if (QTest::currentTestFailed())
        return nullptr;
    THistoryForm* f = open();
    if (f)
        choose(f, Day, entry);
    return f;
}

// Sets the date first, then the list entry; processEvents delivers whatever the two changes post.
void HistoryFormTest::choose(THistoryForm* f, const QDate& date, int entry)
{
    find<widgets::DateEdit>(f, "DateEdit1")->setDate(date);
    find<QComboBox>(f, "ComboBox1")->setCurrentIndex(entry);
    QCoreApplication::processEvents();
}

void HistoryFormTest::opensEmptyUntilADoserIsChosen()
{
    writeDay(DayFile, 3);
    ws->create();
    // Toolbar button, menu item and F3 all open a fresh history window.
    ws->form->findChild<QToolButton*>(QStringLiteral("btnHistory"))->click();
    // So far only the window opened by the toolbar button exists.
    const auto frames = ws->form->mdiArea()->subWindowList();
    QPointer<THistoryForm> first =
        qobject_cast<THistoryForm*>(frames.value(0) ? frames[0]->widget() : nullptr);
    QVERIFY(first);
    QAction* item = ws->form->findChild<QAction*>(QStringLiteral("mnuHistory"));
    QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F3));
    item->trigger();
    // The window replaced through the menu item is deleted later, so posted deletions are run
    // before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    THistoryForm* f = open();
    QVERIFY(f);
    // Inside an MDI area, it may be the frame that is maximized.
    QVERIFY(f->isMaximized() || f->parentWidget()->isMaximized());

    QCOMPARE(f->windowTitle(), QStringLiteral("История"));
    QCOMPARE(find<QLabel>(f, "labName")->text(), QStringLiteral("История за"));
    QCOMPARE(find<QLabel>(f, "labDozator")->text(), QStringLiteral("Насос"));
    auto* list = find<QComboBox>(f, "ComboBox1");
    // The list has 13 entries, although only dosers 1 to 6 are archived.
    QCOMPARE(list->count(), 13);
    QCOMPARE(list->itemText(0), QStringLiteral("Насос 1"));
    QCOMPARE(list->itemText(12), QStringLiteral("Насос 13"));
    QCOMPARE(list->maxVisibleItems(), 16);
    // No entry is chosen yet.
    QCOMPARE(list->currentIndex(), -1);
    QCOMPARE(find<widgets::DateEdit>(f, "DateEdit1")->date(), QDate::currentDate());
    QCOMPARE(find<QLabel>(f, "labTime")->text(), QStringLiteral("Время: 00:00:00"));
    QCOMPARE(find<QLabel>(f, "labVes")->text(), QStringLiteral("Ток: 0 А"));
    for (const char* name : {"btnPrint", "btnClose", "btnZoomIn", "btnZoomOut", "btnReset"})
        QVERIFY2(find<QPushButton>(f, name), name);
    HistoryChart* chart = find<HistoryChart>(f, "DBChart1");
    QCOMPARE(chart, f->chart());
    QCOMPARE(chart->bottomAxisTitle(), QStringLiteral("Время"));
    QCOMPARE(chart->leftAxisTitle(), QStringLiteral("Ток, А"));
    QCOMPARE(chart->seriesTitle(0), QStringLiteral("Заданный ток"));
    QCOMPARE(chart->seriesTitle(1), QStringLiteral("Скор. задание"));
    QCOMPARE(chart->seriesTitle(2), QStringLiteral("Текущий ток"));

    // A date with a file but no doser: nothing loads, nothing is said.
    find<widgets::DateEdit>(f, "DateEdit1")->setDate(Day);
    QCoreApplication::processEvents();
    // Choosing the date alone loads nothing: no series, no title, no box, no wait window and no
    // day.
    QCOMPARE(chart->seriesShown(), 0);
    QVERIFY(chart->title().isEmpty());
    QVERIFY(watcher->boxes.seen.isEmpty());
    QVERIFY(watcher->waitCaptions.isEmpty());
    QVERIFY(!f->day());

    // Closing empties the window and frees it.
    QPointer<THistoryForm> guard(f);
    // Closing deletes the window later, and running the posted deletions lets the QPointer become
    // null.
    find<QPushButton>(f, "btnClose")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
    QVERIFY(ws->form->mdiArea()->subWindowList().isEmpty());
}

void HistoryFormTest::textsComeFromTheChosenLanguage()
{
    // The shipped language files live in the source tree, found through TARVOK_SOURCE_DIR.
    const QString source = qEnvironmentVariable("TARVOK_SOURCE_DIR");
    QVERIFY(!source.isEmpty());
    QVERIFY(QFile::copy(source + QStringLiteral("/lang/English.ini"),
                        ws->path(QStringLiteral("English.ini"))));
    QFile ini(ws->configDir.filePath(QStringLiteral("tarvok.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The settings name the language file. open() creates the main window after this, so the
    // window reads them.
    ini.write("[Data]\nLanguage=English.ini\n");
    ini.close();

    THistoryForm* f = open();
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), QStringLiteral("History"));
    QCOMPARE(find<QComboBox>(f, "ComboBox1")->itemText(12), QStringLiteral("Pump 13"));
    QCOMPARE(find<QLabel>(f, "labTime")->text(), QStringLiteral("Time: 00:00:00"));
    QCOMPARE(find<QLabel>(f, "labVes")->text(), QStringLiteral("Current: 0 A"));
    QCOMPARE(f->chart()->leftAxisTitle(), QStringLiteral("Current, A"));
    QCOMPARE(f->chart()->seriesTitle(1), QStringLiteral("Corrected setpoint"));

    // The missing-day message takes its word and caption from section Main.
    choose(f, Day, 0);
    // This test writes no day file, so choosing Day gives the missing-day message in English.
    QCOMPARE(watcher->boxes.seen.size(), 1);
    QCOMPARE(watcher->boxes.seen[0].caption, QStringLiteral("Error"));
    QCOMPARE(watcher->boxes.seen[0].text, QStringLiteral("History for 03.05.2012 not found"));
}

void HistoryFormTest::dayWithoutFileGivesTheMessageAndAnEmptyChart()
{
    // A day file with 3 records and doser 1 chosen: one load and one wait window.
    THistoryForm* f = openDay(3, 0);
    QVERIFY(f);
    QCOMPARE(f->chart()->seriesShown(), 3);

    // The next day has no file.
    choose(f, Day.addDays(1), 0);
    QCOMPARE(watcher->boxes.seen.size(), 1);
    QCOMPARE(watcher->boxes.seen[0].caption, QStringLiteral("Ошибка"));
    QCOMPARE(watcher->boxes.seen[0].text, QStringLiteral("История за 04.05.2012 отсутствует"));
    // The earlier day is gone with its title; no wait window for a missing day.
    QCOMPARE(f->chart()->seriesShown(), 0);
    QVERIFY(f->chart()->title().isEmpty());
    QVERIFY(!f->day());
    // Still only the wait window of the first load.
    QCOMPARE(watcher->waitCaptions.size(), 1);
}

void HistoryFormTest::loadedDayBehindTheWaitWindow()
{
    THistoryForm* f = openDay(5, 1);
    QVERIFY(f);

    // One load gives one wait window, and that window is gone once loading ends.
    QCOMPARE(watcher->waitCaptions, QStringList{QStringLiteral("Подождите пожалуйста...")});
    QVERIFY(watcher->waitWindowsGone());
    QVERIFY(watcher->boxes.seen.isEmpty());

    HistoryChart* chart = f->chart();
    // The title is the list entry's text, a newline, and the date in Russian form.
    QCOMPARE(chart->title(), QStringLiteral("Насос 2\n03.05.2012"));
    QCOMPARE(chart->seriesShown(), 3);
    for (int s = 0; s < 3; ++s)
        QCOMPARE(chart->pointCount(s), std::size_t{5});
    QVERIFY(f->day());
    QCOMPARE(f->day()->setpoint()[4], setpointOf(2, 4));
    QCOMPARE(f->day()->corrected()[4], correctedOf(2, 4));
    QCOMPARE(f->day()->weight()[4], weightOf(2, 4));
    QCOMPARE(chart->pointLabel(4), timeOf(4));
    // Index 5 lies past the five records.
    QVERIFY(chart->pointLabel(5).isEmpty());

    // The whole day is in view: every record, every value.
    const HistoryChart::Range x = chart->horizontalRange();
    const HistoryChart::Range y = chart->verticalRange();
    QVERIFY(x.lower <= 0 && x.upper >= 4);
    // weightOf(2, 0) is -20 and correctedOf(2, 4) is 2104, the lowest and highest values of doser
    // 2.
    QVERIFY(y.lower <= weightOf(2, 0) && y.upper >= correctedOf(2, 4));
}

void HistoryFormTest::damagedFileClosesTheWaitWindow()
{
    QFile junk(ws->path(DayFile));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // 200 bytes of x: a day file that is not a table.
    junk.write(QByteArray(200, 'x'));
    junk.close();

    THistoryForm* f = open();
    QVERIFY(f);
    choose(f, Day, 0);
    // The wait window was shown and is closed again, although loading failed.
    QCOMPARE(watcher->waitCaptions.size(), 1);
    QVERIFY(watcher->waitWindowsGone());
    QCOMPARE(watcher->boxes.seen.size(), 1);
    QCOMPARE(watcher->boxes.seen[0].caption, QStringLiteral("Ошибка"));
    QVERIFY(!watcher->boxes.seen[0].text.isEmpty());
    QCOMPARE(f->chart()->seriesShown(), 0);
    QVERIFY(!f->day());
}

void HistoryFormTest::entriesWithoutArchiveFieldsShowNoSeries()
{
    writeDay(DayFile, 4);
    THistoryForm* f = open();
    QVERIFY(f);
    // Entries 6 and 12 are dosers 7 and 13, which have no archive fields. Doser 1 is chosen first
    // each time, so the change from 3 series to none is seen.
    for (int entry : {6, 12}) {
        choose(f, Day, 0);
        QCOMPARE(f->chart()->seriesShown(), 3);
        choose(f, Day, entry);
        QCOMPARE(f->chart()->seriesShown(), 0);
        // The title still names the entry and the date.
        QCOMPARE(f->chart()->title(), QStringLiteral("Насос %1\n03.05.2012").arg(entry + 1));
        QVERIFY(f->chart()->pointLabel(0).isEmpty());
    }
    QVERIFY(watcher->boxes.seen.isEmpty());
}

void HistoryFormTest::readOut_data()
{
    QTest::addColumn<double>("x"); // horizontal value under the cursor
    QTest::addColumn<QString>("time");
    // 10 records, viewed so that a pixel is half a record: odd pixels are halves.
    QTest::newRow("on a record") << 3.0 << timeOf(3);
    QTest::newRow("first record") << 0.0 << timeOf(0);
    // 2.5 and 3.5 round half to even, to records 2 and 4.
    QTest::newRow("half down to even") << 2.5 << timeOf(2);
    QTest::newRow("half up to even") << 3.5 << timeOf(4);
    // Record indices run from 0 to 9, so 12 has no record and the time is empty.
    QTest::newRow("right of the last point") << 12.0 << QString();
}

void HistoryFormTest::readOut()
{
    QFETCH(double, x);
    QFETCH(QString, time);
    THistoryForm* f = openDay(10, 0);
    QVERIFY(f);
    HistoryChart* chart = f->chart();
    const QRect plot = chart->plotRect();
    QVERIFY(plot.width() > 60 && plot.height() > 120);
    // Half a record and one unit of value per pixel; 1234.5 is 100 pixels
    // above the bottom.
    chart->setRanges({0, plot.width() / 2.0}, {1134.5, 1134.5 + plot.height()});
    // Record x lies 2x pixels from the plot's left edge, and the point 100 pixels above the bottom
    // has the value 1234.5.
    const QPoint pos(plot.left() + qRound(2 * x), plot.bottom() - 100);
    // The chart maps the pixel back to exactly x and 1234.5, so the labels below depend only on
    // the read-out's rounding and format.
    QCOMPARE(chart->valuesAt(pos), QPointF(x, 1234.5));

    // Called directly with a chart position; no mouse event is involved.
    f->DBChart1MouseMove(pos);
    QCOMPARE(find<QLabel>(f, "labTime")->text(), QStringLiteral("Время: ") + time);
    // 1234.5 in the Russian locale: a no-break space for thousands and a decimal comma.
    QCOMPARE(find<QLabel>(f, "labVes")->text(),
             QStringLiteral("Ток: 1") + Nbsp + QStringLiteral("234,5 А"));
}

void HistoryFormTest::readOutFollowsTheMouse()
{
    THistoryForm* f = openDay(10, 0);
    QVERIFY(f);
    HistoryChart* chart = f->chart();
    auto* labTime = find<QLabel>(f, "labTime");
    auto* labVes = find<QLabel>(f, "labVes");
    const QString timeBefore = labTime->text();
    const QString vesBefore = labVes->text();

    // Outside the plotting rectangle (the title row) and left of record 0:
    // nothing changes.
    const QRect plot = chart->plotRect();
    f->DBChart1MouseMove(QPoint(plot.center().x(), plot.top() - 5));
    // In a view from -5 to 5, x = -3 lies inside the plot but to the left of record 0.
    chart->setRanges({-5, 5}, {0, 10});
    f->DBChart1MouseMove(chart->positionOf(-3, 5).toPoint());
    QCOMPARE(labTime->text(), timeBefore);
    QCOMPARE(labVes->text(), vesBefore);

    // A real mouse move over record 7 reaches the read-out.
    chart->setRanges({0, 9}, {0, 10});
    const QPoint onSeven = chart->positionOf(7, 5).toPoint();
    // The mouse event goes to the plot area, so the position is mapped from chart to plot-area
    // coordinates. QTRY waits until the event reaches the label.
    QTest::mouseMove(chart->plotArea(), chart->plotArea()->mapFrom(chart, onSeven));
    QTRY_COMPARE(labTime->text(), QStringLiteral("Время: ") + timeOf(7));
    QVERIFY(labVes->text().startsWith(QStringLiteral("Ток: ")));
}

void HistoryFormTest::zoomButtonsAndReset()
{
    THistoryForm* f = openDay(50, 2);
    QVERIFY(f);
    HistoryChart* chart = f->chart();
    const HistoryChart::Range x0 = chart->horizontalRange();
    const HistoryChart::Range y0 = chart->verticalRange();

    find<QPushButton>(f, "btnZoomIn")->click();
    // Zooming in moves each end inward by a tenth of the width, leaving 0.8 of it.
    const double dx = (x0.upper - x0.lower) * 0.1;
    const double dy = (y0.upper - y0.lower) * 0.1;
    QCOMPARE(chart->horizontalRange().lower, x0.lower + dx);
    QCOMPARE(chart->horizontalRange().upper, x0.upper - dx);
    QCOMPARE(chart->verticalRange().lower, y0.lower + dy);
    find<QPushButton>(f, "btnZoomIn")->click();
    // After a second step, 0.8 × 0.8 = 0.64 of the first width remains, which is below 0.65.
    QVERIFY(chart->horizontalRange().upper - chart->horizontalRange().lower <
            (x0.upper - x0.lower) * 0.65);

    find<QPushButton>(f, "btnReset")->click();
    QCOMPARE(chart->horizontalRange(), x0);
    QCOMPARE(chart->verticalRange(), y0);

    // Zooming out moves each end outward by a tenth instead.
    find<QPushButton>(f, "btnZoomOut")->click();
    QCOMPARE(chart->horizontalRange().lower, x0.lower - dx);
    QCOMPARE(chart->horizontalRange().upper, x0.upper + dx);

    // A new choice shows the whole day again.
    choose(f, Day, 3);
    choose(f, Day, 2);
    QCOMPARE(chart->horizontalRange(), x0);
    QCOMPARE(chart->verticalRange(), y0);
}

void HistoryFormTest::mouseZoomAndReset()
{
    THistoryForm* f = openDay(50, 0);
    QVERIFY(f);
    HistoryChart* chart = f->chart();
    QWidget* area = chart->plotArea();
    const HistoryChart::Range x0 = chart->horizontalRange();
    const HistoryChart::Range y0 = chart->verticalRange();

    // A rubber band from record 10 to record 20 zooms to it.
    const double yMid = (y0.lower + y0.upper) / 2;
    // The band's corners in plot-area pixels, 200 value units above and below the middle.
    const QPoint from = area->mapFrom(chart, chart->positionOf(10, yMid + 200).toPoint());
    const QPoint to = area->mapFrom(chart, chart->positionOf(20, yMid - 200).toPoint());
    QTest::mousePress(area, Qt::LeftButton, {}, from);
    // The move between press and release makes it a drag.
    QTest::mouseMove(area, (from + to) / 2);
    QTest::mouseMove(area, to);
    QTest::mouseRelease(area, Qt::LeftButton, {}, to);
    // Pixel rounding shifts the band's ends, so the range is compared within half a record.
    QVERIFY(std::abs(chart->horizontalRange().lower - 10) < 0.5);
    QVERIFY(std::abs(chart->horizontalRange().upper - 20) < 0.5);
    find<QPushButton>(f, "btnReset")->click();
    QCOMPARE(chart->horizontalRange(), x0);

    // The wheel zooms in around the cursor: the record under it stays put.
    const QPointF under = area->mapFrom(chart, chart->positionOf(40, yMid).toPoint());
    const double before = chart->valuesAt(chart->plotArea()->mapTo(chart, under.toPoint())).x();
    // One wheel notch up (a delta of 120), made over record 40.
    QWheelEvent wheel(under, area->mapToGlobal(under), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &wheel);
    const HistoryChart::Range zoomed = chart->horizontalRange();
    QVERIFY(zoomed.upper - zoomed.lower < x0.upper - x0.lower);
    // The record under the cursor stays within half a record of where it was.
    QVERIFY(std::abs(chart->valuesAt(chart->plotArea()->mapTo(chart, under.toPoint())).x() -
                     before) < 0.5);
    find<QPushButton>(f, "btnReset")->click();
    QCOMPARE(chart->horizontalRange(), x0);
    QCOMPARE(chart->verticalRange(), y0);
}

// A drag with the right button from `from` to `to`, in `steps` moves.
void rightDrag(QWidget* area, const QPoint& from, const QPoint& to, int steps)
{
    QTest::mousePress(area, Qt::RightButton, {}, from);
    // Step i of steps lands i/steps of the way, and the last step reaches to.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(area, from + (to - from) * i / steps);
    QTest::mouseRelease(area, Qt::RightButton, {}, to);
}

// The time and value the read-out must show for pos in the chart's view now.
QStringList expectedReadOut(const HistoryChart& chart, const QPoint& pos)
{
    // When no record is nearest, value_or(-1) gives an index before the first record.
    const QPointF v = chart.valuesAt(pos);
    return {QStringLiteral("Время: ") + chart.pointLabel(archive::pointIndex(v.x()).value_or(-1)),
            QStringLiteral("Ток: ") + archive::formatChartValue(v.y()) + QStringLiteral(" А")};
}

void HistoryFormTest::scrollMovesAZoomedView_data()
{
    QTest::addColumn<int>("keySteps");   // Right (positive) or Left presses
    QTest::addColumn<int>("dragPixels"); // a right-button drag, positive to the right
    QTest::newRow("Right key") << 1 << 0;
    QTest::newRow("Left key") << -1 << 0;
    QTest::newRow("three Right keys") << 3 << 0;
    QTest::newRow("dragged to the left") << 0 << -120;
    QTest::newRow("dragged to the right") << 0 << 90;
}

void HistoryFormTest::scrollMovesAZoomedView()
{
    QFETCH(int, keySteps);
    QFETCH(int, dragPixels);
    // 200 records of doser 1.
    THistoryForm* f = openDay(200, 0);
    QVERIFY(f);
    HistoryChart* chart = f->chart();
    QWidget* area = chart->plotArea();
    const HistoryChart::Range x0 = chart->horizontalRange();
    const HistoryChart::Range y0 = chart->verticalRange();
    // Key events reach the chart only in an active window.
    ws->form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ws->form.get()));
    chart->setFocus();
    // Three zoom-ins leave 0.8 cubed, that is 0.512, of the day in view, so the view has room to
    // move.
    for (int i = 0; i < 3; ++i)
        find<QPushButton>(f, "btnZoomIn")->click();
    const HistoryChart::Range zoomedX = chart->horizontalRange();
    const HistoryChart::Range zoomedY = chart->verticalRange();
    const double width = zoomedX.upper - zoomedX.lower;
    const QRect plot = chart->plotRect();

    if (keySteps != 0) {
        // The zoom buttons left the keyboard with the chart.
        QVERIFY(area->hasFocus());
        for (int i = 0; i < std::abs(keySteps); ++i)
            QTest::keyClick(QApplication::focusWidget(),
                            keySteps > 0 ? Qt::Key_Right : Qt::Key_Left);
    } else {
        const QPoint from = area->mapFrom(chart, plot.center());
        rightDrag(area, from, from + QPoint(dragPixels, 15), 3);
    }
    QApplication::processEvents();

    // Along the time axis only, by a tenth of the view per key or with the
    // grabbed point under the mouse; same width, value axis untouched.
    const double shift = keySteps * width / 10 - dragPixels * width / plot.width();
    const HistoryChart::Range x = chart->horizontalRange();
    QVERIFY2(std::abs(x.lower - (zoomedX.lower + shift)) < width / 100,
             qPrintable(QStringLiteral("%1 %2 shift %3").arg(x.lower).arg(x.upper).arg(shift)));
    // The view is moved, not resized.
    QVERIFY(std::abs((x.upper - x.lower) - width) < 1e-9);
    QCOMPARE(chart->verticalRange(), zoomedY);

    find<QPushButton>(f, "btnReset")->click();
    QCOMPARE(chart->horizontalRange(), x0);
    QCOMPARE(chart->verticalRange(), y0);
    // The whole day in view: nothing to scroll.
    QTest::keyClick(area, Qt::Key_Right);
    QCOMPARE(chart->horizontalRange(), x0);
}

void HistoryFormTest::scrollStopsAtTheDaysEnds_data()
{
    QTest::addColumn<int>("zoomSteps"); // positive: in, negative: out
    QTest::newRow("zoomed in") << 2;
    QTest::newRow("zoomed out") << -1;
}

void HistoryFormTest::scrollStopsAtTheDaysEnds()
{
    QFETCH(int, zoomSteps);
    THistoryForm* f = openDay(100, 1);
    QVERIFY(f);
    HistoryChart* chart = f->chart();
    QWidget* area = chart->plotArea();
    const HistoryChart::Range day = chart->horizontalRange();
    // Two zoom-ins leave 0.64 of the day in view; one zoom-out widens it to 1.2.
    for (int i = 0; i < std::abs(zoomSteps); ++i)
        find<QPushButton>(f, zoomSteps > 0 ? "btnZoomIn" : "btnZoomOut")->click();
    const HistoryChart::Range zoomed = chart->horizontalRange();
    const double width = zoomed.upper - zoomed.lower;

    // A narrower view ends at the day's last record, a wider one starts at
    // its first: the day never slides out of sight.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(area, Qt::Key_Right);
    // The tolerance scales with the width and allows only for floating-point rounding.
    const auto near = [width](double a, double b) { return std::abs(a - b) < width * 1e-9; };
    // Thirty presses of a tenth each would carry the view three widths on if nothing stopped it.
    HistoryChart::Range x = chart->horizontalRange();
    QVERIFY(near(zoomSteps > 0 ? x.upper : x.lower, zoomSteps > 0 ? day.upper : day.lower));
    QVERIFY(near(x.upper - x.lower, width));

    // A long drag the other way stops at the other end.
    const QPoint from = area->mapFrom(chart, chart->plotRect().topLeft() + QPoint(5, 20));
    // Twice the plot's width is far more than the distance back to the day's other end.
    rightDrag(area, from, from + QPoint(2 * chart->plotRect().width(), 0), 4);
    x = chart->horizontalRange();
    QVERIFY(near(zoomSteps > 0 ? x.lower : x.upper, zoomSteps > 0 ? day.lower : day.upper));
    QVERIFY(near(x.upper - x.lower, width));
}

void HistoryFormTest::readOutFollowsTheViewUnderTheCursor_data()
{
    QTest::addColumn<QString>("change");
    for (const char* change :
         {"zoom in", "zoom out", "wheel", "Right key", "right drag", "another doser", "reset"})
        QTest::newRow(change) << QString::fromUtf8(change);
}

void HistoryFormTest::readOutFollowsTheViewUnderTheCursor()
{
    QFETCH(QString, change);
    THistoryForm* f = openDay(120, 0);
    QVERIFY(f);
    HistoryChart* chart = f->chart();
    QWidget* area = chart->plotArea();
    auto* labTime = find<QLabel>(f, "labTime");
    auto* labVes = find<QLabel>(f, "labVes");
    // These three changes act on a zoomed view, so the test zooms in twice first.
    if (change == QStringLiteral("reset") || change == QStringLiteral("Right key") ||
        change == QStringLiteral("right drag")) {
        find<QPushButton>(f, "btnZoomIn")->click();
        find<QPushButton>(f, "btnZoomIn")->click();
    }

    // The cursor rests a third of the way along, above the middle.
    const QRect plot = chart->plotRect();
    QPoint cursor(plot.left() + plot.width() / 3, plot.top() + plot.height() / 3);
    // From elsewhere first: a move to where the mouse already is reports nothing.
    QTest::mouseMove(area, area->mapFrom(chart, plot.center()));
    QTest::mouseMove(area, area->mapFrom(chart, cursor));
    // QTRY waits until the move reaches the labels.
    QTRY_COMPARE((QStringList{labTime->text(), labVes->text()}), expectedReadOut(*chart, cursor));
    const QStringList before{labTime->text(), labVes->text()};

    if (change == QStringLiteral("zoom in")) {
        find<QPushButton>(f, "btnZoomIn")->click();
    } else if (change == QStringLiteral("zoom out")) {
        find<QPushButton>(f, "btnZoomOut")->click();
    } else if (change == QStringLiteral("reset")) {
        find<QPushButton>(f, "btnReset")->click();
    } else if (change == QStringLiteral("wheel")) {
        // The wheel turns a quarter width to the right of the cursor, because the record under the
        // wheel stays put and the cursor has to sit elsewhere for its values to change.
        const QPointF at = area->mapFrom(chart, cursor + QPoint(plot.width() / 4, 0));
        QWheelEvent wheel(at, area->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area, &wheel);
    } else if (change == QStringLiteral("Right key")) {
        QTest::keyClick(area, Qt::Key_Right);
    } else if (change == QStringLiteral("right drag")) {
        // The grabbed point follows the cursor: the read-out is that of the
        // drag's end.
        const QPoint from = area->mapFrom(chart, cursor);
        // The cursor ends 80 pixels to the right, where the read-out is then expected.
        cursor += QPoint(80, 0);
        rightDrag(area, from, area->mapFrom(chart, cursor), 1);
    } else if (change == QStringLiteral("another doser")) {
        choose(f, Day, 3);
    }
    // Handles the change and any label updates it posts.
    QApplication::processEvents();

    const QStringList now{labTime->text(), labVes->text()};
    // The labels show the values now under the unmoved cursor, although the mouse has not moved
    // since.
    QCOMPARE(now, expectedReadOut(*chart, cursor));
    if (change != QStringLiteral("right drag")) // there the curve moved with the cursor
        QVERIFY2(now != before, qPrintable(now.join(u'|')));
}

void HistoryFormTest::printsLandscapeAndRestoresOrientation_data()
{
    QTest::addColumn<int>("orientation");
    QTest::newRow("portrait printer") << int(QPageLayout::Portrait);
    QTest::newRow("landscape printer") << int(QPageLayout::Landscape);
}

// 30 records, printed to a printer set portrait or landscape by the row.
void HistoryFormTest::printsLandscapeAndRestoresOrientation()
{
    QFETCH(int, orientation);
    THistoryForm* f = openDay(30, 0);
    QVERIFY(f);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QString pdf = ws->path(QStringLiteral("chart.pdf"));
    printer.setOutputFileName(pdf);
    printer.setPageOrientation(QPageLayout::Orientation(orientation));

    // The resolution is noted so the test can check that printing leaves it unchanged.
    const int resolution = printer.resolution();
    QVERIFY(f->printChart(printer));
    // The page comes out landscape, and the printer's own orientation is restored afterwards.
    QCOMPARE(int(printer.pageLayout().orientation()), orientation);
    QCOMPARE(printer.resolution(), resolution);
    QVERIFY(watcher->boxes.seen.isEmpty());
    // No override cursor is left set.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);

    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // One page, wider than high.
    const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([\\d.]+) ([\\d.]+)\\]"));
    const auto m = box.match(QString::fromLatin1(bytes));
    QVERIFY(m.hasMatch());
    QVERIFY(m.captured(1).toDouble() > m.captured(2).toDouble());
    // The trailing newline, CR or space counts page objects only and leaves out /Type /Pages.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                 bytes.count("/Type /Page "),
             1);
}

void HistoryFormTest::failedPrintJobIsReported_data()
{
    QTest::addColumn<QString>("language"); // a shipped file, or none
    QTest::addColumn<QString>("output");   // the PDF's path in the working folder
    QTest::addColumn<QString>("expected");
    // A path into folders that do not exist gives folder not found.
    QTest::newRow("no such folder, built-in texts")
        << QString() << QStringLiteral("no/such/dir/chart.pdf")
        << QStringLiteral("График не напечатан: папка не найдена (chart.pdf)");
    QTest::newRow("no such folder, English")
        << QStringLiteral("English.ini") << QStringLiteral("no/such/dir/chart.pdf")
        << QStringLiteral("Chart not printed: folder not found (chart.pdf)");
    // An output name without a slash gets a folder placed at the PDF's path, which gives access
    // denied.
    QTest::newRow("a folder in the way, built-in texts")
        << QString() << QStringLiteral("chart.pdf")
        << QStringLiteral("График не напечатан: нет доступа (chart.pdf)");
    QTest::newRow("a folder in the way, English")
        << QStringLiteral("English.ini") << QStringLiteral("chart.pdf")
        << QStringLiteral("Chart not printed: access denied (chart.pdf)");
}

void HistoryFormTest::failedPrintJobIsReported()
{
    QFETCH(QString, language);
    QFETCH(QString, output);
    QFETCH(QString, expected);
    if (!language.isEmpty()) {
        QVERIFY(QFile::copy(qEnvironmentVariable("TARVOK_SOURCE_DIR") + QStringLiteral("/lang/") +
                                language,
                            ws->path(language)));
        // The main window is created with the copied language file, so the messages come in
        // English.
        ws->create(language);
    }
    const QString pdf = ws->path(output);
    if (!output.contains(u'/'))
        QVERIFY(QDir(ws->workDir.path()).mkpath(output + QStringLiteral("/kept")));
    THistoryForm* f = openDay(3, 0);
    QVERIFY(f);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The printer starts portrait; the check after the failure shows that it is restored even
    // then.
    printer.setPageOrientation(QPageLayout::Portrait);
    testing::StderrCapture err;
    QVERIFY(!f->printChart(printer));
    const QString log = err.text();
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
    QCOMPARE(watcher->boxes.seen.size(), 1);
    QCOMPARE(watcher->boxes.seen[0].caption,
             language.isEmpty() ? QStringLiteral("Ошибка") : QStringLiteral("Error"));
    // The box names the file only.
    QCOMPARE(watcher->boxes.seen[0].text, expected);
    // The folder is for the maintainer only.
    QVERIFY2(log.contains(QStringLiteral("tarvok: history chart not printed: ")) &&
                 log.contains(QDir::toNativeSeparators(pdf)),
             qPrintable(log));
    // Even a failed print leaves no override cursor.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void HistoryFormTest::printsADayWithoutTheWindow_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("doser");
    QTest::addColumn<QString>("failure"); // empty: printed; "*": any message
    QTest::newRow("a doser's day") << Day << 2 << QString();
    // Entry 9 has no archive fields, yet printing succeeds.
    QTest::newRow("an entry without fields") << Day << 9 << QString();
    QTest::newRow("a day without file")
        << Day.addDays(1) << 1 << QStringLiteral("История за 04.05.2012 отсутствует");
    // * accepts any non-empty message for the damaged file.
    QTest::newRow("a damaged day") << Day.addDays(2) << 1 << QStringLiteral("*");
}

void HistoryFormTest::printsADayWithoutTheWindow()
{
    QFETCH(QDate, date);
    QFETCH(int, doser);
    QFETCH(QString, failure);
    // A valid day file for Day, and 100 zero bytes as the day file of 2012-05-05, two days later.
    writeDay(DayFile, 20);
    QFile junk(ws->path(QStringLiteral("arh_2012_05_05.dbf")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(100, '\0'));
    junk.close();

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = ws->path(QStringLiteral("day.pdf"));
    printer.setOutputFileName(pdf);
    // Prints without any window. nullopt means printed; otherwise the result is the message text.
    const std::optional<QString> result =
        archive::printHistoryDay(printer, ws->workDir.path(), date, doser, {}, {});
    if (failure.isEmpty()) {
        QVERIFY2(!result, qPrintable(result.value_or(QString())));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF"));
    } else {
        QVERIFY(result);
        if (failure != QStringLiteral("*"))
            QCOMPARE(*result, failure);
        QVERIFY(!result->isEmpty());
    }
    // The printer keeps its orientation.
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
    // Failures come back as text, and no box is shown.
    QVERIFY(watcher->boxes.seen.isEmpty());
}

void HistoryFormTest::calendarLoadsADayOnlyWhenOneIsPicked()
{
    THistoryForm* f = openDay(3, 0);
    QVERIFY(f);
    // The one load done by openDay.
    QCOMPARE(watcher->waitCaptions.size(), 1);
    auto* edit = find<widgets::DateEdit>(f, "DateEdit1");

    // Days without files under the keys and the wheel: no box, no load.
    QVERIFY(testing::openCalendar(edit));
    // The keys move through days that have no files; none of this loads a day or shows a box.
    testing::browseCalendar(edit, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_PageUp}, 1);
    // Leaves the calendar without picking a day.
    QVERIFY(testing::leaveCalendar(edit, false));
    QCoreApplication::processEvents();
    QVERIFY(watcher->boxes.seen.isEmpty());
    QCOMPARE(watcher->waitCaptions.size(), 1);
    QCOMPARE(edit->date(), Day);
    QCOMPARE(f->chart()->seriesShown(), 3);

    // A pick loads once; the day shown picked again loads anew.
    QVERIFY(testing::pickInCalendar(edit, Day.addDays(1)));
    // QTRY waits for the box, and the 50 ms wait after it confirms that no second box follows.
    QTRY_COMPARE(watcher->boxes.seen.size(), 1);
    QTest::qWait(50);
    QCOMPARE(watcher->boxes.seen.size(), 1);
    QCOMPARE(f->chart()->seriesShown(), 0);
    // Day is already shown and is picked twice; each pick loads it again, adding one wait window
    // each time.
    for (int load = 2; load <= 3; ++load) {
        QVERIFY(testing::pickInCalendar(edit, Day));
        QCOMPARE(watcher->waitCaptions.size(), load);
        QCOMPARE(f->chart()->seriesShown(), 3);
    }
    QCOMPARE(watcher->boxes.seen.size(), 1);
}

int main(int argc, char* argv[])
{
    // QLocale::system() reads these once, on first use: Russian dates
    // (03.05.2012) and separators (1 234,5).
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qputenv("LANG", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    HistoryFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "history_form_test.moc"
