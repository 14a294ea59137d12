// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/language.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace tarvok::app {
namespace {

// Each test gets its own fresh temporary directory, and every file the test writes goes into it.
class LanguageFile : public ::testing::Test {
protected:
    // Writes the bytes to a file in the temporary directory and returns its path. A failed open is
    // only a non-fatal expectation, so the path is returned all the same.
    QString write(const char* name, const QByteArray& bytes) const
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Copies the captions into a std::map so that tests can look them up by name. at() throws for
    // a name that is not there, and googletest reports that as a failure.
    static std::map<QString, QString> captions(const MainLanguage& lang)
    {
        return {lang.captions.begin(), lang.captions.end()};
    }

    QTemporaryDir dir;
};

TEST_F(LanguageFile, NoFileGivesEveryBuiltInText)
{
    // No language chosen: ProgramDir + separator + "" names the directory.
    const MainLanguage lang = loadMainLanguage(dir.path() + QDir::separator());
    EXPECT_EQ(mainWindowCaption(lang.windowName), QStringLiteral("Водозабор №4 v1.1 (demo)"));
    const auto c = captions(lang);
    // One entry per caption key: nothing is added and nothing is missing.
    EXPECT_EQ(c.size(), mainCaptionKeys().size());
    EXPECT_EQ(c.at(QStringLiteral("mnuExit")), QStringLiteral("Выйти из программы"));
    EXPECT_EQ(c.at(QStringLiteral("StopPanel")), QStringLiteral("Останов"));
    EXPECT_EQ(lang.texts.lngPuskPrg, QStringLiteral("Запуск программы"));
    EXPECT_EQ(lang.texts.lngRazvernut, QStringLiteral("Развернуть"));
}

TEST_F(LanguageFile, OneKeyInCapitalsWithBlanksChangesOnlyThatText)
{
    const MainLanguage lang = loadMainLanguage(write("English.ini", "[Main]\n  MNUEXIT = Exit\n"));
    // A default-constructed MainLanguage holds the built-in texts, which the keys left out of the
    // file must keep.
    const MainLanguage builtIn;
    for (const CaptionKey& key : mainCaptionKeys()) {
        const QString expected =
            key.name == QStringLiteral("mnuExit") ? QStringLiteral("Exit") : key.defaultText;
        EXPECT_EQ(captions(lang).at(key.name), expected) << key.name.toStdString();
    }
    EXPECT_EQ(mainWindowCaption(lang.windowName), QStringLiteral("Водозабор №4 v1.1 (demo)"));
    EXPECT_EQ(lang.texts.lngSviazBad, builtIn.texts.lngSviazBad);
    EXPECT_EQ(lang.texts.lngRapKalosh, builtIn.texts.lngRapKalosh);
}

// The mnuAbout under [Option] must not count, since only [Main] is read. An empty value replaces
// the built-in text with an empty one instead of falling back to it. MainFormAlb sets the window
// name, and mainWindowCaption appends " v1.1 (demo)" to it.
TEST_F(LanguageFile, EmptyValueGivesEmptyTextAndOtherSectionsAreIgnored)
{
    const MainLanguage lang = loadMainLanguage(
        write("x.ini", "[Option]\nmnuAbout=wrong\n[Main]\nmnuAbout=\nMainFormAlb=Intake 4\n"
                       "lngError=Error\n"));
    EXPECT_EQ(captions(lang).at(QStringLiteral("mnuAbout")), QString());
    EXPECT_EQ(mainWindowCaption(lang.windowName), QStringLiteral("Intake 4 v1.1 (demo)"));
    EXPECT_EQ(lang.texts.lngError, QStringLiteral("Error"));
}

TEST_F(LanguageFile, Cp1251FileIsDecoded)
{
    // "Выход" in code page 1251, as files of existing installations hold it.
    const MainLanguage lang =
        loadMainLanguage(write("ru.ini", "[Main]\nmnuOut=\xC2\xFB\xF5\xEE\xE4\n"));
    EXPECT_EQ(captions(lang).at(QStringLiteral("mnuOut")), QStringLiteral("Выход"));
}

// The expected order Deutsch.INI, English.ini, russian.ini holds under plain code-point order too,
// because 'D' < 'E' < 'r'.
TEST_F(LanguageFile, MenuListsIniFilesSortedWithoutTheSettingsFile)
{
    write("russian.ini", "");
    write("English.ini", "");
    write("Deutsch.INI", "");
    write("notes.txt", "");
    const QString settings = write("tarvok.ini", "[Data]\n");
    // A directory whose name ends in .ini must not be listed.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
    EXPECT_EQ(languageFileNames(dir.path(), settings),
              (QStringList{QStringLiteral("Deutsch.INI"), QStringLiteral("English.ini"),
                           QStringLiteral("russian.ini")}));
    // The settings path points elsewhere, so tarvok.ini counts as a language file here:
    // Deutsch.INI, English.ini, russian.ini and tarvok.ini make 4.
    EXPECT_EQ(
        languageFileNames(dir.path(), dir.filePath(QStringLiteral("elsewhere/tarvok.ini"))).size(),
        4);
}

// "ru" comes only with the built-in texts, whether no file is chosen or the chosen file is gone. A
// file sets the Qt language only through [Main], and there the key ignores case and the value is
// trimmed, so " uk " gives "uk".
TEST_F(LanguageFile, QtLanguageIsTheFilesOwnAndRussianOnlyForTheBuiltInTexts)
{
    struct Case {
        const char* name;
        QString path;
        const char* expected;
    } cases[] = {
        {"no language chosen", dir.path() + QDir::separator(), "ru"},
        {"a file gone since the start", dir.filePath(QStringLiteral("Gone.ini")), "ru"},
        {"a file naming none", write("Plain.ini", "[Main]\nmnuExit=Exit\n"), ""},
        {"a file naming one", write("Ukr.ini", "[Main]\n  qtlanguage = uk \n"), "uk"},
        {"named in another section", write("Other.ini", "[RapDlg]\nQtLanguage=uk\n"), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadMainLanguage(c.path).qtLanguage, QString::fromLatin1(c.expected)) << c.name;
}

TEST_F(LanguageFile, EmptyDirectoryListsNothing)
{
    // An empty directory lists nothing, even with no settings path given.
    EXPECT_TRUE(languageFileNames(dir.path(), QString()).isEmpty());
}

} // namespace
} // namespace tarvok::app
