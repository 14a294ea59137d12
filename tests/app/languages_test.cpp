// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/language.h"
#include "app/main_form.h"
#include "archive/history_chart.h"
#include "platform/profile.h"
#include "tests/app/workstation_fixture.h"
#include "tests/support/modal_windows.h"
#include "widgets/date_edit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QListView>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <algorithm>
#include <functional>
#include <memory>

using namespace tarvok;
using namespace tarvok::app;

namespace {

struct Key {
    QString section;
    QString name;
    QString value;
};

// The sections and keys of a language file, in file order. Only what the
// shipped files use: "[Section]" lines, "key=value" lines, ';' comments.
std::vector<Key> keysOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::vector<Key> keys;
    QString section;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            keys.push_back({section, line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return keys;
}

// The %1, %2 ... of a text, in order.
QStringList placeholders(const QString& text)
{
    QStringList found;
    static const QRegularExpression marker(QStringLiteral("%[0-9]+"));
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found.append(it.next().captured());
    return found;
}

bool isUtf8File(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(f.readAll());
    return !text.isEmpty() && !utf8.hasError();
}

QString shippedFile(const QString& name)
{
    return qEnvironmentVariable("TARVOK_SOURCE_DIR") + QStringLiteral("/lang/") + name;
}

// One text a window shows, with where it is shown.
struct Shown {
    QString where;
    QString text;
    bool fixed = false; // a built-in text that no language file sets
};

bool insideObjectNamed(const QWidget* w, const QString& name)
{
    for (; w; w = w->parentWidget())
        if (w->objectName() == name)
            return true;
    return false;
}

// Texts the windows' designs fix in Russian whatever the language: the
// mimic's diagram (every indicator, value and alarm text is part of its
// layout; only its caption and close button are language texts), the task
// table's pump panels and its hidden bunker-exclusion group, the settings
// dialog's pause group, and the about window, which has no language texts.
bool fixedByDesign(const QWidget* w)
{
    const QString name = w->objectName();
    if (insideObjectNamed(w, QStringLiteral("MnemoForm")))
        return name != QStringLiteral("btnClose") && name != QStringLiteral("MnemoForm");
    if (insideObjectNamed(w, QStringLiteral("AboutBox")))
        return true;
    if (insideObjectNamed(w, QStringLiteral("OptForm")))
        return name == QStringLiteral("GroupBox1") || name == QStringLiteral("Label1");
    if (insideObjectNamed(w, QStringLiteral("TableForm"))) {
        const QWidget* p = w->parentWidget();
        return name.startsWith(QStringLiteral("labPump")) || name == QStringLiteral("panCnt2") ||
               name.startsWith(QStringLiteral("chkPB")) ||
               (p && p->objectName().startsWith(QStringLiteral("panPump")) &&
                qobject_cast<const QLabel*>(w));
    }
    return false;
}

QString pathOf(const QWidget* w, const QWidget* root)
{
    QStringList names;
    for (; w && w != root->parentWidget(); w = w->parentWidget())
        names.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                : w->objectName());
    return names.join(u'/');
}

void addModelTexts(const QAbstractItemView* view, const QString& where, bool fixed,
                   QList<Shown>& out)
{
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    for (int c = 0; c < model->columnCount(); ++c)
        out.append({where + QStringLiteral(" column %1").arg(c),
                    model->headerData(c, Qt::Horizontal).toString(), fixed});
    // Lists show texts of the program (the event strip); grids show file
    // contents, which no language sets.
    if (qobject_cast<const QListView*>(view))
        for (int r = 0; r < model->rowCount(); ++r)
            out.append({where + QStringLiteral(" row %1").arg(r),
                        model->index(r, 0).data().toString(), fixed});
}

// Every text the window and its children show: titles, captions, group
// titles, menu and action texts, list items, column titles, chart titles,
// tool tips.
// Hidden widgets count: their texts are loaded all the same.
QList<Shown> textsOf(QWidget* root)
{
    QList<Shown> out;
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        const QString where = pathOf(w, root);
        const bool fixed = fixedByDesign(w);
        if (w == root || w->isWindow())
            out.append({where + QStringLiteral(" title"), w->windowTitle(), fixed});
        if (auto* l = qobject_cast<QLabel*>(w))
            out.append({where, l->text(), fixed});
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            out.append({where, b->text(), fixed});
        if (auto* g = qobject_cast<QGroupBox*>(w))
            out.append({where, g->title(), fixed});
        if (auto* m = qobject_cast<QMenu*>(w))
            out.append({where, m->title(), fixed});
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                out.append({where + QStringLiteral(" item %1").arg(i), c->itemText(i), fixed});
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && !qobject_cast<QHeaderView*>(w))
            addModelTexts(v, where, fixed, out);
        if (auto* chart = qobject_cast<archive::HistoryChart*>(w)) {
            out.append({where + QStringLiteral(" title"), chart->title(), fixed});
            out.append({where + QStringLiteral(" bottom axis"), chart->bottomAxisTitle(), fixed});
            out.append({where + QStringLiteral(" left axis"), chart->leftAxisTitle(), fixed});
            for (int i = 0; i < archive::HistoryChart::SeriesCount; ++i)
                out.append({where + QStringLiteral(" series %1").arg(i + 1), chart->seriesTitle(i),
                            fixed});
        }
        out.append({where + QStringLiteral(" tool tip"), w->toolTip(), fixed});
    }
    for (QAction* a : root->findChildren<QAction*>()) {
        out.append({QStringLiteral("action ") + a->objectName(), a->text(), false});
        out.append({QStringLiteral("action ") + a->objectName() + QStringLiteral(" tool tip"),
                    a->toolTip(), false});
    }
    return out;
}

