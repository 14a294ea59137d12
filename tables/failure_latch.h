// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace tarvok::tables {

// Tells the operator about a failing daily-file writer once per failure
// episode: a write that fails every poll is one message, not one a poll; the
// next one comes only after the episode has ended. A writer that holds its
// records ends the episode when it has written them all, and says so with
// recovered().
class FailureLatch {
public:
    using Report = std::function<void(const QString& message)>;

    // recovery gets the closing message of an episode; without one it goes
    // to report as well.
    explicit FailureLatch(Report report = {}, Report recovery = {})
        : m_report(std::move(report)), m_recovery(std::move(recovery))
    {
    }

    void failed(const QString& message) noexcept
    {
        if (m_reported)
            return;
        m_reported = true;
        deliver(m_report, message);
    }

    void succeeded() noexcept { m_reported = false; }

    // Ends a reported episode with a closing message (what was written late);
    // nothing when no failure was reported.
    void recovered(const QString& message) noexcept
    {
        if (!m_reported)
            return;
        m_reported = false;
        deliver(m_recovery ? m_recovery : m_report, message);
    }

    bool reported() const { return m_reported; }

private:
    static void deliver(const Report& report, const QString& message) noexcept
    {
        if (!report || message.isEmpty())
            return;
        try {
            report(message);
        } catch (...) {
            // The report is the application's; a fault in it must not stop
            // the poll cycle that is recording.
        }
    }

    Report m_report;
    Report m_recovery;
    bool m_reported = false;
};

} // namespace tarvok::tables
