// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "alarms/journal.h"
#include "archive/archive_recorder.h"
#include "dosing/dose_recorder.h"
#include "tables/recording_texts.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class QTranslator;

namespace tarvok::app {

// "1.1 (demo)": the version shown in the window caption and the about box.
QString programVersion();

// Texts of section "Main" that are not captions of a main-window component:
// messages, events and pieces of built strings used across the program.
// Members start at the built-in Russian texts; loadMainLanguage replaces
// those its file holds.
struct MainTexts {
    QString lngCOMOpen = QStringLiteral("COM-порт открыт");
    QString lngCOMError = QStringLiteral("Ошибка COM-порта");
    QString lngSviazGood = QStringLiteral("Связь с ШУ установлена");
    QString lngSviazBad = QStringLiteral("Сбой связи с ШУ");
    QString lngPuskPrg = QStringLiteral("Запуск программы");
    QString lngExitPrg = QStringLiteral("Выход из программы");
    QString lngSvernut = QStringLiteral("Свернуть");
    QString lngRazvernut = QStringLiteral("Развернуть");
    QString lngRegDozAuto = QStringLiteral("автоматический");
    QString lngRegDozHand = QStringLiteral("ручной");
    QString lngRegDozAll = QStringLiteral("всего");
    QString lngAbsent = QStringLiteral("отсутствует");
    QString lngError = QStringLiteral("Ошибка");
    QString lngPreview = QStringLiteral("Предварительный просмотр");
    QString lngRapName = QStringLiteral("Рапорт за");
    QString lngSmena1 = QStringLiteral("1 смена с 22.00 до 06.00");
    QString lngSmena2 = QStringLiteral("2 смена с 06.00 до 14.00");
    QString lngSmena3 = QStringLiteral("3 смена с 14.00 до 22.00");
    QString lngRapKodm = QStringLiteral("Код материала");
    QString lngRapRegm = QStringLiteral("Режим работы");
    QString lngRapVVes = QStringLiteral("Отгружено, кг");
    QString lngRapKalosh = QStringLiteral("Отгружено, калош");
    // The recorders' texts start at the recorders' own built-in ones.
    // After a write failure of the archive or the protocol, once everything
    // held has been written: %1 is the count written late; lngNotWritten,
    // added when records had to be dropped, the count dropped.
    QString lngArhLate = archive::ArchiveRecorder::defaultTexts().late;
    QString lngDozLate = dosing::DoseRecorder::defaultTexts().late;
    QString lngNotWritten = archive::ArchiveRecorder::defaultTexts().dropped;
    // A daily file that could not be written: %1 is one of the causes
    // below, %2 the file's name. Kept within the journal's 90 characters.
    QString lngArhError = archive::ArchiveRecorder::defaultTexts().failed;
    QString lngDozError = dosing::DoseRecorder::defaultTexts().failed;
    QString lngJurError = alarms::Journal::defaultTexts().failed;
    // Journal entries dropped while its file could not be written.
    QString lngJurNotWritten = alarms::Journal::defaultTexts().dropped;
    QString lngCauseAccess = tables::FailureCauses().accessDenied;
    QString lngCauseNoSpace = tables::FailureCauses().noSpace;
    QString lngCauseTooLarge = tables::FailureCauses().tooLarge;
    QString lngCauseNotFound = tables::FailureCauses().notFound;
    QString lngCauseDamaged = tables::FailureCauses().damaged;
    QString lngCauseIo = tables::FailureCauses().other;
    QString lngCauseUnexpected = tables::FailureCauses().unexpected;
    // The shift report could not be made: %1 the cause (one of the causes
    // above), %2 the name of the file that failed (the working table or a
    // protocol file).
    QString lngRapError = QStringLiteral("Рапорт не составлен: %1 (%2)");
    // The history chart could not be printed: %1 the cause, %2 the name of
    // the output file or of the printer.
    QString lngPrintError = QStringLiteral("График не напечатан: %1 (%2)");
    // The cause when a printer (not a file) refused the job.
    QString lngCausePrinter = QStringLiteral("принтер недоступен");
    // Publishing to the plant's MQTT broker. A wrong value in section "Mqtt"
    // of the settings file (%1 the key) leaves publishing off. No dash: the
    // journal's code page has none.
    QString lngMqttConfig = QStringLiteral("Неверная настройка MQTT (%1), публикация выключена");
    // The broker cannot be reached, once per outage: %1 one of the causes
    // below. When it has taken everything held back: %1 how many went late.
    QString lngMqttError = QStringLiteral("Нет связи с брокером MQTT: %1");
    QString lngMqttLate =
        QStringLiteral("Связь с брокером MQTT восстановлена, передано с опозданием: %1");
    // Records whose daily file was removed before the broker had them: %1
    // how many.
    QString lngMqttLost = QStringLiteral("Не передано брокеру MQTT (файл удалён): %1");
    QString lngMqttCauseNet = QStringLiteral("брокер недоступен");
    QString lngMqttCauseLogin = QStringLiteral("неверное имя или пароль");
    QString lngMqttCauseDenied = QStringLiteral("доступ запрещён (имя, пароль или права)");
    QString lngMqttCauseCert = QStringLiteral("сертификат не принят");
    QString lngMqttCauseState = QStringLiteral("файл состояния не записывается");

