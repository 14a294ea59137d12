// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "widgets/title_bar.h"

#include "widgets/palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tarvok::widgets {

// Builds the title bar as a child of parent and hands back plain pointers to its bar, title and
// close button, which Qt parenting owns: parent owns the bar, and the bar owns the other two.
TitleBar makeTitleBar(QWidget* parent)
{
    TitleBar t;
    t.bar = new QWidget(parent);
    t.bar->setObjectName(QStringLiteral("panTop"));
    t.bar->setFixedHeight(33);
    auto* row = new QHBoxLayout(t.bar);
    // The 8-pixel sides keep the label and button off the edges, with no vertical margin inside
    // the 33 pixels.
    row->setContentsMargins(8, 0, 8, 0);
    t.title = new QLabel(t.bar);
    t.title->setObjectName(QStringLiteral("labName"));
    QFont titleFont = t.title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(19);
    t.title->setFont(titleFont);
    setPaletteColour(t.title, {QPalette::WindowText}, QColor(0x37, 0x6F, 0x6F));
    t.close = new QPushButton(t.bar);
    t.close->setObjectName(QStringLiteral("btnClose"));
    // Enter belongs to the window's own default button, not to closing it.
    t.close->setAutoDefault(false);
    row->addWidget(t.title);
    // The stretch takes the spare width, pushing the close button to the right edge.
    row->addStretch(1);
    row->addWidget(t.close);
    return t;
}

} // namespace tarvok::widgets
