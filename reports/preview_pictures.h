// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QPixmap>

namespace tarvok::reports {

// The preview toolbar's pictures, drawn in code so that no image file has to
// travel with the program.
enum class PreviewPicture {
    ZoomFit,
    Zoom100,
    ZoomPageWidth,
    FirstPage,
    PreviousPage,
    NextPage,
    LastPage,
    Load,
    Save,
    Print,
    Close,
};

// A 24 x 24 picture on a transparent background.
QPixmap previewPicture(PreviewPicture which);

} // namespace tarvok::reports
