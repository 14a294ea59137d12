// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// Report cells wrap only what is wider than the cell, in the plant's locale:
// there a date reads "05.01.2024", which just fits the protocol's date
// column. The whole program runs with LANG=ru_RU.UTF-8 (see main), and so do
// the tarvok-report runs it starts.

#include "alarms/journal_report.h"
#include "dosing/protocol_report.h"
#include "dosing/shift_report_layout.h"
#include "platform/clock.h"
#include "reports/report.h"
#include "reports/text_metrics.h"
#include "tables/dbf_table.h"
#include "tests/dosing/protocol_fixture.h"
#include "tests/reports/report_test_support.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvok::reports {
namespace {

constexpr double Tol = 1e-6;
const QDate Day(2024, 1, 5);

// ------------------------------------------------------ page arithmetic ---

// The paper of every layout: A4, 10 mm margins above and below, a 3.9 mm page
// footer; titleBand on the first page, headerBand on every page.
struct Paper {
    double titleBand, headerBand;
};

// Pages taken when bands of the given heights follow each other, each moving
// whole to the next page when the page has no room left for it.
int pagesFor(const Paper& paper, const std::vector<double>& bands)
{
    const double body = 297.0 - 10 - 10 - 3.9;
    int pages = 1;
    double room = body - paper.titleBand - paper.headerBand;
    for (const double h : bands) {
        if (h > room + Tol) {
            ++pages;
            room = body - paper.headerBand;
        }
        room -= h;
    }
    return pages;
}

// --------------------------------------------- the three reports as PDF ---

QString clock(int seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

bool writeJournalDay(const QString& dir, int entries)
{
    tables::DbfTable t;
    t.setPath(QDir(dir).filePath(QStringLiteral("jur_2024_01_05.dbf")));
    if (t.create({tables::textField(QStringLiteral("TIME"), 8),
                  tables::dateField(QStringLiteral("DAT")),
                  tables::textField(QStringLiteral("REC_STR"), 90),
                  tables::numberField(QStringLiteral("CODZ"))}) ||
        t.open())
        return false;
    for (int i = 0; i < entries; ++i) {
        t.beginRecord();
        if (t.setText(QStringLiteral("TIME"), clock(i * 431)) ||
            t.setDate(QStringLiteral("DAT"), Day) ||
            t.setText(QStringLiteral("REC_STR"), QStringLiteral("Авария насоса %1").arg(i)) ||
            t.setInteger(QStringLiteral("CODZ"), i % 3) || t.post())
            return false;
    }
    return !t.close();
}

// 200 doses over the day; the shift report's 06:00-14:00 holds the middle
// third of them, spread over 30 material codes.
QList<testing::Dose> doses(int count)
{
    QList<testing::Dose> out;
    for (int i = 0; i < count; ++i) {
        testing::Dose d{clock(i * 431)};
        d.codMat = QString::number(10 + i % 30);
        d.ves = 1000 + i;
        out.append(d);
    }
    return out;
}

struct PdfCase {
    const char* command;
    std::vector<const char*> more;
    // One printed record or group as pdftotext lays out its line.
    const char* row;
    int rows;
    Paper paper;
    std::vector<double> bands;
};

// Names the case in a failure message.
void PrintTo(const PdfCase& c, std::ostream* os)
{
    *os << c.command;
}

std::vector<double> repeated(int count, double height, std::vector<double> tail = {})
{
    std::vector<double> out(static_cast<std::size_t>(count), height);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

class ReportPdf : public ::testing::TestWithParam<PdfCase> {
protected:
    void SetUp() override
    {
        // What the rest of the test stands on: the plant's short date.
        ASSERT_EQ(platform::shownDate(Day), QStringLiteral("05.01.2024"));
        ASSERT_TRUE(data.isValid() && out.isValid());
        ASSERT_TRUE(writeJournalDay(data.path(), 200));
        ASSERT_TRUE(testing::writeProtocolDay(data.path(), Day, doses(200)));
    }
    QTemporaryDir data, out;
};

TEST_P(ReportPdf, EveryRowOnOneLineAndPagesAsTheBandsGive)
{
    const PdfCase& c = GetParam();
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    QStringList args{QString::fromLatin1(c.command),
                     QStringLiteral("--date"),
                     QStringLiteral("2024-01-05"),
                     QStringLiteral("--dir"),
                     data.path(),
                     QStringLiteral("--pdf"),
                     pdf};
    for (const char* a : c.more)
        args.append(QString::fromLatin1(a));
    const testing::CliRun run = testing::report(args);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();

    const QString text = testing::pdfText(pdf);
    ASSERT_FALSE(text.isNull()) << "pdftotext (poppler-utils) is needed";
    const QRegularExpression row(QString::fromUtf8(c.row));
    int rows = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        rows += row.match(line).hasMatch() ? 1 : 0;
    EXPECT_EQ(rows, c.rows) << text.toStdString();

    const int pages = static_cast<int>(text.split(QLatin1Char('\f'), Qt::SkipEmptyParts).size());
    EXPECT_EQ(pages, pagesFor(c.paper, c.bands));
}

INSTANTIATE_TEST_SUITE_P(
    PlantLocale, ReportPdf,
    ::testing::Values(
        PdfCase{"journal",
                {},
                R"(^\s*\d{1,2}:\d\d:\d\d\s+05\.01\.2024\s+Авария насоса \d+\s*$)",
                200,
                {18.3, 9.4},
                repeated(200, 5.0)},
        // 17.7 mm of date in a 17.8 mm column: the case that shows a wrap.
        // 48 rows under the title, 52 on each later page: 4 pages (7 when
        // every date took two lines).
        PdfCase{"protocol",
                {},
                R"(^\s*\d{1,2}:\d\d:\d\d\s+05\.01\.2024\s+1\s+\d\d\s+100\s+\d{4}\s+Автомат\s*$)",
                200,
                {18.3, 11.7},
                repeated(200, 5.0)},
        // 06:00:00 to 14:00:00 holds doses 51 to 116: every one of the 30 codes.
        PdfCase{"shift",
                {"--shift", "2"},
                R"(^\s*\d\d\s+автоматический\s+\d+\s*$)",
                30,
                {22.8, 11.7},
                repeated(30, 20.6, {6.1})}),
    [](const ::testing::TestParamInfo<PdfCase>& row) { return std::string(row.param.command); });

// ------------------------------------------------- one cell at the edge ---

double widthOf(const FontSpec& font, const QString& text)
{
    return QFontMetricsF(detail::layoutFont(font)).horizontalAdvance(text) / detail::UnitsPerMm;
}

// The widest text of digits and narrow marks that fits width: as tight as a
// date in its column, or tighter.
QString tightText(const FontSpec& font, double width)
{
    QString text;
    const QString marks = QStringLiteral("0.,:;'il|");
    for (bool grown = true; grown;) {
        grown = false;
        for (const QChar m : marks) // the widest first: digits
            if (widthOf(font, text + m) <= width) {
                text += m;
                grown = true;
                break;
            }
    }
    return text;
}

struct CellCase {
    const char* name;
    std::function<Template()> layout;
    const char* field;
};

void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << c.name;
}

// The cell that shows field, and the height of its band.
struct Found {
    Cell cell;
    double bandHeight = 0;
};

std::optional<Found> findCell(const Template& t, const QString& field)
{
    for (const Band& b : t.bands)
        for (const Cell& c : b.cells)
            for (const CellPart& part : c.content)
                if (const auto* f = std::get_if<Field>(&part); f && f->name == field)
                    return Found{c, b.height};
    return std::nullopt;
}

class CellEdge : public ::testing::TestWithParam<CellCase> {
protected:
    void SetUp() override
    {
        layout = GetParam().layout();
        field = QString::fromLatin1(GetParam().field);
        const auto found = findCell(layout, field);
        ASSERT_TRUE(found);
        cell = found->cell;
        bandHeight = found->bandHeight;
    }

    // The texts printed inside the cell's columns, top to bottom.
    QList<Primitive> inCell(const std::vector<QString>& values)
    {
        std::vector<QStringList> rows;
        for (const QString& v : values)
            rows.push_back({v});
        testing::ListSource source({field}, rows);
        const PreparedReport report = prepare(layout, {}, source);
        QList<Primitive> out;
        for (const Primitive& p : testing::textsOf(report.pages.at(0)))
            if (p.rect.left() > cell.left - Tol && p.rect.left() < cell.left + cell.width)
                out.append(p);
        return out;
    }

    void expectInside(const Primitive& p)
    {
        EXPECT_GE(p.rect.left(), cell.left - Tol) << p.text.toStdString();
        EXPECT_LE(p.rect.right(), cell.left + cell.width + Tol) << p.text.toStdString();
        EXPECT_LE(widthOf(cell.font, p.text), p.rect.width() + Tol) << p.text.toStdString();
    }

    Template layout;
    QString field;
    Cell cell;
    double bandHeight = 0;
};

TEST_P(CellEdge, TextAsWideAsTheCellStaysOnOneLine)
{
    const QString tight = tightText(cell.font, cell.width);
    // Wider than the cell less half a millimetre at each side.
    ASSERT_GT(widthOf(cell.font, tight), cell.width - 1.0) << tight.toStdString();
    QString other = tight;
    other[0] = QLatin1Char('1'); // same width, and a group of its own
    const QList<Primitive> texts = inCell({tight, other});
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts.at(0).text, tight);
    EXPECT_EQ(texts.at(1).text, other);
    // The band kept its height.
    EXPECT_NEAR(texts.at(1).rect.top() - texts.at(0).rect.top(), bandHeight, Tol);
    for (const Primitive& p : texts) {
        expectInside(p);
        EXPECT_EQ(p.align, cell.hAlign);
    }
}

TEST_P(CellEdge, WordWiderThanTheCellBreaksBetweenCharactersWithinIt)
{
    QString word;
    while (widthOf(cell.font, word) < 1.5 * cell.width)
        word += QStringLiteral("Ж");
    const QList<Primitive> pieces = inCell({word});
    ASSERT_GE(pieces.size(), 2);
    QString joined;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        joined += pieces.at(i).text;
        expectInside(pieces.at(i));
        if (i > 0) { // one line below the other
            EXPECT_NEAR(pieces.at(i).rect.top(), pieces.at(i - 1).rect.bottom(), Tol);
        }
    }
    EXPECT_EQ(joined, word);
    // Full lines: a piece stops only where one more letter would not fit.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        EXPECT_GT(widthOf(cell.font, pieces.at(i).text + QStringLiteral("Ж")), cell.width);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CellEdge,
    ::testing::Values(CellCase{"journal_time", alarms::journalTemplate, "TIME"},
                      CellCase{"journal_date", alarms::journalTemplate, "DAT"},
                      CellCase{"journal_event", alarms::journalTemplate, "REC_STR"},
                      CellCase{"protocol_time", dosing::protocolTemplate, "TIME"},
                      CellCase{"protocol_date", dosing::protocolTemplate, "DAT"},
                      CellCase{"protocol_weight", dosing::protocolTemplate, "VES"}, // right-aligned
                      CellCase{"protocol_mode", dosing::protocolTemplate, "REG_DOZ"},
                      CellCase{"shift_code", dosing::shiftTemplate, "COD_MAT"}), // Bookman, right
    [](const ::testing::TestParamInfo<CellCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace tarvok::reports

int main(int argc, char** argv)
{
    // The plant's locale, whatever the shell has; Qt reads it without any
    // system locale installed, and tarvok-report inherits it.
    qputenv("LANG", "ru_RU.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LC_TIME");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
