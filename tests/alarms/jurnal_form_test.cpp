// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "alarms/jurnal_form.h"

#include "alarms/event_strip.h"
#include "alarms/journal.h"
#include "app/main_form.h"
#include "reports/preview_form.h"
#include "tables/daily_files.h"
#include "tables/dbf_table.h"
#include "tests/support/calendar.h"
#include "tests/support/message_boxes.h"
#include "tests/support/modal_windows.h"
#include "tests/support/workstation.h"
#include "widgets/date_edit.h"
#include "widgets/dbf_table_model.h"
#include "widgets/grid_view.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace tarvok;
using tarvok::alarms::TJurnalForm;
using tarvok::testing::BoxAnswerer;

namespace {

// Runs pending deleteLater deletions now, so a closed window is really destroyed before a QPointer
// to it is checked.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the modal preview showed: its caption and the text of its first page.
struct PreviewSeen {
    QString caption;
    QStringList texts;
    // Filled only by the printing test; the calendar test gathers one PreviewSeen per page
    // instead.
    int pages = 0;
};

// One journal row to write: time, date, event text and code as stored in the day file.
struct Entry {
    const char* time;
    QDate date;
    const char* text;
    int code;
};

// Writes a whole day file with the journal's own field layout, so the viewer reads it like a file
// the journal made; a failing QVERIFY here returns from this helper only, but still marks the test
// failed.
void writeJournal(const QString& path, const QList<Entry>& entries)
{
    tables::DbfTable t;
    t.setPath(path);
    QVERIFY(!t.create(alarms::Journal::fields()));
    QVERIFY(!t.open());
    for (const Entry& e : entries) {
        t.beginRecord();
        QVERIFY(!t.setText(QStringLiteral("TIME"), QString::fromUtf8(e.time)));
        QVERIFY(!t.setDate(QStringLiteral("DAT"), e.date));
        QVERIFY(!t.setText(QStringLiteral("REC_STR"), QString::fromUtf8(e.text)));
        QVERIFY(!t.setInteger(QStringLiteral("CODZ"), e.code));
        QVERIFY(!t.post());
    }
    QVERIFY(!t.close());
}

QString shortDate(const QDate& d)
{
    // The viewer and its message boxes show dates in the system locale's short format, so the
    // expected texts are built the same way.
    return QLocale::system().toString(d, QLocale::ShortFormat);
}

const QColor Red(Qt::red);
// Pure blue, the colour expected for program-exit rows, as red is for alarms.
const QColor Blue(0x00, 0x00, 0xFF);

// Pixels of a picked kind inside rect: text drawn in a pure colour has its
// glyph cores in that colour, whatever the smoothing does to their edges.
int countPixels(const QImage& image, const QRect& rect, bool (*kind)(QRgb))
{
    int n = 0;
    // The rect is clipped to the image, so no pixel outside it is ever read.
    const QRect inside = rect & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += kind(image.pixel(x, y)) ? 1 : 0;
    return n;
}

bool reddish(QRgb p)
{
    // Thresholds instead of exact colours let anti-aliased glyph pixels close to the pure colour
    // count.
    return qRed(p) >= 190 && qGreen(p) <= 70 && qBlue(p) <= 70;
}

bool bluish(QRgb p)
{
    return qBlue(p) >= 190 && qRed(p) <= 70 && qGreen(p) <= 70;
}

bool darkGrey(QRgb p)
{
    // Catches black text in the default colour, including its smoothed pixels.
    return qRed(p) <= 70 && qGreen(p) <= 70 && qBlue(p) <= 70;
}

} // namespace

// The journal viewer as the operator meets it: opened by the main window's
// journal command into its MDI area, a day chosen in the calendar.
class JurnalFormTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void todayShowsEveryEntryInOrderColouredByCode();
    void dayWithoutFileEmptiesTheGridAndPrintingSaysNoDay();
    void refusedFileIsReportedAndLeavesTheGridEmpty_data();
    void refusedFileIsReportedAndLeavesTheGridEmpty();
    void textsComeFromTheCurrentLanguage();
    void closeButtonRemovesTheWholeChild();
    void printingPreviewsTheDayAndReturnsToTheFirstRecord();
    void browsingTheCalendarOpensNothingAndThePrintoutNamesTheOpenDay();
    void selectedRowKeepsItsColourAndStaysVisible_data();
    void selectedRowKeepsItsColourAndStaysVisible();

