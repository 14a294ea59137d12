// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "archive/archive_recorder.h"

#include "platform/clock.h"

namespace tarvok::archive {

ArchiveRecorder::ArchiveRecorder(QString programDir, std::function<int()> maxArhDay,
                                 const platform::Clock& clock, FailureReport report,
                                 FailureReport recovery)
    : m_clock(clock), m_writer(std::move(programDir), QStringLiteral("arh_"), fields(),
                               std::move(maxArhDay), clock),
      m_failures(std::move(report), std::move(recovery))
{
}

ArchiveRecorder::ArchiveRecorder(QString programDir, const std::atomic<int>& maxArhDay,
                                 const platform::Clock& clock, FailureReport report,
                                 FailureReport recovery)
    : ArchiveRecorder(
          std::move(programDir), [&maxArhDay] { return maxArhDay.load(); }, clock,
          std::move(report), std::move(recovery))
{
}

void ArchiveRecorder::setHeldCapacity(std::size_t capacity)
{
    if (m_held.empty())
        m_held = tables::HeldRecords<Row>(capacity);
}

QList<tables::FieldDef> ArchiveRecorder::fields()
{
    QList<tables::FieldDef> f{tables::textField(QStringLiteral("TIME"), 8),
                              tables::dateField(QStringLiteral("DAT"))};
    for (int k = 1; k <= 6; ++k) {
        f.append(tables::numberField(QStringLiteral("ZAD%1").arg(k)));
        f.append(tables::numberField(QStringLiteral("KOR%1").arg(k)));
        f.append(tables::numberField(QStringLiteral("VES%1").arg(k)));
    }
    return f;
}

tables::RecordingTexts ArchiveRecorder::defaultTexts()
{
    return {QStringLiteral("Ошибка записи архива: %1 (%2)"),
            QStringLiteral("Записано в архив с опозданием: %1"),
            QStringLiteral("не записано: %1"),
            {}};
}

QString ArchiveRecorder::failureText(const tables::Error& error, const QDate& day) const
{
    return tables::writeFailureText(QStringLiteral("archive"), m_texts, error,
                                    m_writer.pathFor(day));
}

void ArchiveRecorder::reportUnexpected() noexcept
{
    // The function is noexcept, so a throw here would end the program; everything is caught
    // instead.
    try {
        tables::reportUnexpected(m_failures, QStringLiteral("archive"), m_texts,
                                 m_writer.pathFor(m_clock.now().date()));
    } catch (...) {
        // The clock or the path could not even be had; the records are held.
    }
}

tables::MaybeError ArchiveRecorder::write(const QDate& day, const Row& row)
{
    // Values go in the order of fields(): TIME, DAT, then ZAD, KOR and VES for each doser, 2 + 18
    // = 20 entries in all, hence the reserve.
    QList<tables::FieldValue> values{platform::storedTime(row.filledAt.time()),
                                     row.filledAt.date()};
    values.reserve(20);
    // Each signed 32-bit reading is widened to the 64-bit value the number fields take.
    for (std::int32_t v : row.values)
        values.append(std::int64_t(v));
    return m_writer.append(day, values);
}

void ArchiveRecorder::writeHeld(std::size_t maxWrites)
{
    // HeldRecords gets the write of one record, the write limit, the failure latch and the
    // builders of the failure and recovery texts.
    m_held.forward(
        [this](const QDate& day, const Row& row) { return write(day, row); }, maxWrites, m_failures,
        [this](const tables::Error& error, const QDate& day) { return failureText(error, day); },
        [this](std::uint64_t written, std::uint64_t dropped) {
            return m_texts.recovery(written, dropped);
        });
}

bool ArchiveRecorder::Arhive(const link::ControllerImage& image) noexcept
{
    try {
        const QDate day = m_clock.now().date();
        // The clock is read a second time, so across midnight TIME and DAT can name a later day
        // than the file chosen by day; the values start zeroed.
        Row row{m_clock.now(), {}};
        for (int k = 1; k <= 6; ++k) {
            // For k = 2: at = 3, so values[3] gets offset 6, values[4] offset 23, and values[5]
            // gets the signed word at offset 38.
            const std::size_t at = std::size_t(3 * (k - 1));
            row.values[at] = image.u16(setpointAt(k));
            row.values[at + 1] = image.u16(correctedAt(k));
            row.values[at + 2] = image.s16(weightAt(k));
        }
        // Behind whatever is held: a day's file lists its records in order.
        m_held.push(day, row);
        // The extra write covers the record just pushed, so up to 500 late records plus this one,
        // 501, are written per call.
        writeHeld(LateWritesPerCall + 1);
        // True only when every held record, this one included, has reached its file.
        return m_held.empty();
    } catch (...) {
        reportUnexpected();
        return false;
    }
}

void ArchiveRecorder::retry() noexcept
{
    try {
        // With nothing held there is nothing to write, so the disk is not touched.
        if (!m_held.empty())
            writeHeld(LateWritesPerCall);
    } catch (...) {
        reportUnexpected();
    }
}

} // namespace tarvok::archive
