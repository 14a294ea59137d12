// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "alarms/jurnal_texts.h"

#include "platform/profile.h"

namespace tarvok::alarms {

// Starts from the built-in texts and replaces each one only where section "Jurnal" of the file has
// its key, so a partial file keeps the rest.
JurnalTexts loadJurnalTexts(const QString& languageFilePath)
{
    const platform::ProfileFile file(languageFilePath);
    const QString section = QStringLiteral("Jurnal");
    JurnalTexts t;
    // The field's current text is passed as the fallback, so a key that is absent leaves that
    // field's built-in text in place.
    const auto read = [&](const char* key, QString& text) {
        text = file.value(section, QString::fromLatin1(key), text);
    };
    read("JurnalForm", t.JurnalForm);
    read("labName", t.labName);
    read("btnClose", t.btnClose);
    read("btnPrint", t.btnPrint);
    read("colTime", t.colTime);
    read("colDate", t.colDate);
    read("colEvent", t.colEvent);
    read("lngNotChose", t.lngNotChose);
    return t;
}

} // namespace tarvok::alarms
