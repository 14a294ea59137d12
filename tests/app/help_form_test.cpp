// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// Help → Contents in the real main window: the operator's guide of the
// interface language in a window beside the open viewer.

#include "app/help_form.h"
#include "app/main_form.h"
#include "tests/app/workstation_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <memory>

using namespace tarvok;
using namespace tarvok::app;

namespace {

QString builtGuide()
{
    return qEnvironmentVariable("TARVOK_BUILD_DIR") + QStringLiteral("/guide");
}

QString shippedLanguage(const QString& name)
{
    return qEnvironmentVariable("TARVOK_SOURCE_DIR") + QStringLiteral("/lang/") + name;
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A guide folder holding only the given languages of the built guide.
bool copyGuide(const QString& to, const QStringList& languages)
{
    for (const QString& lang : languages)
        if (!QDir(to).mkpath(lang) ||
            !QFile::copy(builtGuide() + u'/' + lang + QStringLiteral("/index.html"),
                         to + u'/' + lang + QStringLiteral("/index.html")))
            return false;
    return true;
}

QSet<QString> matches(const QString& text, const QString& pattern)
{
    QSet<QString> found;
    const QRegularExpression re(pattern);
    for (auto it = re.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured(1));
    return found;
}

} // namespace

class HelpFormTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void guideOfTheLanguageBesideTheViewer_data();
    void guideOfTheLanguageBesideTheViewer();
    void oneWindowFollowsTheLanguageAndEscapeClosesIt();
    void noGuideAnywhereIsSaidInTheLanguage();
    void menusKeepTheirItemsAndKeys();
    void everyGuideIsCompleteAndItsLinksLand_data();
    void everyGuideIsCompleteAndItsLinksLand();

private:
    // Starts the workstation with language (a shipped file name, or
    // "name=content" for a file of the test's own) in its working folder.
    void start(const QString& language);
    THelpForm* openHelp();
    std::vector<THelpForm*> helpWindows() const;

    QTemporaryDir systemData; // stands for the system's data folders
    std::unique_ptr<testing::Workstation> station;
    TMainFormAlb* form = nullptr;
};

