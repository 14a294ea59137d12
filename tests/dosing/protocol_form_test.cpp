// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "dosing/protocol_form.h"

#include "tests/dosing/protocol_fixture.h"
#include "tests/dosing/window_support.h"
#include "tests/support/calendar.h"
#include "widgets/date_edit.h"
#include "widgets/dbf_table_model.h"
#include "widgets/grid_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

using namespace tarvok;
using dosing::TProtocolForm;

namespace {

// Day's file gets seven records and NextDay's two. Day's times sit on both sides of the 8:30–9:15
// edges: 8:29:59 and 9:15:01 lie one second outside, and 8:30:00 and 9:15:00 lie exactly on them.
const QDate Day(2024, 1, 5);
const QDate NextDay(2024, 1, 6);

// Box texts and the date edit's text are expected in the system locale's short date format, so
// these expectations follow whatever locale the test runs under.
QString shortDate(const QDate& d)
{
    return QLocale::system().toString(d, QLocale::ShortFormat);
}

// Turns UTF-8 literals into a QStringList, so the Cyrillic expectations can be written inline as
// plain strings.
QStringList list(std::initializer_list<const char*> items)
{
    return tarvok::testing::texts(items);
}

} // namespace

// The protocol viewer as the operator meets it: opened by the main window's
// Protocol command into its MDI area.
class ProtocolFormTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and rewrites both protocol files, so every test starts from
    // the same two days whatever an earlier test appended.
    void init();
    void cleanup();

    void opensWithNoDayAndTheWholeDayWindow();
    void timeWindowShowsBothEnds_data();
    void timeWindowShowsBothEnds();
    void windowSurvivesSwitchingBackAndAnotherDay();
    void spinsMoveOnlyByTheirArrows();
    void missingDayAndPrintingWithoutDaySayWhy();
    void printedProtocolIsTheGridInTheCurrentLanguage_data();
    void printedProtocolIsTheGridInTheCurrentLanguage();
    void openShowsTheEmptyReportForLoading();
    void browsingOpensNothingAndEachPickOpensOnce();

private:
    // Builds the main window, with an optional language file name, and opens the viewer through
    // the Protocol menu action. It checks the F5 shortcut, that exactly one MDI child appears and
    // that it is maximized, then sets viewer and model for the other helpers.
    void open(const QString& language = {});
    void choose(const QDate& date);
    void setSpins(int s1, int s2, int s3, int s4);
    QStringList times() const;
    // Looks the widget up by object name among the viewer's descendants; it returns null when no
    // child of that type has the name.
    template <typename T> T* find(const char* name) const
    {
        return viewer->findChild<T*>(QString::fromUtf8(name));
    }

    // viewer is a QPointer so it turns null once the form is deleted, which the close check relies
    // on; model belongs to the viewer and is only borrowed here.
    std::unique_ptr<tarvok::testing::Workstation> ws;
    QPointer<TProtocolForm> viewer;
    widgets::DbfTableModel* model = nullptr;
};

void ProtocolFormTest::init()
{
    ws = std::make_unique<tarvok::testing::Workstation>();
    using tarvok::testing::dosesAt;
    QVERIFY(tarvok::testing::writeProtocolDay(
        ws->workDir.path(), Day,
        dosesAt({"0:00:00", "8:29:59", "8:30:00", "9:00:00", "9:15:00", "9:15:01", "23:59:59"})));
    QVERIFY(tarvok::testing::writeProtocolDay(ws->workDir.path(), NextDay,
                                              dosesAt({"8:45:00", "10:00:00"})));
}

void ProtocolFormTest::cleanup()
{
    ws.reset();
}

void ProtocolFormTest::open(const QString& language)
{
    ws->create(language);
    QAction* item = ws->form->findChild<QAction*>(QStringLiteral("mnuProtocol"));
    QVERIFY(item && item->isEnabled());
    QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F5));
    item->trigger();
    const QList<QMdiSubWindow*> children = ws->form->mdiArea()->subWindowList();
    QCOMPARE(children.size(), 1);
    viewer = qobject_cast<TProtocolForm*>(children.first()->widget());
    QVERIFY(viewer);
    QVERIFY(children.first()->isMaximized());
    model = viewer->model();
}

