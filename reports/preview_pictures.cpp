// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "reports/preview_pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace tarvok::reports {

namespace {

// A shared palette, so the toolbar pictures match in ink, paper and arrow colours.
const QColor Ink(0x20, 0x20, 0x20);
const QColor Paper(0xFF, 0xFF, 0xFF);
const QColor Lens(0xCF, 0xE8, 0xFF);
const QColor Arrow(0x1E, 0x5A, 0xA8);
const QColor Folder(0xE8, 0xC0, 0x4A);
const QColor Disk(0x3A, 0x5F, 0x9E);
const QColor Stop(0xC0, 0x28, 0x28);

// A sheet with a folded corner, its text lines hinted.
void sheet(QPainter& p, const QRectF& r)
{
    // The fold takes a third of the width: the 7 px sheet in drawZoomFit has a 2.33 px fold.
    const double fold = r.width() / 3.0;
    QPolygonF outline;
    outline << r.topLeft() << QPointF(r.right() - fold, r.top())
            << QPointF(r.right(), r.top() + fold) << r.bottomRight() << r.bottomLeft();
    p.setPen(QPen(Ink, 1.0));
    p.setBrush(Paper);
    p.drawPolygon(outline);
    p.drawPolyline(QPolygonF() << QPointF(r.right() - fold, r.top())
                               << QPointF(r.right() - fold, r.top() + fold)
                               << QPointF(r.right(), r.top() + fold));
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1.0));
    // Text lines every 2.5 px start below the fold and stop 1.5 px above the bottom; for the
    // 6,5,7,9 sheet that gives lines at y 9.83 and 12.33, because 14.83 passes 12.5.
    for (double y = r.top() + fold + 2.5; y < r.bottom() - 1.5; y += 2.5)
        p.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5, y));
}

// A magnifying glass whose lens holds what decorate draws.
template <typename Decorate> void magnifier(QPainter& p, Decorate decorate)
{
    // The handle is drawn before the lens, so the lens covers the handle's inner end.
    const QRectF lens(2.5, 2.5, 14.0, 14.0);
    p.setPen(QPen(Ink, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15.0, 15.0), QPointF(21.5, 21.5));
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(Lens);
    p.drawEllipse(lens);
    // The clip to the lens, inset by 1 px, keeps the decoration inside the rim; restore removes
    // the clip and any pen or brush the decoration set.
    p.save();
    QPainterPath clip;
    clip.addEllipse(lens.adjusted(1, 1, -1, -1));
    p.setClipPath(clip);
    decorate(lens);
    p.restore();
}

// A filled triangle pointing left (dir = -1) or right (dir = 1).
void triangle(QPainter& p, double tipX, double dir)
{
    QPolygonF t;
    // The tip is at tipX, the base 8 px behind it against dir, and the triangle spans y 5–19,
    // centred on 12; for tipX 7 with dir -1, the base is at x 15.
    t << QPointF(tipX, 12.0) << QPointF(tipX - dir * 8.0, 5.0) << QPointF(tipX - dir * 8.0, 19.0);
    p.setPen(QPen(Arrow.darker(130), 1.0));
    p.setBrush(Arrow);
    p.drawPolygon(t);
}

// A 2.5 px wide bar over the same y 5–19 span as the triangles, marking the first or last page.
void bar(QPainter& p, double x)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Arrow);
    p.drawRect(QRectF(x, 5.0, 2.5, 14.0));
}

void drawZoom100(QPainter& p)
{
    magnifier(p, [&p](const QRectF& lens) {
        QFont f(QStringLiteral("DejaVu Sans"));
        // A 6 px bold font keeps "1:1" inside the 14 px lens.
        f.setPixelSize(6);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Ink);
        p.drawText(lens, Qt::AlignCenter, QStringLiteral("1:1"));
    });
}

void drawZoomFit(QPainter& p)
{
    magnifier(p, [&p](const QRectF&) { sheet(p, QRectF(6.0, 5.0, 7.0, 9.0)); });
}

void drawZoomPageWidth(QPainter& p)
{
    magnifier(p, [&p](const QRectF&) {
        p.setPen(QPen(Arrow, 1.5));
        p.drawLine(QPointF(4.5, 9.5), QPointF(14.5, 9.5));
        p.setBrush(Arrow);
        p.drawPolygon(QPolygonF() << QPointF(4.0, 9.5) << QPointF(7.0, 7.0) << QPointF(7.0, 12.0));
        p.drawPolygon(QPolygonF() << QPointF(15.0, 9.5) << QPointF(12.0, 7.0)
                                  << QPointF(12.0, 12.0));
    });
}

