// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "mimic/mimic_picture.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace tarvok::mimic {

// Delegates to the image constructor, using the image of a width x height raster made by
// platform::Raster::colour.
MimicPicture::MimicPicture(const QString& name, int width, int height, QWidget* parent)
    : MimicPicture(name, platform::Raster::colour(width, height).image(), parent)
{
}

MimicPicture::MimicPicture(const QString& name, const QImage& picture, QWidget* parent)
    : QWidget(parent), m_raster(platform::Raster::fromImage(picture))
{
    setObjectName(name);
    // paintEvent draws the image over every pixel of the rect it is given, so Qt may skip clearing
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The widget takes the raster's size, so widget and image coordinates coincide one to one.
    resize(m_raster.width(), m_raster.height());
}

void MimicPicture::copyFrom(const QImage& frame)
{
    QImage& own = m_raster.image();
    Q_ASSERT(frame.format() == own.format());
    // Only the overlap is copied, assuming four-byte pixels: a 207x70 frame into a 207x68 picture
    // copies 68 rows of 828 bytes and drops the frame's last two rows.
    const int rows = std::min(frame.height(), own.height());
    const auto bytes = std::size_t(std::min(frame.width(), own.width())) * sizeof(QRgb);
    for (int y = 0; y < rows; ++y)
        std::memcpy(own.scanLine(y), frame.constScanLine(y), bytes);
    update();
}

void MimicPicture::share(const QImage& picture)
{
    // QImage assignment shares the pixel data rather than copying it.
    m_raster.image() = picture;
    update();
}

void MimicPicture::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // Source and target rects are the same because widget and image share coordinates.
    p.drawImage(event->rect(), m_raster.image(), event->rect());
}

} // namespace tarvok::mimic
