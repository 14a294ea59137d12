// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QStringView>

#include <functional>
#include <optional>

namespace tarvok::tables {
class DbfTable;
}

namespace tarvok::dosing {

// The five bounds of the data module that the protocol viewer and the shift
// report filter on. The window starts at second 0 of fromHour:fromMinute;
// both ends are included. A "to" earlier than the "from" accepts nothing.
struct TimeWindow {
    int fromHour = 0;
    int fromMinute = 0;
    int toHour = 23;
    int toMinute = 59;
    int toSecond = 59;

    // The viewer's four spin editors: a to-hour above 23 is the end of the
    // day, 23:59:59, whatever the to-minute says.
    static TimeWindow fromSpins(int fromHour, int fromMinute, int toHour, int toMinute);

    int firstSecond() const { return fromHour * 3600 + fromMinute * 60; }
    int lastSecond() const { return toHour * 3600 + toMinute * 60 + toSecond; }
    bool contains(int secondOfDay) const
    {
        return secondOfDay >= firstSecond() && secondOfDay <= lastSecond();
    }
    friend bool operator==(const TimeWindow&, const TimeWindow&) = default;
};

// The second of the day a stored TIME text names: "9:05:03" or "09:05:03",
// blanks around allowed, seconds optional. nullopt when it names no time of
// day (such a record is outside every window).
std::optional<int> secondOfDay(QByteArrayView text);
std::optional<int> secondOfDay(QStringView text);

// Whether the current record of table has a TIME inside window.
bool timeAccepted(const tables::DbfTable& table, const TimeWindow& window);

// A record filter over TIME that reads window at every call, so the bounds
// can change while the table keeps the filter (re-applied at first()).
std::function<bool(const tables::DbfTable&)> timeFilter(const TimeWindow& window);

// One source of a shift: the protocol file of day D + dayOffset, read in the
// window. An optional part is skipped when its file is missing.
struct ShiftPart {
    int dayOffset = 0;
    TimeWindow window;
    bool optional = false;
};

inline constexpr int ShiftCount = 3;

// The parts of shift 1, 2 or 3 of a day, in reading order: shift 1 is the
// night ending on the morning of the day (22:00:00-23:59:59 of the day
// before, then 00:00:00-06:00:00), shift 2 06:00:00-14:00:00, shift 3
// 14:00:00-22:00:00. Empty for any other number.
QList<ShiftPart> shiftParts(int shift);

} // namespace tarvok::dosing
