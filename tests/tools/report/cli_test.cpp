// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "alarms/journal_report.h"
#include "platform/clock.h"
#include "reports/report.h"
#include "tables/dbf_table.h"
#include "tests/reports/report_test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace tarvok::reports {
namespace {

using testing::CliRun;
using testing::report;
using testing::snapshot;

// Fixture for the journal command: a fresh data folder holding one journal table for 2024-01-05,
// and a separate output folder so that written reports never land among the tables. `before`
// records the data folder so each test can show that the command left it unchanged.
class CliJournal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both temporary folders must exist; an ASSERT in SetUp stops the test before any run of
        // the command.
        ASSERT_TRUE(data.isValid() && out.isValid());
        tables::DbfTable t;
        // The file name carries the day as jur_YYYY_MM_DD, and --date is matched against it. A run
        // for 2024-01-04 finds no such file and fails with the missing-day message.
        t.setPath(data.filePath(QStringLiteral("jur_2024_01_05.dbf")));
        // The table calls return a false value on success, which is why every step is wrapped in
        // ASSERT_FALSE.
        ASSERT_FALSE(t.create({tables::textField(QStringLiteral("TIME"), 8),
                               tables::dateField(QStringLiteral("DAT")),
                               tables::textField(QStringLiteral("REC_STR"), 90),
                               tables::numberField(QStringLiteral("CODZ"))}));
        ASSERT_FALSE(t.open());
        // Seventy records are enough to spread the printed journal over two pages. The first page
        // holds record 0 and the second holds record 69, as the PDF test checks.
        for (int i = 0; i < 70; ++i) {
            t.beginRecord();
            // Minutes are i % 60 and are not zero-padded. For example, i = 5 gives "8:5:00", and
            // records 60..69 repeat the times "8:0:00" to "8:9:00".
            ASSERT_FALSE(t.setText(QStringLiteral("TIME"), QStringLiteral("8:%1:00").arg(i % 60)));
            ASSERT_FALSE(t.setDate(QStringLiteral("DAT"), day));
            ASSERT_FALSE(
                t.setText(QStringLiteral("REC_STR"), QStringLiteral("Авария насоса %1").arg(i)));
            // CODZ cycles through 0, 1 and 2.
            ASSERT_FALSE(t.setInteger(QStringLiteral("CODZ"), i % 3));
            ASSERT_FALSE(t.post());
        }
        ASSERT_FALSE(t.close());
        // The snapshot is taken only after close(), so it holds the finished file contents that
        // every later comparison expects.
        before = snapshot(data.path());
    }

    // Builds "journal --date DATE --dir DATA" followed by `more`. Cases that need the
    // current-folder default, or --dir given twice, build their lists by hand or append a second
    // --dir.
    QStringList args(const QString& date, const QStringList& more) const
    {
        return QStringList{QStringLiteral("journal"), QStringLiteral("--date"), date,
                           QStringLiteral("--dir"), data.path()} +
               more;
    }

    QTemporaryDir data, out;
    // Must agree with the date in the file name and with every DAT value written in SetUp.
    const QDate day{2024, 1, 5};
    // A test that adds files to the data folder retakes this, so that its own files become part of
    // the baseline.
    QStringList before;
};

TEST_F(CliJournal, PdfOfTheDayWithTheWindowsTextsAndNothingWrittenIntoDir)
{
    const QString pdf = out.filePath(QStringLiteral("day.pdf"));
    const CliRun r = report(args(QStringLiteral("2024-01-05"), {QStringLiteral("--pdf"), pdf}));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // With --pdf, the command writes nothing to standard output.
    EXPECT_TRUE(r.out.isEmpty());
    const QString text = testing::pdfText(pdf);
    // pdfText separates pages with form feeds. Skipping empty parts drops the empty piece after a
    // trailing form feed, so the list size is the page count.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2) << text.toStdString();
    // Built from platform::shownDate, so the test follows whatever date format the platform shows
    // rather than a hard-coded one.
    const QString name = QStringLiteral("Журнал работы за ") + platform::shownDate(day);
    EXPECT_TRUE(pages.at(0).contains(name));
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Время")));
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Авария насоса 0")));
    // The second page carries the event column header as well as the last record, index 69.
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Событие")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Авария насоса 69")));
    // A PDF run must not create, change or remove anything in the data folder.
    EXPECT_EQ(snapshot(data.path()), before);
}

