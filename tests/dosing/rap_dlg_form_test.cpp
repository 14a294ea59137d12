// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "dosing/rap_dlg_form.h"

#include "dosing/protocol_form.h"
#include "tests/dosing/dosing_report_lines.h"
#include "tests/dosing/protocol_fixture.h"
#include "tests/dosing/window_support.h"
#include "tests/support/calendar.h"
#include "tests/support/stderr_capture.h"
#include "widgets/date_edit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include <unistd.h>

using namespace tarvok;
using dosing::TRapDlgForm;
using tarvok::testing::Dose;

namespace {

// Day has its own file and a file for the day before, so the night shift 1 of Day draws on both.
// Day + 1 has no file.
const QDate Day(2024, 1, 5);

// The expected titles and messages are built in the system locale's short date format, so they
// follow whatever locale the machine runs in.
QString shortDate(const QDate& d)
{
    return QLocale::system().toString(d, QLocale::ShortFormat);
}

// Acts on the shift report's dialog as soon as it is shown.
class DialogAnswerer : public QObject {
public:
    // The filter goes on the whole application, so it sees the dialog's Show event wherever the
    // form creates it. The destructor removes the filter, so an answerer acts only while it is in
    // scope.
    explicit DialogAnswerer(std::function<void(TRapDlgForm*)> act) : act_(std::move(act))
    {
        qApp->installEventFilter(this);
    }
    ~DialogAnswerer() override { qApp->removeEventFilter(this); }
    // Counts Show events of report dialogs, so a test can check that the dialog came up exactly
    // once.
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the report dialog is acted on; every other object's events pass through untouched.
        auto* dialog = qobject_cast<TRapDlgForm*>(watched);
        if (dialog && event->type() == QEvent::Show) {
            ++shown;
            // The QPointer turns the queued act into a no-op if the dialog is destroyed before the
            // call runs.
            QPointer<TRapDlgForm> d(dialog);
            // The act is queued rather than run here, so it runs from the event loop after the
            // Show event has been delivered, not while the dialog is still being shown.
            QMetaObject::invokeMethod(
                dialog,
                [this, d] {
                    if (d)
                        act_(d);
                },
                Qt::QueuedConnection);
        }
        // Returning false lets the Show event go on to the dialog as usual.
        return false;
    }

private:
    std::function<void(TRapDlgForm*)> act_;
};

// Chooses the day and the shift and presses OK.
std::function<void(TRapDlgForm*)> choose(const QDate& day, int shift)
{
    // Shift numbers are 1-based and the combo box is 0-based. For example, shift 2 selects index
    // 1, "2 смена с 06.00 до 14.00".
    return [day, shift](TRapDlgForm* dialog) {
        dialog->DateEdit1()->setDate(day);
        dialog->ComboBox1()->setCurrentIndex(shift - 1);
        dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    };
}

// A shorthand for the expected lists of Cyrillic texts.
QStringList list(std::initializer_list<const char*> items)
{
    return tarvok::testing::texts(items);
}

} // namespace

class RapDlgFormTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dialogAsTheOperatorSeesItAndCancel();
    void calendarKeysStayInTheCalendar();
    void reportOfEachShift_data();
    void reportOfEachShift();
    void missingDayGivesTheMessageForEveryShift();
    void openingASavedReportMakesNoNewOne();
    void damagedDayLeavesNoWorkingTable();
    void failureTellsTheCauseAndTheFileName_data();
    void failureTellsTheCauseAndTheFileName();

private:
    // Opens the report from the main menu item, after checking that the item is enabled and bound
    // to F6. An answerer installed beforehand then drives the dialog.
    void run();
    // tmp.dbf and tmp.mdx are the working table and its index in the workstation folder. Each test
    // ends by checking that neither is left, however the run ended.
    bool workingFilesGone() const
    {
        return !QFile::exists(ws->path(QStringLiteral("tmp.dbf"))) &&
               !QFile::exists(ws->path(QStringLiteral("tmp.mdx")));
    }

    // init creates the workstation and cleanup destroys it, so every test starts with fresh day
    // files.
    std::unique_ptr<tarvok::testing::Workstation> ws;
};

