// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// The colours that more than one part of the program must agree on, as
// 0xRRGGBB (a QRgb without alpha: QColor::fromRgb takes them as they are).
// Header only and free of Qt, so that the link and the alarms (Qt Core) name
// the same values as the windows.

#include <cstdint>

namespace tarvok::colours {

inline constexpr std::uint32_t Black = 0x000000;
inline constexpr std::uint32_t Red = 0xFF0000;
inline constexpr std::uint32_t Blue = 0x0000FF;

// The ground of every window and panel: the main window and its panels, the
// status picture, the stop indicator when off, the mimic.
inline constexpr std::uint32_t Face = 0xDFDFDE;

// The status panel's text when the port is open or the link is good comes
// in two shades. Start-up (the port message) and the poll steps' link status
// write it in #363670; the settings dialog's reopening of the port writes its
// "port open" text in navy, which stays until a poll step next writes the
// status. Both are the established look of those two moments, named apart so
// that neither gets "corrected" into the other.
inline constexpr std::uint32_t StatusText = 0x363670;
inline constexpr std::uint32_t StatusTextAfterReopen = 0x000080; // navy

} // namespace tarvok::colours
