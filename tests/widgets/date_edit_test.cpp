// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "widgets/date_edit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextCharFormat>
#include <QWheelEvent>

using tarvok::widgets::DateEdit;

class DateEditTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheSystemShortDate();
    void keysAndWheelNeverChangeTheDate_data();
    void keysAndWheelNeverChangeTheDate();
    void pickingInTheCalendarAccepts();
    void pickingTheSameDateAcceptsAgain();
    void programmaticDateChangesWithoutAccepting();
    void weekendMarkedAndColourApplied();
    void focusLeavesNothingSelected_data();
    void focusLeavesNothingSelected();
    void calendarIsBrowsedUntilAPick_data();
    void calendarIsBrowsedUntilAPick();
    void singleClickActivationPicksOnce();

private:
    // Opens the calendar from the keyboard, moves its selection and takes it
    // with Enter, as the operator does.
    void pickWithKeyboard(int daysForward);
    QWidget* calendarView();

    DateEdit* edit = nullptr;
    const QDate start{2024, 1, 5}; // a Friday
};

// Builds a fresh DateEdit set to start for each test and waits until it is exposed, so the key,
// mouse and focus events the tests send reach a shown widget.
void DateEditTest::init()
{
    edit = new DateEdit;
    edit->setDate(start);
    edit->show();
    QVERIFY(QTest::qWaitForWindowExposed(edit));
}

// Deletes the editor after each test, so no popup, signal connection or spy target carries over
// into the next test.
void DateEditTest::cleanup()
{
    delete edit;
    edit = nullptr;
}

namespace {

// How the operator leaves the calendar after browsing it.
enum class Leave { Escape, ClickOutside, ClickOnEditor, Enter, ClickDay };

} // namespace

// Registers Leave with the meta-type system so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Leave)

QWidget* DateEditTest::calendarView()
{
    // Finds the table view inside the calendar, which takes the day keys and clicks; the result is
    // null if the calendar holds no such view.
    return edit->calendarWidget()->findChild<QTableView*>();
}

void DateEditTest::pickWithKeyboard(int daysForward)
{
    // Alt+Down opens the calendar popup; QTRY_VERIFY then waits, because the popup appears only
    // after events are processed.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(edit->calendarWidget()->isVisible());
    QWidget* view = calendarView();
    QVERIFY(view);
    // Each Right press moves the calendar's selection one day forward, so 3 from Friday 5 January
    // lands on Monday 8 January.
    for (int i = 0; i < daysForward; ++i)
        QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Return);
}

void DateEditTest::showsTheSystemShortDate()
{
    // The format and the text both follow the system locale's short date, so the test passes under
    // any locale the machine runs with.
    QCOMPARE(edit->displayFormat(), QLocale::system().dateFormat(QLocale::ShortFormat));
    QCOMPARE(edit->text(), QLocale::system().toString(start, QLocale::ShortFormat));
    QVERIFY(edit->font().bold());
}

// Each row is one key sequence sent to the focused editor; "digits" types 1 and then 2.
void DateEditTest::keysAndWheelNeverChangeTheDate_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("digits") << QKeySequence(QStringLiteral("1, 2"));
    QTest::newRow("arrow up") << QKeySequence(Qt::Key_Up);
    QTest::newRow("arrow down") << QKeySequence(Qt::Key_Down);
    QTest::newRow("page up") << QKeySequence(Qt::Key_PageUp);
    QTest::newRow("page down") << QKeySequence(Qt::Key_PageDown);
    QTest::newRow("backspace") << QKeySequence(Qt::Key_Backspace);
    QTest::newRow("delete") << QKeySequence(Qt::Key_Delete);
    QTest::newRow("paste") << QKeySequence(QKeySequence::Paste);
}