// Runs open (which shows a modal window and returns when it is closed) and
// takes the texts of each modal window while it is up.
QList<Shown> textsOfModal(const std::function<void()>& open, bool* seen)
{
    QList<Shown> texts;
    *seen = false;
    tarvok::testing::ModalWatcher<> watcher([&](QWidget* modal) {
        QCoreApplication::processEvents(); // activation loads some dialogs' texts
        texts += textsOf(modal);
        *seen = true;
    });
    open();
    return texts;
}

bool hasCyrillic(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    return false;
}

// Letters of Russian that Ukrainian does not have.
bool hasRussianOnlyLetter(const QString& s)
{
    static const QString letters = QStringLiteral("ыЫэЭъЪёЁ");
    for (QChar c : s)
        if (letters.contains(c))
            return true;
    return false;
}

// Texts that read the same in Ukrainian as in Russian; any other Russian
// text in the Ukrainian file or windows is left untranslated.
const QStringList& sameInUkrainian()
{
    static const QStringList same{
        QStringLiteral("COM-порт"),    QStringLiteral("Мнемосхема"),
        QStringLiteral("Протокол"),    QStringLiteral("Рапорт"),
        QStringLiteral("Рапорт за"),   QStringLiteral("Насос"),
        QStringLiteral("Дозатор"),     QStringLiteral("Дата"),
        QStringLiteral("Дата:"),       QStringLiteral("до"),
        QStringLiteral("А"),           QStringLiteral("1 - Кокс"),
        QStringLiteral("5 - Кварцит"), QStringLiteral("не записано: %1"),
        QStringLiteral("Установка"),   QStringLiteral("Дозатор %1"),
        QStringLiteral("%1, %2 кг"),
    };
    return same;
}

struct Commanded {
    const char* name;
    Command command;
};

const Commanded childCommands[] = {
    {"task table", Command::TabZad},        {"mimic", Command::Mnemo},
    {"history", Command::History},          {"journal viewer", Command::Jurnal},
    {"protocol viewer", Command::Protocol}, {"live view", Command::Live},
};

struct ModalCommand {
    const char* window;
    const char* button;
    const char* name;
};

const ModalCommand viewerModals[] = {
    {"JurnalForm", "btnPrint", "journal's no-day message"},
    {"ProtocolForm", "btnPrint", "protocol's no-day message"},
    {"ProtocolForm", "btnOpen", "report preview"},
};

} // namespace

