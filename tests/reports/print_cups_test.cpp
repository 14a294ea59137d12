// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
// Printing page ranges: on Qt's PDF printer and through a real CUPS queue
// that writes PDF (cups-pdf, set up by scripts/cups_pdf_queue.sh), read back
// with poppler's pdfinfo and pdftotext.
#include "alarms/journal_report.h"
#include "reports/report_print.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using tarvok::reports::PreparedReport;
using tarvok::reports::Primitive;

namespace {

// The journal layout splits these 180 records into the four pages that initTestCase checks.
constexpr int Entries = 180; // four journal pages

// A day of journal entries held in memory; the journal layout reads them as
// it reads a table.
class Entries180 : public tarvok::reports::RecordSource {
public:
    bool first() override
    {
        row_ = 0;
        return true;
    }
    // Rows run from 0 to 179.
    bool next() override { return ++row_ < Entries; }
    QString text(const QString& field) const override
    {
        if (field == QLatin1String("TIME"))
            return QTime(8, 0).addSecs(row_ * 37).toString(QStringLiteral("hh:mm:ss"));
        if (field == QLatin1String("DAT"))
            return QStringLiteral("05.01.2024");
        if (field == QLatin1String("REC_STR"))
            return eventText(row_);
        return {};
    }
    static QString eventText(int row)
    {
        // Three digits, zero-padded: row 0 gives "Event001" and row 179 gives "Event180", which is
        // what the Event\d{3} pattern in eventsByPage picks out.
        return QStringLiteral("Event%1 авария дозатора").arg(row + 1, 3, 10, QLatin1Char('0'));
    }

private:
    int row_ = 0;
};

PreparedReport journalReport()
{
    Entries180 entries;
    return tarvok::reports::prepare(
        tarvok::alarms::journalTemplate(),
        tarvok::alarms::journalVariables(QStringLiteral("Журнал работы за"),
                                         QStringLiteral("05.01.2024"), QStringLiteral("Время"),
                                         QStringLiteral("Дата"), QStringLiteral("Событие")),
        entries);
}

// The event numbers each prepared page shows, e.g. {"Event001", ...}.
QList<QStringList> eventsByPage(const PreparedReport& report)
{
    static const QRegularExpression event(QStringLiteral("Event\\d{3}"));
    QList<QStringList> pages;
    for (const auto& page : report.pages) {
        QStringList found;
        for (const Primitive& item : page.items) {
            const auto match = event.match(item.text);
            // Only Text primitives count, and only the matched "EventNNN" part is kept, so each
            // page's list can be searched for in the PDF text.
            if (item.kind == Primitive::Kind::Text && match.hasMatch())
                found << match.captured();
        }
        pages << found;
    }
    return pages;
}

// ok is set only when the process ends within 60 s, exits normally and returns code 0; the
// standard output is returned either way, and ok may be null.
QString run(const QString& program, const QStringList& arguments, bool* ok = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString& pdf)
{
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    const auto match = pages.match(run(QStringLiteral("pdfinfo"), {pdf}));
    // -1 when pdfinfo prints no Pages line, e.g. for a file that cannot be read yet; the spool
    // wait below relies on this.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The text of each page, as pdftotext separates them with form feeds.
QStringList pdfPageTexts(const QString& pdf)
{
    QStringList pages =
        run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(QLatin1Char('\f'));
    // A trailing form feed leaves an empty last piece, which would make the page count one too
    // high.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Every event of the pages first..last (1-based) is on the matching PDF page,
// and none of another page is anywhere in the PDF.
void checkPdfHolds(const QString& pdf, const QList<QStringList>& events, int first, int last)
{
    const QStringList texts = pdfPageTexts(pdf);
    // Both the page count from pdfinfo and the number of text pages must equal the range length,
    // e.g. 2 for pages 2 to 3.
    QCOMPARE(pdfPages(pdf), last - first + 1);
    QCOMPARE(texts.size(), last - first + 1);
    // The joined text lets events from pages outside the range be searched for on every PDF page
    // at once.
    const QString whole = texts.join(QLatin1Char('\f'));
    for (int page = 1; page <= events.size(); ++page) {
        for (const QString& e : events.at(page - 1)) {
            // Report page N is PDF page N - first + 1, so with first = 2 report page 2 is
            // texts[0].
            if (page >= first && page <= last)
                QVERIFY2(texts.at(page - first).contains(e),
                         qPrintable(QStringLiteral("%1 missing on page %2").arg(e).arg(page)));
            else
                QVERIFY2(!whole.contains(e),
                         qPrintable(QStringLiteral("%1 of page %2 printed").arg(e).arg(page)));
        }
    }
}

} // namespace

class PrintCupsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // report and events are built once in initTestCase and are shared by every test function.
    PreparedReport report;
    QList<QStringList> events;

private Q_SLOTS:
    void initTestCase();
    void pageRangesOnPdfPrinter_data();
    void pageRangesOnPdfPrinter();
    void refusedRanges();
    void pagesTwoAndThreeThroughCups();
};

void PrintCupsTest::initTestCase()
{
    QVERIFY(dir.isValid());
    report = journalReport();
    events = eventsByPage(report);
    // Every page must hold at least one event; otherwise checkPdfHolds would have nothing to look
    // for on it.
    QCOMPARE(report.pages.size(), 4);
    for (const QStringList& page : events)
        QVERIFY(!page.isEmpty());
}

void PrintCupsTest::pageRangesOnPdfPrinter_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("printedFirst");
    QTest::addColumn<int>("printedLast");
    QTest::newRow("pages 2-3") << 2 << 3 << 2 << 3;
    QTest::newRow("current page") << 3 << 3 << 3 << 3;
    // The expected printed pages show out-of-range bounds clamped to the report's 1 to 4.
    QTest::newRow("clamped 0-99") << 0 << 99 << 1 << 4;
    // A last page past the end is cut down to page 4.
    QTest::newRow("last beyond the end") << 4 << 7 << 4 << 4;
}

