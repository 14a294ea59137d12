// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QString>

namespace tarvok::platform {

// Whether a TCP connection to host:port opens within timeoutMs (it is closed
// again at once). Blocks the calling thread for at most about timeoutMs per
// address the name resolves to.
bool tcpReachable(const QString& host, int port, int timeoutMs);

} // namespace tarvok::platform
