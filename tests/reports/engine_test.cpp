// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "alarms/journal_report.h"
#include "reports/report.h"
#include "tests/reports/report_test_support.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace tarvok::reports {
namespace {

using testing::ListSource;
using testing::stringsOf;
using testing::textsOf;

// Tolerance in millimetres for comparing positions.
constexpr double Tol = 1e-6;

// The TIME values T0, T1 and so on are the only texts that start with "T", which lets the tests
// count rows by that prefix. The event texts begin with the same word as the event column's
// header.
std::vector<QStringList> journalRows(int count, const QString& event = QStringLiteral("Событие"))
{
    std::vector<QStringList> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({QStringLiteral("T%1").arg(i), QStringLiteral("05.01.2024"),
                        event + QLatin1Char(' ') + QString::number(i)});
    return rows;
}

PreparedReport journalOf(std::vector<QStringList> rows)
{
    // The three column names match the fields that the journal template's data cells show.
    ListSource source({QStringLiteral("TIME"), QStringLiteral("DAT"), QStringLiteral("REC_STR")},
                      std::move(rows));
    // The title text, the date and the three column headers. The footer prints the title and the
    // date joined by a blank.
    const Variables vars = alarms::journalVariables(
        QStringLiteral("Журнал работы за"), QStringLiteral("05.01.2024"), QStringLiteral("Время"),
        QStringLiteral("Дата"), QStringLiteral("Событие"));
    return prepare(alarms::journalTemplate(), vars, source);
}

// Text primitives of a page whose text starts with prefix.
QList<Primitive> startingWith(const Page& page, const QString& prefix)
{
    QList<Primitive> out;
    for (const Primitive& p : textsOf(page))
        if (p.text.startsWith(prefix))
            out.append(p);
    return out;
}

// A4 297 mm less 10 mm margins and the 3.9 mm footer leaves 273.1 mm of
// body: page 1 holds the 18.3 title and 9.4 header, so 49 rows of 5.0 mm;
// later pages only the header, so 52.
TEST(Pagination, TitleOnFirstPageHeaderAndFooterOnEveryPage)
{
    // 102 rows: 49 on page 1, 52 on page 2, and a single row on page 3.
    const PreparedReport report = journalOf(journalRows(49 + 52 + 1));
    ASSERT_EQ(report.pages.size(), 3);
    EXPECT_EQ(report.pageSizeMm, QSizeF(210, 297));
    const int rowsPerPage[] = {49, 52, 1};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Page& page = report.pages.at(i);
        EXPECT_EQ(startingWith(page, QStringLiteral("T")).size(), rowsPerPage[i]);
        const QList<Primitive> names = startingWith(page, QStringLiteral("Журнал работы за"));
        // The title on page 1, the footer on every page, 2.6 + 3.9 mm above the bottom.
        ASSERT_EQ(names.size(), i == 0 ? 2 : 1);
        const Primitive& footer = names.last();
        EXPECT_EQ(footer.text, QStringLiteral("Журнал работы за 05.01.2024"));
        // The footer's centre lies 1.95 mm above the top of the 10 mm bottom margin, at 285.05 mm.
        EXPECT_NEAR(footer.rect.center().y(), 297 - 10 - 3.9 / 2, Tol);
        EXPECT_EQ(footer.align, HAlign::Right);
        EXPECT_EQ(footer.font.pointSize, 8);
        EXPECT_EQ(startingWith(page, QStringLiteral("Время")).size(), 1);
        // The prefix matches the column header once plus every row's event text.
        EXPECT_EQ(startingWith(page, QStringLiteral("Событие")).size(), 1 + rowsPerPage[i]);
    }
    const Primitive title = startingWith(report.pages.at(0), QStringLiteral("Журнал")).first();
    EXPECT_TRUE(title.font.bold && title.font.italic);
    EXPECT_EQ(title.font.pointSize, 12);
    // A centre at 19.75 mm puts the title cell 5.6 mm into the band, with a height of 8.3 mm.
    EXPECT_NEAR(title.rect.center().y(), 10 + 5.6 + 8.3 / 2, Tol);