void ProtocolFormTest::choose(const QDate& date)
{
    // Picks the date through the calendar popup rather than setting it directly, so the form
    // reacts as it would to an operator's pick.
    QVERIFY(tarvok::testing::pickInCalendar(find<widgets::DateEdit>("DateEdit1"), date));
}

void ProtocolFormTest::setSpins(int s1, int s2, int s3, int s4)
{
    // Order is from-hour, from-minute, to-hour, to-minute, matching the spins column of the data
    // rows.
    find<QSpinBox>("Spin1")->setValue(s1);
    find<QSpinBox>("Spin2")->setValue(s2);
    find<QSpinBox>("Spin3")->setValue(s3);
    find<QSpinBox>("Spin4")->setValue(s4);
}

// Column 0 is TIME, so this gives the times the grid shows now, in the model's row order.
QStringList ProtocolFormTest::times() const
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out.append(model->data(model->index(r, 0)).toString());
    return out;
}

void ProtocolFormTest::opensWithNoDayAndTheWholeDayWindow()
{
    // Opens through the toolbar button instead of the menu, after leaving a 14:00–22:00 window
    // behind, to prove that opening resets the window to its default.
    ws->create();
    ws->dm->timeWindow() = dosing::TimeWindow{14, 0, 22, 0, 0}; // as a shift report left it
    ws->form->findChild<QToolButton*>(QStringLiteral("btnProtocol"))->click();
    viewer = ws->form->mdiArea()->findChild<TProtocolForm*>();
    QVERIFY(viewer);
    model = viewer->model();

    QCOMPARE(ws->dm->timeWindow(), dosing::TimeWindow{});
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Протокол дозирования"));
    QCOMPARE(find<QLabel>("labName")->text(), QStringLiteral("Протокол дозирования за"));
    QCOMPARE(find<QLabel>("rbTo")->text(), QStringLiteral("до"));
    QVERIFY(!viewer->isDayOpen());
    QCOMPARE(model->rowCount(), 0);
    QVERIFY(find<QRadioButton>("rbAll")->isChecked());
    QVERIFY(!find<QRadioButton>("rbWith")->isChecked());
    // With rbAll checked the four spins are disabled and read 0:00 to 24:00. The to-hour may reach
    // 24 while the from-hour stops at 23.
    const char* spins[] = {"Spin1", "Spin2", "Spin3", "Spin4"};
    const int values[] = {0, 0, 24, 0};
    const int maxima[] = {23, 59, 24, 59};
    for (int i = 0; i < 4; ++i) {
        auto* spin = find<QSpinBox>(spins[i]);
        QVERIFY(!spin->isEnabled());
        QCOMPARE(spin->value(), values[i]);
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), maxima[i]);
    }

    // Seven columns, ZAD, HOUR and MIN left out, numbers to the right.
    QStringList fields;
    for (const widgets::GridColumn& c : model->columns())
        fields.append(c.field);
    QCOMPARE(fields, list({"TIME", "DAT", "DOZATOR", "COD_MAT", "SKOR_ZAD", "VES", "REG_DOZ"}));
    QCOMPARE(viewer->columnTitles(),
             list({"Время", "Дата", "Дозатор", "Код материала", "Задание, кг",
                   "Вес выгруженного материала, кг", "Режим работы"}));
    choose(Day);
    QVERIFY(viewer->isDayOpen());
    // Column 5 is VES, a number, so it is right-aligned, and TIME is centred. A day is chosen
    // first because with no day open there is no row to index.
    QCOMPARE(model->data(model->index(0, 5), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
             int(Qt::AlignRight));
    QCOMPARE(model->data(model->index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter,
             int(Qt::AlignHCenter));
    QCOMPARE(times(),
             list({"0:00:00", "8:29:59", "8:30:00", "9:00:00", "9:15:00", "9:15:01", "23:59:59"}));

    // Closing schedules the form's deletion. Flushing the posted DeferredDelete events runs it
    // now, so the QPointer is already null when checked.
    find<QPushButton>("btnClose")->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!viewer);
    QVERIFY(ws->form->mdiArea()->subWindowList().isEmpty());
}

