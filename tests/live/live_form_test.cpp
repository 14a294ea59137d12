// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
//
// The live view inside the workstation's main window while it polls the
// controller simulator: what it shows against the image each poll read, the
// alarms as they come and go, a lost link, and the commands that open and
// close it.
#include "alarms/alarm_evaluator.h"
#include "alarms/event_strip.h"
#include "app/main_form.h"
#include "app/status_panel.h"
#include "app/tdm.h"
#include "live/live_form.h"
#include "live/plant_view.h"
#include "platform/clock.h"
#include "tasks/material_legend.h"
#include "tests/support/simulated_station.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <set>

using namespace tarvok;
using namespace tarvok::app;

namespace {

// The status panel's text while polls succeed; Bad on the next line is its text once the link is
// lost. The lost-link test waits for one, then the other, then the first again.
const QString Good = QStringLiteral("Связь с ШУ установлена");
const QString Bad = QStringLiteral("Сбой связи с ШУ");
// Prefix of alarm-list rows for alarms already set at the first good read. Two spaces and the
// raise text follow it, so alarmRows() parsing cuts it off at BeforeStart.size() + 2.
const QString BeforeStart = QStringLiteral("до запуска");

// Joins two main-image bytes low byte first. For example, bytes 0xE8 and 0x03 give 0x03E8 = 1000.
// The result is always 0..65535, so callers cast to std::int16_t where a field is signed.
int u16(const link::ControllerImage& image, int at)
{
    return image.main[at] | (image.main[at + 1] << 8);
}

// The raise texts of the evaluated alarm bits set in the image.
std::set<QString> setAlarms(const link::ControllerImage& image)
{
    // Looks at every bit of main bytes 83 to 88. Bits for which alarmTexts gives nothing are
    // skipped, so only evaluated alarms count. Being a set, it ignores order, and two bits sharing
    // a raise text would count once.
    std::set<QString> texts;
    for (int byte = 0; byte < 6; ++byte)
        for (int bit = 0; bit < 8; ++bit)
            if ((image.main[83 + byte] >> bit) & 1)
                if (const auto t = alarms::alarmTexts(byte, bit))
                    texts.insert(t->raise);
    return texts;
}

} // namespace

// Each test slot gets a fresh simulator, data module and main window from init(), and cleanup()
// destroys them again.
class LiveFormTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void valuesShownEqualTheImageAfterEachPoll();
    void alarmsComeAndGoAndTheStripsClearLeavesThem();
    void aLostLinkGreysTheViewWithTheLastGoodPollTime();
    void aLanguageSwitchClosesTheViewAndKeepsItsAlarms();
    void f7AndTheMenuOpenItAndOtherCommandsCloseIt_data();
    void f7AndTheMenuOpenItAndOtherCommandsCloseIt();

private:
    live::TLiveForm* liveForm() const;
    live::TLiveForm* pressF7();
    QString text(const QString& name) const;
    QStringList alarmRows() const;

    // cleanup() resets these explicitly, form first, then dm, then station, so the window never
    // outlives the data module it was built on.
    std::unique_ptr<testing::SimulatedStation> station;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TMainFormAlb> form;
    // The alarms set at the first good read of the run.
    std::set<QString> firstAlarms;
    // Makes the slot connected in init() record firstAlarms once, at the first good read only.
    bool firstSeen = false;
};