private:
    void openViewer();
    // Chooses the day through the calendar, as the operator does.
    void pick(const QDate& date);
    QStringList column(int c) const;
    QList<QColor> rowColours() const;

    // A fresh workstation is made in init and destroyed in cleanup for each test, so files and
    // windows never carry over from one test to the next.
    std::unique_ptr<testing::Workstation> ws;
    // The QPointer turns null once the viewer is deleted, which closeButtonRemovesTheWholeChild
    // relies on.
    QPointer<TJurnalForm> viewer;
    // Found inside the viewer and used only while the viewer exists.
    widgets::DbfTableModel* model = nullptr;
};

void JurnalFormTest::init()
{
    ws = std::make_unique<testing::Workstation>();
    // A test goes on only if the workstation reports that the operator has entered.
    QVERIFY(ws->entered());
}

void JurnalFormTest::cleanup()
{
    ws.reset();
}

void JurnalFormTest::openViewer()
{
    // Opens the viewer through the main window's journal action (shortcut F4) and checks that it
    // is the only MDI child, maximized, with JurDS as its grid's model.
    QAction* item = ws->form->findChild<QAction*>(QStringLiteral("mnuJurnal"));
    QVERIFY(item && item->isEnabled());
    QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F4));
    item->trigger();
    const auto frames = ws->form->mdiArea()->subWindowList();
    QCOMPARE(frames.size(), 1);
    QVERIFY(frames.first()->isMaximized());
    viewer = qobject_cast<TJurnalForm*>(frames.first()->widget());
    QVERIFY(viewer);
    model = viewer->findChild<widgets::DbfTableModel*>(QStringLiteral("JurDS"));
    QVERIFY(model);
    QCOMPARE(viewer->findChild<QTableView*>(QStringLiteral("DBGrid"))->model(), model);
}

void JurnalFormTest::pick(const QDate& date)
{
    auto* edit = viewer->findChild<widgets::DateEdit*>(QStringLiteral("DateEdit1"));
    QVERIFY(edit);
    // pickInCalendar works the DateEdit's calendar popup instead of setting the date, because only
    // a pick opens a day.
    QVERIFY(testing::pickInCalendar(edit, date));
}

QStringList JurnalFormTest::column(int c) const
{
    QStringList out;
    // The display text of one column, row by row.
    for (int r = 0; r < model->rowCount(); ++r)
        out.append(model->index(r, c).data().toString());
    return out;
}

// One foreground colour per row, taken from the event column; an invalid QColor means the grid's
// normal text, and magenta marks a row whose time or date cell differs from its event cell.
QList<QColor> JurnalFormTest::rowColours() const
{
    QList<QColor> out;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QVariant v = model->index(r, 2).data(Qt::ForegroundRole);
        out.append(v.isValid() ? v.value<QColor>() : QColor());
        for (int c = 0; c < 2; ++c)
            if (model->index(r, c).data(Qt::ForegroundRole) != v)
                out.last() = QColor(Qt::magenta); // a row in two colours
    }
    return out;
}