void PrintCupsTest::pageRangesOnPdfPrinter()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, printedFirst);
    QFETCH(int, printedLast);
    const QString pdf =
        dir.filePath(QStringLiteral("%1.pdf").arg(QString::fromUtf8(QTest::currentDataTag())));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    const auto error = tarvok::reports::printReport(report, printer, first, last);
    // printReport returns an optional message: empty means success, and a set value is shown as
    // the failure text.
    QVERIFY2(!error, error ? qPrintable(*error) : "");
    checkPdfHolds(pdf, events, printedFirst, printedLast);
}

void PrintCupsTest::refusedRanges()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("refused.pdf")));
    // A reversed range and an empty report must both be refused, and neither may create the output
    // file.
    QVERIFY(tarvok::reports::printReport(report, printer, 3, 2).has_value());
    QVERIFY(tarvok::reports::printReport(PreparedReport{}, printer, 1, 1).has_value());
    QVERIFY(!QFileInfo::exists(printer.outputFileName()));

    // A job that cannot start is an error, not a silent success.
    QPrinter nowhere(QPrinter::HighResolution);
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    // The parent directories do not exist, so the PDF cannot be opened.
    nowhere.setOutputFileName(dir.filePath(QStringLiteral("no/such/dir/x.pdf")));
    const auto error = tarvok::reports::printReport(report, nowhere, 1, 4);
    QVERIFY(error.has_value());
}

void PrintCupsTest::pagesTwoAndThreeThroughCups()
{
    // Both the queue and the spool folder can be set through the environment; the defaults are
    // used otherwise.
    const QString queue = qEnvironmentVariable("TARVOK_CUPS_QUEUE", QStringLiteral("tarvok-pdf"));
    const QString outDir =
        qEnvironmentVariable("TARVOK_CUPS_PDF_DIR", QStringLiteral("/var/spool/cups-pdf/tarvok"));
    bool reachable = false;
    const QString scheduler = run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &reachable);
    // A failed lpstat run, or a scheduler reported as not running, skips the test instead of
    // failing it.
    if (!reachable || scheduler.contains(QLatin1String("not running")))
        QSKIP("No CUPS scheduler can be reached; scripts/cups_pdf_queue.sh starts one.");
    QVERIFY2(QPrinterInfo::availablePrinterNames().contains(queue),
             qPrintable(QStringLiteral("CUPS runs but has no queue \"%1\"; "
                                       "run scripts/cups_pdf_queue.sh")
                            .arg(queue)));

    // cups-pdf names its file after the job title.
    const QString title =
        QStringLiteral("tarvok-print-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    // The UUID in the title means the file pattern below can only match this run's job.
    QPrinter printer(QPrinter::HighResolution);
    // Native format sends the job through the print system to the named queue instead of writing a
    // file directly.
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(queue);
    printer.setDocName(title);
    // Checks that the printer took the queue name, so the job cannot go to some other printer.
    QCOMPARE(printer.printerName(), queue);
    const auto error = tarvok::reports::printReport(report, printer, 2, 3);
    QVERIFY2(!error, error ? qPrintable(*error) : "");

    QString pdf;
    QElapsedTimer waited;
    waited.start();
    // Polls every 200 ms for up to 60 s; qWait keeps the event loop running while it waits.
    while (waited.elapsed() < 60000) {
        const QStringList found = QDir(outDir).entryList({title + QStringLiteral("*.pdf")});
        // cups-pdf writes the file in place: it is done once pdfinfo reads it.
        if (!found.isEmpty() && pdfPages(QDir(outDir).filePath(found.first())) > 0) {
            pdf = QDir(outDir).filePath(found.first());
            break;
        }
        QTest::qWait(200);
    }
    QVERIFY2(
        !pdf.isEmpty(),
        qPrintable(QStringLiteral("no PDF from queue %1 in %2 after 60 s").arg(queue, outDir)));
    checkPdfHolds(pdf, events, 2, 3);
    if (!QTest::currentTestFailed()) // a failed job's file stays for a look
        QFile::remove(pdf);
}

QTEST_MAIN(PrintCupsTest)
#include "print_cups_test.moc"