void HelpFormTest::initTestCase()
{
    QVERIFY(QFile::exists(builtGuide() + QStringLiteral("/ru/index.html")));
    // An installed package's guide must not stand in for a missing one.
    qputenv("XDG_DATA_HOME", systemData.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_DATA_DIRS", systemData.filePath(QStringLiteral("dirs")).toUtf8());
}

void HelpFormTest::init()
{
    qputenv("TARVOK_GUIDE_DIR", builtGuide().toUtf8());
    station = std::make_unique<testing::Workstation>();
}

void HelpFormTest::cleanup()
{
    form = nullptr;
    station.reset();
    qunsetenv("TARVOK_GUIDE_DIR");
}

void HelpFormTest::start(const QString& language)
{
    QString chosen = language;
    if (language.contains(u'=')) {
        chosen = language.section(u'=', 0, 0);
        QFile f(station->workPath(chosen));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(language.section(u'=', 1).toUtf8());
    } else if (!language.isEmpty()) {
        QVERIFY(QFile::copy(shippedLanguage(language), station->workPath(language)));
    }
    form = station->start(chosen);
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

std::vector<THelpForm*> HelpFormTest::helpWindows() const
{
    std::vector<THelpForm*> open;
    for (THelpForm* w : form->findChildren<THelpForm*>())
        if (w->isVisible())
            open.push_back(w);
    return open;
}

THelpForm* HelpFormTest::openHelp()
{
    form->findChild<QAction*>(QStringLiteral("mnuSprav"))->trigger();
    const auto open = helpWindows();
    return open.size() == 1 ? open.front() : nullptr;
}

void HelpFormTest::guideOfTheLanguageBesideTheViewer_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("guides"); // languages in the guide folder; empty: all built
    QTest::addColumn<QString>("shown");      // language folder of the guide shown
    QTest::addColumn<QString>("title");

    const QString ru = QStringLiteral("Руководство оператора");
    const QString en = QStringLiteral("Operator's guide");
    const auto s = [](const char16_t* text) { return QString::fromUtf16(text); };
    const QStringList all;
    QTest::newRow("no language chosen") << QString() << all << s(u"ru") << ru;
    QTest::newRow("Russian") << s(u"Russian.ini") << all << s(u"ru") << ru;
    QTest::newRow("English") << s(u"English.ini") << all << s(u"en") << en;
    QTest::newRow("Ukrainian") << s(u"Ukrainian.ini") << all << s(u"uk")
                               << s(u"Посібник оператора");
    QTest::newRow("English guide missing")
        << s(u"English.ini") << QStringList{s(u"ru"), s(u"uk")} << s(u"ru") << ru;
    QTest::newRow("a language with no guide")
        << s(u"Deutsch.ini=[Main]\nmnuSprav=Inhalt\nlngHelpGuide=de\n") << all << s(u"ru") << ru;
    QTest::newRow("a file without the key")
        << s(u"Custom.ini=[Main]\nmnuSprav=Help\n") << all << s(u"ru") << ru;
    // Only a plain tag names a folder: nothing outside the guide is opened.
    QTest::newRow("a path for a language")
        << s(u"Odd.ini=[Main]\nlngHelpGuide=../guide/en\n") << all << s(u"ru") << ru;
}

void HelpFormTest::guideOfTheLanguageBesideTheViewer()
{
    QFETCH(QString, language);
    QFETCH(QStringList, guides);
    QFETCH(QString, shown);
    QFETCH(QString, title);
    QTemporaryDir folder;
    QString guideDir = builtGuide();
    if (!guides.isEmpty()) {
        QVERIFY(copyGuide(folder.path(), guides));
        guideDir = folder.path();
        qputenv("TARVOK_GUIDE_DIR", guideDir.toUtf8());
    }
    start(language);

    // The journal is open: reading the guide must not close it.
    form->runCommand(Command::Jurnal);
    QCOMPARE(form->mdiArea()->subWindowList().size(), 1);
    QWidget* viewer = form->mdiArea()->subWindowList().first()->widget();

    THelpForm* help = openHelp();
    QVERIFY(help);
    QVERIFY(help->isWindow());
    QVERIFY(!help->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(form->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(form->mdiArea()->subWindowList().first()->widget(), viewer);

    const QString file = QDir(guideDir).filePath(shown + QStringLiteral("/index.html"));
    QCOMPARE(help->guideShown(), file);
    QCOMPARE(help->browser()->source(), QUrl::fromLocalFile(file));
    QCOMPARE(help->windowTitle(), title);
    // The page itself, not a message: the shift table is in every language.
    QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("22:00")));
    QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("07")));
}

void HelpFormTest::oneWindowFollowsTheLanguageAndEscapeClosesIt()
{
    QVERIFY(QFile::copy(shippedLanguage(QStringLiteral("English.ini")),
                        station->workPath(QStringLiteral("English.ini"))));
    start(QStringLiteral("Russian.ini"));
    THelpForm* help = openHelp();
    QVERIFY(help);
    QCOMPARE(help->windowTitle(), QStringLiteral("Руководство оператора"));

    // A link followed, then the menu again: the same window at the same page.
    help->browser()->setSource(QUrl(QStringLiteral("#shift")));
    const QUrl reading = help->browser()->source();
    QCOMPARE(openHelp(), help);
    QCOMPARE(help->browser()->source(), reading);
    QVERIFY(help->findChild<QAction*>(QStringLiteral("btnBack"))->isEnabled());

    // After a language switch the open window shows the new language's guide.
    QAction* english = nullptr;
    for (QAction* a : form->findChild<QMenu*>(QStringLiteral("mnuLanguage"))->actions())
        if (a->data().toString() == QStringLiteral("English.ini"))
            english = a;
    QVERIFY(english);
    english->trigger();
    QCOMPARE(openHelp(), help);
    QCOMPARE(help->windowTitle(), QStringLiteral("Operator's guide"));
    QVERIFY(help->guideShown().endsWith(QStringLiteral("/en/index.html")));
    QVERIFY(!help->findChild<QAction*>(QStringLiteral("btnBack"))->isEnabled());

    // The offscreen platform leaves the main window active; a window
    // manager gives the new window the focus.
    QApplication::setActiveWindow(help);
    help->browser()->setSource(QUrl(QStringLiteral("#lost")));
    const struct {
        QKeyCombination key;
        const char* section; // where the guide is shown afterwards; "" its top
    } moves[] = {{Qt::ALT | Qt::Key_Left, ""},
                 {Qt::ALT | Qt::Key_Right, "lost"},
                 {Qt::ALT | Qt::Key_Home, ""}};
    for (const auto& m : moves) {
        QTest::keyClick(help->browser(), m.key.key(), m.key.keyboardModifiers());
        QCOMPARE(help->browser()->source().fragment(), QString::fromLatin1(m.section));
    }
    QTest::keyClick(help->browser(), Qt::Key_Escape);
    QVERIFY(helpWindows().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form->findChildren<THelpForm*>().isEmpty());
    // Closed is gone: the menu makes a new one.
    QVERIFY(openHelp());
}