// The darker back of the folder first, then the lighter front flap over it, then an upward arrow
// above the folder.
void drawLoad(QPainter& p)
{
    p.setPen(QPen(Ink, 1.0));
    p.setBrush(Folder.darker(115));
    p.drawPolygon(QPolygonF() << QPointF(2.5, 6.5) << QPointF(8.5, 6.5) << QPointF(10.5, 8.5)
                              << QPointF(19.5, 8.5) << QPointF(19.5, 20.5) << QPointF(2.5, 20.5));
    p.setBrush(Folder);
    p.drawPolygon(QPolygonF() << QPointF(5.5, 11.5) << QPointF(22.5, 11.5) << QPointF(19.5, 20.5)
                              << QPointF(2.5, 20.5));
    p.setPen(QPen(Arrow, 2.0));
    p.drawLine(QPointF(15.0, 2.5), QPointF(15.0, 8.5));
    p.setBrush(Arrow);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF() << QPointF(11.5, 5.0) << QPointF(18.5, 5.0) << QPointF(15.0, 1.0));
}

// A disk body with a cut corner, a white shutter holding a small blue slot, and a grey label
// below.
void drawSave(QPainter& p)
{
    p.setPen(QPen(Ink, 1.0));
    p.setBrush(Disk);
    p.drawPolygon(QPolygonF() << QPointF(3.5, 3.5) << QPointF(18.5, 3.5) << QPointF(20.5, 5.5)
                              << QPointF(20.5, 20.5) << QPointF(3.5, 20.5));
    p.setBrush(Paper);
    p.drawRect(QRectF(6.5, 3.5, 11.0, 6.0));
    p.setBrush(QColor(0xD8, 0xD8, 0xD8));
    p.drawRect(QRectF(6.5, 13.5, 11.0, 7.0));
    p.setBrush(Disk);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(13.5, 4.5, 2.5, 4.0));
}

// A sheet coming out of the top of a grey printer body, with a white output tray and a green lamp.
void drawPrint(QPainter& p)
{
    p.setPen(QPen(Ink, 1.0));
    sheet(p, QRectF(6.5, 1.5, 11.0, 10.0));
    p.setPen(QPen(Ink, 1.0));
    p.setBrush(QColor(0xA8, 0xA8, 0xA8));
    p.drawRoundedRect(QRectF(2.5, 9.5, 19.0, 8.0), 1.5, 1.5);
    p.setBrush(Paper);
    p.drawRect(QRectF(6.5, 15.5, 11.0, 6.0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0xC0, 0x30));
    p.drawEllipse(QRectF(17.0, 11.0, 2.5, 2.5));
}

void drawClose(QPainter& p)
{
    // A door standing open, the way out of the preview.
    p.setPen(QPen(Ink, 1.0));
    p.setBrush(QColor(0x80, 0x80, 0x80));
    p.drawRect(QRectF(5.5, 2.5, 13.0, 19.0));
    p.setBrush(QColor(0xB8, 0x7A, 0x3A));
    p.drawPolygon(QPolygonF() << QPointF(5.5, 2.5) << QPointF(13.5, 5.0) << QPointF(13.5, 23.0)
                              << QPointF(5.5, 21.5));
    p.setPen(Qt::NoPen);
    p.setBrush(Stop);
    p.drawEllipse(QRectF(10.5, 12.0, 2.0, 2.0));
}

} // namespace

// Each picture is drawn in a transparent 24×24 pixmap, the same size as ButtonSize, and every
// coordinate in the drawing helpers is in that 24 px space.
QPixmap previewPicture(PreviewPicture which)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
    case PreviewPicture::ZoomFit:
        drawZoomFit(p);
        break;
    case PreviewPicture::Zoom100:
        drawZoom100(p);
        break;
    case PreviewPicture::ZoomPageWidth:
        drawZoomPageWidth(p);
        break;
    // The bar is at x 4–6.5 with two left-pointing tips at 7 and 13.5; LastPage mirrors this on
    // the right.
    case PreviewPicture::FirstPage:
        bar(p, 4.0);
        triangle(p, 7.0, -1.0);
        triangle(p, 13.5, -1.0);
        break;
    case PreviewPicture::PreviousPage:
        triangle(p, 7.5, -1.0);
        break;
    case PreviewPicture::NextPage:
        triangle(p, 16.5, 1.0);
        break;
    case PreviewPicture::LastPage:
        triangle(p, 10.5, 1.0);
        triangle(p, 17.0, 1.0);
        bar(p, 17.5);
        break;
    case PreviewPicture::Load:
        drawLoad(p);
        break;
    case PreviewPicture::Save:
        drawSave(p);
        break;
    case PreviewPicture::Print:
        drawPrint(p);
        break;
    case PreviewPicture::Close:
        drawClose(p);
        break;
    }
    return pixmap;
}

} // namespace tarvok::reports
