// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "sim/sim_frame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvok::sim {

// The controller's own address on the line.
inline constexpr int ControllerAddress = 1;

// What a received frame asks of the controller. Whatever it cannot serve is
// ignored, as the real controller does: the asker then gets no reply.
struct Request {
    enum class Kind {
        BadCrc,       // the frame's CRC did not match
        Short,        // fewer than the six header bytes
        OtherAddress, // for another station
        Read,         // read count bytes from start
        Write,        // write data (count bytes) at start
        Unserved,     // unknown function, wrong length or outside the area
    };
    Kind kind = Kind::BadCrc;
    int dest = 0;
    int src = 0;
    int func = 0;
    int start = 0;
    int count = 0;
    std::size_t length = 0;         // body bytes received
    std::vector<std::uint8_t> data; // a write's data bytes
};

// Decodes a frame into a request on a data area of areaSize bytes. A read or
// write is returned only when start and count lie wholly inside the area, so
// the caller may index the area with them unchecked.
Request decodeRequest(const ReceivedFrame& frame, int areaSize);

} // namespace tarvok::sim