void RapDlgFormTest::init()
{
    ws = std::make_unique<tarvok::testing::Workstation>();
    const QString dir = ws->workDir.path();
    // Of the day before's doses, only 22:00:00 and 23:59:59 fall in shift 1 of Day; 21:59:59 falls
    // in none. The 23:59:59 dose (code 12, 50 kg, manual) gives row "12 | … | ручной | 50".
    QVERIFY(tarvok::testing::writeProtocolDay(
        dir, Day.addDays(-1),
        {Dose{QStringLiteral("21:59:59"), QStringLiteral("02"), 1000},
         Dose{QStringLiteral("22:00:00"), QStringLiteral("07"), 100},
         Dose{QStringLiteral("23:59:59"), QStringLiteral("12"), 50, QStringLiteral("Ручной")}}));
    // 6:00:00 is the end of shift 1 and the start of shift 2, and 14:00:00 and 22:00:00 are
    // likewise shared by two shifts. Doses given without a mode land in the automatic row.
    QVERIFY(tarvok::testing::writeProtocolDay(
        dir, Day,
        {Dose{QStringLiteral("0:30:00"), QStringLiteral("07"), 30, QStringLiteral("Ручной")},
         Dose{QStringLiteral("6:00:00"), QStringLiteral("100"), 10},
         Dose{QStringLiteral("14:00:00"), QStringLiteral("03"), 5},
         Dose{QStringLiteral("22:00:00"), QStringLiteral("07"), 1, QStringLiteral("Ручной")}}));
}

void RapDlgFormTest::cleanup()
{
    ws.reset();
}

void RapDlgFormTest::run()
{
    QAction* item = ws->form->findChild<QAction*>(QStringLiteral("mnuRaport"));
    QVERIFY(item && item->isEnabled());
    QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F6));
    item->trigger();
}