// The default folder is the current one; the saved report equals the one
// the journal viewer prepares from the same table.
TEST_F(CliJournal, FrpFromTheCurrentFolderEqualsTheViewersReport)
{
    const QString frp = out.filePath(QStringLiteral("day.frp"));
    // No --dir is given; the second argument of report is the working directory, so the table is
    // found there. The option also uses the single-word form "--date=VALUE".
    const CliRun r = report({QStringLiteral("journal"), QStringLiteral("--date=2024-01-05"),
                             QStringLiteral("--frp"), frp},
                            data.path());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // loadReport returns a variant that holds a PreparedReport only when the file could be read as
    // one.
    const auto loaded = loadReport(frp);
    ASSERT_TRUE(std::holds_alternative<PreparedReport>(loaded));

    tables::DbfTable t;
    t.setPath(data.filePath(QStringLiteral("jur_2024_01_05.dbf")));
    // Opened read-only, so building the expected report leaves the data folder as the snapshot saw
    // it.
    ASSERT_FALSE(t.open(tables::OpenMode::Read));
    // The expected report comes from the same prepareJournal call the viewer uses, with the
    // default texts passed explicitly. Equality therefore also pins down the command's default
    // texts.
    const PreparedReport expected = alarms::prepareJournal(
        t, alarms::journalVariables(QStringLiteral("Журнал работы за"), platform::shownDate(day),
                                    QStringLiteral("Время"), QStringLiteral("Дата"),
                                    QStringLiteral("Событие")));
    EXPECT_EQ(std::get<PreparedReport>(loaded), expected);
    EXPECT_EQ(snapshot(data.path()), before);
}

TEST_F(CliJournal, LanguageFileReplacesTheTexts)
{
    const QString lang = out.filePath(QStringLiteral("English.ini"));
    QFile f(lang);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A language file in INI form. [Main] lngAbsent supplies the missing-day ending; [Jurnal]
    // labName and the col* keys supply the title and the column headers.
    f.write("[Main]\nlngAbsent=is missing\n[Jurnal]\nlabName=Event log of\ncolTime=Time\n"
            "colDate=Date\ncolEvent=Event\n");
    f.close();

    const QString pdf = out.filePath(QStringLiteral("day.pdf"));
    CliRun r = report(args(QStringLiteral("2024-01-05"),
                           {QStringLiteral("--language"), lang, QStringLiteral("--pdf"), pdf}));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString text = testing::pdfText(pdf);
    // The title is labName, then a space, then the shown date.
    EXPECT_TRUE(text.contains(QStringLiteral("Event log of ") + platform::shownDate(day)));
    EXPECT_TRUE(text.contains(QStringLiteral("Time")));
    // Once the language file names a text, the built-in Russian text is gone from the output.
    EXPECT_FALSE(text.contains(QStringLiteral("Время")));

    // No table exists for 2024-01-06. The message is composed as labName, the shown date and
    // lngAbsent, for example "Event log of <date> is missing".
    r = report(args(QStringLiteral("2024-01-06"),
                    {QStringLiteral("--language"), lang, QStringLiteral("--pdf"), pdf}));
    // Status 1 marks a failure while running; status 2 is kept for bad arguments.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.err,
        QStringLiteral("Event log of %1 is missing\n").arg(platform::shownDate(QDate(2024, 1, 6))));
}

