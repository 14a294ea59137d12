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

private:
    // Opens the calendar from the keyboard, moves its selection and takes it
    // with Enter, as the operator does.
    void pickWithKeyboard(int daysForward);
    QWidget* calendarView();

    DateEdit* edit = nullptr;
    const QDate start{2024, 1, 5}; // a Friday
};

void DateEditTest::init()
{
    edit = new DateEdit;
    edit->setDate(start);
    edit->show();
    QVERIFY(QTest::qWaitForWindowExposed(edit));
}

void DateEditTest::cleanup()
{
    delete edit;
    edit = nullptr;
}

QWidget* DateEditTest::calendarView()
{
    return edit->calendarWidget()->findChild<QTableView*>();
}

void DateEditTest::pickWithKeyboard(int daysForward)
{
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(edit->calendarWidget()->isVisible());
    QWidget* view = calendarView();
    QVERIFY(view);
    for (int i = 0; i < daysForward; ++i)
        QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Return);
}

void DateEditTest::showsTheSystemShortDate()
{
    QCOMPARE(edit->displayFormat(), QLocale::system().dateFormat(QLocale::ShortFormat));
    QCOMPARE(edit->text(), QLocale::system().toString(start, QLocale::ShortFormat));
    QVERIFY(edit->font().bold());
}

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

    QWheelEvent wheel(QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(edit, &wheel);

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
    QVERIFY(changed.count() >= 1);
    QTRY_VERIFY(!edit->calendarWidget()->isVisible());
}

void DateEditTest::pickingTheSameDateAcceptsAgain()
{
    QSignalSpy changed(edit, &DateEdit::dateChanged);
    QSignalSpy accepted(edit, &DateEdit::acceptDate);
    pickWithKeyboard(0);
    QTRY_COMPARE(accepted.count(), 1);
    QCOMPARE(accepted[0][0].toDate(), start);
    QCOMPARE(changed.count(), 0);

    // And by a mouse click on the day's cell.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(edit->calendarWidget()->isVisible());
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
    edit->setDate(QDate(2023, 12, 31));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(accepted.count(), 0);
}

void DateEditTest::weekendMarkedAndColourApplied()
{
    const QCalendarWidget* calendar = edit->calendarWidget();
    const QColor weekday = calendar->weekdayTextFormat(Qt::Wednesday).foreground().color();
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
        const QColor marked = calendar->weekdayTextFormat(day).foreground().color();
        QCOMPARE(marked, QColor(Qt::red));
        QVERIFY(marked != weekday);
    }
    edit->setTextColor(QColor(0x00, 0x80, 0xC0));
    QCOMPARE(edit->findChild<QLineEdit*>()->palette().color(QPalette::Text),
             QColor(0x00, 0x80, 0xC0));
}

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
    QFocusEvent in(QEvent::FocusIn, reason);
    QApplication::sendEvent(edit, &in);
    QVERIFY(!edit->findChild<QLineEdit*>()->hasSelectedText());
}

#include "date_edit_test.moc"