    // First rows: below title and header on page 1, below the header later;
    // rows 5.0 mm apart.
    const QList<Primitive> page1 = startingWith(report.pages.at(0), QStringLiteral("T"));
    // 10 mm margin, then 18.3 mm title and 9.4 mm header, plus a 0.3 mm inset inside the cell,
    // gives 38.0 mm.
    EXPECT_NEAR(page1.at(0).rect.top(), 10 + 18.3 + 9.4 + 0.3, Tol);
    EXPECT_NEAR(page1.at(48).rect.top() - page1.at(0).rect.top(), 48 * 5.0, Tol);
    // The TIME cell starts at 8.9 mm, and its text sits 0.5 mm inside it.
    EXPECT_NEAR(page1.at(0).rect.left(), 8.9 + 0.5, Tol);
    const QList<Primitive> page2 = startingWith(report.pages.at(1), QStringLiteral("T"));
    EXPECT_EQ(page2.first().text, QStringLiteral("T49"));
    // On later pages there is no title: 10 + 9.4 + 0.3 = 19.7 mm.
    EXPECT_NEAR(page2.first().rect.top(), 10 + 9.4 + 0.3, Tol);
}

TEST(Pagination, FillsExactlyAndStartsNoEmptyPage)
{
    // 49 rows fill page 1 exactly, 50 spill onto a second page, and 101 fill two pages without
    // opening a third.
    EXPECT_EQ(journalOf(journalRows(49)).pages.size(), 1);
    EXPECT_EQ(journalOf(journalRows(50)).pages.size(), 2);
    EXPECT_EQ(journalOf(journalRows(49 + 52)).pages.size(), 2);
    // With no rows there is still one page: title, the three headers and the footer, in that
    // order.
    const PreparedReport none = journalOf({});
    ASSERT_EQ(none.pages.size(), 1);
    EXPECT_EQ(stringsOf(none.pages.at(0)),
              (QStringList{QStringLiteral("Журнал работы за 05.01.2024"), QStringLiteral("Время"),
                           QStringLiteral("Дата"), QStringLiteral("Событие"),
                           QStringLiteral("Журнал работы за 05.01.2024")}));
}

TEST(Pagination, WrappedRowGrowsItsBandAndMovesWhole)
{
    const QString longEvent =
        QStringLiteral("Авария дозатора щебня: превышено время набора, проверьте питатель, "
                       "затвор и датчик веса перед следующим пуском, а затем подтвердите");
    // After 48 rows, page 1 has room for one more 5.0 mm row but not for the two-line row, so that
    // row moves whole to page 2.
    std::vector<QStringList> rows = journalRows(48);
    rows.push_back({QStringLiteral("Tlong"), QStringLiteral("05.01.2024"), longEvent});
    rows.push_back({QStringLiteral("Tafter"), QStringLiteral("05.01.2024"), QStringLiteral("x")});
    const PreparedReport report = journalOf(rows);
    ASSERT_EQ(report.pages.size(), 2);
    // One 5.0 mm row would still fit on page 1, the two-line row does not.
    EXPECT_EQ(startingWith(report.pages.at(0), QStringLiteral("T")).size(), 48);

    const QList<Primitive> texts = textsOf(report.pages.at(1));
    qsizetype at = -1;
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts.at(i).text == QStringLiteral("Tlong"))
            at = i;
    ASSERT_GE(at, 0);
    // TIME, DAT, then the event's lines, then the next row.
    const Primitive& time = texts.at(at);
    QStringList lines;
    QList<Primitive> lineItems;
    // Starts two primitives past Tlong to skip its TIME and DAT texts, and gathers the event's
    // lines until the next row.
    for (qsizetype i = at + 2; i < texts.size() && texts.at(i).text != QStringLiteral("Tafter");
         ++i) {
        lines.append(texts.at(i).text);
        lineItems.append(texts.at(i));
    }
    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    // Joining the lines with one blank gives back the text, so the break fell at a blank and only
    // that blank was dropped.
    EXPECT_EQ(lines.join(u' '), longEvent); // broken at a blank, nothing lost
    EXPECT_NEAR(lineItems.at(0).rect.top(), time.rect.top(), Tol);
    EXPECT_NEAR(lineItems.at(1).rect.top(), lineItems.at(0).rect.bottom(), Tol);
    // The second line ends above the footer, which starts at 283.1 mm.
    EXPECT_LE(lineItems.at(1).rect.bottom(), 297 - 10 - 3.9);
    // The band grew to the cell's two lines: the next row starts below them.
    const Primitive after = startingWith(report.pages.at(1), QStringLiteral("Tafter")).first();
    // The next row starts 0.3 mm below the second line, so the band grew to fit both lines.
    EXPECT_NEAR(after.rect.top(), lineItems.at(1).rect.bottom() + 0.3, Tol);
    EXPECT_GT(after.rect.top() - time.rect.top(), 5.0);
}