void LiveFormTest::init()
{
    station = std::make_unique<testing::SimulatedStation>();
    // A dose every 8 polls: each doser finishes within a few seconds.
    const QString failed = station->start({QStringLiteral("--dose-every"), QStringLiteral("8")});
    // start() returns an error text, empty on success; the message is shown if the simulator did
    // not come up.
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // Listed in the language menu.
    QVERIFY(
        QFile::copy(qEnvironmentVariable("TARVOK_SOURCE_DIR") + QStringLiteral("/lang/English.ini"),
                    station->filePath(QStringLiteral("English.ini"))));

    dm = std::make_unique<TDM>();
    // The controller link is enabled before the main window is built on this data module.
    dm->enableControllerLink();
    form = std::make_unique<TMainFormAlb>(*dm, [](const QString&) {});
    form->registerWorkstationWindows();
    // Connected before any event is handled: the first step is seen.
    firstSeen = false;
    // Qt calls a signal's slots in the order they were connected, so this capture runs before any
    // check a test connects later, and sees the same image.
    connect(&form->plantView(), &live::PlantView::changed, this, [this] {
        // lastGoodPoll stays invalid through failed steps, so the first step with it valid is the
        // first good read.
        if (!firstSeen && form->plantView().lastGoodPoll().isValid()) {
            firstAlarms = setAlarms(dm->image());
            firstSeen = true;
        }
    });
    form->resize(1200, 860);
    form->show();
    // The window must be active, or the F7 key clicks sent by pressF7() would not reach it.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void LiveFormTest::cleanup()
{
    // The window is closed while dm and the station still exist, before any of them is destroyed.
    if (form)
        form->close();
    form.reset();
    dm.reset();
    station.reset();
}

live::TLiveForm* LiveFormTest::liveForm() const
{
    // Null unless exactly one MDI frame is open and it holds the live view. Zero frames, several
    // frames, or another form all give null.
    const auto frames = form->mdiArea()->subWindowList();
    return frames.size() == 1 ? qobject_cast<live::TLiveForm*>(frames.first()->widget()) : nullptr;
}

live::TLiveForm* LiveFormTest::pressF7()
{
    // F7 is the shortcut of the menu's live-view item, which the menu test checks.
    QTest::keyClick(form.get(), Qt::Key_F7);
    return liveForm();
}

QString LiveFormTest::text(const QString& name) const
{
    const auto* label = liveForm()->findChild<QLabel*>(name);
    // A missing label gives the text "<no name>" instead of a value, so it appears in the mismatch
    // list under its own name.
    return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

QStringList LiveFormTest::alarmRows() const
{
    QStringList rows;
    const auto* list = liveForm()->findChild<QListWidget*>(QStringLiteral("lstAlarms"));
    // With no list found, the result is simply empty.
    for (int i = 0; list && i < list->count(); ++i)
        rows.append(list->item(i)->text());
    return rows;
}

void LiveFormTest::valuesShownEqualTheImageAfterEachPoll()
{
    live::TLiveForm* view = pressF7();
    QVERIFY(view);
    // The view opens maximised in its MDI frame.
    QVERIFY(form->mdiArea()->subWindowList().first()->isMaximized());

    // Checked right after the view's own update, while the image is still
    // that poll's: the view's slot was connected first.
    QStringList wrong;
    int polls = 0;
    std::set<int> dosesChecked;
    // Each doser's marker byte from the previous checked poll. While it is -1, a marker cannot
    // count as a finished dose, so the first read only records it.
    std::array<int, 6> markers;
    markers.fill(-1); // not read yet
    // Gone with this function, and the check with it: the closing's last
    // step still reports.
    QObject checks;
    connect(&form->plantView(), &live::PlantView::changed, &checks, [&] {
        // Skips steps before the first good read and steps after the view has closed, when
        // liveForm() is null.
        if (!form->plantView().lastGoodPoll().isValid() || !liveForm())
            return;
        const link::ControllerImage& image = dm->image();
        const auto expect = [&](const QString& name, const QString& shown, const QString& value) {
            if (shown != value)
                wrong.append(QStringLiteral("%1: %2, image %3").arg(name, shown, value));
        };
        for (int k = 1; k <= 6; ++k) {
            const QString n = QString::number(k);
            // Doser k's setpoint sits at bytes 3k and 3k+1; for doser 2 that is bytes 6 and 7. Its
            // corrected value sits at 19+2k, so bytes 21 and 22 for doser 1.
            expect(QStringLiteral("setpoint %1").arg(k), text(QStringLiteral("valZad") + n),
                   QString::number(u16(image, 3 * k)));
            expect(QStringLiteral("corrected %1").arg(k), text(QStringLiteral("valKor") + n),
                   QString::number(u16(image, 19 + 2 * k)));
            // The weight at bytes 34+2k and 35+2k is signed, so the pair 0xFF, 0xFF is expected to
            // show as -1.
            const int weight = static_cast<std::int16_t>(u16(image, 34 + 2 * k));
            expect(QStringLiteral("weight %1").arg(k), text(QStringLiteral("valVes") + n),
                   QString::number(weight));
            const auto* bar = view->findChild<live::WeightBar*>(QStringLiteral("barVes") + n);
            const int setpoint = u16(image, 3 * k);
            // The bar's fill is clamped. A weight above the setpoint gives 1000, and a weight of
            // zero or less gives 0. Otherwise the fill is proportional: weight 500 with setpoint
            // 1000 gives 500. A setpoint of 0 never reaches the division, because any weight is
            // either above it or at most zero.
            const int permille = weight > setpoint ? 1000
                                 : weight <= 0     ? 0
                                                   : weight * 1000 / setpoint;
            expect(QStringLiteral("bar %1").arg(k), QString::number(bar->permille()),
                   QString::number(permille));

            // A dose finished at this poll (its marker moved to a nonzero
            // value): its weight and material as the controller's record
            // holds them.
            const auto& record = image.dosers[k - 1].bytes;
            // A dose counts only if the marker was seen before, has changed, and is now nonzero.
            // So 5 then 5 is no dose, 5 then 0 is none, and 0 then 6 is one.
            const bool finished = markers[k - 1] >= 0 && record[0] != markers[k - 1] && record[0];
            // The marker is stored on every checked poll, including polls where no dose finished,
            // so the next comparison uses this poll's value.
            markers[k - 1] = record[0];
            if (finished) {
                // In the record, byte 5 is the material code and bytes 6 and 7 hold the weight in
                // kg, low byte first.
                const int code = record[5];
                const QString kg = QString::number(record[6] | (record[7] << 8));
                // The shown dose is this poll's good-read time, then a comma and the weight in kg.
                expect(QStringLiteral("dose %1").arg(k), text(QStringLiteral("valDose") + n),
                       platform::shownTime(form->plantView().lastGoodPoll().time()) +
                           QStringLiteral(", ") + kg + QStringLiteral(" кг"));
                expect(QStringLiteral("material %1").arg(k), text(QStringLiteral("valMat") + n),
                       code < 10 ? QString::fromUtf16(tasks::materialLegend[code].text)
                                 : QString::number(code));
                const auto* swatch = view->findChild<QFrame*>(QStringLiteral("shpMat") + n);
                if (code < 10)
                    expect(QStringLiteral("swatch %1").arg(k),
                           swatch->palette().color(QPalette::Window).name(),
                           QColor::fromRgb(tasks::materialLegend[code].swatch).name());
                dosesChecked.insert(k);
            }
        }
        // The mode shown depends on bit 0 of image.mode alone.
        expect(QStringLiteral("mode"), text(QStringLiteral("valMode")),
               (image.mode & 1) ? QStringLiteral("автоматический") : QStringLiteral("ручной"));
        // The stop flag is bit 7 of main byte 83, the first byte setAlarms() also scans.
        const bool stopped = (image.main[83] & 0x80) != 0;
        expect(QStringLiteral("stop"), text(QStringLiteral("valStop")),
               stopped ? QStringLiteral("Останов") : QStringLiteral("в работе"));
        expect(QStringLiteral("stop colour"),
               view->findChild<QLabel*>(QStringLiteral("valStop"))
                   ->palette()
                   .color(QPalette::Window)
                   .name(),
               stopped ? QStringLiteral("#ff0000") : QStringLiteral("#dfdfde"));
        // The main window's own stop flag must agree with the view's.
        expect(QStringLiteral("stop as the main window's"), QString::number(stopped),
               QString::number(form->isStopped()));
        // Only polls that passed the guard above count towards the twenty.
        ++polls;
    });
    // The simulator finishes a dose per doser every eight polls.
    QTRY_VERIFY_WITH_TIMEOUT(polls >= 20 && dosesChecked.size() == 6, 30000);
    // Only the first ten mismatches are printed.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 10).join(u'\n')));
    QCOMPARE(text(QStringLiteral("valLink")), QStringLiteral("есть"));
    QVERIFY(!view->stale());
}

void LiveFormTest::alarmsComeAndGoAndTheStripsClearLeavesThem()
{
    live::TLiveForm* view = pressF7();
    QVERIFY(view);
    QStringList wrong;
    bool raisedInThisRun = false;
    bool cleared = false;
    std::set<QString> previous;
    // Gone with this function, and the check with it: the closing's last
    // step still reports.
    QObject checks;
    connect(&form->plantView(), &live::PlantView::changed, &checks, [&] {
        if (!form->plantView().lastGoodPoll().isValid())
            return;
        const std::set<QString> now = setAlarms(dm->image());
        std::set<QString> shown;
        QDateTime newer; // rows are newest first; those before the start last
        bool beforeStartSeen = false;
        for (const QString& row : alarmRows()) {
            // Timed rows must all come before the before-start rows. Once a before-start row has
            // been seen, any timed row after it is reported as out of place.
            if (row.startsWith(BeforeStart + QStringLiteral("  "))) {
                const QString alarm = row.mid(BeforeStart.size() + 2);
                shown.insert(alarm);
                beforeStartSeen = true;
                // An alarm shown as set before the start must have been set at the first good
                // read.
                if (!firstAlarms.count(alarm))
                    wrong.append(QStringLiteral("not set at the start: ") + row);
                continue;
            }
            // "date  time  text", as the strip writes its lines.
            const QStringList parts = row.split(QStringLiteral("  "));
            // A timed row must split into exactly three parts on double spaces.
            if (parts.size() != 3 || beforeStartSeen) {
                wrong.append(QStringLiteral("out of place: ") + row);
                continue;
            }
            shown.insert(parts[2]);
            // At least one alarm was raised during this run and shown with its time.
            raisedInThisRun = true;
        }
        // Since both sides are sets, this compares which alarms are listed with which are set,
        // regardless of row order.
        if (shown != now)
            wrong.append(
                QStringLiteral("shown %1 alarms, %2 set").arg(shown.size()).arg(now.size()));
        for (const QString& alarm : previous)
            if (!now.count(alarm))
                cleared = true;
        previous = now;
    });
    QTRY_VERIFY_WITH_TIMEOUT(firstSeen && !firstAlarms.empty(), 15000);
    // Up to a minute is allowed for both a raise and a clear to be seen.
    QTRY_VERIFY_WITH_TIMEOUT(raisedInThisRun && cleared, 60000);

    // The strip's clear empties the strip, not the list of what is set now.
    const QStringList before = alarmRows();
    // An empty list is accepted only if the view holds no alarms at all.
    QVERIFY(!before.isEmpty() || form->plantView().alarms().empty());
    form->findChild<QToolButton*>(QStringLiteral("btnClear"))->click();
    QCOMPARE(form->eventStrip().rowCount(), 0);
    // Clearing the event strip leaves the live view's alarm rows exactly as they were.
    QCOMPARE(alarmRows(), before);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 10).join(u'\n')));
}

