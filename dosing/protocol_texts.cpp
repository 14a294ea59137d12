// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "dosing/protocol_texts.h"

#include "platform/profile.h"

namespace tarvok::dosing {

ProtocolTexts loadProtocolTexts(const QString& languageFilePath)
{
    const platform::ProfileFile file(languageFilePath);
    const QString section = QStringLiteral("Protocol");
    ProtocolTexts t;
    // The field's current value, its built-in default, is passed as the fallback, so a missing key
    // leaves it unchanged.
    const auto load = [&](QString& text, const char16_t* key) {
        text = file.value(section, QString::fromUtf16(key), text);
    };
    load(t.ProtocolForm, u"ProtocolForm");
    load(t.labName, u"labName");
    load(t.btnClose, u"btnClose");
    load(t.btnPrint, u"btnPrint");
    load(t.btnOpen, u"btnOpen");
    load(t.rbAll, u"rbAll");
    load(t.rbWith, u"rbWith");
    load(t.rbTo, u"rbTo");
    // These keys follow the order of the defaults in t.columns. The loop runs over its seven
    // entries, one key each.
    const char16_t* columnKeys[] = {u"colTime",    u"colDate", u"colDozator", u"colKodMat",
                                    u"colSkorZad", u"colVes",  u"colRegim"};
    for (int i = 0; i < t.columns.size(); ++i)
        load(t.columns[i], columnKeys[i]);
    load(t.lngNotChose, u"lngNotChose");
    return t;
}

} // namespace tarvok::dosing
