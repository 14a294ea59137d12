// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/language.h"

#include "platform/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <array>

namespace tarvok::app {
namespace {

QString mainSection()
{
    return QStringLiteral("Main");
}

// Pairs a key of section "Main" with the MainTexts field it fills, so a single loop reads every
// text.
struct TextKey {
    const char16_t* name;
    QString MainTexts::*field;
};

// The size given in the template must equal the number of entries listed: adding a key means
// raising the count as well.
const std::array<TextKey, 48> textKeys{{
    {u"lngCOMOpen", &MainTexts::lngCOMOpen},
    {u"lngCOMError", &MainTexts::lngCOMError},
    {u"lngSviazGood", &MainTexts::lngSviazGood},
    {u"lngSviazBad", &MainTexts::lngSviazBad},
    {u"lngPuskPrg", &MainTexts::lngPuskPrg},
    {u"lngExitPrg", &MainTexts::lngExitPrg},
    {u"lngSvernut", &MainTexts::lngSvernut},
    {u"lngRazvernut", &MainTexts::lngRazvernut},
    {u"lngRegDozAuto", &MainTexts::lngRegDozAuto},
    {u"lngRegDozHand", &MainTexts::lngRegDozHand},
    {u"lngRegDozAll", &MainTexts::lngRegDozAll},
    {u"lngAbsent", &MainTexts::lngAbsent},
    {u"lngError", &MainTexts::lngError},
    {u"lngPreview", &MainTexts::lngPreview},
    {u"lngRapName", &MainTexts::lngRapName},
    {u"lngSmena1", &MainTexts::lngSmena1},
    {u"lngSmena2", &MainTexts::lngSmena2},
    {u"lngSmena3", &MainTexts::lngSmena3},
    {u"lngRapKodm", &MainTexts::lngRapKodm},
    {u"lngRapRegm", &MainTexts::lngRapRegm},
    {u"lngRapVVes", &MainTexts::lngRapVVes},
    {u"lngRapKalosh", &MainTexts::lngRapKalosh},
    {u"lngArhLate", &MainTexts::lngArhLate},
    {u"lngDozLate", &MainTexts::lngDozLate},
    {u"lngNotWritten", &MainTexts::lngNotWritten},
    {u"lngArhError", &MainTexts::lngArhError},
    {u"lngDozError", &MainTexts::lngDozError},
    {u"lngJurError", &MainTexts::lngJurError},
    {u"lngJurNotWritten", &MainTexts::lngJurNotWritten},
    {u"lngCauseAccess", &MainTexts::lngCauseAccess},
    {u"lngCauseNoSpace", &MainTexts::lngCauseNoSpace},
    {u"lngCauseTooLarge", &MainTexts::lngCauseTooLarge},
    {u"lngCauseNotFound", &MainTexts::lngCauseNotFound},
    {u"lngCauseDamaged", &MainTexts::lngCauseDamaged},
    {u"lngCauseIo", &MainTexts::lngCauseIo},
    {u"lngCauseUnexpected", &MainTexts::lngCauseUnexpected},
    {u"lngRapError", &MainTexts::lngRapError},
    {u"lngPrintError", &MainTexts::lngPrintError},
    {u"lngCausePrinter", &MainTexts::lngCausePrinter},
    {u"lngMqttConfig", &MainTexts::lngMqttConfig},
    {u"lngMqttError", &MainTexts::lngMqttError},
    {u"lngMqttLate", &MainTexts::lngMqttLate},
    {u"lngMqttLost", &MainTexts::lngMqttLost},
    {u"lngMqttCauseNet", &MainTexts::lngMqttCauseNet},
    {u"lngMqttCauseLogin", &MainTexts::lngMqttCauseLogin},
    {u"lngMqttCauseDenied", &MainTexts::lngMqttCauseDenied},
    {u"lngMqttCauseCert", &MainTexts::lngMqttCauseCert},
    {u"lngMqttCauseState", &MainTexts::lngMqttCauseState},
}};

} // namespace

tables::FailureCauses MainTexts::causes() const
{
    // The members are passed in the order the FailureCauses aggregate takes them.
    return {lngCauseAccess,  lngCauseNoSpace, lngCauseTooLarge,  lngCauseNotFound,
            lngCauseDamaged, lngCauseIo,      lngCauseUnexpected};
}

const std::vector<CaptionKey>& mainCaptionKeys()
{
    // Built once on the first call. Each caption key is paired with the Russian text used when the
    // file lacks that key.
    static const std::vector<CaptionKey> keys{
        {QStringLiteral("mnuComands"), QStringLiteral("Функции")},
        {QStringLiteral("mnuTabZad"), QStringLiteral("Таблица заданий")},
        {QStringLiteral("mnuMnemo"), QStringLiteral("Мнемосхема")},
        {QStringLiteral("mnuHistory"), QStringLiteral("История")},
        {QStringLiteral("mnuJurnal"), QStringLiteral("Журнал работы")},
        {QStringLiteral("mnuProtocol"), QStringLiteral("Протокол")},
        {QStringLiteral("mnuRaport"), QStringLiteral("Рапорт")},
        {QStringLiteral("mnuLive"), QStringLiteral("Состояние установки")},
        {QStringLiteral("mnuService"), QStringLiteral("Сервис")},
        {QStringLiteral("mnuOptions"), QStringLiteral("Настройки...")},
        {QStringLiteral("mnuLanguage"), QStringLiteral("Язык")},
        {QStringLiteral("mnuOut"), QStringLiteral("Выход")},
        {QStringLiteral("mnuExit"), QStringLiteral("Выйти из программы")},
        {QStringLiteral("mnuHelp"), QStringLiteral("Помощь")},
        {QStringLiteral("mnuSprav"), QStringLiteral("Справка")},
        {QStringLiteral("mnuAbout"), QStringLiteral("О программе...")},
        {QStringLiteral("btnTabZad"), QStringLiteral("Таблица заданий")},
        {QStringLiteral("btnMnemo"), QStringLiteral("Мнемосхема")},
        {QStringLiteral("btnHistory"), QStringLiteral("История")},
        {QStringLiteral("btnJurnal"), QStringLiteral("Журнал работы")},
        {QStringLiteral("btnProtocol"), QStringLiteral("Протокол")},
        {QStringLiteral("btnRaport"), QStringLiteral("Рапорт")},
        {QStringLiteral("btnLive"), QStringLiteral("Установка")},
        {QStringLiteral("btnClear"), QStringLiteral("Очистить")},
        {QStringLiteral("btnAttention"), QStringLiteral("Внимание")},
        {QStringLiteral("StopPanel"), QStringLiteral("Останов")},
    };
    return keys;
}

MainLanguage loadMainLanguage(const QString& path)
{
    const platform::ProfileFile file(path);
    // Every read goes to section "Main" and returns the fallback when the file, the section or the
    // key is missing.
    auto read = [&file](const QString& key, const QString& fallback) {
        return file.value(mainSection(), key, fallback);
    };
    MainLanguage lang;
    // The field's initial value is the fallback, so an absent key keeps it.
    lang.windowName = read(QStringLiteral("MainFormAlb"), lang.windowName);
    lang.captions.reserve(mainCaptionKeys().size());
    for (const CaptionKey& key : mainCaptionKeys())
        lang.captions.emplace_back(key.name, read(key.name, key.defaultText));
    for (const TextKey& key : textKeys)
        lang.texts.*key.field = read(QString::fromUtf16(key.name), lang.texts.*key.field);
    // A file that cannot be read gives the built-in (Russian) texts, and so
    // the built-in Qt language; a readable one says its own or none.
    const QFileInfo info(path);
    if (info.isFile() && info.isReadable())
        lang.qtLanguage = read(QStringLiteral("QtLanguage"), QString()).trimmed();
    return lang;
}

QString programVersion()
{
    return QStringLiteral("1.1 (demo)");
}

QString mainWindowCaption(const QString& windowName)
{
    // A windowName of "Station" gives "Station v1.1 (demo)".
    return windowName + QStringLiteral(" v") + programVersion();
}

QStringList languageFileNames(const QString& dir, const QString& settingsFile)
{
    const QDir d(dir);
    // Compared as absolute paths, so relative and absolute spellings of the settings file match.
    // An empty settingsFile excludes nothing.
    const QString settingsPath = QFileInfo(settingsFile).absoluteFilePath();
    QStringList names;
    const QFileInfoList files =
        d.entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files) {
        if (!settingsFile.isEmpty() && f.absoluteFilePath() == settingsPath)
            continue;
        names.append(f.fileName());
    }
    return names;
}