TEST_F(CliJournal, MissingDayAndRefusedFileFailWithTheWindowsMessages)
{
    const QString pdf = out.filePath(QStringLiteral("day.pdf"));
    // No table exists for 2024-01-04, so the default Russian missing-day message is expected and
    // no PDF may be left behind.
    CliRun r = report(args(QStringLiteral("2024-01-04"), {QStringLiteral("--pdf"), pdf}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QStringLiteral("Журнал работы за %1 отсутствует\n")
                         .arg(platform::shownDate(QDate(2024, 1, 4))));
    EXPECT_FALSE(QFile::exists(pdf));

    // A table file for 2024-01-03 whose content is 40 identical bytes; it must be rejected rather
    // than read.
    QFile bad(data.filePath(QStringLiteral("jur_2024_01_03.dbf")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(40, '\x07'));
    bad.close();
    // Retaken so that the junk file is part of the baseline; the failed run must neither alter nor
    // delete it.
    before = snapshot(data.path());
    r = report(args(QStringLiteral("2024-01-03"), {QStringLiteral("--pdf"), pdf}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QStringLiteral("Invalid DBF file.\n"));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(snapshot(data.path()), before);

    // The output path lies in a subfolder that does not exist. The run fails with status 1, and
    // the message must name the path.
    r = report(args(QStringLiteral("2024-01-05"),
                    {QStringLiteral("--pdf"), out.filePath(QStringLiteral("no/dir/x.pdf"))}));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no/dir/x.pdf"))) << r.err.toStdString();
}

TEST_F(CliJournal, BadArgumentsGiveTheUsageAndStatus2)
{
    const QString pdf = out.filePath(QStringLiteral("x.pdf"));
    const QString d = data.path();
    // Every case is a usage error: exit status 2, the usage text on standard error, and no PDF.
    // "not a date" uses 30 February; "other date form" shows that only YYYY-MM-DD is accepted.
    // "option twice" repeats --dir, and "dir not a folder" is built by hand because args already
    // adds --dir.
    const struct {
        const char* name;
        QStringList args;
    } cases[] = {
        {"nothing", {}},
        {"unknown report",
         {QStringLiteral("weekly"), QStringLiteral("--date"), QStringLiteral("2024-01-05"),
          QStringLiteral("--pdf"), pdf}},
        {"no date", {QStringLiteral("journal"), QStringLiteral("--pdf"), pdf}},
        {"not a date", args(QStringLiteral("2024-02-30"), {QStringLiteral("--pdf"), pdf})},
        {"other date form", args(QStringLiteral("05.01.2024"), {QStringLiteral("--pdf"), pdf})},
        {"no output", args(QStringLiteral("2024-01-05"), {})},
        {"two outputs", args(QStringLiteral("2024-01-05"),
                             {QStringLiteral("--pdf"), pdf, QStringLiteral("--frp"), pdf})},
        {"unknown option",
         args(QStringLiteral("2024-01-05"),
              {QStringLiteral("--shift"), QStringLiteral("1"), QStringLiteral("--pdf"), pdf})},
        {"option twice", args(QStringLiteral("2024-01-05"),
                              {QStringLiteral("--dir"), d, QStringLiteral("--pdf"), pdf})},
        {"value missing", args(QStringLiteral("2024-01-05"), {QStringLiteral("--pdf")})},
        {"dir not a folder",
         {QStringLiteral("journal"), QStringLiteral("--date"), QStringLiteral("2024-01-05"),
          QStringLiteral("--dir"), d + QStringLiteral("/nope"), QStringLiteral("--pdf"), pdf}},
        {"language file missing",
         args(QStringLiteral("2024-01-05"),
              {QStringLiteral("--language"), d + QStringLiteral("/none.ini"),
               QStringLiteral("--pdf"), pdf})},
    };
    // SCOPED_TRACE tags each failure with the case name, so a failing row is identifiable inside
    // the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = report(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("usage: tarvok-report journal --date")))
            << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
    // No refused command line may touch the data folder.
    EXPECT_EQ(snapshot(d), before);

    // Asked for directly, --help exits 0 and prints the usage on standard output instead of
    // standard error.
    const CliRun help = report({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: tarvok-report journal")));
}

// Help and version wherever an option may stand, on standard output with
// status 0, and no report made. The help tells what cron needs: a locale.
TEST_F(CliJournal, HelpAndVersionAnswerOnStandardOutput)
{
    const QString pdf = out.filePath(QStringLiteral("x.pdf"));
    const QString help = QStringLiteral("usage: tarvok-report journal --date");
    // TARVOK_VERSION must be a string-literal macro, because it is spliced into this literal at
    // compile time.
    const QString version = QStringLiteral("tarvok-report " TARVOK_VERSION "\n");
    // Help or version wins wherever it appears: before a report name, among otherwise complete
    // arguments, or after the output option. "shift --help" still prints the general usage, which
    // starts with the journal line.
    const struct {
        const char* name;
        QStringList args;
        QString shown; // standard output starts with this
    } cases[] = {
        {"help", {QStringLiteral("--help")}, help},
        {"short help", {QStringLiteral("-h")}, help},
        {"version", {QStringLiteral("--version")}, version},
        {"short version", {QStringLiteral("-V")}, version},
        {"help of a report", {QStringLiteral("shift"), QStringLiteral("--help")}, help},
        {"help among whole arguments",
         args(QStringLiteral("2024-01-05"), {QStringLiteral("-h"), QStringLiteral("--pdf"), pdf}),
         help},
        {"version after the output",
         args(QStringLiteral("2024-01-05"), {QStringLiteral("--pdf"), pdf, QStringLiteral("-V")}),
         version},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = report(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out.startsWith(c.shown)) << r.out.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        // Even a complete, valid command line produces no PDF when -h or -V is present.
        EXPECT_FALSE(QFile::exists(pdf));
    }
    EXPECT_EQ(snapshot(data.path()), before);

    const QString text = report({QStringLiteral("--help")}).out;
    // In the C++ source "\\%" yields "\%", which is the escaped form a crontab line needs, because
    // cron treats a bare % as a line break.
    for (const char* needed : {"usage: tarvok-report history", "LANG=ru_RU.UTF-8",
                               "--date $(date +\\%F) --shift 1", "Exit status"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(needed))) << needed;
}

TEST_F(CliJournal, UnknownPrinterQueueIsAnError)
{
    // --printer takes the place of --pdf. An unknown queue is a run-time failure with status 1,
    // not a usage error, and the message names the queue.
    const CliRun r = report(args(QStringLiteral("2024-01-05"),
                                 {QStringLiteral("--printer"), QStringLiteral("no-such-queue")}));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no-such-queue"))) << r.err.toStdString();
}

// Through a real print system: the CUPS queue of cups-pdf that the test set-up
// adds; its PDF holds every page of the day.
TEST_F(CliJournal, PrintsEveryPageToACupsQueue)
{
    // Skips rather than fails on machines without the cups-pdf queue.
    const auto cups = testing::cupsPdfQueue();
    if (!cups)
        GTEST_SKIP() << "no CUPS queue; scripts/cups_pdf_queue.sh adds one";
    // cups-pdf names the file after the job, which is named after the day.
    const QStringList pattern{QStringLiteral("tarvok-report-journal-2024-01-05*.pdf")};

    // No output option is passed here. r.run holds the command's result, and r.pdf holds the
    // spooled PDF found by `pattern`, or is empty when none appeared.
    const testing::QueuedRun r =
        testing::reportToQueue(*cups, args(QStringLiteral("2024-01-05"), {}), pattern);
    ASSERT_EQ(r.run.status, 0) << r.run.err.toStdString();
    ASSERT_FALSE(r.pdf.isEmpty()) << "no PDF from queue " << cups->queue.toStdString();
    const QString pages = testing::runTool(QStringLiteral("pdfinfo"), {r.pdf});
    // pdfinfo reports a "Pages:" line; the queue must receive both pages of the day, as the PDF
    // output has.
    EXPECT_TRUE(pages.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    EXPECT_EQ(snapshot(data.path()), before);
    // Removes the spooled files that match the pattern, so that a later run cannot match this
    // run's file.
    testing::removeSpooled(*cups, pattern);
}

} // namespace
} // namespace tarvok::reports