void ProtocolFormTest::timeWindowShowsBothEnds_data()
{
    QTest::addColumn<QList<int>>("spins");
    QTest::addColumn<QStringList>("shown");
    // Both ends are inclusive: 8:30 to 9:15 keeps 8:30:00 and 9:15:00 but drops 8:29:59 and
    // 9:15:01. To-hour 24 runs to the end of the day whatever the minute. 23:59 ends at 23:59:00,
    // so 23:59:59 is out. An end before the start shows nothing.
    QTest::newRow("8:30 to 9:15") << QList<int>{8, 30, 9, 15}
                                  << list({"8:30:00", "9:00:00", "9:15:00"});
    QTest::newRow("to hour 24") << QList<int>{9, 0, 24, 0}
                                << list({"9:00:00", "9:15:00", "9:15:01", "23:59:59"});
    QTest::newRow("to hour 24 whatever the minute")
        << QList<int>{9, 0, 24, 37} << list({"9:00:00", "9:15:00", "9:15:01", "23:59:59"});
    QTest::newRow("to 23:59 ends at second 0")
        << QList<int>{0, 0, 23, 59}
        << list({"0:00:00", "8:29:59", "8:30:00", "9:00:00", "9:15:00", "9:15:01"});
    QTest::newRow("to before from") << QList<int>{9, 16, 9, 15} << QStringList();
}

void ProtocolFormTest::timeWindowShowsBothEnds()
{
    QFETCH(QList<int>, spins);
    QFETCH(QStringList, shown);
    open();
    choose(Day);
    // Choosing rbWith enables the spins and turns filtering on; the spin values are set only after
    // that.
    find<QRadioButton>("rbWith")->click();
    QVERIFY(viewer->isFiltered());
    QVERIFY(find<QSpinBox>("Spin1")->isEnabled());
    setSpins(spins[0], spins[1], spins[2], spins[3]);
    QCOMPARE(times(), shown);
}

void ProtocolFormTest::windowSurvivesSwitchingBackAndAnotherDay()
{
    open();
    choose(Day);
    find<QRadioButton>("rbWith")->click();
    setSpins(8, 30, 9, 15);
    QCOMPARE(times().size(), 3);

    // Switching back to rbAll shows all seven rows and disables the spins but keeps their values,
    // so choosing rbWith again brings back the same three rows.
    find<QRadioButton>("rbAll")->click();
    QCOMPARE(times().size(), 7);
    QVERIFY(!find<QSpinBox>("Spin3")->isEnabled());
    QCOMPARE(find<QSpinBox>("Spin2")->value(), 30);

    find<QRadioButton>("rbWith")->click();
    QCOMPARE(times(), list({"8:30:00", "9:00:00", "9:15:00"}));

    // The window stays on across a change of day: on NextDay 8:45 falls inside 8:30–9:15 and 10:00
    // does not.
    choose(NextDay);
    QVERIFY(find<QRadioButton>("rbWith")->isChecked());
    QCOMPARE(times(), list({"8:45:00"}));

    // A record appended since is seen when the day is chosen again.
    QVERIFY(tarvok::testing::writeProtocolDay(ws->workDir.path(), NextDay,
                                              tarvok::testing::dosesAt({"8:45:00", "9:10:00"})));
    // Picking the day already shown rereads its file, so 9:10, written after the first pick, now
    // appears.
    choose(NextDay);
    QCOMPARE(times(), list({"8:45:00", "9:10:00"}));
}

