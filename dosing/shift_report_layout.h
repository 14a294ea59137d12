// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "reports/report.h"

#include <QString>
#include <QStringList>

namespace tarvok::dosing {

// The texts the shift report prints besides its figures.
struct ShiftReportTexts {
    QString name;    // repName: "Рапорт за" + " " + the date
    QString period;  // repPeriod: the shift's text
    QString kodm;    // repKodm
    QString regm;    // repRegm
    QString vves;    // repVVes
    QString kalosh;  // repKalosh
    QString autoRow; // repAuto
    QString handRow; // repHand
    QString allRow;  // repAll
};

// The shift report (frReport4) over records ordered by COD_MAT text: per
// material code a footer with the weight unloaded in automatic mode, in
// manual mode and in all, and at the end the number of doses of codes
// "02", "03", "04" and "07".
reports::Template shiftTemplate();
reports::Variables shiftVariables(const ShiftReportTexts& texts);

// The REG_DOZ texts of the automatic and the manual row: what the recording
// writes, and the German texts older files may hold. Any other text counts
// only in the row of all modes.
const QStringList& automaticModeTexts();
const QStringList& manualModeTexts();
// The material codes the summary counts.
const QStringList& countedMaterialCodes();

} // namespace tarvok::dosing
