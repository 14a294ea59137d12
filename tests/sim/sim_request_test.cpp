// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
//
// What the simulator makes of a received frame: which requests it serves and
// which it ignores, and that a served one never reaches outside the area.

#include "sim/sim_request.h"

#include <gtest/gtest.h>

#include <vector>

using tarvok::sim::decodeRequest;
using tarvok::sim::ReceivedFrame;
using Kind = tarvok::sim::Request::Kind;

namespace {

// A served read or write must satisfy start + count ≤ 180.
constexpr int Area = 180;

// Appends count data bytes with the values 0, 1, 2 and so on.
std::vector<std::uint8_t> withData(std::vector<std::uint8_t> head, int count)
{
    for (int i = 0; i < count; ++i)
        head.push_back(static_cast<std::uint8_t>(i));
    return head;
}

struct Case {
    const char* name;
    std::vector<std::uint8_t> body;
    bool crcOk;
    Kind kind;
};

TEST(SimRequest, FramesAreServedOrIgnored)
{
    // The cases imply this layout: byte 0 destination, byte 1 source, byte 2 function (1 read, 2
    // write), bytes 3 and 4 start (low, high), byte 5 count, then count data bytes for a write;
    // for example 170 + 10 = 180 is served, while 170 + 11 and 151 + 30 pass the end of the area.
    const Case cases[] = {
        {"poll read", {1, 0, 1, 0, 0, 150}, true, Kind::Read},
        {"read up to the area's end", {1, 0, 1, 170, 0, 10}, true, Kind::Read},
        {"task write", withData({1, 0, 2, 150, 0, 30}, 30), true, Kind::Write},
        {"bad crc", {1, 0, 1, 0, 0, 150}, false, Kind::BadCrc},
        {"five bytes", {1, 0, 1, 0, 0}, true, Kind::Short},
        {"empty", {}, true, Kind::Short},
        {"other station", {2, 0, 1, 0, 0, 150}, true, Kind::OtherAddress},
        {"read one past the end", {1, 0, 1, 170, 0, 11}, true, Kind::Unserved},
        {"start beyond 255 (high byte)", {1, 0, 1, 0, 1, 1}, true, Kind::Unserved},
        {"read with data", {1, 0, 1, 0, 0, 1, 9}, true, Kind::Unserved},
        {"write shorter than its count", withData({1, 0, 2, 150, 0, 30}, 29), true, Kind::Unserved},
        {"write longer than its count", withData({1, 0, 2, 150, 0, 30}, 31), true, Kind::Unserved},
        {"write past the end", withData({1, 0, 2, 151, 0, 30}, 30), true, Kind::Unserved},
        {"unknown function", {1, 0, 3, 0, 0, 1}, true, Kind::Unserved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = decodeRequest(ReceivedFrame{c.body, c.crcOk}, Area);
        EXPECT_EQ(r.kind, c.kind);
        // length is the received size for every kind, ignored frames included.
        EXPECT_EQ(r.length, c.body.size());
        if (r.kind == Kind::Read || r.kind == Kind::Write) {
            // Only served kinds must stay inside the area.
            EXPECT_LE(r.start + r.count, Area);
        }
    }
}

TEST(SimRequest, FieldsOfAServedWrite)
{
    // 0x96 is the start 150, followed by three data bytes.
    const auto r =
        decodeRequest(ReceivedFrame{{1, 7, 2, 0x96, 0, 3, 0x10, 0x20, 0x30}, true}, Area);
    ASSERT_EQ(r.kind, Kind::Write);
    EXPECT_EQ(r.dest, 1);
    EXPECT_EQ(r.src, 7);
    EXPECT_EQ(r.start, 150);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.data, (std::vector<std::uint8_t>{0x10, 0x20, 0x30}));
}

} // namespace
