// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "widgets/palette.h"

#include <QWidget>

namespace tarvok::widgets {

void setPaletteColour(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles,
                      const QColor& colour)
{
    // A copy of the widget's palette is edited and then set once, so roles not listed keep their
    // values and the widget sees a single palette change.
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : roles)
        palette.setColor(role, colour);
    widget->setPalette(palette);
}

void setBackground(QWidget* widget, const QColor& colour)
{
    widget->setAutoFillBackground(true);
    setPaletteColour(widget, {QPalette::Window}, colour);
}

} // namespace tarvok::widgets
