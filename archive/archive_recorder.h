// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "link/controller_image.h"
#include "tables/daily_writer.h"
#include "tables/failure_latch.h"
#include "tables/held_records.h"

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
    static QString failureText(const QString& reason);
    // The closing message of an episode from the language file's texts (%1
    // the count): written late, then dropped when any.
    void setLateTexts(QString written, QString dropped);
    QString lateText(std::uint64_t written, std::uint64_t dropped) const;

private:
    struct Row {
        QDateTime filledAt;
        std::array<std::int32_t, 18> values;
    };

    void writeHeld(std::size_t maxWrites);

    tables::MaybeError write(const QDate& day, const Row& row);

    const platform::Clock& m_clock;
    tables::DailyWriter m_writer;
    tables::FailureLatch m_failures;
    QString m_lateText = QStringLiteral("Записано в архив с опозданием: %1");
    QString m_droppedText = QStringLiteral("не записано: %1");
    tables::HeldRecords<Row> m_held{MaxHeldRecords};
};

} // namespace tarvok::archive
