// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QColor>
#include <QDate>
#include <QDateEdit>

class QCalendarWidget;

namespace tarvok::widgets {

// A date editor that takes dates only from its drop-down calendar: no typing,
// Saturdays and Sundays marked as weekend, bold, in the owning window's colour.
// The date is shown in the system's short date format. Keys, the wheel and the
// text field never change the date; Alt+Down opens the calendar.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // The window's colour (#0080C0 journal, #008040 protocol ...).
    void setTextColor(const QColor& color);
    QColor textColor() const;

signals:
    // A date was picked in the calendar (also when it equals the current
    // date): clicked, or chosen with Enter. dateChanged() fires before it
    // when the date differs, and also for every programmatic setDate().
    void acceptDate(const QDate& date);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;

private:
    void openCalendar();
    QCalendarWidget* m_calendar;
};

} // namespace tarvok::widgets
