// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "alarms/alarm_evaluator.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tarvok::alarms {

// An evaluated alarm bit that is set now.
struct ActiveAlarm {
    int alarmByte = 0; // 0..5 for image bytes 83..88
    int bit = 0;
    QString text; // its raise text
    // When it was seen raised in this run; nullopt when it was already set
    // at the first evaluation (raised before the program started).
    std::optional<QDateTime> raisedAt;

    friend bool operator==(const ActiveAlarm&, const ActiveAlarm&) = default;
};

// The evaluated alarm bits that are set now and since when, kept from one
// good read's alarm bytes to the next, for those who show or publish them
// (the strip and the journal keep the events, not this state).
class ActiveAlarms {
public:
    struct Update {
        bool read = false;        // the bytes differed from the last ones, or were the first
        bool listChanged = false; // an alarm came or went
    };

    Update update(const AlarmBytes& bytes, const QDateTime& now);

    // Newest first; those that came in one read in the evaluation's order,
    // each new one on top, so the list reads as the event strip does.
    const std::vector<ActiveAlarm>& list() const { return list_; }
    bool evaluated() const { return evaluated_; }
    // The moment of the first read: what "before start" means.
    const QDateTime& firstRead() const { return firstRead_; }

private:
    AlarmBytes bytes_{};
    bool evaluated_ = false;
    QDateTime firstRead_;
    std::vector<ActiveAlarm> list_;
};

} // namespace tarvok::alarms
