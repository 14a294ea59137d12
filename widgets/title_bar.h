// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

class QLabel;
class QPushButton;
class QWidget;

namespace tarvok::widgets {

// The bar across the top of a child window with its own close button:
// 33 pixels high, the title "labName" (bold, 19 pixels, #376F6F) at the left
// and the button "btnClose" at the right. Texts are the window's to set.
struct TitleBar {
    QWidget* bar = nullptr;
    QLabel* title = nullptr;
    QPushButton* close = nullptr;
};

TitleBar makeTitleBar(QWidget* parent);

} // namespace tarvok::widgets
