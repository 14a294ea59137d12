// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "reports/report.h"

#include <QString>

class QWidget;

namespace tarvok::dosing {

// Shows report in a modal preview window captioned caption (lngPreview) and
// frees the window when it closes. The empty report is what the preview
// starts from when the user is about to load a saved one.
void showPreview(QWidget* parent, const QString& caption, reports::PreparedReport report);

} // namespace tarvok::dosing
