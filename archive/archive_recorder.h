// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "link/controller_image.h"
#include "tables/daily_writer.h"
#include "tables/failure_latch.h"
#include "tables/held_records.h"
#include "tables/recording_texts.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace tarvok::platform {
class Clock;
}

namespace tarvok::archive {

// The trend archive: one "arh_" daily table in the program directory, one
// record per good poll with the setpoint, corrected setpoint and weight of
// each of the six dosers.
//
// A record that cannot be written (read-only directory, full disk) is held
// in memory with its own time and written later, in order, into the file of
// its own day; while anything is held a new record queues behind it. At most
// MaxHeldRecords are held (over an hour at the fastest poll rate); beyond
// that the oldest are dropped and counted. The failure is reported once per
// episode; when everything held has been written, the count written late
// (and dropped, if any) is reported through the recovery report.
//
// Called by the poll step's follow-up only, one call at a time.
class ArchiveRecorder {
public:
    using FailureReport = std::function<void(const QString& message)>;

    static constexpr std::size_t MaxHeldRecords = 120000;
    // Late records written per call, so that catching up after a long outage
    // does not stall the poll step.
    static constexpr std::size_t LateWritesPerCall = 500;

    // Image offsets of doser k's (1-6) values.
    static constexpr int setpointAt(int k) { return 3 + 3 * (k - 1); }
    static constexpr int correctedAt(int k) { return 21 + 2 * (k - 1); }
    static constexpr int weightAt(int k) { return 36 + 2 * (k - 1); }

    ArchiveRecorder(QString programDir, std::function<int()> maxArhDay,
                    const platform::Clock& clock, FailureReport report = {},
                    FailureReport recovery = {});
    ArchiveRecorder(QString programDir, const std::atomic<int>& maxArhDay,
                    const platform::Clock& clock, FailureReport report = {},
                    FailureReport recovery = {});

    // After each good read: appends one record to the file of the day read
    // first; TIME and DAT come from a second reading of the clock. False
    // when the record is held (or nothing could be done with it).
    bool Arhive(const link::ControllerImage& image) noexcept;

    // Writes what is held, if the disk takes it now. Meant for every poll
    // step, good or not.
    void retry() noexcept;

    std::size_t heldCount() const { return m_held.size(); }
    // Tests use a small bound; only while nothing is held.
    void setHeldCapacity(std::size_t capacity);

    // TIME C(8), DAT D(8), then ZAD1, KOR1, VES1 ... ZAD6, KOR6, VES6, N(9).
    static QList<tables::FieldDef> fields();
    // What the operator is told of a failure episode, from the language file.
    void setTexts(tables::RecordingTexts texts) { m_texts = std::move(texts); }
    const tables::RecordingTexts& texts() const { return m_texts; }
    // The built-in texts.
    static tables::RecordingTexts defaultTexts();

private:
    struct Row {
        QDateTime filledAt;
        std::array<std::int32_t, 18> values;
    };

    void writeHeld(std::size_t maxWrites);
    // The operator's text of a failure of day's file; the engine's message
    // goes to standard error.
    QString failureText(const tables::Error& error, const QDate& day) const;
    void reportUnexpected() noexcept;

    tables::MaybeError write(const QDate& day, const Row& row);

    const platform::Clock& m_clock;
    tables::DailyWriter m_writer;
    tables::FailureLatch m_failures;
    tables::RecordingTexts m_texts = defaultTexts();
    tables::HeldRecords<Row> m_held{MaxHeldRecords};
};

} // namespace tarvok::archive
