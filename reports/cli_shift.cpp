// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// tarvok-report shift: the shift report as the workstation makes it, but
// gathered in memory: an operator's report may be using "tmp.dbf" in the
// same folder at the same moment.

#include "app/language.h"
#include "dosing/shift_report.h"
#include "platform/clock.h"
#include "reports/report_cli.h"

namespace tarvok::reports::cli {

Outcome runShift(const Options& options)
{
    const QString shiftText = options.extra.value(QStringLiteral("--shift"));
    bool ok = false;
    const int shift = shiftText.toInt(&ok);
    if (!ok || shift < 1 || shift > dosing::ShiftCount || shiftText.size() != 1)
        return Failure{QStringLiteral("tarvok-report: --shift must be 1, 2 or 3"), 2};

    const app::MainTexts t = app::loadMainLanguage(options.languageFile).texts;
    const dosing::ShiftTexts texts{t.lngRapName,    {t.lngSmena1, t.lngSmena2, t.lngSmena3},
                                   t.lngRapKodm,    t.lngRapRegm,
                                   t.lngRapVVes,    t.lngRapKalosh,
                                   t.lngRegDozAuto, t.lngRegDozHand,
                                   t.lngRegDozAll,  t.lngAbsent};
    dosing::PreparedShift made = dosing::prepareShiftInMemory(
        options.dir, options.date, shift, texts, platform::shownDate(options.date));
    if (made.run.status != dosing::ShiftRun::Status::Shown)
        return Failure{made.run.message};
    return std::move(made.report);
}

} // namespace tarvok::reports::cli