// The shipped language files are complete, and a user who chooses one sees
// no window left with a built-in Russian text.
class LanguagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyKeyOfTheReferenceIsPresent_data();
    void everyKeyOfTheReferenceIsPresent();
    void referenceFileHoldsTheBuiltInTexts();
    void everyShownTextHasItsKeyInTheReference();
    void windowsShowNoBuiltInRussian_data();
    void windowsShowNoBuiltInRussian();
    void fileNameWithAmpersand();
    void writeFailuresKeepTheirCauseInTheJournal_data();
    void writeFailuresKeepTheirCauseInTheJournal();
    void qtTextsFollowTheInterfaceLanguage_data();
    void qtTextsFollowTheInterfaceLanguage();
    void switchingRetranslatesQtTexts();
    void missingQtTranslationsLeaveQtInEnglish_data();
    void missingQtTranslationsLeaveQtInEnglish();

private:
    void start(const QString& language);
    // Every window of the program opened in turn with the chosen language:
    // main window, child windows, dialogs, attention window, about window.
    QList<Shown> textsOfEveryWindow(QStringList* covered);

    // The Yes and No of the task table's question, as the operator sees
    // them (no accelerator marks).
    QStringList questionButtons();
    // The calendar of the history window's date editor, which is left open.
    QCalendarWidget* historyCalendar();

    std::vector<Key> reference;
    std::unique_ptr<app::testing::Workstation> station;
    TMainFormAlb* form = nullptr;
};

void LanguagesTest::initTestCase()
{
    reference = keysOf(shippedFile(QStringLiteral("Russian.ini")));
    QVERIFY2(!reference.empty(), "lang/Russian.ini is missing or empty");
    QVERIFY(isUtf8File(shippedFile(QStringLiteral("Russian.ini"))));
}

void LanguagesTest::init()
{
    station = std::make_unique<app::testing::Workstation>();
}

void LanguagesTest::cleanup()
{
    form = nullptr;
    station.reset();
}

void LanguagesTest::start(const QString& language)
{
    form = station->start(language);
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

QList<Shown> LanguagesTest::textsOfEveryWindow(QStringList* covered)
{
    QList<Shown> texts = textsOf(form);
    covered->append(QStringLiteral("main window"));

    for (const Commanded& c : childCommands) {
        if (!form->hasChildFactory(c.command))
            continue;
        form->runCommand(c.command);
        const auto subs = form->mdiArea()->subWindowList();
        if (subs.size() != 1 || !subs.first()->widget())
            continue;
        QWidget* child = subs.first()->widget();
        texts += textsOf(child);
        covered->append(QString::fromLatin1(c.name));
        // What the viewers open with no day chosen: the message that none is
        // chosen, and the report preview for a saved report.
        for (const ModalCommand& m : viewerModals) {
            auto* button = child->findChild<QAbstractButton*>(QString::fromLatin1(m.button));
            if (child->objectName() != QString::fromLatin1(m.window) || !button)
                continue;
            bool seen = false;
            texts += textsOfModal([button] { button->click(); }, &seen);
            if (seen)
                covered->append(QString::fromLatin1(m.name));
        }
    }
    form->closeChildren();

    bool seen = false;
    if (form->hasChildFactory(Command::Raport)) {
        texts += textsOfModal([this] { form->runCommand(Command::Raport); }, &seen);
        if (seen)
            covered->append(QStringLiteral("shift report dialog"));
    }
    texts += textsOfModal([this] { form->runCommand(Command::Options); }, &seen);
    if (seen)
        covered->append(QStringLiteral("settings dialog"));
    texts += textsOfModal(
        [this] { form->findChild<QAction*>(QStringLiteral("mnuAbout"))->trigger(); }, &seen);
    if (seen)
        covered->append(QStringLiteral("about window"));

    form->btnAttentionClick();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("AttentionForm") && w->isVisible()) {
            texts += textsOf(w);
            covered->append(QStringLiteral("attention window"));
        }
    }
    return texts;
}

void LanguagesTest::everyKeyOfTheReferenceIsPresent_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("sameAsReference"); // values that need no translation
    QTest::newRow("English") << QStringLiteral("English.ini") << QStringList{};
    QTest::newRow("Ukrainian") << QStringLiteral("Ukrainian.ini") << sameInUkrainian();
}