TEST(Pagination, WordWiderThanCellIsBrokenNotLost)
{
    // A run of 120 letters with no blank can only be broken between characters.
    const QString word(120, QLatin1Char('W'));
    const PreparedReport report = journalOf({{QStringLiteral("T"), QString(), word}});
    QString joined;
    int pieces = 0;
    for (const Primitive& p : textsOf(report.pages.at(0)))
        if (p.text.startsWith(QLatin1Char('W'))) {
            joined += p.text;
            ++pieces;
        }
    EXPECT_EQ(joined, word);
    EXPECT_GT(pieces, 1);
}

// The layout of a shift report: invisible group header and data bands that
// only feed the group footer's sums and the summary's count.
Template shiftLike()
{
    // Every cell is 36.7 by 6.1 mm, in Bookman Old Style 12, right-aligned.
    const auto cell = [](double left, double top, CellPart part) {
        Cell c;
        c.left = left;
        c.top = top;
        c.width = 36.7;
        c.height = 6.1;
        c.content = {std::move(part)};
        c.font = FontSpec{QStringLiteral("Bookman Old Style"), 12};
        c.hAlign = HAlign::Right;
        return c;
    };
    const QString cod = QStringLiteral("COD_MAT"), ves = QStringLiteral("VES"),
                  reg = QStringLiteral("REG_DOZ");
    Template t;
    Band title;
    title.kind = BandKind::ReportTitle;
    title.height = 10;
    Cell name = cell(0, 0, Variable{QStringLiteral("repName")});
    name.content.append(Literal{QStringLiteral(" / ")});
    // No value is given for "missing", so this part prints blank.
    name.content.append(Variable{QStringLiteral("missing")});
    name.width = 100;
    title.cells = {name};
    Band head;
    head.kind = BandKind::GroupHeader;
    // Neither the group header nor the data band has a height set; the positions checked below
    // show they take no room.
    head.groupField = cod;
    Band data;
    data.kind = BandKind::MasterData;
    Band foot;
    foot.kind = BandKind::GroupFooter;
    foot.groupField = cod;
    foot.height = 20.6;
    // Cells for the code, the VES sum where REG_DOZ is Автомат, the same sum for Ручной, and the
    // total without a condition.
    foot.cells = {cell(6.7, 0, Field{cod}),
                  cell(117.8, 0, GroupSum{ves, reg, {QStringLiteral("Автомат")}}),
                  cell(117.8, 6.7, GroupSum{ves, reg, {QStringLiteral("Ручной")}}),
                  cell(117.8, 13.3, GroupSum{ves, {}, {}})};
    Band summary;
    summary.kind = BandKind::ReportSummary;
    summary.height = 6.1;
    // Counts the records whose COD_MAT is one of the listed codes.
    summary.cells = {cell(160, 0,
                          CountWhere{cod,
                                     {QStringLiteral("02"), QStringLiteral("03"),
                                      QStringLiteral("04"), QStringLiteral("07")}})};
    t.bands = {title, head, data, foot, summary};
    return t;
}

TEST(Groups, BreakOnTrimmedChangeWithConditionalSumsAndCount)
{
    // Trailing blanks in "07 " and "Ручной " are trimmed, so those values still match. A blank VES
    // and "n/a" count as 0, "1,25" is read with a decimal comma, and "Auto" matches neither mode.
    // Groups follow the record order (07, 100, 12, 02) with no sorting.
    ListSource source(
        {QStringLiteral("COD_MAT"), QStringLiteral("REG_DOZ"), QStringLiteral("VES")},
        {
            {QStringLiteral("07"), QStringLiteral("Автомат"), QStringLiteral("100")},
            {QStringLiteral("07 "), QStringLiteral("Ручной "), QStringLiteral("50.5")},
            {QStringLiteral("07"), QStringLiteral("Автомат"), QStringLiteral("")},
            {QStringLiteral("07"), QStringLiteral("Автомат"), QStringLiteral("n/a")},
            {QStringLiteral("100"), QStringLiteral("Ручной"), QStringLiteral("1,25")},
            {QStringLiteral("12"), QStringLiteral("Auto"), QStringLiteral("30")},
            {QStringLiteral("02"), QStringLiteral("Автомат"), QStringLiteral(" 7 ")},
        });
    const PreparedReport report =
        prepare(shiftLike(), {{QStringLiteral("repName"), QStringLiteral("Рапорт")}}, source);
    ASSERT_EQ(report.pages.size(), 1);
    EXPECT_EQ(
        stringsOf(report.pages.at(0)),
        (QStringList{
            QStringLiteral("Рапорт / "), // unknown variable prints blank
            QStringLiteral("07"), QStringLiteral("100"), QStringLiteral("50.5"),
            QStringLiteral("150.5"), // blank and unreadable count as 0
            QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("1.25"),
            QStringLiteral("1.25"), // decimal comma read
            QStringLiteral("12"), QStringLiteral("0"), QStringLiteral("0"),
            QStringLiteral("30"), // other mode only in the total
            QStringLiteral("02"), QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("7"),
            QStringLiteral("5"), // four "07" and one "02"
        }));
    // Zero-height bands take no room: footers follow each other 20.6 mm apart
    // right below the title.
    const QList<Primitive> texts = textsOf(report.pages.at(0));
    // texts[1] is the first footer's code, right below the 10 mm title that starts at the 10 mm
    // margin.
    EXPECT_NEAR(texts.at(1).rect.top(), 10 + 10, Tol);
    // Each footer prints four texts, so texts[5] is the second footer's code. texts[17] is the
    // summary, which follows the last footer, at texts[13], by the same 20.6 mm.
    EXPECT_NEAR(texts.at(5).rect.top() - texts.at(1).rect.top(), 20.6, Tol);
    EXPECT_NEAR(texts.at(17).rect.top() - texts.at(13).rect.top(), 20.6, Tol);
}

