// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QFont>
#include <QStyledItemDelegate>

namespace tarvok::alarms {

// Draws the strip's lines (lstAvariaDrawItem) from EventStripModel's text and
// red flag: white fill, red or black text 2 px from the left at the top edge,
// bold "MS Sans Serif" 13 px, one line per 16 px. Selection changes nothing,
// so the newest line never looks different.
class EventStripDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int LineHeight = 16;

    explicit EventStripDelegate(QObject* parent = nullptr);

    static QFont lineFont();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace tarvok::alarms