void LanguagesTest::everyKeyOfTheReferenceIsPresent()
{
    QFETCH(QString, file);
    QFETCH(QStringList, sameAsReference);
    const QString path = shippedFile(file);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    // One stray byte and the whole file is read as code page 1251.
    QVERIFY(isUtf8File(path));
    // Read the way the program reads it: a key it cannot find is missing,
    // whatever the file seems to hold.
    const platform::ProfileFile profile(path);
    const QString absent = QStringLiteral("\x01missing");
    QStringList missing;
    QStringList empty;
    QStringList untranslated;
    QStringList wrongPlaceholders; // the program fills %1 with a number
    for (const Key& k : reference) {
        const QString value = profile.value(k.section, k.name, absent);
        const QString name = k.section + u'/' + k.name;
        if (value == absent)
            missing.append(name);
        else if (value.isEmpty() != k.value.isEmpty())
            empty.append(name);
        else if (!value.isEmpty() && value == k.value && !sameAsReference.contains(value))
            untranslated.append(name);
        if (value != absent && placeholders(value) != placeholders(k.value))
            wrongPlaceholders.append(name);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing: ") + missing.join(u' ')));
    QVERIFY2(empty.isEmpty(), qPrintable(QStringLiteral("left empty: ") + empty.join(u' ')));
    QVERIFY2(wrongPlaceholders.isEmpty(),
             qPrintable(QStringLiteral("placeholders differ: ") + wrongPlaceholders.join(u' ')));
    QVERIFY2(untranslated.isEmpty(),
             qPrintable(QStringLiteral("the Russian text kept: ") + untranslated.join(u' ')));

    // A key the reference does not know is a misspelt one: its text would
    // never be shown.
    QStringList unknown;
    for (const Key& k : keysOf(path)) {
        const bool known = std::any_of(reference.begin(), reference.end(), [&k](const Key& r) {
            return r.section.compare(k.section, Qt::CaseInsensitive) == 0 &&
                   r.name.compare(k.name, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            unknown.append(k.section + u'/' + k.name);
    }
    QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("unknown: ") + unknown.join(u' ')));
}

void LanguagesTest::referenceFileHoldsTheBuiltInTexts()
{
    // Every window as it shows itself with no language chosen, and with the
    // reference file: the same texts in the same places. The file lies in
    // the working directory both times, so both language menus list it.
    QVERIFY(QFile::copy(shippedFile(QStringLiteral("Russian.ini")),
                        station->workPath(QStringLiteral("Russian.ini"))));
    QStringList coveredBuiltIn;
    start(QString());
    const QList<Shown> builtIn = textsOfEveryWindow(&coveredBuiltIn);
    cleanup();
    init();

    QVERIFY(QFile::copy(shippedFile(QStringLiteral("Russian.ini")),
                        station->workPath(QStringLiteral("Russian.ini"))));
    QStringList covered;
    start(QStringLiteral("Russian.ini"));
    const QList<Shown> withFile = textsOfEveryWindow(&covered);
    QCOMPARE(covered, coveredBuiltIn);
    QCOMPARE(withFile.size(), builtIn.size());
    // Event strip lines start with their date and time.
    const auto shownText = [](const Shown& s) {
        return s.where.contains(QStringLiteral("lstAvaria row"))
                   ? s.text.section(QStringLiteral("  "), 2)
                   : s.text;
    };
    for (qsizetype i = 0; i < builtIn.size(); ++i) {
        QCOMPARE(withFile[i].where, builtIn[i].where);
        QVERIFY2(shownText(withFile[i]) == shownText(builtIn[i]),
                 qPrintable(builtIn[i].where + QStringLiteral(": built in \"") + builtIn[i].text +
                            QStringLiteral("\", file \"") + withFile[i].text + u'"'));
    }
}

void LanguagesTest::everyShownTextHasItsKeyInTheReference()
{
    // A file with every key of the reference, each value a Latin marker
    // (placeholders kept): a Russian text still shown is one whose key the
    // reference lacks, so no translation could ever replace it.
    QFile marked(station->workPath(QStringLiteral("Marked.ini")));
    QVERIFY(marked.open(QIODevice::WriteOnly));
    QString section;
    for (const Key& k : reference) {
        if (k.section != section) {
            section = k.section;
            marked.write((u'[' + section + QStringLiteral("]\n")).toUtf8());
        }
        // Qt's own texts and calendar names in English whatever the system's
        // language: they come from Qt, by the language this key names.
        const QString value = k.name == QStringLiteral("QtLanguage")
                                  ? QStringLiteral("en")
                                  : QStringLiteral("<%1/%2>").arg(k.section, k.name) + u' ' +
                                        placeholders(k.value).join(u' ');
        marked.write((k.name + u'=' + value + u'\n').toUtf8());
    }
    marked.close();

    start(QStringLiteral("Marked.ini"));
    QStringList covered;
    QStringList russian;
    for (const Shown& s : textsOfEveryWindow(&covered))
        if (!s.fixed && hasCyrillic(s.text))
            russian.append(s.where + QStringLiteral(": ") + s.text);
    QVERIFY2(russian.isEmpty(), qPrintable(QStringLiteral("no key in Russian.ini:\n  ") +
                                           russian.join(QStringLiteral("\n  "))));
}

void LanguagesTest::windowsShowNoBuiltInRussian_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("English") << QStringLiteral("English.ini");
    QTest::newRow("Ukrainian") << QStringLiteral("Ukrainian.ini");
}

void LanguagesTest::windowsShowNoBuiltInRussian()
{
    QFETCH(QString, file);
    const bool english = file == QStringLiteral("English.ini");
    QVERIFY(QFile::copy(shippedFile(file), station->workPath(file)));

    // Russian texts that Ukrainian does not share: whole texts and the
    // pieces built texts start with ("Водозабор №4" + " v1.1 (demo)").
    QStringList russianOnly;
    if (!english)
        for (const Key& k : reference)
            if (!k.value.isEmpty() && !sameInUkrainian().contains(k.value))
                russianOnly.append(k.value);

    start(file);
    QStringList covered;
    const QList<Shown> texts = textsOfEveryWindow(&covered);
    qInfo("%s: windows covered: %s", qPrintable(file),
          qPrintable(covered.join(QStringLiteral(", "))));
    QVERIFY(covered.contains(QStringLiteral("settings dialog")));
    QVERIFY(covered.contains(QStringLiteral("attention window")));

    QStringList russian;
    for (const Shown& s : texts) {
        if (s.fixed || s.text.isEmpty())
            continue;
        bool left = english ? hasCyrillic(s.text) : hasRussianOnlyLetter(s.text);
        for (const QString& r : russianOnly)
            left = left || s.text == r || s.text.startsWith(r + u' ');
        if (left)
            russian.append(s.where + QStringLiteral(": ") + s.text);
    }
    QVERIFY2(russian.isEmpty(), qPrintable(QStringLiteral("left in Russian:\n  ") +
                                           russian.join(QStringLiteral("\n  "))));
}

void LanguagesTest::fileNameWithAmpersand()
{
    QFile lang(station->workPath(QStringLiteral("R&D.ini")));
    QVERIFY(lang.open(QIODevice::WriteOnly));
    lang.write("[Main]\nmnuExit=Leave\n");
    lang.close();
    start(QString());
    QAction* item = form->findChild<QAction*>(QStringLiteral("mnuLang1"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("R&&D.ini")); // shown as "R&D.ini", no accelerator
    item->trigger();
    QCOMPARE(station->dm().settings().Language, QStringLiteral("R&D.ini"));
    QVERIFY(item->isChecked());
    QCOMPARE(form->findChild<QAction*>(QStringLiteral("mnuExit"))->text(), QStringLiteral("Leave"));
}

QTEST_MAIN(LanguagesTest)
void LanguagesTest::writeFailuresKeepTheirCauseInTheJournal_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("built-in") << QString();
    for (const char* name : {"Russian.ini", "English.ini", "Ukrainian.ini"})
        QTest::newRow(name) << shippedFile(QString::fromLatin1(name));
}

void LanguagesTest::writeFailuresKeepTheirCauseInTheJournal()
{
    // Every failure text with every cause, as the journal's REC_STR C(90)
    // stores it: nothing of it may be cut, least of all the cause.
    QFETCH(QString, file);
    const MainTexts t = loadMainLanguage(file.isEmpty() ? QDir::tempPath() : file).texts;
    const QString name = QStringLiteral("doz_2026_12_11.dbf");
    QStringList tooLong;
    for (const QString& failed : {t.lngArhError, t.lngDozError, t.lngJurError}) {
        for (const QString& cause :
             {t.lngCauseAccess, t.lngCauseNoSpace, t.lngCauseTooLarge, t.lngCauseNotFound,
              t.lngCauseDamaged, t.lngCauseIo, t.lngCauseUnexpected}) {
            const QString text = failed.arg(cause, name);
            QVERIFY2(text.contains(cause) && text.contains(name), qPrintable(text));
            QVERIFY2(text.indexOf(cause) < text.indexOf(name), qPrintable(text));
            if (text.size() > 90)
                tooLong.append(text);
        }
    }
    QVERIFY2(tooLong.isEmpty(), qPrintable(tooLong.join(u'\n')));
}

namespace {

bool qtTranslationShipped(const char* language)
{
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                         QStringLiteral("/qtbase_%1.qm").arg(QString::fromLatin1(language)));
}

QString withoutMarks(QString text)
{
    return text.remove(u'&');
}

// What Qt calls its Yes button in the translation installed now.
QString qtYes()
{
    return QCoreApplication::translate("QPlatformTheme", "&Yes");
}

} // namespace

