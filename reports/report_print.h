// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "reports/report.h"

#include <QString>

#include <optional>

class QPrinter;

namespace tarvok::reports {

// Pages first..last (1-based, inclusive, clamped) on a set-up printer, each
// page scaled into the printer's page rect; an error text when the job could
// not start or was aborted. Copies and collation are the printer's; where its
// engine cannot make copies they are printed here.
std::optional<QString> printReport(const PreparedReport& report, QPrinter& printer, int first,
                                   int last);

} // namespace tarvok::reports
