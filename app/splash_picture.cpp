// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/splash_picture.h"

#include "platform/jpeg_image.h"
#include "widgets/palette.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>

#include <cstdlib>
#include <vector>

namespace tarvok::app {

QImage splashPicture()
{
    QFile file(QStringLiteral(":/tarvok/splash.jpg"));
    // If the resource cannot be opened, a null image is returned, and callers receive it
    // unchanged.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return platform::decodeJpeg(file.readAll());
}

namespace {

QImage keyOutBackground(QImage picture)
{
    if (picture.isNull())
        return picture;
    // Conversion to ARGB32 gives each pixel an alpha channel that can be cleared.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = picture.width();
    const int h = picture.height();
    const QRgb key = picture.pixel(0, 0);
    const auto near = [key](QRgb c) {
        // With a key of (230, 230, 240), a pixel of (210, 228, 245) differs by 20, 2 and 5, all
        // within 24, so it counts as background.
        return std::abs(qRed(c) - qRed(key)) <= SplashKeyTolerance &&
               std::abs(qGreen(c) - qGreen(key)) <= SplashKeyTolerance &&
               std::abs(qBlue(c) - qBlue(key)) <= SplashKeyTolerance;
    };
    // Flood from the border: an enclosed pale area is part of the drawing.
    std::vector<QPoint> pending;
    const auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        const QRgb c = picture.pixel(x, y);
        // A cleared pixel has alpha 0 and is skipped, so each pixel is pushed at most once and the
        // loop ends.
        if (qAlpha(c) == 0 || !near(c))
            return;
        picture.setPixel(x, y, qRgba(0, 0, 0, 0));
        pending.emplace_back(x, y);
    };
    // All four edges act as seeds, so background that reaches any side of the picture is removed.
    for (int x = 0; x < w; ++x) {
        visit(x, 0);
        visit(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        visit(0, y);
        visit(w - 1, y);
    }
    // An explicit stack replaces recursion, so a large background area uses heap memory instead of
    // call depth.
    while (!pending.empty()) {
        const QPoint p = pending.back();
        pending.pop_back();
        visit(p.x() + 1, p.y());
        visit(p.x() - 1, p.y());
        visit(p.x(), p.y() + 1);
        visit(p.x(), p.y() - 1);
    }
    return picture;
}

} // namespace

QImage transparentSplashPicture()
{
    // The function-local static is initialised once, on the first call, and every later call
    // returns that same image.
    static const QImage picture = keyOutBackground(splashPicture());
    return picture;
}

void addNamePlate(QWidget* panel, QPoint labelAt)
{
    auto* image2 = new QLabel(panel);
    image2->setObjectName(QStringLiteral("Image2"));
    image2->setGeometry(10, 8, 105, 99);
    // The label is a child of the panel, which owns it and deletes it with itself.
    image2->setPixmap(QPixmap::fromImage(transparentSplashPicture()));

    auto* label6 = new QLabel(QStringLiteral("Водозабор №4"), panel);
    label6->setObjectName(QStringLiteral("Label6"));
    QFont big(QStringLiteral("Arial"));
    big.setPointSize(28);
    big.setBold(true);
    label6->setFont(big);
    widgets::setPaletteColour(label6, {QPalette::WindowText}, QColor(0x43, 0x43, 0x8B));
    label6->move(labelAt);
    // adjustSize() fits the label to the text in the bold 28 pt font, so no width is set by hand.
    label6->adjustSize();
}

} // namespace tarvok::app