QtTexts::QtTexts(QString translationsDir)
    : dir_(translationsDir.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                     : std::move(translationsDir))
{
}

QtTexts::~QtTexts()
{
    // The translator is removed from the application before the unique_ptr deletes it.
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
    // The default locale is the application's: give back what was there.
    if (applied_)
        QLocale::setDefault(previousDefault_);
}

void QtTexts::use(const QString& language)
{
    // Asking again for the language already applied changes nothing.
    if (applied_ && language == language_)
        return;
    // The default locale is saved only on the first call, so later calls and the destructor go
    // back to the one that was in force before any call.
    if (!applied_)
        previousDefault_ = QLocale();
    applied_ = true;
    language_ = language;

    const QLocale locale(language);
    // A name Qt does not know gives the C locale: treated as none.
    const bool known = !language.isEmpty() && locale.language() != QLocale::C;
    // An empty or unknown name restores the saved default. For example, use("") after use("de")
    // goes back to the original locale.
    QLocale::setDefault(known ? locale : previousDefault_);

    // Any earlier translator is removed first, so a switch to English or to an unknown name leaves
    // none installed.
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    // Qt's own texts are English already.
    if (!known || locale.language() == QLocale::English)
        return;
    auto translator = std::make_unique<QTranslator>();
    // Missing translations leave Qt's English texts: the program runs on.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), dir_))
        return;
    // The translator is kept only if it was installed; otherwise the unique_ptr deletes it when
    // the function returns.
    if (QCoreApplication::installTranslator(translator.get()))
        translator_ = std::move(translator);
}

} // namespace tarvok::app