void JurnalFormTest::todayShowsEveryEntryInOrderColouredByCode()
{
    // The real date is used because the workstation writes this run's own start entry for the
    // current day.
    const QDate today = QDate::currentDate();
    // An earlier run of the day: its start, an alarm and its exit.
    writeJournal(ws->path(tables::DailyFileName(QStringLiteral("jur_"), today)),
                 {{"06:00:00", today, "Запуск программы", 0},
                  {"06:10:00", today, "Останов", 1},
                  {"06:20:00", today, "Выход из программы", 2}});
    ws->create(); // this run's start entry
    // Expected in the grid as a red row (code 1), while the EventBlack entry after it has no
    // colour (code 0).
    ws->form->AvariaMemo(QStringLiteral("Авария затвора тележки"), alarms::EventRed);
    ws->form->AvariaMemo(QStringLiteral("ПУСК"), alarms::EventBlack);
    openViewer();
    // Opening the viewer opens no day, and the grid stays empty until a day is picked.
    QVERIFY(!viewer->isDayOpen());
    QCOMPARE(model->rowCount(), 0);

    pick(today);
    QVERIFY(viewer->isDayOpen());
    QCOMPARE(column(2),
             (QStringList{QStringLiteral("Запуск программы"), QStringLiteral("Останов"),
                          QStringLiteral("Выход из программы"), QStringLiteral("Запуск программы"),
                          QStringLiteral("Авария затвора тележки"), QStringLiteral("ПУСК")}));
    // Code 1 rows are red, code 2 rows blue, and code 0 rows carry no foreground colour.
    QCOMPARE(rowColours(), (QList<QColor>{QColor(), Red, Blue, QColor(), Red, QColor()}));
    QCOMPARE(column(0).first(), QStringLiteral("06:00:00"));
    // Every row's date is shown in the short date format, not in the stored form.
    QCOMPARE(column(1), QStringList(6, shortDate(today)));
    for (int c : {0, 1})
        QCOMPARE(model->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignCenter);
    QCOMPARE(model->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignLeft | Qt::AlignVCenter);
    auto* grid = viewer->findChild<QTableView*>(QStringLiteral("DBGrid"));
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The columns share the grid's width in the proportions 81 : 83 : 478.
    const int width = grid->viewport()->width();
    QCOMPARE(grid->columnWidth(0) + grid->columnWidth(1) + grid->columnWidth(2), width);
    // The event column gets 478/642 of the width; the 2 px allowance covers rounding.
    QVERIFY(qAbs(grid->columnWidth(2) - width * 478 / 642) <= 2);

    // The viewer does not follow the journal; choosing the day again does.
    ws->form->AvariaMemo(QStringLiteral("Останов"), alarms::EventRed);
    // The new alarm is in the file, but the grid still has its 6 rows.
    QCOMPARE(model->rowCount(), 6);
    pick(today);
    // Picking the same day again rereads the file and shows the new red row last.
    QCOMPARE(model->rowCount(), 7);
    QCOMPARE(rowColours().last(), Red);
}

void JurnalFormTest::dayWithoutFileEmptiesTheGridAndPrintingSaysNoDay()
{
    const QDate shown(2024, 1, 4);
    const QDate missing(2024, 1, 5);
    writeJournal(ws->path(QStringLiteral("jur_2024_01_04.dbf")),
                 {{"10:00:00", shown, "Запуск программы", 0}});
    ws->create();
    openViewer();
    pick(shown);
    QCOMPARE(model->rowCount(), 1);

    BoxAnswerer boxes;
    pick(missing);
    // QTRY_COMPARE waits for the box, which appears after the pick has returned.
    QTRY_COMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen[0].caption, QStringLiteral("Ошибка"));
    QCOMPARE(boxes.seen[0].text, QStringLiteral("Журнал работы за ") + shortDate(missing) +
                                     QStringLiteral(" отсутствует"));
    // The failed pick empties the grid instead of leaving the previous day shown, while the date
    // edit keeps the missing day.
    QCOMPARE(model->rowCount(), 0);
    QVERIFY(!viewer->isDayOpen());
    QCOMPARE(viewer->findChild<widgets::DateEdit*>(QStringLiteral("DateEdit1"))->date(), missing);

    viewer->findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
    QTRY_COMPARE(boxes.seen.size(), 2);
    QCOMPARE(boxes.seen[1].caption, QStringLiteral("Ошибка"));
    QCOMPARE(boxes.seen[1].text, QStringLiteral("Журнал работы не выбран"));
    // No modal window is left open once the boxes are answered.
    QVERIFY(!QApplication::activeModalWidget());
}

