// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// The date editors' calendar worked as the operator works it: opened with
// Alt+Down, browsed with keys and the wheel, left with Escape or a pick.

#include "widgets/date_edit.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QList>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

namespace tarvok::testing {

// The calendar's day grid, where its keys and the wheel go.
inline QTableView* calendarDays(widgets::DateEdit* edit)
{
    return edit->calendarWidget()->findChild<QTableView*>();
}

// Opens the calendar; false when it did not come up.
inline bool openCalendar(widgets::DateEdit* edit)
{
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    return QTest::qWaitFor([edit] { return edit->calendarWidget()->isVisible(); });
}

// Keys on the day grid, then wheel notches (positive: away from the user).
inline void browseCalendar(widgets::DateEdit* edit, const QList<Qt::Key>& keys,
                           int wheelNotches = 0)
{
    QTableView* days = calendarDays(edit);
    for (Qt::Key key : keys)
        QTest::keyClick(days, key);
    QWidget* area = days->viewport();
    const QPointF at = area->rect().center();
    for (int i = 0; i < qAbs(wheelNotches); ++i) {
        QWheelEvent wheel(at, area->mapToGlobal(at), QPoint(),
                          QPoint(0, wheelNotches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area, &wheel);
    }
}

// Leaves the calendar with Escape (pick false) or takes its selection with
// Enter; false when it stayed open.
inline bool leaveCalendar(widgets::DateEdit* edit, bool pick)
{
    QTest::keyClick(calendarDays(edit), pick ? Qt::Key_Return : Qt::Key_Escape);
    return QTest::qWaitFor([edit] { return !edit->calendarWidget()->isVisible(); });
}

// Opens the calendar, moves its selection to date and picks it with Enter.
inline bool pickInCalendar(widgets::DateEdit* edit, const QDate& date)
{
    if (!openCalendar(edit))
        return false;
    edit->calendarWidget()->setSelectedDate(date);
    return leaveCalendar(edit, true);
}

} // namespace tarvok::testing
