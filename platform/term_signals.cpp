// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "platform/term_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tarvok::platform {
namespace {

// Both ends stay -1 while no instance owns the pipe. The constructor checks the read end to tell
// whether another instance already set it up.
int pipeFds[2] = {-1, -1};

// Runs in signal context, so it makes only one write call. errno is saved and restored so that the
// interrupted code still sees its own value.
extern "C" void onTermSignal(int signo)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    // Nothing useful can be done about a full pipe: a stop is already pending.
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

bool installHandler(int signo)
{
    struct sigaction sa {};
    sa.sa_handler = onTermSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls that the signal interrupts resume instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    return ::sigaction(signo, &sa, nullptr) == 0;
}

void restoreDefault(int signo)
{
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(signo, &sa, nullptr);
}

} // namespace

TermSignals::TermSignals(QObject* parent) : QObject(parent)
{
    if (pipeFds[0] >= 0)
        return; // one instance per process; a second one stays inactive
    // The non-blocking write end keeps the handler from stalling on a full pipe. The non-blocking
    // read end ends readPending's loop once the pipe is empty.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    // If either handler cannot be installed, both go back to the default and the pipe is closed,
    // so isActive stays false.
    if (!installHandler(SIGTERM) || !installHandler(SIGINT)) {
        restoreDefault(SIGTERM);
        restoreDefault(SIGINT);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TermSignals::readPending);
}

TermSignals::~TermSignals()
{
    // An inactive instance owns nothing, so it must not touch the pipe or handlers of the active
    // one.
    if (!notifier_)
        return;
    // The handlers go back to the default before the descriptors close, so a late signal cannot
    // write to a closed or reused descriptor.
    restoreDefault(SIGTERM);
    restoreDefault(SIGINT);
    delete notifier_;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void TermSignals::readPending()
{
    unsigned char byte = 0;
    // Drains every byte queued since the last wakeup and emits once per byte, so two quick signals
    // give two emissions.
    while (::read(pipeFds[0], &byte, 1) == 1)
        emit terminationRequested(byte);
}

void ignoreFileSizeLimitSignal()
{
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGXFSZ, &sa, nullptr);
}

} // namespace tarvok::platform
