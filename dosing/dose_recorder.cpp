// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "dosing/dose_recorder.h"

#include "platform/clock.h"

#include <algorithm>

namespace tarvok::dosing {

namespace {

// Reads a little-endian 16-bit value from bytes at and at + 1, so at may be at most 6 in an 8-byte
// block; for example, b[1] = 0x34 and b[2] = 0x12 give 0x1234, which is 4660, and results always
// lie in 0 to 65535.
std::int64_t u16(const DoseRecorder::Block& b, int at)
{
    return b[at] | (b[at + 1] << 8);
}

} // namespace

// The writer is bound to the "doz_" prefix and to fields(), so every value list passed to append()
// must follow that field order; the clock is shared by the writer and by the time stamps taken in
// VerifyDoza.
DoseRecorder::DoseRecorder(QString programDir, std::function<int()> maxArhDay,
                           const platform::Clock& clock, FailureReport report,
                           FailureReport recovery)
    : m_clock(clock), m_writer(std::move(programDir), QStringLiteral("doz_"), fields(),
                               std::move(maxArhDay), clock),
      m_failures(std::move(report), std::move(recovery))
{
}

// The lambda captures the atomic by reference and loads it at each call, so the atomic must
// outlive the recorder and later changes to it are seen.
DoseRecorder::DoseRecorder(QString programDir, const std::atomic<int>& maxArhDay,
                           const platform::Clock& clock, FailureReport report,
                           FailureReport recovery)
    : DoseRecorder(
          std::move(programDir), [&maxArhDay] { return maxArhDay.load(); }, clock,
          std::move(report), std::move(recovery))
{
}

void DoseRecorder::setHeldCapacity(std::size_t capacity)
{
    // Replacing a queue that still holds rows would lose them, so the call does nothing unless the
    // queue is empty.
    if (m_held.empty())
        m_held = tables::HeldRecords<Row>(capacity);
}

QList<tables::FieldDef> DoseRecorder::fields()
{
    using namespace tables;
    // Positions here are the positions write() fills, so adding, removing or reordering a field
    // means changing write() the same way.
    return {textField(QStringLiteral("TIME"), 8),    dateField(QStringLiteral("DAT")),
            numberField(QStringLiteral("HOUR")),     numberField(QStringLiteral("MIN")),
            textField(QStringLiteral("DOZATOR"), 5), numberField(QStringLiteral("ZAD")),
            numberField(QStringLiteral("SKOR_ZAD")), textField(QStringLiteral("COD_MAT"), 5),
            numberField(QStringLiteral("VES")),      textField(QStringLiteral("REG_DOZ"), 15)};
}

tables::RecordingTexts DoseRecorder::defaultTexts()
{
    // The first text takes two arguments, the second and third take one each, and the fourth is
    // left empty.
    return {QStringLiteral("Ошибка записи протокола дозирования: %1 (%2)"),
            QStringLiteral("Записано в протокол дозирования с опозданием: %1"),
            QStringLiteral("не записано: %1"),
            {}};
}

QString DoseRecorder::failureText(const tables::Error& error, const QDate& day) const
{
    // The path is that of the row's own day, so a held record from an earlier day reports the file
    // it was meant for.
    return tables::writeFailureText(QStringLiteral("dose protocol"), m_texts, error,
                                    m_writer.pathFor(day));
}

void DoseRecorder::reportUnexpected() noexcept
{
    // No row's day is known here, so today's file is named; the catch keeps the method noexcept
    // even if the clock or path lookup throws.
    try {
        tables::reportUnexpected(m_failures, QStringLiteral("dose protocol"), m_texts,
                                 m_writer.pathFor(m_clock.now().date()));
    } catch (...) {
        // The clock or the path could not even be had; the records are held.
    }
}

QString DoseRecorder::modeText(std::uint8_t mode)
{
    // Only bit 0 counts: mode 3 gives the automatic text and mode 2 gives the manual one.
    return (mode & 1) ? QStringLiteral("Автомат") : QStringLiteral("Ручной");
}

QString DoseRecorder::materialText(std::uint8_t code)
{
    // The width of 2 is a minimum with zero padding: code 7 gives "07" and 123 gives "123", which
    // still fits COD_MAT's five characters.
    return QStringLiteral("%1").arg(code, 2, 10, QChar(u'0'));
}

tables::MaybeError DoseRecorder::write(const QDate& day, const Row& row)
{
    const Block& b = row.block;
    // Byte 0, the marker, is not stored; ZAD, SKOR_ZAD and VES come from bytes 1-2, 3-4 and 6-7,
    // and COD_MAT from byte 5; HOUR and MIN come from detectedAt, while TIME and DAT come from
    // filledAt.
    return m_writer.append(day, {platform::storedTime(row.filledAt.time()), row.filledAt.date(),
                                 std::int64_t(row.detectedAt.time().hour()),
                                 std::int64_t(row.detectedAt.time().minute()), row.doser, u16(b, 1),
                                 u16(b, 3), materialText(b[5]), u16(b, 6), modeText(row.mode)});
}

void DoseRecorder::writeHeld(std::size_t maxWrites)
{
    // Held rows are written oldest first, up to maxWrites, with failures and the final
    // written/dropped counts reported through m_failures and m_texts.
    m_held.forward(
        [this](const QDate& day, const Row& row) { return write(day, row); }, maxWrites, m_failures,
        [this](const tables::Error& error, const QDate& day) { return failureText(error, day); },
        [this](std::uint64_t written, std::uint64_t dropped) {
            return m_texts.recovery(written, dropped);
        });
}

bool DoseRecorder::VerifyDoza(const QString& doser, Block current, Block previous,
                              std::uint8_t mode) noexcept
{
    try {
        // No finished dose: nothing is queued and the call counts as a success.
        if (!doseFinished(current[0], previous[0]))
            return true;
        // The record is filled now, whenever the disk takes it: a dose held
        // through an outage keeps the moment it was found.
        const QDateTime detectedAt = m_clock.now();
        const QDateTime filledAt = m_clock.now();
        // The row joins the queue before any write, so it lands behind every older held row and
        // goes into the file of the day it was found.
        m_held.push(detectedAt.date(), Row{detectedAt, filledAt, doser, current, mode});
        // One more than the retry batch leaves room for this new row on top of a full batch of
        // late ones, for example 500 held rows plus 1.
        writeHeld(LateWritesPerCall + 1);
        // True only if the queue fully drained, this row included.
        return m_held.empty();
    } catch (...) {
        reportUnexpected();
        // The dose may or may not be held, depending on where the exception was thrown, so the
        // call reports it as not written.
        return false;
    }
}

void DoseRecorder::retry() noexcept
{
    try {
        // An empty queue means nothing to do.
        if (!m_held.empty())
            writeHeld(LateWritesPerCall);
    } catch (...) {
        reportUnexpected();
    }
}

void DoseRecorder::CompleteDoza(link::ControllerImage& image) noexcept
{
    // k indexes this six-entry table, so each image is read for at most six dosers.
    static const std::array<QString, 6> doserTexts{QStringLiteral("1"), QStringLiteral("2"),
                                                   QStringLiteral("3"), QStringLiteral("4"),
                                                   QStringLiteral("5"), QStringLiteral("6")};
    // Held records get their try at every poll, with or without a new dose.
    retry();
    for (std::size_t k = 0; k < image.dosers.size(); ++k) {
        auto& bytes = image.dosers[k].bytes;
        Block current;
        Block previous;
        // Bytes 0-7 are the current block and bytes 8-15 the copy from the previous good poll, so
        // each doser's bytes must be 16 long.
        std::copy(bytes.begin(), bytes.begin() + 8, current.begin());
        std::copy(bytes.begin() + 8, bytes.end(), previous.begin());
        // A record that could not be written is held, so the copy is taken
        // either way: the same dose is never found twice.
        if (m_primed)
            VerifyDoza(doserTexts[k], current, previous, image.mode);
        // Overwriting the stored copy with the current block makes the next poll compare against
        // this one; without it, the same marker change would be found again.
        std::copy(current.begin(), current.end(), bytes.begin() + 8);
    }
    // Set after the loop, so the first call only stores copies and checks no doser.
    m_primed = true;
}

} // namespace tarvok::dosing