void ProtocolFormTest::spinsMoveOnlyByTheirArrows()
{
    open();
    choose(Day);
    find<QRadioButton>("rbWith")->click();
    auto* spin = find<QSpinBox>("Spin1");
    spin->setFocus();
    // Typed digits leave the value at 0; only the arrow key moves it. From 1:00 drops 0:00:00, so
    // the first time shown is 8:29:59.
    QTest::keyClicks(spin, QStringLiteral("12"));
    QCOMPARE(spin->value(), 0);
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->value(), 1);
    QCOMPARE(ws->dm->timeWindow().fromHour, 1);
    QCOMPARE(times().first(), QStringLiteral("8:29:59"));
}

void ProtocolFormTest::missingDayAndPrintingWithoutDaySayWhy()
{
    // These record the message boxes and previews that appear, as their seen lists are read below.
    tarvok::testing::BoxAnswerer boxes;
    tarvok::testing::PreviewCloser previews;
    open();
    find<QPushButton>("btnPrint")->click();
    choose(Day);
    QCOMPARE(times().size(), 7);
    const QDate missing(2024, 1, 9);
    choose(missing);
    QVERIFY(!viewer->isDayOpen());
    QCOMPARE(model->rowCount(), 0);
    find<QPushButton>("btnPrint")->click();

    // Three boxes: printing before any day is chosen, choosing the missing day, and printing again
    // once that pick has left no day open. No preview opens.
    QCOMPARE(boxes.seen.size(), 3);
    QCOMPARE(boxes.seen[0].caption, QStringLiteral("Ошибка"));
    QCOMPARE(boxes.seen[0].text, QStringLiteral("Протокол дозирования не выбран"));
    QCOMPARE(boxes.seen[1].text, QStringLiteral("Протокол дозирования за ") + shortDate(missing) +
                                     QStringLiteral(" отсутствует"));
    QCOMPARE(boxes.seen[2].text, QStringLiteral("Протокол дозирования не выбран"));
    QVERIFY(previews.seen.isEmpty());
}

void ProtocolFormTest::printedProtocolIsTheGridInTheCurrentLanguage_data()
{
    QTest::addColumn<QString>("language"); // file written to the working folder
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("caption");
    QTest::newRow("built-in") << QString() << QStringLiteral("Протокол дозирования за ")
                              << QStringLiteral("Время Дата Дозатор Код материала Задание, кг "
                                                "Вес выгруженного материала, кг Режим работы")
                              << QStringLiteral("Предварительный просмотр");
    QTest::newRow("English") << QStringLiteral("English.ini")
                             << QStringLiteral("Dosing protocol for ")
                             << QStringLiteral("Time Date Doser Code Task Weight Mode")
                             << QStringLiteral("Print preview");
}

void ProtocolFormTest::printedProtocolIsTheGridInTheCurrentLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, header);
    QFETCH(QString, caption);
    // The language file is INI text with CRLF line ends; [Main] renames the preview caption and
    // [Protocol] renames the heading and each column title.
    if (!language.isEmpty()) {
        QFile f(ws->path(language));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Main]\r\nlngPreview=Print preview\r\n"
                "[Protocol]\r\nlabName=Dosing protocol for\r\ncolTime=Time\r\ncolDate=Date\r\n"
                "colDozator=Doser\r\ncolKodMat=Code\r\ncolSkorZad=Task\r\ncolVes=Weight\r\n"
                "colRegim=Mode\r\n");
    }
    tarvok::testing::PreviewCloser previews;
    open(language);
    choose(Day);
    find<QRadioButton>("rbWith")->click();
    setSpins(8, 30, 9, 15);

    // What the paper says, read in drawing order; a text that wraps in its
    // cell reads the same with its lines joined by blanks.
    const QString name = title + find<widgets::DateEdit>("DateEdit1")->text();
    // The expected text is the heading with the date, the column titles, every shown cell row by
    // row, and the heading again. Joining both sides with blanks makes a cell that wraps onto
    // several lines compare equal.
    QStringList expected{name, header};
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            expected.append(model->data(model->index(r, c)).toString());
    expected.append(name);
    QCOMPARE(model->rowCount(), 3);

    find<QPushButton>("btnPrint")->click();
    QCOMPARE(previews.seen.size(), 1);
    QCOMPARE(previews.seen[0].caption, caption);
    QStringList got;
    for (const reports::Page& page : previews.seen[0].report.pages)
        for (const reports::Primitive& p : page.items)
            if (p.kind == reports::Primitive::Kind::Text)
                got.append(p.text);
    QCOMPARE(got.join(u' '), expected.join(u' '));

    // The grid has its table back, on the first record.
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(find<widgets::GridView>("DBGrid")->currentIndex().row(), 0);
}

