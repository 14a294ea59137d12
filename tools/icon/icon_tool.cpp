// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// tarvok-icon DIR: writes the program's icon into DIR/<n>x<n>/apps/tarvok.png
// for the hicolor theme, from the same picture the windows use, so the menu
// entry and the title bar show one picture.

#include "app/pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: tarvok-icon DIR\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QImage picture = tarvok::app::drawPicture(tarvok::app::Picture::Mimic);
    for (int size : {16, 32, 48, 64, 128}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(dir));
            return 1;
        }
        // The picture is drawn on a 16-pixel grid: whole multiples keep its
        // edges sharp.
        const QImage scaled =
            picture.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!scaled.save(dir + QStringLiteral("/tarvok.png"))) {
            std::fprintf(stderr, "cannot write %s/tarvok.png\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
