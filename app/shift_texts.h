// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "app/language.h"
#include "dosing/shift_report.h"

namespace tarvok::app {

// The shift report's texts from section "Main", for the window's command and
// the command-line tool alike: one list, so that neither can swap two texts.
inline dosing::ShiftTexts shiftTexts(const MainTexts& t)
{
    dosing::ShiftTexts texts;
    texts.rapName = t.lngRapName;
    texts.shifts = {t.lngSmena1, t.lngSmena2, t.lngSmena3};
    texts.kodm = t.lngRapKodm;
    texts.regm = t.lngRapRegm;
    texts.vves = t.lngRapVVes;
    texts.kalosh = t.lngRapKalosh;
    texts.autoRow = t.lngRegDozAuto;
    texts.handRow = t.lngRegDozHand;
    texts.allRow = t.lngRegDozAll;
    texts.absent = t.lngAbsent;
    texts.failed = t.lngRapError;
    texts.causes = t.causes();
    return texts;
}

} // namespace tarvok::app
