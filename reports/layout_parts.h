// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// Small builders for the dosing layouts, so that each layout reads as its
// table of positions.

#include "reports/report.h"

#include <utility>

namespace tarvok::reports::parts {

inline Band band(BandKind kind, double height, QString groupField = {})
{
    Band b;
    b.kind = kind;
    b.height = height;
    b.groupField = std::move(groupField);
    return b;
}

inline Cell cell(double left, double top, double width, double height, CellPart content,
                 FontSpec font, HAlign hAlign = HAlign::Left, VAlign vAlign = VAlign::Top)
{
    Cell c;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.content = {std::move(content)};
    c.font = std::move(font);
    c.hAlign = hAlign;
    c.vAlign = vAlign;
    return c;
}

inline FontSpec font(const char16_t* family, double size, bool bold = false, bool italic = false)
{
    return FontSpec{QString::fromUtf16(family), size, bold, italic};
}

} // namespace tarvok::reports::parts
