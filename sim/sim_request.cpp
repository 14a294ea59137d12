// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "sim/sim_request.h"

namespace tarvok::sim {

Request decodeRequest(const ReceivedFrame& frame, int areaSize)
{
    Request r;
    const std::vector<std::uint8_t>& b = frame.body;
    r.length = b.size();
    if (!frame.crcOk) {
        r.kind = Request::Kind::BadCrc;
        return r;
    }
    // Fewer than six bytes cannot hold the header: dest, src, function, a 16-bit little-endian
    // start and count.
    if (b.size() < 6) {
        r.kind = Request::Kind::Short;
        return r;
    }
    r.dest = b[0];
    r.src = b[1];
    r.func = b[2];
    r.start = b[3] | (b[4] << 8);
    r.count = b[5];
    // The address is checked before the function. The header fields are kept on every kind past
    // Short, so the log can show them.
    if (r.dest != ControllerAddress) {
        r.kind = Request::Kind::OtherAddress;
        return r;
    }
    // Since start is at most 65535 and count at most 255, the int sum cannot overflow. A read must
    // be exactly 6 bytes and a write 6 plus count; anything else is Unserved.
    const bool inArea = r.start + r.count <= areaSize;
    const std::size_t want = 6u + static_cast<std::size_t>(r.count);
    if (r.func == 1 && b.size() == 6 && inArea) {
        r.kind = Request::Kind::Read;
    } else if (r.func == 2 && b.size() == want && inArea) {
        r.kind = Request::Kind::Write;
        r.data.assign(b.begin() + 6, b.end());
    } else {
        r.kind = Request::Kind::Unserved;
    }
    return r;
}

} // namespace tarvok::sim
