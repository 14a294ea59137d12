// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "alarms/journal_report.h"

#include "reports/dbf_record_source.h"

namespace tarvok::alarms {

using namespace reports;

namespace {

// Chooses whether a cell's text comes from a named report variable or from a field of the current
// record.
enum class Shows { Variable, Field };

// One cell of the layout, millimetres from the band's left and top edges.
struct CellRow {
    Shows shows;
    const char16_t* name;
    double left, top, width, height;
    double points;
    bool bold, italic;
    HAlign hAlign;
    VAlign vAlign;
    std::uint8_t frame;
    // colour() turns 0 into no background. Every colour defined below has a full alpha byte, so
    // none of them can be mistaken for 0.
    QRgb background; // 0: none
};

struct BandRow {
    BandKind kind;
    double height;
    QRgb background; // 0: none
    // Each band owns a consecutive slice of Cells. For example, PageHeader's 1, 3 means Cells[1]
    // to Cells[3], which are repTime, repDate and repEvnt, so Cells must stay in band order.
    int firstCell, cellCount;
};

constexpr QRgb None = 0;
constexpr QRgb Grey = 0xFFE4E4E4;
constexpr QRgb FooterGrey = 0xFFC0C0C0;
constexpr QRgb White = 0xFFFFFFFF;
// Short aliases keep the layout tables below one row per cell.
constexpr auto L = HAlign::Left, C = HAlign::Center, R = HAlign::Right;
constexpr auto Top = VAlign::Top, Mid = VAlign::Center;
constexpr auto Var = Shows::Variable, Fld = Shows::Field;

// clang-format off
constexpr CellRow Cells[] = {
    // shows name        left   top    width  height  pt  bold   italic hAlign vAlign frame      background
    // report title
    {Var, u"repName",     6.1,  5.6,  197.2,  8.3,   12, true,  true,  C,     Mid,   FrameNone, None},
    // page header
    {Var, u"repTime",     6.7,  1.1,   27.8,  7.2,   10, false, false, C,     Mid,   FrameAll,  Grey},
    {Var, u"repDate",    34.4,  1.1,   27.8,  7.2,   10, false, false, C,     Mid,   FrameAll,  Grey},
    {Var, u"repEvnt",    62.2,  1.1,  140.0,  7.2,   10, false, false, C,     Mid,   FrameAll,  Grey},
    // master data
    {Fld, u"TIME",        8.9,  0.3,   24.4,  5.0,   10, false, false, L,     Top,   FrameNone, None},
    {Fld, u"DAT",        36.7,  0.3,   24.4,  5.0,   10, false, false, L,     Top,   FrameNone, None},
    {Fld, u"REC_STR",    63.3,  0.3,  137.8,  5.0,   10, false, false, L,     Top,   FrameNone, None},
    // page footer
    {Var, u"repName",    90.0,  0.0,  113.3,  3.9,    8, false, false, R,     Mid,   FrameNone, White},
};

// The four bands appear in this order in the template. Only the footer has a band background, with
// its single cell drawn white on top of it.
constexpr BandRow Bands[] = {
    // kind                   height background  cells
    {BandKind::ReportTitle,   18.3,  None,       0, 1},
    {BandKind::PageHeader,     9.4,  None,       1, 3},
    {BandKind::MasterData,     5.0,  None,       4, 3},
    {BandKind::PageFooter,     3.9,  FooterGrey, 7, 1},
};
// clang-format on

std::optional<QColor> colour(QRgb rgb)
{
    if (rgb == None)
        return std::nullopt;
    return QColor::fromRgb(rgb);
}

// Copies a table row into a report cell. The font family is always Arial, and the size, weight and
// slant come from the row.
Cell makeCell(const CellRow& row)
{
    Cell c;
    c.left = row.left;
    c.top = row.top;
    c.width = row.width;
    c.height = row.height;
    const QString name = QString::fromUtf16(row.name);
    if (row.shows == Shows::Variable)
        c.content = {Variable{name}};
    else
        c.content = {Field{name}};
    c.font = FontSpec{QStringLiteral("Arial"), row.points, row.bold, row.italic};
    c.hAlign = row.hAlign;
    c.vAlign = row.vAlign;
    c.frame = row.frame;
    c.background = colour(row.background);
    return c;
}

} // namespace

Template journalTemplate()
{
    Template t; // A4 portrait, margins 10 mm above and below, none at the sides
    for (const BandRow& row : Bands) {
        Band b;
        b.kind = row.kind;
        b.height = row.height;
        b.background = colour(row.background);
        // Walks the band's slice of Cells; firstCell plus cellCount must not run past the eight
        // entries.
        for (int i = row.firstCell; i < row.firstCell + row.cellCount; ++i)
            b.cells.append(makeCell(Cells[i]));
        t.bands.append(b);
    }
    return t;
}

Variables journalVariables(const QString& labName, const QString& shownDate, const QString& colTime,
                           const QString& colDate, const QString& colEvent)
{
    // repName feeds both the title cell and the footer cell, so each page's footer repeats the
    // label's caption and the date.
    return Variables{
        {QStringLiteral("repName"), labName + QLatin1Char(' ') + shownDate},
        {QStringLiteral("repTime"), colTime},
        {QStringLiteral("repDate"), colDate},
        {QStringLiteral("repEvnt"), colEvent},
    };
}

PreparedReport prepareJournal(tables::DbfTable& table, const Variables& variables)
{
    // prepare walks the table's records through this source in cursor order.
    DbfRecordSource records(table);
    return prepare(journalTemplate(), variables, records);
}

} // namespace tarvok::alarms
