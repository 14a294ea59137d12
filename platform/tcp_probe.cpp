// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "platform/tcp_probe.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvok::platform {

namespace {

bool connectsWithin(const addrinfo& address, int timeoutMs)
{
    // A non-blocking socket makes connect return at once, so poll can bound the wait.
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            address.ai_protocol);
    if (fd < 0)
        return false;
    bool open = ::connect(fd, address.ai_addr, address.ai_addrlen) == 0;
    // EINPROGRESS means the handshake is under way. The socket turning writable within the timeout
    // marks its end, and SO_ERROR tells whether it succeeded. A timeout or any other error leaves
    // open false.
    if (!open && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, timeoutMs) == 1) {
            int error = 0;
            socklen_t length = sizeof error;
            open = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    ::close(fd);
    return open;
}

} // namespace

bool tcpReachable(const QString& host, int port, int timeoutMs)
{
    addrinfo hints{};
    // AF_UNSPEC asks the resolver for both IPv4 and IPv6 addresses.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A name that cannot be resolved is reported as unreachable.
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints,
                      &found) != 0)
        return false;
    bool reachable = false;
    // Addresses are tried in resolver order, stopping at the first that connects. The total wait
    // can reach timeoutMs for each address.
    for (const addrinfo* a = found; a && !reachable; a = a->ai_next)
        reachable = connectsWithin(*a, timeoutMs);
    ::freeaddrinfo(found);
    return reachable;
}

} // namespace tarvok::platform
