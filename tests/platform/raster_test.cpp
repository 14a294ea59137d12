// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "platform/raster.h"

#include <gtest/gtest.h>

namespace tarvok::platform {
namespace {

// Checks the colour helpers and Raster. ColorRef keeps red in the low byte, the reverse of QRgb,
// and there are conversions both ways. System colours resolve to fixed RGB through colorToRgb.
// keyed() gives a premultiplied ARGB copy where only exact key pixels turn transparent. New
// rasters start black, fill resolves system colours, and non-positive sizes give a null raster.
constexpr ColorRef Teal = rgb(0, 0x80, 0x80);
constexpr ColorRef Orange = rgb(0xF0, 0x80, 0x10);

Raster colourRow(std::initializer_list<ColorRef> pixels)
{
    Raster r = Raster::colour(int(pixels.size()), 1);
    int x = 0;
    // Colours go into the single row left to right through toQRgb, so the conversions under test
    // also build the input.
    for (ColorRef c : pixels)
        r.image().setPixel(x++, 0, toQRgb(c));
    return r;
}

ColorRef at(const Raster& r, int x, int y = 0)
{
    return fromQRgb(r.image().pixel(x, y));
}

TEST(ColourRefs, ByteOrderAndSystemColours)
{
    EXPECT_EQ(toQRgb(rgb(0x12, 0x34, 0x56)), 0xFF123456u);
    EXPECT_EQ(fromQRgb(0xFF123456u), 0x00563412u);
    EXPECT_EQ(colorToRgb(systemColor(ColorBtnFace)), rgb(0xDF, 0xDF, 0xDE));
    EXPECT_EQ(colorToRgb(Orange), Orange);
    // An unrecognised system colour number resolves to 0, black.
    EXPECT_EQ(colorToRgb(systemColor(200)), 0u);
}

// The key is matched on all 24 bits: a pixel one bit away stays opaque with
// its own colour, a key pixel becomes fully transparent.
TEST(Raster, KeyedCopyClearsExactlyTheKeyColour)
{
    const Raster r = colourRow({Teal, Orange, rgb(0, 0x80, 0x81), Teal});
    const QImage& keyed = r.keyed(Teal);
    ASSERT_EQ(keyed.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(keyed.pixel(0, 0), 0u);
    EXPECT_EQ(keyed.pixel(1, 0), toQRgb(Orange));
    EXPECT_EQ(keyed.pixel(2, 0), toQRgb(rgb(0, 0x80, 0x81)));
    EXPECT_EQ(keyed.pixel(3, 0), 0u);
    // The result depends only on the key passed: with Orange as the key, the former Teal key pixel
    // comes back opaque.
    EXPECT_EQ(r.keyed(Orange).pixel(0, 0), toQRgb(Teal));
    EXPECT_EQ(r.keyed(Orange).pixel(1, 0), 0u);
}

TEST(Raster, NewRastersAreBlackAndFillResolvesSystemColours)
{
    Raster r = Raster::colour(3, 2);
    EXPECT_EQ(at(r, 2, 1), 0u);
    r.fill(systemColor(ColorBtnFace));
    EXPECT_EQ(at(r, 0, 0), rgb(0xDF, 0xDF, 0xDE));
    EXPECT_TRUE(Raster::colour(0, 4).isNull());
    EXPECT_TRUE(Raster::colour(4, -1).isNull());
}

} // namespace
} // namespace tarvok::platform
