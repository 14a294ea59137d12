// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "platform/raster.h"

#include <QWidget>

namespace tarvok::mimic {

// A picture of a fixed size that is drawn into and then repainted; it shows
// exactly the pixels of its raster.
class MimicPicture : public QWidget {
    Q_OBJECT
public:
    MimicPicture(const QString& name, int width, int height, QWidget* parent);
    MimicPicture(const QString& name, const QImage& picture, QWidget* parent);

    platform::Raster& raster() { return m_raster; }
    const platform::Raster& raster() const { return m_raster; }
    QImage& image() { return m_raster.image(); }
    const QImage& image() const { return m_raster.image(); }

    // Shows the top-left part of a frame composed elsewhere, copied into
    // this picture's own pixels (the frame's painter stays open on it).
    void copyFrom(const QImage& frame);
    // Shows picture's pixels without copying them; for pictures that
    // nothing paints on afterwards.
    void share(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::Raster m_raster;
};

} // namespace tarvok::mimic