void JurnalFormTest::refusedFileIsReportedAndLeavesTheGridEmpty_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Only the version byte is set; the header size and record length stay zero.
    QByteArray zeroLayout(32, '\0');
    zeroLayout[0] = 0x03;
    QByteArray cutDescriptors(32, '\0');
    cutDescriptors[0] = 0x03;
    cutDescriptors[8] = char(0x61); // a header of 97 bytes, the file ends at 40
    // Byte 10 sets a record length of 10 bytes.
    cutDescriptors[10] = 10;
    // Eight filler bytes bring the file to 40 bytes, well short of the header size it declares.
    cutDescriptors += QByteArray(8, 'x');
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text file") << QByteArray("not a table at all, just words\n");
    QTest::newRow("zero record length") << zeroLayout;
    QTest::newRow("descriptors cut short") << cutDescriptors;
}

void JurnalFormTest::refusedFileIsReportedAndLeavesTheGridEmpty()
{
    QFETCH(QByteArray, bytes);
    const QDate good(2024, 1, 4);
    writeJournal(ws->path(QStringLiteral("jur_2024_01_04.dbf")),
                 {{"10:00:00", good, "Запуск программы", 0}});
    // Written raw rather than through DbfTable, so the file holds exactly these bytes.
    QFile bad(ws->path(QStringLiteral("jur_2024_01_05.dbf")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(bytes);
    bad.close();
    ws->create();
    openViewer();
    pick(good);
    QCOMPARE(model->rowCount(), 1);

    BoxAnswerer boxes;
    pick(QDate(2024, 1, 5));
    QTRY_COMPARE(boxes.seen.size(), 1);
    // Every refused layout gives the same message.
    QCOMPARE(boxes.seen[0].text, QStringLiteral("Invalid DBF file."));
    QCOMPARE(model->rowCount(), 0);
    QVERIFY(!viewer->isDayOpen());
    // The file is left as it was.
    QVERIFY(bad.open(QIODevice::ReadOnly));
    // The viewer must not repair or shorten a file it refuses.
    QCOMPARE(bad.readAll(), bytes);
}

void JurnalFormTest::textsComeFromTheCurrentLanguage()
{
    QFile lang(ws->path(QStringLiteral("English.ini")));
    QVERIFY(lang.open(QIODevice::WriteOnly));
    // Only some keys are set: colDate is present but empty and colEvent is absent, so the two
    // cases can be told apart.
    lang.write("[Main]\nlngAbsent=is missing\nlngError=Error\n"
               "[Jurnal]\nJurnalForm=Work journal\nlabName=Journal for\nbtnClose=Close\n"
               "btnPrint=Print\ncolTime=Time\ncolDate=\nlngNotChose=No day chosen\n");
    lang.close();
    // Selects English.ini as the workstation's language before the main window is created.
    QFile ini(ws->configDir.filePath(QStringLiteral("tarvok.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Data]\nLanguage=English.ini\n");
    ini.close();
    ws->create();
    openViewer();

    QCOMPARE(viewer->windowTitle(), QStringLiteral("Work journal"));
    QCOMPARE(viewer->findChild<QLabel*>(QStringLiteral("labName"))->text(),
             QStringLiteral("Journal for"));
    QCOMPARE(viewer->findChild<QPushButton*>(QStringLiteral("btnPrint"))->text(),
             QStringLiteral("Print"));
    QCOMPARE(viewer->findChild<QPushButton*>(QStringLiteral("btnClose"))->text(),
             QStringLiteral("Close"));
    // An empty value is an empty title; a missing key keeps the built-in one.
    QStringList titles;
    for (int c = 0; c < 3; ++c)
        titles.append(model->headerData(c, Qt::Horizontal).toString());
    QCOMPARE(titles, (QStringList{QStringLiteral("Time"), QString(), QStringLiteral("Событие")}));

    BoxAnswerer boxes;
    const QDate missing(2024, 1, 5);
    pick(missing);
    viewer->findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
    // Picking the missing day shows the first box, and clicking Print with no day open shows the
    // second.
    QTRY_COMPARE(boxes.seen.size(), 2);
    QCOMPARE(boxes.seen[0].caption, QStringLiteral("Error"));
    QCOMPARE(boxes.seen[0].text,
             QStringLiteral("Journal for ") + shortDate(missing) + QStringLiteral(" is missing"));
    QCOMPARE(boxes.seen[1].caption, QStringLiteral("Error"));
    QCOMPARE(boxes.seen[1].text, QStringLiteral("No day chosen"));
}

void JurnalFormTest::closeButtonRemovesTheWholeChild()
{
    const QDate day(2024, 1, 4);
    writeJournal(ws->path(QStringLiteral("jur_2024_01_04.dbf")),
                 {{"10:00:00", day, "Запуск программы", 0}});
    ws->create();
    openViewer();
    pick(day);
    QVERIFY(viewer->isDayOpen());

    QTest::mouseClick(viewer->findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
    // The close is processed first and the deferred deletion after it, so the whole MDI child
    // goes, not only the inner widget.
    QCoreApplication::processEvents();
    flushDeletes();
    QVERIFY(viewer.isNull());
    QVERIFY(ws->form->mdiArea()->subWindowList().isEmpty());

    // The toolbar button opens a fresh one, with no day chosen.
    ws->form->findChild<QAbstractButton*>(QStringLiteral("btnJurnal"))->click();
    openViewer();
    QVERIFY(!viewer->isDayOpen());
    QCOMPARE(model->rowCount(), 0);
}

void JurnalFormTest::printingPreviewsTheDayAndReturnsToTheFirstRecord()
{
    QFile lang(ws->path(QStringLiteral("English.ini")));
    QVERIFY(lang.open(QIODevice::WriteOnly));
    lang.write("[Main]\nlngPreview=Preview\n"
               "[Jurnal]\nlabName=Journal for\ncolTime=Time\ncolDate=Date\ncolEvent=Event\n");
    lang.close();
    QFile ini(ws->configDir.filePath(QStringLiteral("tarvok.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Data]\nLanguage=English.ini\n");
    ini.close();

    const QDate day(2024, 1, 4);
    QList<Entry> entries;
    for (int i = 0; i < 80; ++i) // more than one screen of rows
        entries.append({"10:00:00", day, i == 0 ? "First entry" : "Later entry", i % 3});
    writeJournal(ws->path(QStringLiteral("jur_2024_01_04.dbf")), entries);
    ws->create();
    openViewer();
    pick(day);
    auto* grid = viewer->findChild<QTableView*>(QStringLiteral("DBGrid"));
    // Moves the current row and the view away from the top, so the return to the first record can
    // be seen.
    grid->selectRow(70);
    grid->scrollToBottom();

    PreviewSeen seen;
    // The callback reads the preview while it is shown as a modal window and keeps only the first
    // page's text primitives.
    testing::ModalWatcher<reports::TPreviewForm> previews([&seen](reports::TPreviewForm* preview) {
        seen.caption = preview->windowTitle();
        seen.pages = preview->pageCount();
        for (const reports::Primitive& item : preview->report().pages.value(0).items)
            if (item.kind == reports::Primitive::Kind::Text)
                seen.texts.append(item.text);
    });
    viewer->findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();

    QCOMPARE(seen.caption, QStringLiteral("Preview"));
    // 80 rows need at least two pages.
    QVERIFY(seen.pages >= 2);
    // Title and column titles as the window shows them, in its language.
    const QString name = QStringLiteral("Journal for ") +
                         viewer->findChild<widgets::DateEdit*>(QStringLiteral("DateEdit1"))->text();
    // The title is built from the date edit's text, so it matches the window's own date display.
    QVERIFY2(seen.texts.contains(name), qPrintable(seen.texts.join(u'|')));
    for (const char* title : {"Time", "Date", "Event", "First entry"})
        QVERIFY2(seen.texts.contains(QString::fromUtf8(title)), title);

    // Back from the preview: the window is still there, on the first record.
    QVERIFY(viewer);
    QVERIFY(viewer->isDayOpen());
    // After the preview the grid is back on row 0, scrolled to the top, and the table underneath
    // is on record 0, not past the end.
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(grid->rowAt(0), 0);
    QCOMPARE(viewer->table().recordNumber(), 0);
    QVERIFY(!viewer->table().eof());
    QCOMPARE(model->rowCount(), 80);
}

void JurnalFormTest::browsingTheCalendarOpensNothingAndThePrintoutNamesTheOpenDay()
{
    const QDate day(2024, 1, 4); // Thursday; the 5th has no file, the weekend neither
    QList<Entry> entries;
    for (int i = 0; i < 120; ++i) // several pages, each with its footer
        entries.append({"10:00:00", day, "Запуск программы", 0});
    writeJournal(ws->path(QStringLiteral("jur_2024_01_04.dbf")), entries);
    ws->create();
    openViewer();
    pick(day);
    QCOMPARE(model->rowCount(), 120);
    auto* edit = viewer->findChild<widgets::DateEdit*>(QStringLiteral("DateEdit1"));

    BoxAnswerer boxes;
    // Moves around the calendar with keys without choosing; leaving with false cancels, so no day
    // is opened or reported.
    QVERIFY(testing::openCalendar(edit));
    testing::browseCalendar(edit, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown},
                            -1);
    QVERIFY(edit->calendarWidget()->selectedDate() != day);
    QVERIFY(testing::leaveCalendar(edit, false));
    QCoreApplication::processEvents();
    QVERIFY(boxes.seen.isEmpty());
    QVERIFY(viewer->isDayOpen());
    QCOMPARE(model->rowCount(), 120);
    QCOMPARE(edit->date(), day);
    // After the cancelled browse the edit shows the open day again.
    QCOMPARE(edit->text(), shortDate(day));

    // Set by the program, not picked: the day open is still the 4th.
    edit->setDate(day.addDays(2));
    QVector<PreviewSeen> seen;
    testing::ModalWatcher<reports::TPreviewForm> previews([&seen](reports::TPreviewForm* preview) {
        for (const reports::Page& page : preview->report().pages) {
            PreviewSeen p;
            for (const reports::Primitive& item : page.items)
                if (item.kind == reports::Primitive::Kind::Text)
                    p.texts.append(item.text);
            seen.append(p);
        }
    });
    viewer->findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
    // The printout names the 4th, the day actually open, not the 6th now shown in the edit.
    QVERIFY(seen.size() >= 2);
    const QString name = QStringLiteral("Журнал работы за ") + shortDate(day);
    // The title on the first page and the footer on every page.
    QCOMPARE(seen[0].texts.count(name), 2);
    for (const PreviewSeen& page : seen) {
        QVERIFY2(page.texts.contains(name), qPrintable(page.texts.join(u'|')));
        for (const QString& text : page.texts)
            QVERIFY2(!text.startsWith(QStringLiteral("Журнал работы за ")) || text == name,
                     qPrintable(text));
    }

    // One pick of a day without a file: one box.
    edit->setDate(day);
    QVERIFY(testing::openCalendar(edit));
    testing::browseCalendar(edit, {Qt::Key_Right});
    // Leaving with true accepts the highlighted day, which counts as a pick.
    QVERIFY(testing::leaveCalendar(edit, true));
    QTRY_COMPARE(boxes.seen.size(), 1);
    // A short wait gives any second box from the same pick time to appear before the count is
    // checked again.
    QTest::qWait(50);
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen[0].text, QStringLiteral("Журнал работы за ") + shortDate(day.addDays(1)) +
                                     QStringLiteral(" отсутствует"));
    QVERIFY(!viewer->isDayOpen());
}

// How the row came to be selected.
enum class Selected { AsTheDayOpens, ByTheKeys, AfterThePreview };
// Registers Selected with the meta-type system so it can be used as a QTest data column.
Q_DECLARE_METATYPE(Selected)

void JurnalFormTest::selectedRowKeepsItsColourAndStaysVisible_data()
{
    QTest::addColumn<Selected>("how");
    QTest::addColumn<int>("row");
    QTest::addColumn<QColor>("colour"); // invalid: the grid's normal text
    // Of the rows written below, 0 and 3 are alarms (red), 1 is a plain entry and 2 is the program
    // exit (blue).
    QTest::newRow("first alarm of the day as the day opens") << Selected::AsTheDayOpens << 0 << Red;
    QTest::newRow("first alarm of the day after the preview")
        << Selected::AfterThePreview << 0 << Red;
    QTest::newRow("program exit chosen by the keys") << Selected::ByTheKeys << 2 << Blue;
    QTest::newRow("plain entry chosen by the keys") << Selected::ByTheKeys << 1 << QColor();
}

void JurnalFormTest::selectedRowKeepsItsColourAndStaysVisible()
{
    QFETCH(Selected, how);
    QFETCH(int, row);
    QFETCH(QColor, colour);
    const QDate day(2024, 1, 4);
    writeJournal(ws->path(QStringLiteral("jur_2024_01_04.dbf")),
                 {{"06:00:00", day, "Останов конвейера", 1},
                  {"06:05:00", day, "Запуск программы", 0},
                  {"06:10:00", day, "Выход из программы", 2},
                  {"06:15:00", day, "Останов конвейера", 1}});
    ws->create();
    openViewer();
    pick(day);
    auto* grid = viewer->findChild<QTableView*>(QStringLiteral("DBGrid"));
    QVERIFY(grid);
    if (how == Selected::ByTheKeys) {
        grid->setFocus();
        // Starting from row 0, the current row when the day opens, each Down moves one row.
        for (int i = 0; i < row; ++i)
            QTest::keyClick(grid, Qt::Key_Down);
    } else if (how == Selected::AfterThePreview) {
        grid->selectRow(3);
        testing::ModalWatcher<reports::TPreviewForm> previews([](reports::TPreviewForm*) {});
        viewer->findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
        // Exactly one preview was shown and answered.
        QCOMPARE(previews.shown, 1);
    }
    QCOMPARE(grid->currentIndex().row(), row);
    QVERIFY(grid->selectionModel()->isRowSelected(row, {}));

    // A grab of the viewport shows the grid as it was painted, selection included.
    const QImage shot = grid->viewport()->grab().toImage();
    const auto rowRect = [&](int r) {
        return QRect(0, grid->rowViewportPosition(r), grid->viewport()->width(),
                     grid->rowHeight(r));
    };
    const QRect selected = rowRect(row);
    const int red = countPixels(shot, selected, reddish);
    const int blue = countPixels(shot, selected, bluish);
    const int dark = countPixels(shot, selected, darkGrey);
    const QString seen = QStringLiteral("red %1, blue %2, dark %3").arg(red).arg(blue).arg(dark);
    // The selected row's text keeps its code colour: red or blue glyphs, or dark glyphs with
    // neither red nor blue.
    if (colour == Red)
        QVERIFY2(red >= 10 && blue == 0, qPrintable(seen));
    else if (colour == Blue)
        QVERIFY2(blue >= 10 && red == 0, qPrintable(seen));
    else
        QVERIFY2(dark >= 10 && red == 0 && blue == 0, qPrintable(seen));

    // The selection still shows: the selected row's ground, right of the
    // left-aligned event text, is not the ground of the other rows.
    const int groundX = grid->columnViewportPosition(2) + grid->columnWidth(2) - 12;
    const auto ground = [&](int r) { return shot.pixel(groundX, rowRect(r).center().y()); };
    for (int other = 0; other < 4; ++other) {
        if (other == row)
            continue;
        QVERIFY2(ground(other) != ground(row), qPrintable(QStringLiteral("row %1").arg(other)));
        // Alarms elsewhere stay red around the selection.
        if (other == 3 || other == 0)
            QVERIFY(countPixels(shot, rowRect(other), reddish) >= 10);
    }

    // When TARVOK_SHOTS names a folder, a screenshot of the main window is saved there under the
    // data tag's name, with spaces turned into underscores.
    const QString shots = qEnvironmentVariable("TARVOK_SHOTS");
    if (!shots.isEmpty())
        QVERIFY(ws->form->grab().save(
            shots + u'/' + QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_') +
            QStringLiteral(".png")));
}

// QTEST_MAIN builds the application and runs every private slot, with init before and cleanup
// after each one.
QTEST_MAIN(JurnalFormTest)
#include "jurnal_form_test.moc"
