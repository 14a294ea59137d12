// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "dosing/shift_report_layout.h"

#include "reports/layout_parts.h"

namespace tarvok::dosing {

using namespace reports;

namespace {

using namespace parts;

// Field names of the records the report reads: the grouping code, the weight that is summed, and
// the mode text the automatic and manual sums filter on.
const QString CodMat = QStringLiteral("COD_MAT");
const QString Ves = QStringLiteral("VES");
const QString RegDoz = QStringLiteral("REG_DOZ");

// The font of every group footer and summary cell; the title, headings and page footer use Arial
// instead.
FontSpec bookman()
{
    return font(u"Bookman Old Style", 12);
}

// One row of a group footer: its label and the sum beside it.
void footerRow(Band& footer, double top, const QString& label, GroupSum sum)
{
    // The label sits at the left of the row and the sum is right-aligned beside it; both cells are
    // 6.1 high, so rows placed at tops 0, 6.7 and 13.3 do not overlap.
    footer.cells.append(cell(60.0, top, 51.1, 6.1, Variable{label}, bookman()));
    footer.cells.append(cell(117.8, top, 36.7, 6.1, std::move(sum), bookman(), HAlign::Right));
}

} // namespace

const QStringList& automaticModeTexts()
{
    // A function-local static is built once at the first call, and the returned reference stays
    // valid for the rest of the program.
    static const QStringList texts{QStringLiteral("Автомат"), QStringLiteral("Automatik")};
    return texts;
}

const QStringList& manualModeTexts()
{
    static const QStringList texts{QStringLiteral("Ручной"), QStringLiteral("Manual")};
    return texts;
}

const QStringList& countedMaterialCodes()
{
    static const QStringList codes{QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
                                   QStringLiteral("07")};
    return codes;
}

// Bands are appended in this order: title, page header, group header, record band, group footer,
// summary, page footer.
Template shiftTemplate()
{
    // Used twice: the title and the page footer both print the report name.
    const Variable repName{QStringLiteral("repName")};
    Template t; // A4 portrait, 10 mm above and below, nothing at the sides

    Band title = band(BandKind::ReportTitle, 22.8);
    title.cells.append(cell(6.1, 5.6, 197.2, 7.2, repName, font(u"Arial", 12, true, true),
                            HAlign::Center, VAlign::Center));
    title.cells.append(cell(6.7, 13.3, 196.1, 6.1, Variable{QStringLiteral("repPeriod")},
                            font(u"Arial", 10), HAlign::Center, VAlign::Center));
    t.bands.append(title);

    struct Heading {
        const char16_t* variable;
        double left, width;
    };
    // Four column headings across the page header, each a framed grey cell that prints the text of
    // its variable.
    const Heading headings[] = {
        {u"repKodm", 6.7, 52.2},
        {u"repRegm", 58.9, 54.4},
        {u"repVVes", 113.3, 44.4},
        {u"repKalosh", 156.7, 44.4},
    };
    Band header = band(BandKind::PageHeader, 11.7);
    for (const Heading& h : headings) {
        Cell c = cell(h.left, 1.1, h.width, 10.6, Variable{QString::fromUtf16(h.variable)},
                      font(u"Arial", 10), HAlign::Center, VAlign::Center);
        c.frame = FrameAll;
        c.background = QColor(0xE4, 0xE4, 0xE4);
        header.cells.append(c);
    }
    t.bands.append(header);

    // The header and the record band print nothing: the records only feed
    // the group sums and the summary count.
    t.bands.append(band(BandKind::GroupHeader, 0, CodMat));
    t.bands.append(band(BandKind::MasterData, 0));

    // Keyed on COD_MAT like the group header; its height of 20.6 holds the three rows, the last
    // ending at 13.3 + 6.1 = 19.4.
    Band footer = band(BandKind::GroupFooter, 20.6, CodMat);
    footer.cells.append(cell(6.7, 0, 17.8, 6.1, Field{CodMat}, bookman(), HAlign::Right));
    footerRow(footer, 0, QStringLiteral("repAuto"), GroupSum{Ves, RegDoz, automaticModeTexts()});
    footerRow(footer, 6.7, QStringLiteral("repHand"), GroupSum{Ves, RegDoz, manualModeTexts()});
    // With no filter field and no texts, this row sums VES over the group whatever REG_DOZ holds.
    footerRow(footer, 13.3, QStringLiteral("repAll"), GroupSum{Ves, {}, {}});
    t.bands.append(footer);

    Band summary = band(BandKind::ReportSummary, 6.1);
    // Counts the records whose COD_MAT is one of countedMaterialCodes, over the whole report
    // rather than per group.
    summary.cells.append(cell(160.0, 0, 36.7, 6.1, CountWhere{CodMat, countedMaterialCodes()},
                              bookman(), HAlign::Right));
    t.bands.append(summary);

    Band pageFooter = band(BandKind::PageFooter, 3.9);
    pageFooter.background = QColor(0xC0, 0xC0, 0xC0);
    Cell footName =
        cell(91.1, 0, 113.3, 3.9, repName, font(u"Arial", 8), HAlign::Right, VAlign::Center);
    footName.background = QColor(Qt::white);
    pageFooter.cells.append(footName);
    t.bands.append(pageFooter);
    return t;
}

// Each key must equal a Variable name that shiftTemplate uses, the heading variables and the
// footer row labels included.
Variables shiftVariables(const ShiftReportTexts& texts)
{
    return Variables{
        {QStringLiteral("repName"), texts.name},    {QStringLiteral("repPeriod"), texts.period},
        {QStringLiteral("repKodm"), texts.kodm},    {QStringLiteral("repRegm"), texts.regm},
        {QStringLiteral("repVVes"), texts.vves},    {QStringLiteral("repKalosh"), texts.kalosh},
        {QStringLiteral("repAuto"), texts.autoRow}, {QStringLiteral("repHand"), texts.handRow},
        {QStringLiteral("repAll"), texts.allRow},
    };
}

} // namespace tarvok::dosing
