// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <functional>

class QMdiArea;
class QWidget;

namespace tarvok::widgets {

// Closes every child window of the area, in the order they were opened, each
// through its normal close (so each frees itself). Returns false when a child
// refused to close; the others have been closed.
bool closeChildWindows(QMdiArea& area);

// The one-child rule: closes every open child, then opens the window the
// factory makes, maximised, freed when it is closed; its frame goes with it
// however it goes (see closeChildWindowOf). If a child refuses to
// close, or the factory makes nothing, nothing is opened (never two
// children) and nullptr is returned.
QWidget* openChildWindow(QMdiArea& area, const std::function<QWidget*()>& factory);

// What every child window's own close button calls. Inside an MDI area the
// frame is closed, which closes the window inside it first; closing only the
// window would leave an empty (possibly maximised) frame behind, with its
// buttons in the menu bar. Outside an MDI area the window itself is closed.
// Returns false when the window refused to close.
bool closeChildWindowOf(QWidget* child);

} // namespace tarvok::widgets
