// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "alarms/active_alarms.h"
#include "link/controller_image.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarvok::live {

inline constexpr int DoserCount = 6;

// One doser as the controller reported it at the last good poll.
struct DoserValues {
    std::uint16_t setpoint = 0;  // image bytes 3k..3k+1
    std::uint16_t corrected = 0; // corrected setpoint, image bytes 19+2k..20+2k
    std::int16_t weight = 0;     // current weight, image bytes 34+2k..35+2k, signed

    friend bool operator==(const DoserValues&, const DoserValues&) = default;
};

// A dose a doser finished, as the protocol records it.
struct FinishedDose {
    QDateTime at;
    std::uint8_t material = 0;
    std::uint16_t weight = 0; // kg

    friend bool operator==(const FinishedDose&, const FinishedDose&) = default;
};

using DayDoses = std::array<std::optional<FinishedDose>, DoserCount>;

using alarms::ActiveAlarm;

enum class LinkShown { Unknown, Good, Lost };

// What one poll step changed, so that a view touches only that.
struct Changes {
    std::uint8_t values = 0; // bit k-1: doser k's setpoint, corrected setpoint or weight
    std::uint8_t doses = 0;  // bit k-1: doser k's last finished dose
    bool mode = false;
    bool stop = false;
    bool alarms = false;
    bool link = false;
    bool lastPoll = false;

    bool any() const { return values || doses || mode || stop || alarms || link || lastPoll; }
    // Everything, for a view that shows the plant for the first time.
    static Changes all() { return {0x3F, 0x3F, true, true, true, true, true}; }
};

// The plant as it stands now, for the live view: the dosers' values, the
// last dose each finished today, the mode, the stop, the alarms set now with
// the time each was raised, and the link. Fed by every poll step's
// follow-up for the whole run, whether a view is open or not, so that a view
// opened later still knows when each alarm came and which doses were
// finished; nothing else (the strip's clear button, a language switch)
// changes it.
//
// Window thread only: the follow-up that feeds it runs there.
class PlantView : public QObject {
    Q_OBJECT
public:
    explicit PlantView(QObject* parent = nullptr);

    // One poll step. goodRead: the image after a good read, null when the
    // step failed (then only the link may change; every value stays as last
    // read). linkState: the link supervisor's LinkState after the step (0 not
    // yet known, 1 good, 2 lost). now: the moment of the step.
    // Emits changed() when anything a view shows has changed.
    void step(const link::ControllerImage* goodRead, int linkState, const QDateTime& now);

    // Doser 1..6.
    const DoserValues& values(int doser) const { return values_[doser - 1]; }
    const std::optional<FinishedDose>& lastDose(int doser) const { return doses_[doser - 1]; }
    bool automatic() const { return automatic_; }
    bool stopped() const { return stopped_; }
    LinkShown link() const { return link_; }
    // Null until the first good read.
    const QDateTime& lastGoodPoll() const { return lastGoodPoll_; }
    // Newest first.
    const std::vector<ActiveAlarm>& alarms() const { return alarms_.list(); }

    // The doses of a day finished before this run watched them are only in
    // the day's protocol file. True while day's file still has to be read
    // for them: this run has not watched the whole day and has not read it.
    bool needsDayRecords(const QDate& day) const;
    // The last dose per doser read from day's file. A dose this run saw
    // itself is newer than any record of the file and is kept.
    void takeDayRecords(const QDate& day, const DayDoses& fromFile);
    // takeDayRecords with the records of day's protocol file in dir, if they
    // are still needed.
    void readDayRecordsIfNeeded(const QString& dir, const QDate& day);

signals:
    void changed(const tarvok::live::Changes& changes);

private:
    void readValues(const link::ControllerImage& image, Changes& changes);
    void readDoses(const link::ControllerImage& image, const QDateTime& now, Changes& changes);
    void readAlarms(const link::ControllerImage& image, const QDateTime& now, Changes& changes);
    void startDay(const QDate& day, bool watchedWhole, Changes& changes);

    std::array<DoserValues, DoserCount> values_{};
    DayDoses doses_{};
    QDate dosesDay_;           // the day doses_ belong to
    bool dayComplete_ = false; // doses_ holds every dose of dosesDay_
    std::array<std::uint8_t, DoserCount> markers_{};
    bool primed_ = false; // markers_ hold the previous good read's

    bool automatic_ = false;
    bool stopped_ = false;
    bool hasRead_ = false;

    alarms::ActiveAlarms alarms_;

    LinkShown link_ = LinkShown::Unknown;
    QDateTime lastGoodPoll_;
};

// The last record of each doser ("1" ... "6") in day's protocol file
// ("doz_" daily file) in dir, in file order. Nothing for a missing or
// unreadable file; a record that does not read as a dose is passed over.
DayDoses lastDosesOfDay(const QString& dir, const QDate& day);

} // namespace tarvok::live
