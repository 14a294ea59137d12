// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

class QWidget;

namespace tarvok::widgets {

// Centres the window's frame on the available area of its screen when it is
// first shown, and only then: a window the operator has moved and that is
// hidden and shown again stays where it was put. Call once, when the window
// is made.
void centreOnFirstShow(QWidget* window);

} // namespace tarvok::widgets
