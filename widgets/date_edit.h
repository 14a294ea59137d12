// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QColor>
#include <QDate>
#include <QDateEdit>

class QCalendarWidget;
class QFrame;

namespace tarvok::widgets {

// A date editor that takes dates only from its drop-down calendar: no typing,
// Saturdays and Sundays marked as weekend, bold, in the owning window's colour.
// The date is shown in the system's short date format. Keys, the wheel and the
// text field never change the date; Alt+Down, the arrow or a click on the
// field opens the calendar.
//
// The calendar is a place to browse: its arrow keys, Page Up/Down and the
// wheel move only its own selection. The editor's date changes when a day
// is picked (clicked, or Enter); Escape or a click outside closes the
// calendar and leaves the editor, and the calendar, on the date it had.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // The window's colour (#0080C0 journal, #008040 protocol ...).
    void setTextColor(const QColor& color);
    QColor textColor() const;

    // The editor's own calendar. It hides QDateTimeEdit's, whose popup copies
    // every browsed date into the editor and must never be made.
    QCalendarWidget* calendarWidget() const { return m_calendar; }

    void showCalendar();

signals:
    // A date was picked in the calendar (also when it equals the current
    // date): clicked, or chosen with Enter; once per pick. dateChanged()
    // fires before it when the date differs, and also for every programmatic
    // setDate().
    void acceptDate(const QDate& date);
    // The date changed (picked or set by the program), or the date shown was
    // picked again: once per pick, for a window that opens the editor's day
    // on every change and again when the same day is picked.
    void dayChosen(const QDate& date);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;

private:
    void pick(const QDate& date);
    void showDateInCalendar();

    QFrame* m_popup;
    QCalendarWidget* m_calendar;
};

} // namespace tarvok::widgets
