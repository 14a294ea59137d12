// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "alarms/event_strip_delegate.h"

#include "alarms/event_strip.h"

#include <QPainter>

namespace tarvok::alarms {

EventStripDelegate::EventStripDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Builds a new font on every call; paint uses this same font for each line.
QFont EventStripDelegate::lineFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

void EventStripDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    // save and restore keep the pen and font set here from carrying over to the painting of other
    // items.
    painter->save();
    // Fills white whatever the option's state is, so selection and hover are never drawn.
    painter->fillRect(option.rect, Qt::white);
    painter->setPen(index.data(EventStripModel::RedFlagRole).toBool() ? Qt::red : Qt::black);
    painter->setFont(lineFont());
    // Moves the text 2 px in from the left edge; the text keeps the top edge and stays on one
    // line.
    const QRect text = option.rect.adjusted(2, 0, 0, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize EventStripDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // Keeps the base width but fixes the height at LineHeight, whatever the font's own height is.
    return {QStyledItemDelegate::sizeHint(option, index).width(), LineHeight};
}

} // namespace tarvok::alarms
