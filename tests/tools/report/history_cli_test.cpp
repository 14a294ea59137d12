// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// tarvok-report history run as cron runs it, on a small archive day.

#include "archive/archive_recorder.h"
#include "archive/history_data.h"
#include "platform/clock.h"
#include "tables/dbf_table.h"
#include "tests/reports/report_test_support.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvok::reports {
namespace {

using testing::CliRun;
using testing::pdfText;
using testing::report;
using testing::snapshot;

// pdfinfo's page count and page size in points.
struct PdfPages {
    // These stay zero when pdfinfo's output does not match, so the checks fail on the counts.
    int pages = 0;
    double width = 0, height = 0;
};

PdfPages pdfPages(const QString& pdf)
{
    const QString info = testing::runTool(QStringLiteral("pdfinfo"), {pdf});
    PdfPages p;
    // For example, "Page size: 842 x 595 pts" gives width 842 and height 595, which the landscape
    // check reads as width > height.
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    const auto size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    if (pages.hasMatch())
        p.pages = pages.captured(1).toInt();
    if (size.hasMatch()) {
        p.width = size.captured(1).toDouble();
        p.height = size.captured(2).toDouble();
    }
    return p;
}

class CliHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid() && out.isValid());
        // The day's archive with the recorder's full field list, so all dosers that have fields
        // there can be charted.
        writeDay(QStringLiteral("arh_2012_05_03.dbf"), archive::ArchiveRecorder::fields());
        before = snapshot(data.path());
    }

    // 90 polls, every doser's trends distinct.
    void writeDay(const QString& name, const QList<tables::FieldDef>& fields)
    {
        tables::DbfTable t;
        t.setPath(data.filePath(name));
        ASSERT_FALSE(t.create(fields));
        ASSERT_FALSE(t.open());
        for (int r = 0; r < 90; ++r) {
            t.beginRecord();
            // The time is 10:MM:SS from the poll index, zero-padded; for example, r = 75 gives
            // "10:01:15".
            ASSERT_FALSE(t.setText(u"TIME", QStringLiteral("10:%1:%2")
                                                .arg(r / 60, 2, 10, QLatin1Char('0'))
                                                .arg(r % 60, 2, 10, QLatin1Char('0'))));
            ASSERT_FALSE(t.setDate(u"DAT", day));
            // A doser whose setpoint field is missing is skipped, so the same writer can build the
            // shortened archive. For doser 3 at r = 75 it writes setpoint 300, corrected 305 (75 %
            // 7 = 5) and weight 105.
            for (int k = 1; k <= archive::ArchivedDosers; ++k) {
                const auto f = archive::historyFields(k);
                if (t.fieldIndex(f->setpoint) < 0)
                    continue;
                ASSERT_FALSE(t.setInteger(f->setpoint, 100 * k));
                ASSERT_FALSE(t.setInteger(f->corrected, 100 * k + r % 7));
                ASSERT_FALSE(t.setInteger(f->weight, 10 * k + r));
            }
            ASSERT_FALSE(t.post());
        }
        ASSERT_FALSE(t.close());
    }

    QStringList args(const QString& date, const QString& doser, const QStringList& more) const
    {
        return QStringList{QStringLiteral("history"),
                           QStringLiteral("--date"),
                           date,
                           QStringLiteral("--doser"),
                           doser,
                           QStringLiteral("--dir"),
                           data.path()} +
               more;
    }

    QTemporaryDir data, out;
    // Must agree with the date in the archive's file name and with each DAT value.
    const QDate day{2012, 5, 3};
    QStringList before;
};

