// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QString>
#include <QStringList>

namespace tarvok::dosing {

// Texts of section "Protocol" of a language file: the viewer's captions, its
// grid titles (which the printed protocol repeats) and its message.
struct ProtocolTexts {
    QString ProtocolForm = QStringLiteral("Протокол дозирования");
    QString labName = QStringLiteral("Протокол дозирования за");
    QString btnClose = QStringLiteral("Закрыть");
    QString btnPrint = QStringLiteral("Печать протокола");
    QString btnOpen = QStringLiteral("Открыть протокол");
    QString rbAll = QStringLiteral("Показать все записи за сутки");
    QString rbWith = QStringLiteral("Показать с");
    QString rbTo = QStringLiteral("до");
    // colTime, colDate, colDozator, colKodMat, colSkorZad, colVes, colRegim
    QStringList columns{
        QStringLiteral("Время"),       QStringLiteral("Дата"),
        QStringLiteral("Дозатор"),     QStringLiteral("Код материала"),
        QStringLiteral("Задание, кг"), QStringLiteral("Вес выгруженного материала, кг"),
        QStringLiteral("Режим работы")};
    QString lngNotChose = QStringLiteral("Протокол дозирования не выбран");
};

// Never fails: a missing file, section or key keeps the built-in text.
ProtocolTexts loadProtocolTexts(const QString& languageFilePath);

} // namespace tarvok::dosing
