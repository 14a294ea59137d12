// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
//
// The reply receive step as the poll thread runs it: one request, then
// whatever the line delivers at each look, judged into ExchangeError and the
// controller image. The peer is a scripted port on a simulated clock.
//
// Input: byte 0 chooses the request (bit 0: the task write instead of the
// poll read); bytes 1 and 2 cut the rest into the parts that have arrived by
// the first and the second look; the third part arrives by the last look,
// except what byte 0's bit 1 holds back until after the exchange (late bytes
// that the next exchange must not take for its reply).

#include "link/controller_image.h"
#include "link/controller_link.h"
#include "link/frame_codec.h"
#include "tests/fuzz/require.h"
#include "tests/link/scripted_port.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace {

using tarvok::testing::Bytes;
using tarvok::testing::ScriptedPort;
namespace link = tarvok::link;

Bytes goodReadReply(std::uint8_t fill)
{
    Bytes body{0, 1, link::ReplyRead};
    for (std::size_t i = 0; i < link::ReadDataSize; ++i)
        body.push_back(static_cast<std::uint8_t>(fill + i));
    return link::buildFrame(body);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const bool write = (data[0] & 1) != 0;
    const bool holdBackTail = (data[0] & 2) != 0;
    const std::span<const std::uint8_t> rest(data + 3, size - 3);
    const std::size_t cut1 = std::min<std::size_t>(data[1] * 4u, rest.size());
    const std::size_t cut2 = std::min<std::size_t>(cut1 + data[2] * 4u, rest.size());
    const Bytes part1(rest.begin(), rest.begin() + static_cast<long>(cut1));
    const Bytes part2(rest.begin() + static_cast<long>(cut1),
                      rest.begin() + static_cast<long>(cut2));
    const Bytes part3(rest.begin() + static_cast<long>(cut2), rest.end());

    link::ControllerImage image;
    image.main.fill(0xA5);
    const link::ControllerImage before = image;

    auto owned = std::make_unique<ScriptedPort>();
    ScriptedPort& port = *owned;
    link::ControllerLink controller(image, std::move(owned));
    controller.setSleeper([&port](int ms) { port.advance(ms); });
    controller.Initial(1, 9600, QStringLiteral("open"), QStringLiteral("error"));
    FUZZ_REQUIRE(controller.PortOpen());

    port.onWrite = [&](ScriptedPort& p, const Bytes&) {
        const int look = link::ControllerLink::LookIntervalMs;
        p.arriveIn(look - 1, part1);
        p.arriveIn(2 * look - 1, part2);
        p.arriveIn(holdBackTail ? 4 * look : 3 * look - 1, part3);
    };
    if (write)
        controller.Trans(1, 0, link::FuncWrite, 150, 0, link::TaskBlockSize);
    else
        controller.Trans(1, 0, link::FuncRead, 0, 0, link::ReadDataSize);

    const int error = controller.ExchangeError();
    // A write reply's result code is a byte; everything else is 0, 5 or 6.
    FUZZ_REQUIRE(error >= 0 && error <= 255);
    // Only a good read reply touches the image.
    if (image.main != before.main || image.dosers[0].bytes != before.dosers[0].bytes)
        FUZZ_REQUIRE(error == 0);

    // Whatever the damaged exchange left on the line must not spoil the next
    // one: a good reply is taken whole.
    port.advance(10 * link::ControllerLink::LookIntervalMs);
    port.onWrite = [](ScriptedPort& p, const Bytes&) {
        p.arriveIn(link::ControllerLink::LookIntervalMs - 1, goodReadReply(7));
    };
    controller.Trans(1, 0, link::FuncRead, 0, 0, link::ReadDataSize);
    FUZZ_REQUIRE(controller.ExchangeError() == 0);
    FUZZ_REQUIRE(image.main[0] == 7 && image.main[99] == static_cast<std::uint8_t>(7 + 99));

    // The codec on its own, over the whole input as one reply.
    const link::Reply reply = link::parseReply(std::span(data, size), 1, 0);
    if (reply.isReadData)
        FUZZ_REQUIRE(reply.exchangeError == 0);
    std::array<std::uint8_t, link::MaxFrameSize> undoubled{};
    FUZZ_REQUIRE(link::undouble(std::span(data, size), undoubled) <= undoubled.size());
    return 0;
}