void DateEditTest::keysAndWheelNeverChangeTheDate()
{
    QFETCH(QKeySequence, keys);
    QSignalSpy changed(edit, &DateEdit::dateChanged);
    QSignalSpy accepted(edit, &DateEdit::acceptDate);
    const QString shown = edit->text();
    edit->setFocus();
    QTest::keySequence(edit, keys);
    // Typing straight into the text field goes nowhere either.
    QTest::keyClicks(edit->findChild<QLineEdit*>(), QStringLiteral("07"));

    // An angle delta of 120 is one notch up; the event is sent straight to the editor, so it does
    // not depend on where the pointer is.
    QWheelEvent wheel(QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(edit, &wheel);

    // The text is checked as well as the date, because the editor could show typed characters
    // while its date stays unchanged.
    QCOMPARE(edit->date(), start);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(accepted.count(), 0);
}

void DateEditTest::pickingInTheCalendarAccepts()
{
    QSignalSpy changed(edit, &DateEdit::dateChanged);
    QSignalSpy accepted(edit, &DateEdit::acceptDate);
    pickWithKeyboard(3);
    const QDate picked = start.addDays(3);
    QTRY_COMPARE(accepted.count(), 1);
    QCOMPARE(accepted[0][0].toDate(), picked);
    QCOMPARE(edit->date(), picked);
    QCOMPARE(edit->text(), QLocale::system().toString(picked, QLocale::ShortFormat));
    // dateChanged fires once here because the pick moves the date; the same-date test below shows
    // that acceptDate does not need a change.
    QCOMPARE(changed.count(), 1);
    QTRY_VERIFY(!edit->calendarWidget()->isVisible());
}

void DateEditTest::pickingTheSameDateAcceptsAgain()
{
    QSignalSpy changed(edit, &DateEdit::dateChanged);
    QSignalSpy accepted(edit, &DateEdit::acceptDate);
    // Enter with no movement takes the day already selected, so acceptDate fires while dateChanged
    // stays at zero.
    pickWithKeyboard(0);
    QTRY_COMPARE(accepted.count(), 1);
    QCOMPARE(accepted[0][0].toDate(), start);
    QCOMPARE(changed.count(), 0);

    // And by a mouse click on the day's cell.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(edit->calendarWidget()->isVisible());
    // The current index is the selected cell, which is start again, so clicking its centre picks
    // the same day a second time.
    auto* view = qobject_cast<QTableView*>(calendarView());
    const QModelIndex current = view->currentIndex();
    QVERIFY(current.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(current).center());
    QTRY_COMPARE(accepted.count(), 2);
    QCOMPARE(accepted[1][0].toDate(), start);
}

void DateEditTest::programmaticDateChangesWithoutAccepting()
{
    QSignalSpy changed(edit, &DateEdit::dateChanged);
    QSignalSpy accepted(edit, &DateEdit::acceptDate);
    // A date set from code changes the date but is not counted as the operator's pick, so
    // acceptDate stays silent.
    edit->setDate(QDate(2023, 12, 31));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(accepted.count(), 0);
}

void DateEditTest::weekendMarkedAndColourApplied()
{
    const QCalendarWidget* calendar = edit->calendarWidget();
    // Wednesday's text colour is the reference for a plain weekday, so the loop checks that
    // weekends are red and also differ from it.
    const QColor weekday = calendar->weekdayTextFormat(Qt::Wednesday).foreground().color();
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
        const QColor marked = calendar->weekdayTextFormat(day).foreground().color();
        QCOMPARE(marked, QColor(Qt::red));
        QVERIFY(marked != weekday);
    }
    // The colour is read back from the inner line edit's Text role, which is where setTextColor
    // must land for the digits to change.
    edit->setTextColor(QColor(0x00, 0x80, 0xC0));
    QCOMPARE(edit->findChild<QLineEdit*>()->palette().color(QPalette::Text),
             QColor(0x00, 0x80, 0xC0));
}

// Defines main, which runs every private slot declared in the class, including the slots defined
// after this line.
QTEST_MAIN(DateEditTest)
void DateEditTest::focusLeavesNothingSelected_data()
{
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::newRow("opening window") << Qt::ActiveWindowFocusReason;
    QTest::newRow("tab") << Qt::TabFocusReason;
    QTest::newRow("click") << Qt::MouseFocusReason;
}

void DateEditTest::focusLeavesNothingSelected()
{
    // A highlighted day reads as if it could be typed over; it cannot.
    QFETCH(Qt::FocusReason, reason);
    // A synthetic focus-in event stands for each way the editor can gain focus; none of them may
    // leave the date text selected.
    QFocusEvent in(QEvent::FocusIn, reason);
    QApplication::sendEvent(edit, &in);
    QVERIFY(!edit->findChild<QLineEdit*>()->hasSelectedText());
}

// Each row opens the calendar by mouse or by keyboard, browses with keys and wheel notches, then
// leaves in one way; picks says whether that way takes the browsed day.
void DateEditTest::calendarIsBrowsedUntilAPick_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("wheelNotches");
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<bool>("picks");

    // Right, Right, Down, Left moves by 1, 1, 7 and -1 days, so browsing starts on 5 January and
    // stops on 13 January.
    const QList<int> arrows{Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left};
    const QList<int> pages{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Up};
    // Only the Enter and ClickDay rows pick; Escape, a click outside and a click back on the
    // editor all keep the editor's own date.
    QTest::newRow("arrows, escape") << false << arrows << 0 << Leave::Escape << false;
    QTest::newRow("pages, click outside") << true << pages << 0 << Leave::ClickOutside << false;
    QTest::newRow("wheel, escape") << false << QList<int>{} << -2 << Leave::Escape << false;
    QTest::newRow("arrows, click on the editor")
        << true << arrows << 0 << Leave::ClickOnEditor << false;
    QTest::newRow("arrows, enter") << false << arrows << 0 << Leave::Enter << true;
    QTest::newRow("pages, enter") << true << pages << 0 << Leave::Enter << true;
    QTest::newRow("wheel and arrow, enter")
        << false << QList<int>{Qt::Key_Right} << 1 << Leave::Enter << true;
    QTest::newRow("arrows, click on the day") << true << arrows << 0 << Leave::ClickDay << true;
}