void HelpFormTest::noGuideAnywhereIsSaidInTheLanguage()
{
    QTemporaryDir empty;
    qputenv("TARVOK_GUIDE_DIR", empty.path().toUtf8());
    start(QStringLiteral("English.ini"));
    THelpForm* help = openHelp();
    QVERIFY(help);
    QVERIFY(help->guideShown().isEmpty());
    QCOMPARE(help->windowTitle(), QStringLiteral("Contents"));
    const QString text = help->browser()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("Contents not found")), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(empty.path())), qPrintable(text));
}

void HelpFormTest::menusKeepTheirItemsAndKeys()
{
    start(QString());
    auto* mnuHelp = form->findChild<QMenu*>(QStringLiteral("mnuHelp"));
    QVERIFY(mnuHelp);
    QCOMPARE(mnuHelp->title(), QStringLiteral("Помощь"));
    QStringList items;
    for (QAction* a : mnuHelp->actions())
        items << a->objectName() + u'=' + a->text();
    QCOMPARE(items, (QStringList{QStringLiteral("mnuSprav=Справка"),
                                 QStringLiteral("mnuAbout=О программе...")}));
    QVERIFY(openHelp());

    // F1 stays the task table's key, with the help window open too.
    QStringList onF1;
    for (QAction* a : form->findChildren<QAction*>())
        if (a->shortcut() == QKeySequence(Qt::Key_F1))
            onF1 << a->objectName();
    QCOMPARE(onF1, QStringList{QStringLiteral("mnuTabZad")});
    QVERIFY(form->findChild<QAction*>(QStringLiteral("mnuSprav"))->shortcut().isEmpty());
}

void HelpFormTest::everyGuideIsCompleteAndItsLinksLand_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("ru") << QStringLiteral("ru");
    QTest::newRow("en") << QStringLiteral("en");
    QTest::newRow("uk") << QStringLiteral("uk");
}

void HelpFormTest::everyGuideIsCompleteAndItsLinksLand()
{
    QFETCH(QString, language);
    const QString page = readAll(builtGuide() + u'/' + language + QStringLiteral("/index.html"));
    QVERIFY(!page.isEmpty());
    const QString anchor = QStringLiteral("<a name=\"([^\"]+)\"");
    const QSet<QString> targets = matches(page, anchor);
    const QSet<QString> links = matches(page, QStringLiteral("href=\"#([^\"]+)\""));
    QVERIFY(!links.isEmpty());
    // Every link lands, and a translation has every section of the reference.
    QVERIFY2(targets.contains(links), qPrintable(QStringList(links.values()).join(u' ')));
    const QString reference = readAll(builtGuide() + QStringLiteral("/ru/index.html"));
    QCOMPARE(targets, matches(reference, anchor));
    QVERIFY(matches(page, QStringLiteral("href=\"(?!#)([^\"]+)\"")).isEmpty());

    // The browser finds each of them: following a link scrolls to it.
    QTextBrowser browser;
    browser.resize(400, 300);
    browser.setSource(
        QUrl::fromLocalFile(builtGuide() + u'/' + language + QStringLiteral("/index.html")));
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    browser.setSource(QUrl(QStringLiteral("#help")));
    QVERIFY(browser.verticalScrollBar()->value() > 0);
}

QTEST_MAIN(HelpFormTest)
#include "help_form_test.moc"
