// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "dosing/time_window.h"

#include "tables/dbf_table.h"

namespace tarvok::dosing {

namespace {

// Both views hold the text's characters one per element; only ASCII digits,
// ':' and blanks matter, and those are the same in code page 866 and UTF-16.
char16_t unit(QByteArrayView text, qsizetype i)
{
    // Casting through unsigned char keeps bytes above 127 positive, so they match no digit, colon
    // or blank.
    return static_cast<unsigned char>(text[i]);
}

char16_t unit(QStringView text, qsizetype i)
{
    return text[i].unicode();
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// Accepts two or three groups of one or two digits, separated by single colons, after trimming
// blanks; "9:05:03" gives 9*3600 + 5*60 + 3 = 32703, and "12:30" gives 45000.
template <class View> std::optional<int> parseTime(View text)
{
    qsizetype at = 0;
    qsizetype end = text.size();
    while (at < end && isBlank(unit(text, at)))
        ++at;
    while (end > at && isBlank(unit(text, end - 1)))
        --end;
    int parts[3] = {0, 0, 0};
    int count = 0;
    while (at < end) {
        // A fourth group, as in "1:2:3:4", is rejected here.
        if (count == 3)
            return std::nullopt;
        int digits = 0;
        int value = 0;
        // Each group takes at most two digits: in "123:00" the first group stops at 12, and the
        // following '3' then fails the colon check.
        while (at < end && unit(text, at) >= u'0' && unit(text, at) <= u'9' && digits < 2) {
            value = value * 10 + (unit(text, at) - u'0');
            ++digits;
            ++at;
        }
        if (digits == 0)
            return std::nullopt;
        parts[count++] = value;
        if (at < end) {
            if (unit(text, at) != u':')
                return std::nullopt;
            ++at;
            // A colon at the end, as in "12:", names no group and is rejected.
            if (at == end)
                return std::nullopt;
        }
    }
    // A lone hour is rejected; seconds that are left out stay 0.
    if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return std::nullopt;
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

int timeFieldIndex(const tables::DbfTable& table)
{
    return table.fieldIndex(u"TIME");
}

} // namespace

// Any to-hour above 23 gives 23:59:59; otherwise the window ends on second 0 of the to-minute, so
// fromSpins(6, 0, 14, 0) accepts 06:00:00 through 14:00:00.
TimeWindow TimeWindow::fromSpins(int fromHour, int fromMinute, int toHour, int toMinute)
{
    TimeWindow w;
    w.fromHour = fromHour;
    w.fromMinute = fromMinute;
    if (toHour > 23) {
        w.toHour = 23;
        w.toMinute = 59;
        w.toSecond = 59;
    } else {
        w.toHour = toHour;
        w.toMinute = toMinute;
        w.toSecond = 0;
    }
    return w;
}

std::optional<int> secondOfDay(QByteArrayView text)
{
    return parseTime(text);
}

std::optional<int> secondOfDay(QStringView text)
{
    return parseTime(text);
}

bool timeAccepted(const tables::DbfTable& table, const TimeWindow& window)
{
    const std::optional<int> second = secondOfDay(table.rawField(timeFieldIndex(table)));
    return second && window.contains(*second);
}

std::function<bool(const tables::DbfTable&)> timeFilter(const TimeWindow& window)
{
    // The lambda keeps a reference, not a copy, so window must outlive the returned filter.
    return [&window](const tables::DbfTable& table) { return timeAccepted(table, window); };
}

QList<ShiftPart> shiftParts(int shift)
{
    switch (shift) {
    case 1:
        // The day before runs from 22:00:00 to 23:59:59 and is marked optional; the day itself
        // follows, up to 06:00:00.
        return {{-1, {22, 0, 23, 59, 59}, true}, {0, {0, 0, 6, 0, 0}, false}};
    case 2:
        return {{0, {6, 0, 14, 0, 0}, false}};
    case 3:
        return {{0, {14, 0, 22, 0, 0}, false}};
    default:
        return {};
    }
}

} // namespace tarvok::dosing