TEST(Groups, SumsPrintIntegersWholeAndDecimalsOnlyAsNeeded)
{
    const struct {
        std::vector<const char*> values;
        const char* sum;
    } cases[] = {
        {{"1", "2"}, "3"},
        {{"1.5", "2,25"}, "3.75"},
        {{"0.1", "0.2"}, "0.3"},
        {{"1.50", "1.50"}, "3"},
        {{"-1", "1"}, "0"},
        {{"", "  ", "x"}, "0"},
        {{"1e400"}, "0"}, // out of range: unreadable
        {{"123456789", "1"}, "123456790"},
    };
    for (const auto& c : cases) {
        std::vector<QStringList> rows;
        QStringList shown;
        for (const char* v : c.values) {
            // Every row is in group 07 with mode "-", so neither conditional sum matches and only
            // the total, texts[4], carries the sum.
            rows.push_back({QStringLiteral("07"), QStringLiteral("-"), QString::fromUtf8(v)});
            shown.append(QString::fromUtf8(v));
        }
        ListSource source(
            {QStringLiteral("COD_MAT"), QStringLiteral("REG_DOZ"), QStringLiteral("VES")}, rows);
        const QStringList texts = stringsOf(prepare(shiftLike(), {}, source).pages.at(0));
        ASSERT_GE(texts.size(), 5);
        EXPECT_EQ(texts.at(4), QString::fromUtf8(c.sum)) << shown.join(u';').toStdString();
    }
}

TEST(Groups, NoRecordsGiveTitleAndSummaryOnly)
{
    ListSource source({}, {});
    // With no records there are no groups: only the title with its blank variable and a count of
    // 0.
    const PreparedReport report = prepare(shiftLike(), {}, source);
    ASSERT_EQ(report.pages.size(), 1);
    EXPECT_EQ(stringsOf(report.pages.at(0)),
              (QStringList{QStringLiteral(" / "), QStringLiteral("0")}));
}

TEST(Geometry, LandscapeTurnsThePageAndBandsSpanTheMargins)
{
    Template t;
    t.landscape = true;
    t.marginLeft = 5;
    t.marginRight = 7;
    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.height = 4;
    footer.background = QColor(0xC0, 0xC0, 0xC0);
    t.bands = {footer};
    ListSource none({}, {});
    const PreparedReport report = prepare(t, {}, none);
    EXPECT_EQ(report.pageSizeMm, QSizeF(297, 210));
    ASSERT_EQ(report.pages.at(0).items.size(), 1);
    const Primitive fill = report.pages.at(0).items.at(0);
    EXPECT_EQ(fill.kind, Primitive::Kind::Fill);
    // The band spans the page between the 5 mm and 7 mm side margins, 285 mm wide, and its bottom
    // sits on the 10 mm bottom margin: 210 - 10 - 4 = 196 mm.
    EXPECT_EQ(fill.rect, QRectF(5, 210 - 10 - 4, 297 - 12, 4));
    EXPECT_EQ(fill.color, QColor(0xC0, 0xC0, 0xC0));
}

TEST(Geometry, EmptyReportIsOneBlankA4Page)
{
    const PreparedReport r = emptyReport();
    EXPECT_EQ(r.pageSizeMm, QSizeF(210, 297));
    ASSERT_EQ(r.pages.size(), 1);
    EXPECT_TRUE(r.pages.at(0).items.isEmpty());
}

