// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "widgets/date_edit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextCharFormat>

namespace tarvok::widgets {

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent), m_calendar(new QCalendarWidget(this))
{
    setCalendarPopup(true);
    setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));

    // The weekend is marked whatever the calendar's locale considers it.
    QTextCharFormat weekend;
    weekend.setForeground(Qt::red);
    m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    m_calendar->setGridVisible(true);
    setCalendarWidget(m_calendar);

    // Paste, drops and input methods go to the text field directly.
    lineEdit()->setReadOnly(true);
    // A selected day or month would look as if it could be typed over.
    connect(this, &QDateTimeEdit::dateChanged, lineEdit(), &QLineEdit::deselect);

    QFont f = font();
    f.setBold(true);
    setFont(f);

    // The popup sets the date from the same signals before these run, so
    // date() already is the accepted one.
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::acceptDate);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::acceptDate);
}

void DateEdit::setTextColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
    lineEdit()->setPalette(p);
}

QColor DateEdit::textColor() const
{
    return palette().color(QPalette::Text);
}

void DateEdit::focusInEvent(QFocusEvent* event)
{
    QDateEdit::focusInEvent(event);
    // Focus selects a section, which would look as if it could be typed over.
    lineEdit()->deselect();
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    // Alt+Down only: F4 is a command key of the main window.
    if (event->key() == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier)) {
        openCalendar();
        event->accept();
        return;
    }
    // Tab, Escape, Enter and shortcuts belong to the window.
    event->ignore();
}

void DateEdit::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void DateEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The spin box menu offers step up/down and paste.
    event->accept();
}

void DateEdit::stepBy(int) {}

QAbstractSpinBox::StepEnabled DateEdit::stepEnabled() const
{
    return StepNone;
}

void DateEdit::openCalendar()
{
    // QDateTimeEdit opens its popup only from a press on the drop-down arrow,
    // so the keyboard path presses it.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    const QPointF at = arrow.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QDateEdit::mousePressEvent(&press);
}

} // namespace tarvok::widgets
