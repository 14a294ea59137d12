// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QImage>
#include <QRgb>

#include <cstdint>

namespace tarvok::platform {

// A colour as the drawing code passes it around: 0x00BBGGRR for a plain RGB
// value; with the top bit set the low byte names a system colour instead.
using ColorRef = std::uint32_t;

inline constexpr ColorRef SystemColorBit = 0x80000000u;
inline constexpr ColorRef PaletteRelativeBit = 0x02000000u;

inline constexpr ColorRef rgb(int r, int g, int b)
{
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}
inline constexpr ColorRef systemColor(int index)
{
    return SystemColorBit | ColorRef(index & 0xFF);
}
// 0x00BBGGRR <-> the 0xAARRGGBB the pixels are stored in.
inline constexpr QRgb toQRgb(ColorRef c)
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline constexpr ColorRef fromQRgb(QRgb p)
{
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

// The system colour indices the program knows; any other index reads as black.
enum SysColorIndex : int {
    ColorScrollbar = 0,
    ColorBackground = 1,
    ColorActiveCaption = 2,
    ColorInactiveCaption = 3,
    ColorMenu = 4,
    ColorWindow = 5,
    ColorWindowFrame = 6,
    ColorMenuText = 7,
    ColorWindowText = 8,
    ColorCaptionText = 9,
    ColorActiveBorder = 10,
    ColorInactiveBorder = 11,
    ColorAppWorkspace = 12,
    ColorHighlight = 13,
    ColorHighlightText = 14,
    ColorBtnFace = 15,
    ColorBtnShadow = 16,
    ColorGrayText = 17,
    ColorBtnText = 18,
    ColorInactiveCaptionText = 19,
    ColorBtnHighlight = 20,
    Color3dDkShadow = 21,
    Color3dLight = 22,
    ColorInfoText = 23,
    ColorInfoBk = 24,
};

// The current RGB (0x00BBGGRR) of a system colour index.
ColorRef sysColor(int index);

// A system colour reference becomes that colour's current RGB; every other
// value is returned as it is.
ColorRef colorToRgb(ColorRef color);

// A colour picture (24-bit RGB held as RGB32; new ones are black) that can
// also be drawn with one colour see-through. The see-through copy is made
// the first time a colour is asked for and kept until the pixels or the
// colour change, so a sprite drawn every frame is converted once.
class Raster {
public:
    Raster() = default;
    static Raster colour(int width, int height);
    // Takes the pixels of an existing picture.
    static Raster fromImage(const QImage& image);

    bool isNull() const { return m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

    // Direct access for painting on the raster; keep the size and format.
    // Any change that detaches the image (setPixel, bits(), a new QPainter)
    // makes the next keyed() convert again; a painter kept open across a
    // keyed draw would not be noticed.
    QImage& image() { return m_image; }
    const QImage& image() const { return m_image; }

    void fill(ColorRef c);

    // The pixels as premultiplied ARGB, fully transparent where a pixel's
    // RGB is exactly keyRgb (0x00BBGGRR) and opaque elsewhere.
    const QImage& keyed(ColorRef keyRgb) const;

private:
    explicit Raster(QImage image) : m_image(std::move(image)) {}
    QImage m_image;
    mutable QImage m_keyed;
    mutable ColorRef m_keyRgb = 0;
    mutable qint64 m_keyedFrom = 0; // m_image's cacheKey when m_keyed was made
};

} // namespace tarvok::platform