// Painting scales millimetres uniformly: at 4 px/mm the header cells' grey,
// their frame and the footer's grey band with the white name cell land where
// the layout puts them.
TEST(Painting, FillsAndFramesLandAtTheirMillimetres)
{
    const PreparedReport report = journalOf(journalRows(3));
    // 840 by 1188 pixels is A4 at 4 px per mm.
    QImage image(840, 1188, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paintPage(painter, report.pages.at(0), report.pageSizeMm, QRectF(0, 0, 840, 1188));
    }
    // Converts millimetres to a pixel by truncation.
    const auto at = [&image](double xMm, double yMm) {
        return QColor(image.pixel(static_cast<int>(xMm * 4), static_cast<int>(yMm * 4)));
    };
    // The header band begins at 28.3 mm, and the probed header cells sit 1.1 mm below that.
    const double headerTop = 10 + 18.3 + 1.1;
    EXPECT_EQ(at(8, headerTop + 1), QColor(0xE4, 0xE4, 0xE4)); // inside repTime's cell
    EXPECT_EQ(at(6.7, headerTop + 3).lightness(), 0);          // its left frame
    EXPECT_EQ(at(5, headerTop + 3), QColor(Qt::white));        // left of the cell
    EXPECT_EQ(at(50, 297 - 10 - 2), QColor(0xC0, 0xC0, 0xC0)); // footer band
    EXPECT_EQ(at(91, 297 - 10 - 3.7), QColor(Qt::white));      // repName cell, top corner
    EXPECT_EQ(at(100, 297 - 10 + 1), QColor(Qt::white));       // below the footer
    // Some dark pixels of the title text inside its box.
    int dark = 0;
    // Scans the title box from 15.6 mm to 23.9 mm, pixel rows 62 to 95.
    for (int x = 0; x < 840; ++x)
        for (int y = static_cast<int>((10 + 5.6) * 4); y < static_cast<int>((10 + 13.9) * 4); ++y)
            dark += QColor(image.pixel(x, y)).lightness() < 100;
    EXPECT_GT(dark, 100);
}

// The PDF holds every page at A4, its text extractable, and every font it
// uses embedded: Arial and Bookman Old Style as their Debian stand-ins.
TEST(Pdf, PagesTextAndEmbeddedFonts)
{
    // 60 rows put events 0 to 48 on page 1 and events 49 to 59 on page 2.
    PreparedReport report = journalOf(journalRows(60));
    // A copy of a page-2 text with its font changed brings Bookman Old Style into the PDF.
    Primitive bookman = textsOf(report.pages.at(1)).first();
    bookman.text = QStringLiteral("Отгружено 150");
    bookman.font = FontSpec{QStringLiteral("Bookman Old Style"), 12};
    bookman.rect = QRectF(20, 250, 150, 6); // below the last row
    report.pages[1].items.append(bookman);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("journal.pdf"));
    // writePdf gives a false value on success and a true one on failure.
    ASSERT_FALSE(writePdf(report, pdf));

    const QString info = testing::runTool(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_FALSE(info.isNull()) << "pdfinfo (poppler-utils) is needed";
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)")));

    const QString text = testing::runTool(QStringLiteral("pdftotext"),
                                          {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const QStringList pages = text.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Журнал работы за 05.01.2024")));
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Событие 48")));
    EXPECT_FALSE(pages.at(0).contains(QStringLiteral("Событие 49")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Событие 59")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Отгружено 150")));

    const QStringList fonts = testing::runTool(QStringLiteral("pdffonts"), {pdf})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                  .mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& line : fonts) {
        const QStringList cols = line.simplified().split(QLatin1Char(' '));
        // name type [encoding] emb sub uni object ID: "yes" in the emb column
        ASSERT_GE(cols.size(), 7) << line.toStdString();
        // The encoding column may be absent, so the emb column is counted from the end: fifth from
        // last, before sub, uni, object and ID.
        EXPECT_EQ(cols.at(cols.size() - 5), QStringLiteral("yes")) << line.toStdString();
    }
    // The fonts the system supplies for Arial and Bookman Old Style.
    EXPECT_TRUE(fonts.join(u' ').contains(QStringLiteral("LiberationSans")));
    EXPECT_TRUE(fonts.join(u' ').contains(QStringLiteral("URWBookman")));
}

TEST(Pdf, UnwritablePathIsAnError)
{
    QTemporaryDir dir;
    // The directory does not exist, so writePdf must report an error.
    EXPECT_TRUE(writePdf(journalOf({}), dir.filePath(QStringLiteral("no/such/dir/x.pdf"))));
}

} // namespace
} // namespace tarvok::reports
