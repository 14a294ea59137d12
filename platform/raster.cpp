// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "platform/raster.h"

#include <array>

namespace tarvok::platform {

namespace {

// The classic desktop scheme, with the station's own face colour for buttons
// so that pictures painted on the window colour match it.
constexpr std::array<ColorRef, 25> SysColors = {
    rgb(0xC8, 0xC8, 0xC8), // scrollbar
    rgb(0x00, 0x00, 0x00), // background
    rgb(0x00, 0x00, 0x80), // active caption
    rgb(0x80, 0x80, 0x80), // inactive caption
    rgb(0xDF, 0xDF, 0xDE), // menu
    rgb(0xFF, 0xFF, 0xFF), // window
    rgb(0x00, 0x00, 0x00), // window frame
    rgb(0x00, 0x00, 0x00), // menu text
    rgb(0x00, 0x00, 0x00), // window text
    rgb(0xFF, 0xFF, 0xFF), // caption text
    rgb(0xDF, 0xDF, 0xDE), // active border
    rgb(0xDF, 0xDF, 0xDE), // inactive border
    rgb(0x80, 0x80, 0x80), // application workspace
    rgb(0x00, 0x00, 0x80), // highlight
    rgb(0xFF, 0xFF, 0xFF), // highlight text
    rgb(0xDF, 0xDF, 0xDE), // button face
    rgb(0x80, 0x80, 0x80), // button shadow
    rgb(0x80, 0x80, 0x80), // grey text
    rgb(0x00, 0x00, 0x00), // button text
    rgb(0xC0, 0xC0, 0xC0), // inactive caption text
    rgb(0xFF, 0xFF, 0xFF), // button highlight
    rgb(0x40, 0x40, 0x40), // 3-D dark shadow
    rgb(0xF0, 0xF0, 0xF0), // 3-D light
    rgb(0x00, 0x00, 0x00), // tooltip text
    rgb(0xFF, 0xFF, 0xE1), // tooltip background
};

constexpr QRgb Rgb24 = 0x00FFFFFFu;

} // namespace

ColorRef sysColor(int index)
{
    if (index < 0 || index >= int(SysColors.size()))
        return 0;
    return SysColors[std::size_t(index)];
}

ColorRef colorToRgb(ColorRef color)
{
    if (color & SystemColorBit)
        return sysColor(int(color & 0xFFu));
    return color;
}

Raster Raster::colour(int width, int height)
{
    if (width <= 0 || height <= 0)
        return Raster();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xFF000000u);
    return Raster(std::move(image));
}

Raster Raster::fromImage(const QImage& image)
{
    return Raster(image.convertToFormat(QImage::Format_RGB32));
}

void Raster::fill(ColorRef c)
{
    if (!m_image.isNull())
        m_image.fill(toQRgb(colorToRgb(c)));
}

const QImage& Raster::keyed(ColorRef keyRgb) const
{
    if (!m_keyed.isNull() && m_keyRgb == keyRgb && m_keyedFrom == m_image.cacheKey())
        return m_keyed;
    m_keyed = QImage(m_image.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb key = toQRgb(keyRgb) & Rgb24;
    for (int y = 0; y < m_image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(m_keyed.scanLine(y));
        for (int x = 0; x < m_image.width(); ++x)
            out[x] = (in[x] & Rgb24) == key ? 0u : (in[x] | 0xFF000000u);
    }
    m_keyRgb = keyRgb;
    m_keyedFrom = m_image.cacheKey();
    return m_keyed;
}

} // namespace tarvok::platform
