// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
//
// The simulator's side of the line: any byte stream a peer sends, picked into
// frames, decoded into requests and served on the plant's data area.

#include "sim/plant.h"
#include "sim/sim_frame.h"
#include "sim/sim_request.h"
#include "tests/fuzz/require.h"

#include <cstdlib>

namespace {

namespace sim = tarvok::sim;

// A frame the reader gave out is one the encoder can give again.
void requireRoundTrip(const sim::ReceivedFrame& frame)
{
    sim::FrameReader reader;
    std::optional<sim::ReceivedFrame> again;
    for (std::uint8_t b : sim::encodeFrame(frame.body))
        if (auto f = reader.feed(b))
            again = std::move(f);
    FUZZ_REQUIRE(again && again->crcOk && again->body == frame.body);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sim::Plant plant(1, 20);
    sim::FrameReader reader;
    for (std::size_t i = 0; i < size; ++i) {
        const auto frame = reader.feed(data[i]);
        if (!frame)
            continue;
        if (frame->crcOk)
            requireRoundTrip(*frame);
        const sim::Request r = sim::decodeRequest(*frame, sim::Plant::AreaSize);
        FUZZ_REQUIRE(r.length == frame->body.size());
        if (r.kind == sim::Request::Kind::Read) {
            FUZZ_REQUIRE(r.start >= 0 && r.count >= 0 && r.start + r.count <= sim::Plant::AreaSize);
            plant.advance();
            const auto& area = plant.area();
            std::vector<std::uint8_t> reply{0x81};
            reply.insert(reply.end(), area.begin() + r.start, area.begin() + r.start + r.count);
            FUZZ_REQUIRE(!sim::encodeFrame(reply).empty());
        } else if (r.kind == sim::Request::Kind::Write) {
            FUZZ_REQUIRE(r.start >= 0 && r.start + r.count <= sim::Plant::AreaSize);
            FUZZ_REQUIRE(r.data.size() == static_cast<std::size_t>(r.count));
            plant.write(r.start, r.data.data(), r.count);
        }
    }
    return 0;
}
