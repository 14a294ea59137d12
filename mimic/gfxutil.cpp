// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "mimic/gfxutil.h"

namespace tarvok::mimic {

namespace {

// Draws image's area (which may reach past its edges) into (X, Y, W, H) with
// source-over. Qt's own clipping of a source area past the image's edge is
// not part of its contract; a copy pads that part with zero pixels instead,
// which are see-through in a premultiplied image and black in an RGB one.
void drawArea(QPainter& p, int X, int Y, int W, int H, const QImage& image, const QRect& area)
{
    const QPainter::CompositionMode mode = p.compositionMode();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (image.rect().contains(area))
        p.drawImage(QRect(X, Y, W, H), image, area);
    else
        p.drawImage(QRect(X, Y, W, H), image.copy(area));
    p.setCompositionMode(mode);
}

} // namespace

void MaskedBlit(QPainter& target, const platform::Raster& source, int X, int Y, int W, int H,
                const Rect& sourceRect, Color transparentRgb)
{
    int srcW = Smaller(RectWidth(sourceRect), source.width() - sourceRect.Left);
    int srcH = Smaller(RectHeight(sourceRect), source.height() - sourceRect.Top);
    if (srcW == 0 || srcH == 0) {
        srcW = source.width();
        srcH = source.height();
    }
    if (W == 0 || H == 0) {
        W = srcW;
        H = srcH;
    }
    // Left or Top past the bitmap's edge, or Right < Left, names no pixels.
    if (srcW <= 0 || srcH <= 0 || W <= 0 || H <= 0)
        return;
    drawArea(target, X, Y, W, H, source.keyed(transparentRgb),
             QRect(sourceRect.Left, sourceRect.Top, srcW, srcH));
}

void DrawBitmapKeyed(QPainter& canvas, int X, int Y, int W, int H, const Rect& sourceRect,
                     const platform::Raster& bitmap, Color colour)
{
    if (colour != ColorNone) {
        MaskedBlit(canvas, bitmap, X, Y, W, H, sourceRect,
                   platform::colorToRgb(colour & ~platform::PaletteRelativeBit));
        return;
    }
    // Opaque: the given rectangle is taken as it is, not cut at the edges.
    QRect area(0, 0, bitmap.width(), bitmap.height());
    if (RectWidth(sourceRect) != 0 && RectHeight(sourceRect) != 0)
        area =
            QRect(sourceRect.Left, sourceRect.Top, RectWidth(sourceRect), RectHeight(sourceRect));
    if (W == 0 || H == 0) {
        W = area.width();
        H = area.height();
    }
    if (area.width() <= 0 || area.height() <= 0 || W <= 0 || H <= 0)
        return;
    drawArea(canvas, X, Y, W, H, bitmap.image(), area);
}

void DrawWholeBitmapKeyed(QPainter& canvas, int X, int Y, const platform::Raster& bitmap,
                          Color colour)
{
    DrawBitmapKeyed(canvas, X, Y, 0, 0, Rect{0, 0, 0, 0}, bitmap, colour);
}

} // namespace tarvok::mimic