void LiveFormTest::aLostLinkGreysTheViewWithTheLastGoodPollTime()
{
    live::TLiveForm* view = pressF7();
    QVERIFY(view);
    StatusPanel& status = form->statusPanel();
    QTRY_COMPARE_WITH_TIMEOUT(status.statusText(), Good, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!view->stale(), 5000);
    const auto* weight = view->findChild<QLabel*>(QStringLiteral("valVes1"));
    // The weight label's text colour while the link holds, compared again after the link comes
    // back.
    const QColor liveColour = weight->palette().color(QPalette::WindowText);

    // The port is switched to 3 and the link reopened; the test then waits for the failure status
    // text.
    dm->settings().ComPort = 3;
    form->reopenPort();
    QTRY_COMPARE_WITH_TIMEOUT(status.statusText(), Bad, 15000);
    QVERIFY(view->stale());
    const QDateTime lastGood = form->plantView().lastGoodPoll();
    QVERIFY(lastGood.isValid());
    const QString lastShown = text(QStringLiteral("valLastPoll"));
    // The last-poll label shows the date, two spaces, then the time of the last good read.
    QCOMPARE(lastShown, platform::shownDate(lastGood.date()) + QStringLiteral("  ") +
                            platform::shownTime(lastGood.time()));
    QCOMPARE(text(QStringLiteral("valLink")), QStringLiteral("потеряна, показан последний опрос"));
    QCOMPARE(
        view->findChild<QLabel*>(QStringLiteral("valLink"))->palette().color(QPalette::WindowText),
        QColor(Qt::red));
    // A lost link shows the values in grey, 0x808080.
    QCOMPARE(weight->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    QVERIFY(weight->palette().color(QPalette::WindowText) != liveColour);
    // The values stay as last read while the link is down.
    const QString weightShown = weight->text();
    QCOMPARE(weightShown, QString::number(form->plantView().values(1).weight));
    // During a further 400 ms without a good read, neither the weight nor the last-poll time may
    // change.
    QTest::qWait(400);
    QCOMPARE(weight->text(), weightShown);
    QCOMPARE(text(QStringLiteral("valLastPoll")), lastShown);

    // Back on port 1, the link is expected to recover, and the view to drop its grey.
    dm->settings().ComPort = 1;
    form->reopenPort();
    QTRY_COMPARE_WITH_TIMEOUT(status.statusText(), Good, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!view->stale(), 5000);
    QCOMPARE(weight->palette().color(QPalette::WindowText), liveColour);
    QCOMPARE(text(QStringLiteral("valLink")), QStringLiteral("есть"));
}

void LiveFormTest::aLanguageSwitchClosesTheViewAndKeepsItsAlarms()
{
    QVERIFY(pressF7());
    // The simulator starts with alarms set; they clear within a few dozen
    // polls, so everything below runs without handling an event.
    QTRY_VERIFY_WITH_TIMEOUT(!form->plantView().alarms().empty(), 15000);
    // The alarms are copied before the switch, so the comparison below sees them as they were.
    const std::vector<live::ActiveAlarm> set = form->plantView().alarms();
    QAction* english = form->findChild<QAction*>(QStringLiteral("mnuLang1"));
    QVERIFY(english);
    // Triggering the English language item closes every MDI frame, the live view included.
    english->trigger();
    QCOMPARE(form->mdiArea()->subWindowList().size(), 0);
    // The view's alarms survive the switch unchanged: same texts, same order, same raise times.
    QVERIFY(form->plantView().alarms() == set);

    live::TLiveForm* view = pressF7();
    QVERIFY(view);
    QCOMPARE(view->windowTitle(), QStringLiteral("Plant status"));
    const QStringList rows = alarmRows();
    QCOMPARE(rows.size(), static_cast<qsizetype>(set.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Rows follow the alarm order. Each row ends in its alarm's text and carries the English
        // before-start prefix exactly when that alarm has no raise time.
        QVERIFY2(rows[i].endsWith(QStringLiteral("  ") + set[i].text), qPrintable(rows[i]));
        QCOMPARE(rows[i].startsWith(QStringLiteral("before start  ")), !set[i].raisedAt);
    }
}

void LiveFormTest::f7AndTheMenuOpenItAndOtherCommandsCloseIt_data()
{
    // Each row gives a tool button's object name and the object name of the form that button
    // opens.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("task table") << "btnTabZad"
                                << "TableForm";
    QTest::newRow("mimic") << "btnMnemo"
                           << "MnemoForm";
    QTest::newRow("history") << "btnHistory"
                             << "HistoryForm";
    QTest::newRow("journal") << "btnJurnal"
                             << "JurnalForm";
    QTest::newRow("protocol") << "btnProtocol"
                              << "ProtocolForm";
}

void LiveFormTest::f7AndTheMenuOpenItAndOtherCommandsCloseIt()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    // The new command comes last in "Функции" and right after the report
    // on the tool bar; the others keep their places.
    const auto items = form->findChild<QMenu*>(QStringLiteral("mnuComands"))->actions();
    // The menu holds seven items: the report at index 5 and the live view last.
    QCOMPARE(items.size(), 7);
    QCOMPARE(items[5]->objectName(), QStringLiteral("mnuRaport"));
    QCOMPARE(items.last()->objectName(), QStringLiteral("mnuLive"));
    QCOMPARE(items.last()->text(), QStringLiteral("Состояние установки"));
    QCOMPARE(items.last()->shortcut(), QKeySequence(Qt::Key_F7));
    QStringList buttons;
    // Collects the tool bar's widget names in action order; actions with no widget are skipped.
    for (QAction* a : form->findChild<QToolBar*>(QStringLiteral("ToolBar2"))->actions())
        if (auto* w = form->findChild<QToolBar*>(QStringLiteral("ToolBar2"))->widgetForAction(a))
            buttons.append(w->objectName());
    QCOMPARE(buttons, (QStringList{QStringLiteral("btnTabZad"), QStringLiteral("btnMnemo"),
                                   QStringLiteral("btnHistory"), QStringLiteral("btnJurnal"),
                                   QStringLiteral("btnProtocol"), QStringLiteral("btnRaport"),
                                   QStringLiteral("btnLive")}));

    // The QPointer turns null when the view is deleted, so the wait below ends only once it is
    // really gone.
    QPointer<live::TLiveForm> first = pressF7();
    QVERIFY(first);
    QCOMPARE(first->windowTitle(), QStringLiteral("Состояние установки"));
    // Another command closes it.
    form->findChild<QToolButton*>(button)->click();
    QTRY_VERIFY(!first);
    QCOMPARE(form->mdiArea()->subWindowList().size(), 1);
    // Exactly one frame is left, holding the form that the row's button opens.
    QCOMPARE(form->mdiArea()->subWindowList().first()->widget()->objectName(), window);
    // The menu item closes that one and opens the view again, maximised.
    items.last()->trigger();
    QCOMPARE(form->mdiArea()->subWindowList().size(), 1);
    QVERIFY(liveForm());
    QVERIFY(form->mdiArea()->subWindowList().first()->isMaximized());
    // Its own close button leaves no frame behind.
    QTest::mouseClick(liveForm()->findChild<QPushButton*>(QStringLiteral("btnClose")),
                      Qt::LeftButton);
    // Closing the view from its own button removes its MDI frame as well.
    QTRY_VERIFY(form->mdiArea()->subWindowList().isEmpty());
    // The tool-bar button opens it too.
    form->findChild<QToolButton*>(QStringLiteral("btnLive"))->click();
    QVERIFY(liveForm());
}

// Builds the Qt application and runs every private slot above as a test, with init() and cleanup()
// around each one.
QTEST_MAIN(LiveFormTest)
#include "live_form_test.moc"