    // The causes above, as the table layer's failures are told by them.
    tables::FailureCauses causes() const;
};

// A component name and its built-in caption.
struct CaptionKey {
    QString name;
    QString defaultText;
};

// The main-window components whose captions section "Main" sets, in file
// order, with their built-in captions.
const std::vector<CaptionKey>& mainCaptionKeys();

struct MainLanguage {
    QString windowName = QStringLiteral("Водозабор №4"); // key "MainFormAlb"
    std::vector<std::pair<QString, QString>> captions;   // component name, text
    MainTexts texts;
    // The language of Qt's own texts (standard buttons, file and print
    // dialogs, calendar names), key "QtLanguage": a locale name such as "ru".
    // The built-in texts are Russian, so with no readable file it is "ru";
    // a file that names none gets "" (Qt's texts stay English and dates keep
    // the system's names).
    QString qtLanguage = builtInQtLanguage();

    static QString builtInQtLanguage() { return QStringLiteral("ru"); }
};

// Reads section "Main" of the language file at path. Never fails: a missing
// file (or a path naming a directory, as with no language chosen), section
// or key leaves the built-in text; a key present with an empty value gives "".
MainLanguage loadMainLanguage(const QString& path);

// The main window's title: the "MainFormAlb" text, " v", the version.
QString mainWindowCaption(const QString& windowName);

// Names of the "*.ini" files directly in dir, sorted alphabetically without
// regard to case (the order the language menu shows). A file that is the
// settings file itself is left out: it is not a language, and TARVOK_INI may
// well point into the working directory.
QStringList languageFileNames(const QString& dir, const QString& settingsFile);

// Qt's own texts in the interface language, for as long as the object lives:
// Qt's translation for that language installed on the application, and the
// default locale set to it so that calendars name months and days in it.
// Dates and times are still formatted by the system's locale, which the
// program asks for by name. English, or a language with no translation in
// translationsDir, leaves Qt's texts in English; nothing is reported.
class QtTexts {
public:
    // Qt's translations folder by default.
    explicit QtTexts(QString translationsDir = QString());
    ~QtTexts();
    QtTexts(const QtTexts&) = delete;
    QtTexts& operator=(const QtTexts&) = delete;

    // language as in MainLanguage::qtLanguage. Qt tells every open window
    // of the change, and its own widgets retranslate themselves.
    void use(const QString& language);
    const QString& language() const { return language_; }
    // Whether a translation is installed now.
    bool translated() const { return translator_ != nullptr; }

private:
    QString dir_;
    QString language_;
    std::unique_ptr<QTranslator> translator_;
    QLocale previousDefault_;
    bool applied_ = false;
};

} // namespace tarvok::app
