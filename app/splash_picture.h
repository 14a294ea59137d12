// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

class QWidget;

namespace tarvok::app {

// The 105 x 99 picture of the splash and about windows, decoded from the
// JPEG built into the program. Null if the embedded data is damaged.
QImage splashPicture();

// The same picture with its background see-through, so that the panel it
// lies on shows around the drawing: the background is the colour of the
// top-left pixel, and every pixel near that colour which the border reaches
// without crossing the drawing becomes transparent. The drawing's own pale
// parts inside its outline stay. Made once; null like splashPicture().
QImage transparentSplashPicture();

// How far (largest difference of one channel) a pixel may be from the
// background colour and still count as background: JPEG leaves the flat
// background a few steps uneven and a little darker at the drawing's edges.
inline constexpr int SplashKeyTolerance = 24;

// The picture and the program's name, as the splash and the about window
// both show them on their panel: Image2 (105 x 99) at (10, 8) and Label6
// "Водозабор №4" in Arial 28 pt bold with its top-left corner at labelAt.
void addNamePlate(QWidget* panel, QPoint labelAt);

} // namespace tarvok::app
