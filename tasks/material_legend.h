// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QString>

#include <cstdint>

namespace tarvok::tasks {

// The material codes the plant knows, with the colour of each code's swatch
// (0xRRGGBB) and its built-in legend text. The texts are language texts of
// section "Table", keys "labMat0" ... "labMat9"; every window that names a
// material takes them from there, so that the operator reads one name per
// code wherever it is shown.
inline constexpr int MaterialCodeCount = 10;

struct MaterialLegendEntry {
    std::uint32_t swatch;
    const char16_t* text;
};

inline constexpr MaterialLegendEntry materialLegend[MaterialCodeCount] = {
    {0xC0C0C0, u"0 - Нет материала"},
    {0x008000, u"1 - Кокс"},
    {0x954A00, u"2 - Марганцевая руда"},
    {0x808080, u"3 - Известняк"},
    {0x59ACFF, u"4 - Доломит"},
    {0xE1E100, u"5 - Кварцит"},
    {0xA40202, u"6 - Брикеты (возвратные отходы)"},
    {0x0000FF, u"7 - Стружка (стальная/чугунная)"},
    {0x000000, u"8 - Уголь (длиннопламенный/бурый)"},
    {0xA54AFF, u"9 - Шунгит"},
};

inline QString materialLegendSection()
{
    return QStringLiteral("Table");
}

inline QString materialLegendKey(int code)
{
    return QStringLiteral("labMat%1").arg(code);
}

} // namespace tarvok::tasks
