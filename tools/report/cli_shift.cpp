// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// tarvok-report shift: the shift report as the workstation makes it, but
// gathered in memory: an operator's report may be using "tmp.dbf" in the
// same folder at the same moment.

#include "app/language.h"
#include "app/shift_texts.h"
#include "dosing/shift_report.h"
#include "platform/clock.h"
#include "tools/report/report_cli.h"

namespace tarvok::reports::cli {

Outcome runShift(const Options& options)
{
    const QString shiftText = options.extra.value(QStringLiteral("--shift"));
    bool ok = false;
    const int shift = shiftText.toInt(&ok);
    if (!ok || shift < 1 || shift > dosing::ShiftCount || shiftText.size() != 1)
        return Failure{QStringLiteral("tarvok-report: --shift must be 1, 2 or 3"), 2};

    const dosing::ShiftTexts texts =
        app::shiftTexts(app::loadMainLanguage(options.languageFile).texts);
    dosing::PreparedShift made = dosing::prepareShiftInMemory(
        options.dir, options.date, shift, texts, platform::shownDate(options.date));
    if (made.run.status != dosing::ShiftRun::Status::Shown)
        return Failure{made.run.message};
    return std::move(made.report);
}

} // namespace tarvok::reports::cli