// The window's print: one landscape page with the title (list entry and
// date), the legend and both axis titles.
TEST_F(CliHistory, PdfOfADosersDayIsTheWindowsPrintedChart)
{
    const QString pdf = out.filePath(QStringLiteral("chart.pdf"));
    const CliRun r = report(
        args(QStringLiteral("2012-05-03"), QStringLiteral("3"), {QStringLiteral("--pdf"), pdf}));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    const PdfPages pages = pdfPages(pdf);
    // A single page, wider than it is tall.
    EXPECT_EQ(pages.pages, 1);
    EXPECT_GT(pages.width, pages.height);
    const QString text = pdfText(pdf);
    // These cover the list entry with the doser number, the date, the legend's series names and
    // both axis titles.
    for (const QString& expected :
         {QStringLiteral("Насос 3"), platform::shownDate(day), QStringLiteral("Заданный ток"),
          QStringLiteral("Скор. задание"), QStringLiteral("Текущий ток"), QStringLiteral("Ток, А"),
          QStringLiteral("Время")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
    EXPECT_EQ(snapshot(data.path()), before);
}

// Without --dir the day is read from the current folder; a language file
// gives the chart and the missing-day message its texts.
TEST_F(CliHistory, CurrentFolderAndLanguageFile)
{
    const QString lang = out.filePath(QStringLiteral("English.ini"));
    QFile f(lang);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The [History] keys give the texts. The axis title is composed from lngVes and lngKg, as
    // "Current, A" shows, and lngSeries1 renames a legend series.
    f.write("[Main]\nlngAbsent=is missing\n[History]\nlabName=History of\nlngDozator=Pump\n"
            "lngVes=Current\nlngKg=A\nlngTime=Time\nlngSeries1=Set current\n");
    f.close();

    const QString pdf = out.filePath(QStringLiteral("chart.pdf"));
    const QStringList common{QStringLiteral("history"),
                             QStringLiteral("--doser"),
                             QStringLiteral("6"),
                             QStringLiteral("--language"),
                             lang,
                             QStringLiteral("--pdf"),
                             pdf};
    // There is no --dir; the second argument of report is the working directory.
    CliRun r = report(common + QStringList{QStringLiteral("--date=2012-05-03")}, data.path());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString text = pdfText(pdf);
    for (const QString& expected : {QStringLiteral("Pump 6"), QStringLiteral("Current, A"),
                                    QStringLiteral("Set current"), QStringLiteral("Time")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Насос")));
    EXPECT_EQ(snapshot(data.path()), before);

    // The PDF is removed first, so the following check proves the failed run creates none.
    QFile::remove(pdf);
    // No archive exists for 2012-05-04. The message is labName, the shown date and lngAbsent.
    r = report(common + QStringList{QStringLiteral("--date=2012-05-04")}, data.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.err,
        QStringLiteral("History of %1 is missing\n").arg(platform::shownDate(day.addDays(1))));
    EXPECT_FALSE(QFile::exists(pdf));
}

// Each failure says why on standard error, exits 1, leaves no PDF and
// writes nothing into the data folder.
TEST_F(CliHistory, DaysThatCannotBePrintedFailWithTheirMessage)
{
    // An archive file made of 40 identical bytes, which must be refused as invalid.
    QFile junk(data.filePath(QStringLiteral("arh_2012_05_05.dbf")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(40, '\x07'));
    junk.close();
    // An archive without the fields of doser 2.
    QList<tables::FieldDef> fewer;
    for (const tables::FieldDef& d : archive::ArchiveRecorder::fields())
        if (!d.name.endsWith(QLatin1Char('2')))
            fewer.append(d);
    writeDay(QStringLiteral("arh_2012_05_06.dbf"), fewer);
    // Retaken so that the junk and shortened archives are part of the baseline.
    before = snapshot(data.path());

    const QString pdf = out.filePath(QStringLiteral("chart.pdf"));
    const QString unwritable = out.filePath(QStringLiteral("no/dir/chart.pdf"));
    // Exact messages are compared whole. For the unwritable path the message only has to contain
    // that path.
    const struct {
        const char* name;
        QString date, doser, target, err;
        bool exact;
    } cases[] = {
        {"missing day", QStringLiteral("2012-05-04"), QStringLiteral("1"), pdf,
         QStringLiteral("История за %1 отсутствует\n").arg(platform::shownDate(day.addDays(1))),
         true},
        {"refused file", QStringLiteral("2012-05-05"), QStringLiteral("1"), pdf,
         QStringLiteral("Invalid DBF file.\n"), true},
        {"doser without fields", QStringLiteral("2012-05-06"), QStringLiteral("2"), pdf,
         QStringLiteral("Field 'ZAD2' not found\n"), true},
        {"unwritable PDF", QStringLiteral("2012-05-03"), QStringLiteral("1"), unwritable,
         unwritable, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = report(args(c.date, c.doser, {QStringLiteral("--pdf"), c.target}));
        EXPECT_EQ(r.status, 1);
        if (c.exact)
            EXPECT_EQ(r.err, c.err);
        else
            EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(c.target));
    }
    EXPECT_EQ(snapshot(data.path()), before);

    // The neighbouring doser of the short archive still prints.
    const CliRun r = report(
        args(QStringLiteral("2012-05-06"), QStringLiteral("3"), {QStringLiteral("--pdf"), pdf}));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
}

TEST_F(CliHistory, BadArgumentsGiveTheUsageAndStatus2)
{
    const QString pdf = out.filePath(QStringLiteral("x.pdf"));
    const QString date = QStringLiteral("2012-05-03");
    const struct {
        const char* name;
        QStringList args;
    } cases[] = {
        {"doser 0", args(date, QStringLiteral("0"), {QStringLiteral("--pdf"), pdf})},
        {"doser 7", args(date, QStringLiteral("7"), {QStringLiteral("--pdf"), pdf})},
        {"doser not a number", args(date, QStringLiteral("two"), {QStringLiteral("--pdf"), pdf})},
        {"doser with a tail", args(date, QStringLiteral("3x"), {QStringLiteral("--pdf"), pdf})},
        {"no doser",
         {QStringLiteral("history"), QStringLiteral("--date"), date, QStringLiteral("--dir"),
          data.path(), QStringLiteral("--pdf"), pdf}},
        {"prepared-report output", args(date, QStringLiteral("3"), {QStringLiteral("--frp"), pdf})},
        {"another report's option",
         args(date, QStringLiteral("3"),
              {QStringLiteral("--shift"), QStringLiteral("1"), QStringLiteral("--pdf"), pdf})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = report(c.args);
        EXPECT_EQ(r.status, 2);
        // The exact history usage line must appear on standard error.
        EXPECT_TRUE(r.err.contains(QStringLiteral(
            "usage: tarvok-report history --date YYYY-MM-DD [--dir DIR] [--language FILE] "
            "--doser 1..6 (--pdf OUT.pdf | --printer QUEUE)")))
            << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
    EXPECT_EQ(snapshot(data.path()), before);

    // --doser is history's alone.
    const CliRun r =
        report({QStringLiteral("journal"), QStringLiteral("--date"), date,
                QStringLiteral("--doser"), QStringLiteral("1"), QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(r.status, 2);
}

TEST_F(CliHistory, UnknownPrinterQueueIsAnError)
{
    // An unknown queue fails with status 1, and the message names the queue.
    const CliRun r = report(args(QStringLiteral("2012-05-03"), QStringLiteral("1"),
                                 {QStringLiteral("--printer"), QStringLiteral("no-such-queue")}));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no-such-queue"))) << r.err.toStdString();
}

// Through a real print system: the CUPS queue of cups-pdf that the test set-up
// adds; it receives the one page with the chart's texts (turned on the
// portrait sheet, as a landscape job comes out of a printer).
TEST_F(CliHistory, PrintsTheChartToACupsQueue)
{
    const auto cups = testing::cupsPdfQueue();
    if (!cups)
        GTEST_SKIP() << "no CUPS queue; scripts/cups_pdf_queue.sh adds one";
    // cups-pdf names the file after the job, which is named after the day.
    const QStringList pattern{QStringLiteral("tarvok-report-history-2012-05-03*.pdf")};

    // No output option is given; the queue run supplies the destination.
    const QStringList doser4 = args(QStringLiteral("2012-05-03"), QStringLiteral("4"), {});
    const testing::QueuedRun r = testing::reportToQueue(*cups, doser4, pattern);
    ASSERT_EQ(r.run.status, 0) << r.run.err.toStdString();
    ASSERT_FALSE(r.pdf.isEmpty()) << "no PDF from queue " << cups->queue.toStdString();
    // The spooled PDF holds exactly one page, the chart.
    EXPECT_EQ(pdfPages(r.pdf).pages, 1);
    const QString text = pdfText(r.pdf);
    // The doser's list entry and the current axis title must come through the print system as
    // text.
    EXPECT_TRUE(text.contains(QStringLiteral("Насос 4"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ток, А"))) << text.toStdString();
    EXPECT_EQ(snapshot(data.path()), before);
    // Removes this run's spooled files, so that a later match cannot find them.
    testing::removeSpooled(*cups, pattern);
}

} // namespace
} // namespace tarvok::reports
