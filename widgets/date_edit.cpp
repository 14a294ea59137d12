// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "widgets/date_edit.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QScreen>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace tarvok::widgets {

DateEdit::DateEdit(QWidget* parent)
    : QDateEdit(parent), m_popup(new QFrame(this, Qt::Popup)),
      m_calendar(new QCalendarWidget(m_popup))
{
    // Draws the drop-down arrow; the popup behind it is this editor's own.
    setCalendarPopup(true);
    setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    // The date reads as the system writes dates, month names included; the
    // calendar speaks the interface's language (the default locale).
    setLocale(QLocale::system());
    m_calendar->setLocale(QLocale());

    m_popup->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_calendar);
    m_popup->installEventFilter(this);

    // The weekend is marked whatever the calendar's locale considers it.
    QTextCharFormat weekend;
    weekend.setForeground(Qt::red);
    m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    m_calendar->setGridVisible(true);

    // Paste, drops and input methods go to the text field directly.
    lineEdit()->setReadOnly(true);
    lineEdit()->installEventFilter(this);
    // A selected day or month would look as if it could be typed over.
    connect(this, &QDateTimeEdit::dateChanged, lineEdit(), &QLineEdit::deselect);

    QFont f = font();
    f.setBold(true);
    setFont(f);

    // Only these two are picks; selectionChanged() is browsing. Some styles
    // activate on a single click, which then sends both: pick() takes the
    // first one only.
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::pick);
    connect(this, &QDateTimeEdit::dateChanged, this, &DateEdit::dayChosen);
    connect(this, &QDateTimeEdit::dateChanged, this, &DateEdit::showDateInCalendar);
    showDateInCalendar();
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

void DateEdit::showCalendar()
{
    if (m_popup->isVisible() || !isEnabled())
        return;
    showDateInCalendar();
    m_popup->adjustSize();
    const QSize size = m_popup->sizeHint();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        // Above the editor when there is no room below, as a drop-down does.
        const QRect room = screen->availableGeometry();
        if (at.y() + size.height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - size.width() + 1)));
        at.setY(qMax(room.top(), at.y()));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateEdit::pick(const QDate& date)
{
    // Closed first: what the pick opens (a day's file, a message box) comes
    // up over the window, not under the calendar.
    if (!m_popup->isVisible() || !date.isValid())
        return;
    m_popup->hide();
    const bool same = date == this->date();
    setDate(date);
    if (same)
        emit dayChosen(date);
    emit acceptDate(date);
}

void DateEdit::showDateInCalendar()
{
    m_calendar->setSelectedDate(date());
    m_calendar->setCurrentPage(date().year(), date().month());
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
        showCalendar();
        event->accept();
        return;
    }
    // Tab, Escape, Enter and shortcuts belong to the window.
    event->ignore();
}

void DateEdit::mousePressEvent(QMouseEvent* event)
{
    // The arrow and the frame around the text; QDateTimeEdit's own handler
    // would make its popup.
    if (event->button() == Qt::LeftButton) {
        showCalendar();
        event->accept();
        return;
    }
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

bool DateEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress) {
        // The text cannot be typed into: a click on it opens the calendar.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            showCalendar();
        return true;
    }
    if (watched == m_popup) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A press on the editor while the calendar is open only closes
            // it; replayed, it would open it again.
            const auto* press = static_cast<QMouseEvent*>(event);
            const QPoint onEditor = mapFromGlobal(press->globalPosition().toPoint());
            m_popup->setAttribute(Qt::WA_NoMouseReplay, rect().contains(onEditor));
        } else if (event->type() == QEvent::Hide) {
            // Escape or a click outside: what was browsed is forgotten.
            showDateInCalendar();
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

void DateEdit::stepBy(int) {}

QAbstractSpinBox::StepEnabled DateEdit::stepEnabled() const
{
    return StepNone;
}

} // namespace tarvok::widgets