QStringList LanguagesTest::questionButtons()
{
    QStringList texts;
    form->runCommand(Command::TabZad);
    const auto subs = form->mdiArea()->subWindowList();
    if (subs.size() != 1)
        return texts;
    auto* send = subs.first()->widget()->findChild<QAbstractButton*>(QStringLiteral("btnRec1"));
    if (!send)
        return texts;
    tarvok::testing::ModalWatcher<QMessageBox> watcher([&texts](QMessageBox* box) {
        for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No})
            if (QAbstractButton* button = box->button(b))
                texts.append(withoutMarks(button->text()));
        box->button(QMessageBox::No)->click(); // nothing is sent
    });
    send->click();
    form->closeChildren();
    return texts;
}

QCalendarWidget* LanguagesTest::historyCalendar()
{
    form->runCommand(Command::History);
    const auto subs = form->mdiArea()->subWindowList();
    if (subs.size() != 1)
        return nullptr;
    return subs.first()->widget()->findChild<QCalendarWidget*>();
}

void LanguagesTest::qtTextsFollowTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("file"); // a shipped file, another file, or none
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("calendarLanguage");
    QTest::addColumn<QString>("qtTranslation"); // the one the row needs
    const QStringList russian{QStringLiteral("Да"), QStringLiteral("Нет")};
    const QStringList english{QStringLiteral("Yes"), QStringLiteral("No")};
    QTest::newRow("built-in texts")
        << QString() << russian << int(QLocale::Russian) << QStringLiteral("ru");
    QTest::newRow("Russian.ini") << QStringLiteral("Russian.ini") << russian
                                 << int(QLocale::Russian) << QStringLiteral("ru");
    QTest::newRow("Ukrainian.ini") << QStringLiteral("Ukrainian.ini")
                                   << QStringList{QStringLiteral("Так"), QStringLiteral("Ні")}
                                   << int(QLocale::Ukrainian) << QStringLiteral("uk");
    QTest::newRow("English.ini") << QStringLiteral("English.ini") << english
                                 << int(QLocale::English) << QString();
    // Qt stays as it is: English texts, the calendar in the system's language.
    QTest::newRow("a file naming no Qt language")
        << QStringLiteral("Plain.ini") << english << int(QLocale::system().language()) << QString();
}

