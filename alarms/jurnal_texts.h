// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QString>

namespace tarvok::alarms {

// Texts of section "Jurnal": the journal viewer and the journal report.
struct JurnalTexts {
    QString JurnalForm = QStringLiteral("Журнал работы");
    QString labName = QStringLiteral("Журнал работы за");
    QString btnClose = QStringLiteral("Закрыть");
    QString btnPrint = QStringLiteral("Печать");
    QString colTime = QStringLiteral("Время");
    QString colDate = QStringLiteral("Дата");
    QString colEvent = QStringLiteral("Событие");
    QString lngNotChose = QStringLiteral("Журнал работы не выбран");
};

// Reads section "Jurnal" of the language file at path. Never fails: a missing
// file (or a directory, as with no language chosen), section or key leaves
// the built-in text; a key present with an empty value gives "".
JurnalTexts loadJurnalTexts(const QString& languageFilePath);

} // namespace tarvok::alarms
