// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "widgets/colours.h"

#include <QAbstractListModel>
#include <QDateTime>

#include <deque>

namespace tarvok::alarms {

// An event colour as callers pass it: 0xRRGGBB, the same type as QRgb (which
// this Qt Core model cannot name).
using EventColour = unsigned int;

inline constexpr EventColour EventRed = colours::Red;
inline constexpr EventColour EventBlack = colours::Black;
inline constexpr EventColour EventBlue = colours::Blue;

// Only pure red marks a line red; every other colour (blue for a restored
// link included) is drawn black. Any alpha byte is ignored.
constexpr bool isRedEvent(EventColour colour)
{
    return (colour & 0xFFFFFFu) == EventRed;
}

// "<short date>  <long time>  <text>", as the strip shows an event.
QString eventLineText(const QDateTime& when, const QString& text);

// The event strip's lines, newest at row 0, at most Capacity of them; how a
// line looks is EventStripDelegate's business (alarms/event_strip_delegate.h).
// Window-thread state: the poll step's follow-up reaches it on that thread.
class EventStripModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int Capacity = 30;
    enum Role { RedFlagRole = Qt::UserRole + 1 };

    explicit EventStripModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Drops the oldest line when the strip is full, then puts the line on top.
    // Returns the index of the new line (row 0).
    QModelIndex addLine(const QString& line, bool red);
    void clear();

    QString lineText(int row) const;
    bool lineRed(int row) const;

private:
    struct Line {
        QString text;
        bool red = false;
    };
    std::deque<Line> lines_;
};

} // namespace tarvok::alarms