void LanguagesTest::qtTextsFollowTheInterfaceLanguage()
{
    QFETCH(QString, file);
    QFETCH(QStringList, buttons);
    QFETCH(int, calendarLanguage);
    QFETCH(QString, qtTranslation);
    if (!qtTranslation.isEmpty() && !qtTranslationShipped(qPrintable(qtTranslation)))
        QSKIP("Qt's translations are not installed (Debian: qt6-translations-l10n)");
    if (file == QStringLiteral("Plain.ini")) {
        QFile plain(station->workPath(file));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("[Main]\nmnuExit=Exit\n");
    } else if (!file.isEmpty()) {
        QVERIFY(QFile::copy(shippedFile(file), station->workPath(file)));
    }
    start(file);
    QCOMPARE(questionButtons(), buttons);

    QCalendarWidget* calendar = historyCalendar();
    QVERIFY(calendar);
    QCOMPARE(int(calendar->locale().language()), calendarLanguage);
    // The date itself stays as the system writes it.
    auto* date = calendar->parentWidget()->parentWidget();
    QVERIFY(qobject_cast<widgets::DateEdit*>(date));
    QCOMPARE(static_cast<widgets::DateEdit*>(date)->text(),
             QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
}

void LanguagesTest::switchingRetranslatesQtTexts()
{
    if (!qtTranslationShipped("ru"))
        QSKIP("Qt's translations are not installed (Debian: qt6-translations-l10n)");
    for (const char* name : {"English.ini", "Russian.ini"})
        QVERIFY(QFile::copy(shippedFile(QString::fromLatin1(name)),
                            station->workPath(QString::fromLatin1(name))));
    start(QStringLiteral("Russian.ini"));
    auto* toEnglish = form->findChild<QAction*>(QStringLiteral("mnuLang1"));
    auto* toRussian = form->findChild<QAction*>(QStringLiteral("mnuLang2"));
    QVERIFY(toEnglish && toRussian);
    QCOMPARE(questionButtons(), (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));

    // A box of Qt's that stays up across the switch follows it.
    QMessageBox open(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"),
                     QMessageBox::Yes | QMessageBox::No);
    open.show();
    QCOMPARE(withoutMarks(open.button(QMessageBox::Yes)->text()), QStringLiteral("Да"));
    toEnglish->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(withoutMarks(open.button(QMessageBox::Yes)->text()), QStringLiteral("Yes"));
    QCOMPARE(questionButtons(), (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    QCOMPARE(int(historyCalendar()->locale().language()), int(QLocale::English));

    toRussian->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(withoutMarks(open.button(QMessageBox::Yes)->text()), QStringLiteral("Да"));
    QCOMPARE(questionButtons(), (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
    QCOMPARE(int(historyCalendar()->locale().language()), int(QLocale::Russian));
    open.close();

    // The program's own end takes Qt's translation with it.
    cleanup();
    QCOMPARE(qtYes(), QStringLiteral("&Yes"));
}

void LanguagesTest::missingQtTranslationsLeaveQtInEnglish_data()
{
    QTest::addColumn<bool>("translationsThere"); // Qt's folder, or an empty one
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("translated");
    QTest::addColumn<int>("defaultLanguage"); // -1: as it was
    QTest::newRow("Russian") << true << QStringLiteral("ru") << true << int(QLocale::Russian);
    QTest::newRow("Russian, no translations")
        << false << QStringLiteral("ru") << false << int(QLocale::Russian);
    QTest::newRow("Ukrainian, no translations")
        << false << QStringLiteral("uk") << false << int(QLocale::Ukrainian);
    QTest::newRow("English") << true << QStringLiteral("en") << false << int(QLocale::English);
    QTest::newRow("none") << true << QString() << false << -1;
    QTest::newRow("a name Qt does not know")
        << true << QStringLiteral("xx-nonsense") << false << -1;
}

void LanguagesTest::missingQtTranslationsLeaveQtInEnglish()
{
    QFETCH(bool, translationsThere);
    QFETCH(QString, language);
    QFETCH(bool, translated);
    QFETCH(int, defaultLanguage);
    if (translated && !qtTranslationShipped(qPrintable(language)))
        QSKIP("Qt's translations are not installed (Debian: qt6-translations-l10n)");
    const QLocale before;
    QTemporaryDir empty;
    {
        QtTexts qt(translationsThere ? QString() : empty.path());
        qt.use(language);
        QCOMPARE(qt.translated(), translated);
        QCOMPARE(qtYes() != QStringLiteral("&Yes"), translated);
        QCOMPARE(int(QLocale().language()),
                 defaultLanguage < 0 ? int(before.language()) : defaultLanguage);
    }
    QCOMPARE(qtYes(), QStringLiteral("&Yes"));
    QCOMPARE(QLocale(), before);
}

#include "languages_test.moc"
