// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "alarms/active_alarms.h"

namespace tarvok::alarms {

// Gives an Update with read false when these bytes equal the last evaluated ones. Otherwise it
// drops alarms whose bit is now clear, adds newly set bits, stores the bytes and reports read
// true.
ActiveAlarms::Update ActiveAlarms::update(const AlarmBytes& bytes, const QDateTime& now)
{
    if (evaluated_ && bytes == bytes_)
        return {};
    const auto isSet = [](const AlarmBytes& b, int byte, int bit) {
        return ((b[byte] >> bit) & 1u) != 0;
    };
    const auto before = list_.size();
    // Removes every listed alarm whose bit is clear in the new bytes. A drop in the list's size
    // marks the list as changed.
    std::erase_if(list_, [&](const ActiveAlarm& a) { return !isSet(bytes, a.alarmByte, a.bit); });
    bool listChanged = list_.size() != before;
    for (int byte = 0; byte < AlarmByteCount; ++byte)
        for (int bit = 0; bit < 8; ++bit) {
            // On the first evaluation every set bit counts as new. After that, only bits that were
            // clear in the previous bytes count, so an alarm already listed is never added twice.
            if (!isSet(bytes, byte, bit) || (evaluated_ && isSet(bytes_, byte, bit)))
                continue;
            const auto texts = alarmTexts(byte, bit);
            if (!texts)
                continue;
            // Stays nullopt on the first evaluation, which marks an alarm that was already raised
            // at start.
            std::optional<QDateTime> raisedAt;
            if (evaluated_)
                raisedAt = now;
            // Each new alarm goes to the front in scan order, so if byte 0 bits 1 and 3 rise
            // together, bit 3 ends above bit 1.
            list_.insert(list_.begin(), ActiveAlarm{byte, bit, texts->raise, raisedAt});
            listChanged = true;
        }
    if (!evaluated_)
        firstRead_ = now;
    bytes_ = bytes;
    evaluated_ = true;
    return {true, listChanged};
}

} // namespace tarvok::alarms
