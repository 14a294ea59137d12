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

namespace tarvok::dosing {

// The dosing protocol: one "doz_" daily table in the program directory, one
// record per dose a doser finishes. A dose is finished when the marker byte
// of a doser block changes to a nonzero value against the copy taken at the
// previous good poll.
//
// A record that cannot be written (read-only directory, full disk) is not
// lost: it is held in memory as it was filled, with its own time, and written
// later, in order, into the file of its own day; while anything is held, a
// new record queues behind it. Every finished dose is held, up to
// MaxHeldRecords (days of a plant's doses); beyond that the oldest are
// dropped and counted. The failure is reported once per episode; when
// everything held has been written, the count written late (and dropped, if
// any) goes to the recovery report.
//
// Called by the poll step's follow-up only, one call at a time.
class DoseRecorder {
public:
    using Block = std::array<std::uint8_t, 8>;
    using FailureReport = std::function<void(const QString& message)>;

    static constexpr std::size_t MaxHeldRecords = 5000;
    static constexpr std::size_t LateWritesPerCall = 500;

    DoseRecorder(QString programDir, std::function<int()> maxArhDay, const platform::Clock& clock,
                 FailureReport report = {}, FailureReport recovery = {});
    DoseRecorder(QString programDir, const std::atomic<int>& maxArhDay,
                 const platform::Clock& clock, FailureReport report = {},
                 FailureReport recovery = {});

    // After each good read. The first call only takes the copies (bytes 8-15
    // of each doser record); later calls write what is held if they can,
    // check dosers 1 to 6 in order, then take every copy.
    void CompleteDoza(link::ControllerImage& image) noexcept;

    // Records one doser's finished dose, if current shows one against
    // previous. mode is the image's mode byte (bit 0: automatic). False when
    // a record was due and is held for a later write.
    bool VerifyDoza(const QString& doser, Block current, Block previous,
                    std::uint8_t mode) noexcept;

    // Whether a doser has finished a dose: its marker changed to a nonzero
    // value against the copy taken at the previous good poll.
    static bool doseFinished(std::uint8_t marker, std::uint8_t previousMarker)
    {
        return marker != previousMarker && marker != 0;
    }

    // Writes what is held, if the disk takes it now. Meant for every poll
    // step, good or not.
    void retry() noexcept;

    std::size_t heldCount() const { return m_held.size(); }
    // Tests use a small bound; only while nothing is held.
    void setHeldCapacity(std::size_t capacity);

    bool primed() const { return m_primed; }

    // TIME C(8), DAT D(8), HOUR N(9), MIN N(9), DOZATOR C(5), ZAD N(9),
    // SKOR_ZAD N(9), COD_MAT C(5), VES N(9), REG_DOZ C(15).
    static QList<tables::FieldDef> fields();
    static QString modeText(std::uint8_t mode);
    static QString materialText(std::uint8_t code);
    // What the operator is told of a failure episode, from the language file.
    void setTexts(tables::RecordingTexts texts) { m_texts = std::move(texts); }
    const tables::RecordingTexts& texts() const { return m_texts; }
    // The built-in texts.
    static tables::RecordingTexts defaultTexts();

private:
    // A finished dose as it was found, ready to be written.
    struct Row {
        QDateTime detectedAt; // HOUR, MIN and the day's file
        QDateTime filledAt;   // TIME and DAT
        QString doser;
        Block block;
        std::uint8_t mode;
    };

    tables::MaybeError write(const QDate& day, const Row& row);
    void writeHeld(std::size_t maxWrites);
    // The operator's text of a failure of day's file; the engine's message
    // goes to standard error.
    QString failureText(const tables::Error& error, const QDate& day) const;
    void reportUnexpected() noexcept;

    const platform::Clock& m_clock;
    tables::DailyWriter m_writer;
    bool m_primed = false;
    tables::FailureLatch m_failures;
    tables::RecordingTexts m_texts = defaultTexts();
    tables::HeldRecords<Row> m_held{MaxHeldRecords};
};

} // namespace tarvok::dosing