// Opened from the toolbar button btnRaport. The answerer records every text the operator sees,
// checks the layout and defaults, and then presses Cancel.
void RapDlgFormTest::dialogAsTheOperatorSeesItAndCancel()
{
    tarvok::testing::BoxAnswerer boxes;
    tarvok::testing::PreviewCloser previews;
    ws->create();
    // An open viewer is closed first.
    ws->form->findChild<QAction*>(QStringLiteral("mnuProtocol"))->trigger();
    QCOMPARE(ws->form->mdiArea()->subWindowList().size(), 1);

    QStringList seen;
    DialogAnswerer answer([&seen](TRapDlgForm* d) {
        seen << d->windowTitle() << d->labName()->text()
             << d->findChild<QLabel*>(QStringLiteral("labData"))->text()
             << d->findChild<QLabel*>(QStringLiteral("labSmena"))->text()
             << d->findChild<QPushButton*>(QStringLiteral("btnOpen"))->text()
             << d->findChild<QPushButton*>(QStringLiteral("btnOK"))->text()
             << d->findChild<QPushButton*>(QStringLiteral("btnCancel"))->text();
        for (int i = 0; i < d->ComboBox1()->count(); ++i)
            seen << d->ComboBox1()->itemText(i);
        // A fixed 268×173 size, since the minimum size equals the maximum size.
        QCOMPARE(d->size(), QSize(268, 173));
        QCOMPARE(d->minimumSize(), d->maximumSize());
        QCOMPARE(d->ComboBox1()->currentIndex(), 0);
        // The date starts at today, not at Day.
        QCOMPARE(d->DateEdit1()->date(), QDate::currentDate());
        QVERIFY(d->findChild<QPushButton*>(QStringLiteral("btnOK"))->isDefault());
        d->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    ws->form->findChild<QToolButton*>(QStringLiteral("btnRaport"))->click();
    // seen is already filled when click() returns, so the queued act ran within the click.
    QCOMPARE(answer.shown, 1);
    QCOMPARE(seen,
             list({"Печать рапорта", "Рапорт за", "Дата:", "Смена:", "Открыть сохраненный рапорт",
                   "Продолжить", "Отменить", "1 смена с 22.00 до 06.00", "2 смена с 06.00 до 14.00",
                   "3 смена с 14.00 до 22.00"}));
    // Pending events after the dialog closed are handled before the window list is checked. The
    // viewer closed before the dialog is not brought back by Cancel.
    QCoreApplication::processEvents();
    QVERIFY(ws->form->mdiArea()->subWindowList().isEmpty());
    QVERIFY(previews.seen.isEmpty());
    QVERIFY(boxes.seen.isEmpty());
    QVERIFY(workingFilesGone());
}

// Escape first restores the date to today despite the browsing. Enter then picks Day while the
// dialog stays up, and OK runs the report for Day's shift 2.
void RapDlgFormTest::calendarKeysStayInTheCalendar()
{
    tarvok::testing::BoxAnswerer boxes;
    tarvok::testing::PreviewCloser previews;
    ws->create();
    bool stayedUp = false;
    QDate shown;
    DialogAnswerer answer([&](TRapDlgForm* d) {
        widgets::DateEdit* edit = d->DateEdit1();
        // Escape leaves the calendar, not the dialog, and forgets the browsing.
        QVERIFY(tarvok::testing::openCalendar(edit));
        tarvok::testing::browseCalendar(edit, {Qt::Key_Left, Qt::Key_PageUp}, 1);
        QVERIFY(tarvok::testing::leaveCalendar(edit, false));
        QCoreApplication::processEvents();
        stayedUp = d->isVisible();
        shown = edit->date();
        // Enter picks the day; the dialog's default button is not pressed.
        QVERIFY(tarvok::testing::pickInCalendar(edit, Day));
        QCoreApplication::processEvents();
        stayedUp = stayedUp && d->isVisible();
        d->ComboBox1()->setCurrentIndex(1);
        d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    run();

    QVERIFY(stayedUp);
    // Today, not the browsed date: Escape forgot the browsing.
    QCOMPARE(shown, QDate::currentDate());
    QVERIFY(boxes.seen.isEmpty());
    QCOMPARE(previews.seen.size(), 1);
    const QStringList lines = tarvok::testing::reportLines(previews.seen[0].report);
    QCOMPARE(lines.value(0), QStringLiteral("Рапорт за ") + shortDate(Day));
    // Index 1 in the combo box gave the text of shift 2.
    QCOMPARE(lines.value(1), dosing::ShiftTexts{}.shifts[1]);
}

// bounds is the time window the data module holds after the run. In each case it is the window of
// the last part of the shift that was gathered.
void RapDlgFormTest::reportOfEachShift_data()
{
    QTest::addColumn<int>("shift");
    QTest::addColumn<QStringList>("body"); // the lines between the titles and the footer
    QTest::addColumn<dosing::TimeWindow>("bounds");
    // Night, traced. Code 07 gets 100 kg automatic (22:00 the day before) and 30 kg manual (0:30),
    // 130 in all. Code 100 gets 10 (6:00), and code 12 gets 50 manual (23:59:59). The groups go in
    // text order: "07" < "100" < "12". The last line counts doses of the counted codes: the two 07
    // doses give 2, while 100 and 12 add nothing.
    QTest::newRow("1: night, the day before included")
        << 1
        << list({"07 | автоматический | 100", "ручной | 30", "всего | 130",
                 "100 | автоматический | 10", "ручной | 0", "всего | 10", "12 | автоматический | 0",
                 "ручной | 50", "всего | 50", "2"})
        << dosing::TimeWindow{0, 0, 6, 0, 0};
    // 0:30 and 22:00 fall outside this shift. Code 03 (14:00) sorts before 100 (6:00) as text, and
    // only the 03 dose counts, giving 1.
    QTest::newRow("2: 06:00:00 and 14:00:00 both in")
        << 2
        << list({"03 | автоматический | 5", "ручной | 0", "всего | 5", "100 | автоматический | 10",
                 "ручной | 0", "всего | 10", "1"})
        << dosing::TimeWindow{6, 0, 14, 0, 0};
    // 03 (14:00) and 07 (22:00, 1 kg manual) both count, giving 2. The 6:00 dose of code 100 is
    // outside this shift.
    QTest::newRow("3: 14:00:00 and 22:00:00 both in")
        << 3
        << list({"03 | автоматический | 5", "ручной | 0", "всего | 5", "07 | автоматический | 0",
                 "ручной | 1", "всего | 1", "2"})
        << dosing::TimeWindow{14, 0, 22, 0, 0};
}

void RapDlgFormTest::reportOfEachShift()
{
    QFETCH(int, shift);
    QFETCH(QStringList, body);
    QFETCH(dosing::TimeWindow, bounds);
    tarvok::testing::BoxAnswerer boxes;
    tarvok::testing::PreviewCloser previews;
    ws->create();
    // While the preview is up the working table is there, flagged as indexed.
    bool tableWhileShown = false;
    // Runs while the preview is up. open() gives nothing on success, so !open means the table
    // opened.
    previews.whileShown = [&] {
        tables::DbfTable t;
        t.setPath(ws->path(QStringLiteral("tmp.dbf")));
        tableWhileShown = !t.open(tables::OpenMode::Read) && t.indexFlag() &&
                          QFile::exists(ws->path(QStringLiteral("tmp.mdx")));
    };
    DialogAnswerer answer(choose(Day, shift));
    run();

    QVERIFY(boxes.seen.isEmpty());
    QCOMPARE(previews.seen.size(), 1);
    QCOMPARE(previews.seen[0].caption, QStringLiteral("Предварительный просмотр"));
    const QString name = QStringLiteral("Рапорт за ") + shortDate(Day);
    // The expected lines are the title, the shift's text, the column titles, the body, and then
    // the title again as the page footer.
    const QStringList expected =
        QStringList{name, dosing::ShiftTexts{}.shifts[shift - 1],
                    QStringLiteral("Код материала | Режим работы | Отгружено, кг | Отгружено, "
                                   "калош")} +
        body + QStringList{name};
    QCOMPARE(tarvok::testing::reportLines(previews.seen[0].report), expected);
    QVERIFY(tableWhileShown);
    QVERIFY(workingFilesGone());
    // The data module keeps the window of the shift's last part. For shift 1 that is 0:00–6:00 on
    // Day.
    QCOMPARE(ws->dm->timeWindow(), bounds);
}

// Day + 1 has no file, although its day before (Day) does. Every shift still gets the same error
// box and no preview.
void RapDlgFormTest::missingDayGivesTheMessageForEveryShift()
{
    tarvok::testing::BoxAnswerer boxes;
    tarvok::testing::PreviewCloser previews;
    ws->create();
    const QDate missing = Day.addDays(1); // the day before it exists
    for (int shift = 1; shift <= 3; ++shift) {
        // A fresh answerer on each pass; it is destroyed at the end of the pass, so exactly one
        // answerer acts on each dialog.
        DialogAnswerer answer(choose(missing, shift));
        run();
    }
    QCOMPARE(boxes.seen.size(), 3);
    for (const tarvok::testing::SeenBox& box : boxes.seen) {
        QCOMPARE(box.caption, QStringLiteral("Ошибка"));
        QCOMPARE(box.text, QStringLiteral("Рапорт за ") + shortDate(missing) +
                               QStringLiteral(" отсутствует"));
    }
    QVERIFY(previews.seen.isEmpty());
    QVERIFY(workingFilesGone());
}

// btnOpen shows a saved report instead of making one. The preview gets the empty report, and no
// working table is built.
void RapDlgFormTest::openingASavedReportMakesNoNewOne()
{
    tarvok::testing::BoxAnswerer boxes;
    tarvok::testing::PreviewCloser previews;
    ws->create();
    DialogAnswerer answer(
        [](TRapDlgForm* d) { d->findChild<QPushButton*>(QStringLiteral("btnOpen"))->click(); });
    run();
    QCOMPARE(answer.shown, 1);
    QCOMPARE(previews.seen.size(), 1);
    QCOMPARE(previews.seen[0].caption, QStringLiteral("Предварительный просмотр"));
    QCOMPARE(previews.seen[0].report, reports::emptyReport());
    QVERIFY(boxes.seen.isEmpty());
    QVERIFY(workingFilesGone());
}

void RapDlgFormTest::damagedDayLeavesNoWorkingTable()
{
    {
        // The day's file is spoiled before the workstation is created, so the report hits it on
        // the first read.
        QFile f(tarvok::testing::protocolFile(ws->workDir.path(), Day));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a table");
    }
    tarvok::testing::BoxAnswerer boxes;
    tarvok::testing::PreviewCloser previews;
    ws->create();
    DialogAnswerer answer(choose(Day, 2));
    run();
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen[0].caption, QStringLiteral("Ошибка"));
    QVERIFY(!boxes.seen[0].text.isEmpty());
    QVERIFY(previews.seen.isEmpty());
    QVERIFY(workingFilesGone());
}

// Each of the three refusals runs once with the built-in Russian texts and once with English.ini.
// The operator's message names only the file, which is either the day's file or tmp.dbf. logged is
// a fragment that standard error must contain: the engine's own words, or the quoted tmp.dbf path
// followed by a colon.
void RapDlgFormTest::failureTellsTheCauseAndTheFileName_data()
{
    QTest::addColumn<QString>("language"); // a shipped file, or none
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("logged"); // the engine's words on standard error
    const QString day = QStringLiteral("doz_2024_01_05.dbf");
    struct Refusal {
        const char* name;
        const char16_t* russian;
        const char16_t* english;
        QString file;
        QString logged;
    };
    const Refusal refusals[] = {
        {"damaged protocol", u"файл повреждён", u"file damaged", day,
         QStringLiteral("Invalid DBF file.")},
        {"read-only folder", u"нет доступа", u"access denied", QStringLiteral("tmp.dbf"),
         QStringLiteral("tmp.dbf\": ")},
        {"folder named tmp.dbf", u"нет доступа", u"access denied", QStringLiteral("tmp.dbf"),
         QStringLiteral("tmp.dbf\": ")},
    };
    for (const Refusal& r : refusals) {
        QTest::addRow("%s, built-in texts", r.name)
            << QString() << QString::fromLatin1(r.name)
            << QStringLiteral("Рапорт не составлен: %1 (%2)")
                   .arg(QString::fromUtf16(r.russian), r.file)
            << r.logged;
        QTest::addRow("%s, English", r.name)
            << QStringLiteral("English.ini") << QString::fromLatin1(r.name)
            << QStringLiteral("Report not made: %1 (%2)").arg(QString::fromUtf16(r.english), r.file)
            << r.logged;
    }
}

void RapDlgFormTest::failureTellsTheCauseAndTheFileName()
{
    QFETCH(QString, language);
    QFETCH(QString, refusal);
    QFETCH(QString, expected);
    QFETCH(QString, logged);
    const QString dir = ws->workDir.path();
    // The language file is copied from the source tree into the workstation before create() loads
    // it.
    if (!language.isEmpty())
        QVERIFY(QFile::copy(qEnvironmentVariable("TARVOK_SOURCE_DIR") + QStringLiteral("/lang/") +
                                language,
                            ws->path(language)));
    if (refusal == QStringLiteral("damaged protocol")) {
        QFile f(tarvok::testing::protocolFile(dir, Day));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a table");
    } else if (refusal == QStringLiteral("folder named tmp.dbf")) {
        // A directory with content, named like the working table, so the table cannot be created
        // there.
        QVERIFY(QDir(dir).mkpath(QStringLiteral("tmp.dbf/kept")));
    }
    ws->create(language);
    const bool readOnly = refusal == QStringLiteral("read-only folder");
    // Permissions change only after create(), so setting up the workstation can still write. Root
    // is skipped because it writes into a read-only folder anyway.
    if (readOnly) {
        if (::geteuid() == 0)
            QSKIP("the superuser writes into a read-only folder");
        QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
    }
    // Gives the write permission back on every way out, including a failing QVERIFY, so the
    // temporary folder can be removed.
    const auto writable = qScopeGuard([&] {
        if (readOnly)
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    tarvok::testing::BoxAnswerer boxes;
    tarvok::testing::PreviewCloser previews;
    // Collects standard error for the duration of the run.
    tarvok::testing::StderrCapture err;
    {
        // The inner block ends the answerer before the results are checked.
        DialogAnswerer answer(choose(Day, 2));
        run();
    }
    const QString log = err.text();
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen[0].caption,
             language.isEmpty() ? QStringLiteral("Ошибка") : QStringLiteral("Error"));
    QCOMPARE(boxes.seen[0].text, expected);
    // No folder in what the operator reads; all of it for the maintainer.
    QVERIFY2(!boxes.seen[0].text.contains(QDir::toNativeSeparators(dir)),
             qPrintable(boxes.seen[0].text));
    QVERIFY2(log.contains(QStringLiteral("tarvok: shift report: ")) && log.contains(logged),
             qPrintable(log));
    QVERIFY(previews.seen.isEmpty());
    // Only tmp.mdx is checked: in the folder case, tmp.dbf is the directory the test made itself.
    QVERIFY(!QFile::exists(ws->path(QStringLiteral("tmp.mdx"))));
}

QTEST_MAIN(RapDlgFormTest)
#include "rap_dlg_form_test.moc"
