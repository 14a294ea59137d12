// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "tables/dbf_error.h"
#include "tables/failure_latch.h"

#include <QDate>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace tarvok::tables {

// Records of a daily file that could not be written yet (a read-only
// directory, a full disk, a file-size limit), kept in the order they came,
// each with the day whose file it belongs to, until the disk takes them.
//
// Order is strict: a record is never written while an older one is still
// held, so a day's file always lists its records in time order. Beyond the
// capacity the oldest record is dropped and counted.
template <typename Record> class HeldRecords {
public:
    explicit HeldRecords(std::size_t capacity) : m_capacity(capacity == 0 ? 1 : capacity) {}

    // Queues a record behind every held one.
    void push(const QDate& day, Record record)
    {
        if (m_queue.size() >= m_capacity) {
            m_queue.pop_front();
            if (m_waited > 0)
                --m_waited;
            ++m_dropped;
        }
        m_queue.emplace_back(day, std::move(record));
    }

    struct Pass {
        std::size_t written = 0;
        // Of those, records that had already been through a failed pass.
        std::size_t writtenLate = 0;
        // Why the pass stopped short; empty when nothing is left held or the
        // pass reached its bound.
        std::optional<Error> failure;
        QDate failedDay; // whose file refused the record
    };

    // Writes from the oldest record on, at most maxWrites of them, until one
    // fails. write(day, record) returns the failure, if any. A bound keeps
    // the catch-up after a long outage from stalling its caller: the rest
    // follows at the next passes.
    template <typename Write> Pass writeOut(Write&& write, std::size_t maxWrites = SIZE_MAX)
    {
        Pass pass;
        while (!m_queue.empty() && pass.written < maxWrites) {
            const auto& [day, record] = m_queue.front();
            if (MaybeError failure = write(day, record)) {
                pass.failure = std::move(failure);
                pass.failedDay = day;
                // Everything still here has now waited through a failure.
                m_waited = m_queue.size();
                return pass;
            }
            m_queue.pop_front();
            ++pass.written;
            if (m_waited > 0) {
                --m_waited;
                ++pass.writtenLate;
            }
        }
        return pass;
    }

    // One pass with the reports of a failure episode: its first failure
    // through latch.failed(failureText(error, day of the refusing file)),
    // asked for only then, so that whatever it logs is logged once an
    // episode; its end, once everything held has been written, through
    // latch.recovered(lateText(written late, dropped)).
    template <typename Write, typename FailureText, typename LateText>
    void forward(Write&& write, std::size_t maxWrites, FailureLatch& latch,
                 FailureText&& failureText, LateText&& lateText)
    {
        const Pass pass = writeOut(write, maxWrites);
        m_writtenLate += pass.writtenLate;
        if (pass.failure) {
            if (!latch.reported())
                latch.failed(failureText(*pass.failure, pass.failedDay));
            return;
        }
        if (!m_queue.empty())
            return;
        if (latch.reported())
            latch.recovered(lateText(m_writtenLate, takeDropped()));
        m_writtenLate = 0;
    }

    std::size_t size() const { return m_queue.size(); }
    bool empty() const { return m_queue.empty(); }
    std::size_t capacity() const { return m_capacity; }
    // Records dropped for want of room since the last takeDropped().
    std::uint64_t dropped() const { return m_dropped; }
    std::uint64_t takeDropped() { return std::exchange(m_dropped, 0); }

private:
    std::size_t m_capacity;
    std::deque<std::pair<QDate, Record>> m_queue;
    std::size_t m_waited = 0; // how many front records have waited through a failure
    std::uint64_t m_dropped = 0;
    std::uint64_t m_writtenLate = 0; // in the current failure episode
};

} // namespace tarvok::tables