void DateEditTest::calendarIsBrowsedUntilAPick()
{
    QFETCH(bool, byMouse);
    QFETCH(QList<int>, keys);
    QFETCH(int, wheelNotches);
    QFETCH(Leave, leave);
    QFETCH(bool, picks);

    QSignalSpy changed(edit, &DateEdit::dateChanged);
    QSignalSpy accepted(edit, &DateEdit::acceptDate);
    QSignalSpy chosen(edit, &DateEdit::dayChosen);
    QCalendarWidget* calendar = edit->calendarWidget();
    // The mouse rows click near the editor's right edge to open the calendar, while the keyboard
    // rows use Alt+Down.
    if (byMouse)
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 6, edit->height() / 2));
    else
        QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), start);
    auto* view = qobject_cast<QTableView*>(calendarView());
    QVERIFY(view);

    for (int key : keys)
        QTest::keyClick(view, Qt::Key(key));
    // The sign of wheelNotches gives the direction of each 120-unit notch and its size gives the
    // number of events sent.
    for (int i = 0; i < qAbs(wheelNotches); ++i) {
        const QPointF at = view->viewport()->rect().center();
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(),
                          QPoint(0, wheelNotches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &wheel);
    }
    const QDate browsed = calendar->selectedDate();
    // Either check may hold, because a wheel notch can change the month shown without moving the
    // selected day.
    QVERIFY(browsed != start || calendar->monthShown() != start.month());
    // Browsing is the calendar's own business.
    QCOMPARE(edit->date(), start);
    QCOMPARE(edit->text(), QLocale::system().toString(start, QLocale::ShortFormat));
    // The sum is zero only if none of the three signals fired while browsing.
    QCOMPARE(changed.count() + accepted.count() + chosen.count(), 0);
    QVERIFY(calendar->isVisible());

    // Clicks are sent to the popup's own window, and both clicks are given in its coordinates: one
    // below and left of it, the other mapped onto the editor's centre.
    QWidget* popup = calendar->window();
    switch (leave) {
    case Leave::Escape:
        QTest::keyClick(view, Qt::Key_Escape);
        break;
    case Leave::ClickOutside:
        QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-20, popup->height() + 20));
        break;
    case Leave::ClickOnEditor:
        QTest::mouseClick(popup, Qt::LeftButton, {},
                          popup->mapFromGlobal(edit->mapToGlobal(edit->rect().center())));
        break;
    case Leave::Enter:
        QTest::keyClick(view, Qt::Key_Return);
        break;
    case Leave::ClickDay:
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->currentIndex()).center());
        break;
    }
    QTRY_VERIFY(!calendar->isVisible());
    // Lets the events queued while the popup closes be handled before the editor's date and the
    // spies are checked.
    QCoreApplication::processEvents();

    const QDate expected = picks ? browsed : start;
    QCOMPARE(edit->date(), expected);
    QCOMPARE(edit->text(), QLocale::system().toString(expected, QLocale::ShortFormat));
    QCOMPARE(accepted.count(), picks ? 1 : 0);
    QCOMPARE(chosen.count(), picks ? 1 : 0);
    // dateChanged counts only a pick that lands on a day other than start, while accepted and
    // chosen count every pick.
    QCOMPARE(changed.count(), picks && browsed != start ? 1 : 0);
    if (picks)
        QCOMPARE(accepted[0][0].toDate(), browsed);
    // The next opening starts from the editor's day, not the browsed one.
    QCOMPARE(calendar->selectedDate(), expected);
    QCOMPARE(calendar->monthShown(), expected.month());
}

void DateEditTest::singleClickActivationPicksOnce()
{
    // Styles that activate items on a single click send both clicked() and
    // activated() for one click.
    QSignalSpy accepted(edit, &DateEdit::acceptDate);
    QSignalSpy chosen(edit, &DateEdit::dayChosen);
    edit->showCalendar();
    QTRY_VERIFY(edit->calendarWidget()->isVisible());
    const QDate day = start.addDays(2);
    // Emitting both signals for one day copies what such styles send for one click; the counts
    // below require that only one acceptance follows.
    emit edit->calendarWidget()->clicked(day);
    emit edit->calendarWidget()->activated(day);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(edit->date(), day);
}

#include "date_edit_test.moc"
