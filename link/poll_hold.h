// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <functional>
#include <utility>

namespace tarvok::link {

// Keeps the poll thread held between two steps for as long as it lives:
// resuming cannot be forgotten on an early return or an exception. Plain
// type, so that code reaching the link through an interface (and its test
// fakes) needs nothing of the link library.
class PollHold {
public:
    PollHold() = default;
    explicit PollHold(std::function<void()> release) : release_(std::move(release)) {}
    PollHold(PollHold&& other) noexcept : release_(std::exchange(other.release_, nullptr)) {}
    PollHold& operator=(PollHold&& other) noexcept
    {
        if (this != &other) {
            release();
            release_ = std::exchange(other.release_, nullptr);
        }
        return *this;
    }
    PollHold(const PollHold&) = delete;
    PollHold& operator=(const PollHold&) = delete;
    ~PollHold() { release(); }

    // Lets the thread go on before the end of the scope; later calls do nothing.
    void release()
    {
        if (auto r = std::exchange(release_, nullptr))
            r();
    }

    bool holding() const { return static_cast<bool>(release_); }

private:
    std::function<void()> release_;
};

} // namespace tarvok::link
