// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "alarms/event_strip.h"

#include "platform/clock.h"

namespace tarvok::alarms {

// The date and time formats come from platform::shownDate and shownTime, and the three parts are
// joined by two blanks each.
QString eventLineText(const QDateTime& when, const QString& text)
{
    return platform::shownDate(when.date()) + QStringLiteral("  ") +
           platform::shownTime(when.time()) + QStringLiteral("  ") + text;
}

EventStripModel::EventStripModel(QObject* parent) : QAbstractListModel(parent) {}

int EventStripModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has rows, and every real row has none.
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant EventStripModel::data(const QModelIndex& index, int role) const
{
    // A row outside 0..size-1 gives an empty QVariant, so lineText returns an empty string and
    // lineRed returns false for it.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Line& line = lines_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return line.text;
    case RedFlagRole:
        return line.red;
    default:
        return {};
    }
}

QModelIndex EventStripModel::addLine(const QString& line, bool red)
{
    // At Capacity (30) the bottom row, which is the oldest, is removed with its own remove
    // notification before the insert, so the count never goes above 30.
    if (lines_.size() >= Capacity) {
        const int last = static_cast<int>(lines_.size()) - 1;
        beginRemoveRows({}, last, last);
        lines_.pop_back();
        endRemoveRows();
    }
    // The new line becomes row 0, and every existing row moves down by one.
    beginInsertRows({}, 0, 0);
    lines_.push_front(Line{line, red});
    endInsertRows();
    return index(0);
}

void EventStripModel::clear()
{
    // A clear on an empty list sends no reset to attached views.
    if (lines_.empty())
        return;
    beginResetModel();
    lines_.clear();
    endResetModel();
}

QString EventStripModel::lineText(int row) const
{
    // Goes through index() and data(), so an invalid row yields an empty string rather than an
    // out-of-range access.
    return data(index(row), Qt::DisplayRole).toString();
}

bool EventStripModel::lineRed(int row) const
{
    return data(index(row), RedFlagRole).toBool();
}

} // namespace tarvok::alarms