void ProtocolFormTest::openShowsTheEmptyReportForLoading()
{
    tarvok::testing::PreviewCloser previews;
    open();
    find<QPushButton>("btnOpen")->click();
    QCOMPARE(previews.seen.size(), 1);
    QCOMPARE(previews.seen[0].caption, QStringLiteral("Предварительный просмотр"));
    // Open shows the empty report under the built-in preview caption, and the viewer stays open
    // afterwards.
    QCOMPARE(previews.seen[0].report, reports::emptyReport());
    QVERIFY(viewer); // the viewer stays
}

void ProtocolFormTest::browsingOpensNothingAndEachPickOpensOnce()
{
    tarvok::testing::BoxAnswerer boxes;
    tarvok::testing::PreviewCloser previews;
    open();
    choose(Day);
    QCOMPARE(times().size(), 7);
    auto* edit = find<widgets::DateEdit>("DateEdit1");

    // Over the next day (which has a file) and four without: nothing opens.
    QVERIFY(tarvok::testing::openCalendar(edit));
    // Moving through the calendar with keys goes over NextDay and four days without files. Leaving
    // without a pick keeps Day, raises no box and keeps the seven rows.
    tarvok::testing::browseCalendar(edit,
                                    {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
                                     Qt::Key_Right, Qt::Key_PageDown},
                                    1);
    QCOMPARE(edit->date(), Day);
    QVERIFY(tarvok::testing::leaveCalendar(edit, false));
    QCoreApplication::processEvents();
    QVERIFY(boxes.seen.isEmpty());
    QCOMPARE(edit->date(), Day);
    QCOMPARE(edit->text(), shortDate(Day));
    QCOMPARE(times().size(), 7);

    find<QPushButton>("btnPrint")->click();
    QCOMPARE(previews.seen.size(), 1);
    const QString name = QStringLiteral("Протокол дозирования за ") + shortDate(Day);
    // QList::value returns an empty page when there is none, so a missing page fails the QVERIFY
    // below instead of indexing out of range.
    const reports::Page& first = previews.seen[0].report.pages.value(0);
    const auto title =
        std::find_if(first.items.begin(), first.items.end(), [](const reports::Primitive& p) {
            return p.kind == reports::Primitive::Kind::Text;
        });
    QVERIFY(title != first.items.end());
    QCOMPARE(title->text, name);

    // A day without a file, picked once and then again: a box for each pick.
    const QDate missing(2024, 1, 9);
    // For each pick, QTRY_COMPARE waits for its box to appear; the short wait after it checks that
    // one pick raises no second box. Picking the same missing day again still raises its own box.
    for (int pick = 1; pick <= 2; ++pick) {
        choose(missing);
        QTRY_COMPARE(boxes.seen.size(), pick);
        QTest::qWait(50);
        QCOMPARE(boxes.seen.size(), pick);
        QCOMPARE(boxes.seen.last().text, QStringLiteral("Протокол дозирования за ") +
                                             shortDate(missing) + QStringLiteral(" отсутствует"));
        QVERIFY(!viewer->isDayOpen());
    }
}

QTEST_MAIN(ProtocolFormTest)
#include "protocol_form_test.moc"
