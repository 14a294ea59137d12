// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "dosing/preview_opener.h"

#include "reports/preview_form.h"

#include <memory>

namespace tarvok::dosing {

void showPreview(QWidget* parent, const QString& caption, reports::PreparedReport report)
{
    // The unique_ptr owns the window, so it is destroyed as soon as the modal exec() returns,
    // however the user closes it.
    auto preview = std::make_unique<reports::TPreviewForm>(parent);
    preview->setWindowTitle(caption);
    preview->setReport(std::move(report));
    preview->exec();
}

} // namespace tarvok::dosing
