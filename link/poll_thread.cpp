// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "link/poll_thread.h"

#include "link/controller_link.h"

#include <QMetaObject>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace tarvok::link {

// Lives as long as the longest holder: a follow-up posted to the window
// thread may be delivered after the TComThread is gone, and must then find
// nothing to run rather than a dead object.
struct TComThread::Shared {
    struct Step {
        bool portOpen;
        int exchangeError;
        std::uint64_t id;
    };

    FollowUp followUp;
    // Guards every member below; cv is notified on each change of them.
    std::mutex m;
    std::condition_variable cv;
    bool stopRequested = false;
    // The follow-up's context (the window its follow-up captures) has been
    // destroyed: nothing is posted to it any more and the thread ends.
    bool contextGone = false;
    int pauses = 0;
    bool held = false;
    bool active = false;
    std::optional<Step> pending;
    std::uint64_t lastPosted = 0;
    std::uint64_t lastDone = 0;
    std::thread::id followUpRunner; // default id when none is running

    // Runs the pending follow-up if nobody has taken it yet. Any thread may
    // call it; the follow-up itself runs without the lock held.
    void runPending()
    {
        std::unique_lock lock(m);
        if (!pending)
            return;
        const Step step = *pending;
        pending.reset();
        followUpRunner = std::this_thread::get_id();
        lock.unlock();
        try {
            if (followUp)
                followUp(step.portOpen, step.exchangeError);
        } catch (const std::exception& e) {
            qWarning("poll step follow-up failed: %s", e.what());
        } catch (...) {
            qWarning("poll step follow-up failed");
        }
        lock.lock();
        followUpRunner = {};
        lastDone = step.id;
        cv.notify_all();
    }

    bool runningFollowUpHere() const { return followUpRunner == std::this_thread::get_id(); }

    void release()
    {
        std::lock_guard lock(m);
        if (pauses > 0)
            --pauses;
        cv.notify_all();
    }
};

TComThread::TComThread(ControllerLink& link, const std::atomic<int>& delayTime,
                       QObject* followUpContext, FollowUp followUp, QObject* parent)
    : QThread(parent), link_(link), delayTime_(delayTime), context_(followUpContext),
      shared_(std::make_shared<Shared>())
{
    shared_->followUp = std::move(followUp);
    if (context_) {
        // Runs on the context's thread as it is destroyed, before the window
        // it belongs to is gone: a follow-up still waiting would reach a
        // dead window, so it is dropped, and posting stops with the thread.
        std::weak_ptr<Shared> weak = shared_;
        QObject::connect(context_, &QObject::destroyed, [weak] {
            auto shared = weak.lock();
            if (!shared)
                return;
            std::lock_guard lock(shared->m);
            shared->contextGone = true;
            shared->stopRequested = true;
            shared->pending.reset();
            shared->lastDone = shared->lastPosted;
            shared->cv.notify_all();
        });
    }
}

TComThread::~TComThread()
{
    stopAndWait();
}

void TComThread::setSleeper(Sleeper sleeper)
{
    sleep_ = std::move(sleeper);
}

PollHold TComThread::hold()
{
    Shared& s = *shared_;
    std::unique_lock lock(s.m);
    ++s.pauses;
    s.cv.notify_all();
    PollHold held([shared = shared_] { shared->release(); });
    // Inside the follow-up the poll thread is blocked waiting for us, outside
    // any exchange, and will hold as soon as we return to it.
    if (s.runningFollowUpHere())
        return held;
    while (s.active && !s.held && !s.stopRequested) {
        if (s.pending) {
            lock.unlock();
            s.runPending();
            lock.lock();
            continue;
        }
        s.cv.wait(lock);
    }
    return held;
}

void TComThread::stopAndWait()
{
    Shared& s = *shared_;
    {
        std::unique_lock lock(s.m);
        s.stopRequested = true;
        s.cv.notify_all();
        if (s.runningFollowUpHere())
            return;
        while (s.active) {
            if (s.pending) {
                lock.unlock();
                s.runPending();
                lock.lock();
                continue;
            }
            s.cv.wait(lock);
        }
    }
    wait();
}

std::uint64_t TComThread::stepsDone() const
{
    std::lock_guard lock(shared_->m);
    return shared_->lastDone;
}

void TComThread::run()
{
    {
        std::lock_guard lock(shared_->m);
        if (shared_->stopRequested)
            return;
        shared_->active = true;
    }
    Execute();
    std::lock_guard lock(shared_->m);
    shared_->active = false;
    shared_->held = false;
    shared_->cv.notify_all();
}

void TComThread::Execute()
{
    Shared& s = *shared_;
    bool exchanged = true;
    for (;;) {
        {
            std::unique_lock lock(s.m);
            if (s.pauses > 0 && !s.stopRequested) {
                s.held = true;
                s.cv.notify_all();
                s.cv.wait(lock, [&] { return s.pauses == 0 || s.stopRequested; });
                s.held = false;
            }
            if (s.stopRequested)
                return;
        }
        int delay = delayTime_.load();
        // With the port closed a step makes no exchange and takes no time;
        // at a pause of 0 that would flood the window thread with follow-ups.
        if (!exchanged)
            delay = std::max(delay, ControllerLink::LookIntervalMs);
        if (delay > 0) {
            if (sleep_)
                sleep_(delay);
            else if (!sleepUnlessHeld(delay))
                continue; // held at the top, then a whole sleep again
        }
        try {
            exchanged = link_.PortOpen();
            PollStep();
        } catch (const std::exception& e) {
            qWarning("poll step failed: %s", e.what());
        } catch (...) {
            qWarning("poll step failed");
        }
    }
}

bool TComThread::sleepUnlessHeld(int ms)
{
    // A stop does not cut the sleep short: the sleep and the step after it
    // still run, as they always have at closing.
    Shared& s = *shared_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock lock(s.m);
    return !s.cv.wait_until(lock, deadline, [&] { return s.pauses > 0 && !s.stopRequested; });
}

void TComThread::PollStep()
{
    // A device that went away is looked for again between steps, never in
    // the middle of one.
    link_.reopenIfGone();
    if (link_.PortOpen())
        link_.Trans(1, 0, FuncRead, 0, 0, ReadDataSize);
    const bool portOpen = link_.PortOpen();
    const int exchangeError = link_.ExchangeError();

    Shared& s = *shared_;
    std::uint64_t id;
    {
        std::lock_guard lock(s.m);
        if (s.contextGone)
            return;
        id = ++s.lastPosted;
        s.pending = Shared::Step{portOpen, exchangeError, id};
        // A hold() or stopAndWait() already waiting must see it and run it.
        s.cv.notify_all();
        // Posted under the lock: the context's destruction, which takes it
        // too, cannot fall between the check above and the post.
        if (context_) {
            std::weak_ptr<Shared> weak = shared_;
            QMetaObject::invokeMethod(
                context_,
                [weak] {
                    if (auto shared = weak.lock())
                        shared->runPending();
                },
                Qt::QueuedConnection);
        }
    }
    if (!context_)
        s.runPending();
    std::unique_lock lock(s.m);
    s.cv.wait(lock, [&] { return s.lastDone >= id; });
}

} // namespace tarvok::link
