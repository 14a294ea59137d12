// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QPalette>

#include <initializer_list>

class QWidget;

namespace tarvok::widgets {

// Sets the given roles of the widget's palette to one colour, in one step.
void setPaletteColour(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles,
                      const QColor& colour);

// The widget fills its own background with colour (role Window): without
// auto-fill a panel shows its parent's ground whatever its palette says.
void setBackground(QWidget* widget, const QColor& colour);

} // namespace tarvok::widgets
