// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "dosing/protocol_report.h"

#include "reports/dbf_record_source.h"
#include "reports/layout_parts.h"

#include <array>

namespace tarvok::dosing {

using namespace reports;

namespace {

using namespace parts;

// One column of the paper: its title in the page header and its value in
// the record line, millimetres from the band's left edge.
struct Column {
    // Not printed as such: it names the report variable that the header cell prints, and
    // protocolVariables fills that variable with the grid title at the same position.
    const char16_t* title; // variable
    double titleLeft, titleWidth;
    // The table field that the record line prints, read through the record source for each record.
    const char16_t* field;
    double valueLeft, valueWidth;
    HAlign valueAlign;
};

// clang-format off
constexpr std::array<Column, 7> Columns{{
    // title       left   width  field        left   width  align
    {u"repTime",    6.7,  20.0,  u"TIME",       7.8,  17.8,  HAlign::Left},
    {u"repDate",   26.7,  20.0,  u"DAT",       27.8,  17.8,  HAlign::Left},
    {u"repDztr",   46.7,  17.8,  u"DOZATOR",   51.1,  12.2,  HAlign::Left},
    {u"repKodm",   64.4,  22.2,  u"COD_MAT",   68.9,  15.6,  HAlign::Left},
    {u"repSkor",   86.7,  35.6,  u"SKOR_ZAD",  90.0,  27.8,  HAlign::Right},
    {u"repVVes",  122.2,  38.9,  u"VES",      125.6,  31.1,  HAlign::Right},
    {u"repRegm",  161.1,  38.9,  u"REG_DOZ",  163.3,  35.6,  HAlign::Left},
}};
// clang-format on

QString str(const char16_t* text)
{
    return QString::fromUtf16(text);
}

} // namespace

const QStringList& protocolTitleVariables()
{
    // Built on the first call and kept for the program's life. The order follows Columns, so entry
    // i pairs with grid column i in protocolVariables.
    static const QStringList names = [] {
        QStringList list;
        for (const Column& c : Columns)
            list.append(str(c.title));
        return list;
    }();
    return names;
}

Template protocolTemplate()
{
    const Variable repName{QStringLiteral("repName")};
    Template t; // A4 portrait, 10 mm above and below, nothing at the sides

    // Printed once, before the first page header; the name cell is centred across 197.2 mm of the
    // band.
    Band title = band(BandKind::ReportTitle, 18.3);
    title.cells.append(cell(6.1, 5.6, 197.2, 8.3, repName, font(u"Arial", 12, true, true),
                            HAlign::Center, VAlign::Center));
    t.bands.append(title);

    Band header = band(BandKind::PageHeader, 11.7);
    Band data = band(BandKind::MasterData, 5.0);
    // One loop adds each column's header cell and value cell, so titles and values cannot drift
    // apart. For example, COD_MAT prints from 68.9 to 84.5 mm, inside its title box at 64.4 to
    // 86.6 mm.
    for (const Column& c : Columns) {
        Cell head = cell(c.titleLeft, 1.1, c.titleWidth, 10.6, Variable{str(c.title)},
                         font(u"Arial", 10), HAlign::Center, VAlign::Center);
        // Header titles sit in framed grey boxes; value cells have no frame.
        head.frame = FrameAll;
        head.background = QColor(0xE4, 0xE4, 0xE4);
        header.cells.append(head);
        // The value cell is 5.0 mm high, the band's full height, so each record takes exactly one
        // line.
        data.cells.append(cell(c.valueLeft, 0.3, c.valueWidth, 5.0, Field{str(c.field)},
                               font(u"Arial", 10), c.valueAlign));
    }
    t.bands.append(header);
    t.bands.append(data);

    Band footer = band(BandKind::PageFooter, 3.9);
    footer.background = QColor(0xC0, 0xC0, 0xC0);
    // The name is right-aligned from 90.0 to 203.3 mm, on white over the grey footer.
    Cell footName =
        cell(90.0, 0, 113.3, 3.9, repName, font(u"Arial", 8), HAlign::Right, VAlign::Center);
    footName.background = QColor(Qt::white);
    footer.cells.append(footName);
    t.bands.append(footer);
    return t;
}

Variables protocolVariables(const QString& name, const QStringList& columnTitles)
{
    Variables v;
    v.insert(QStringLiteral("repName"), name);
    const QStringList& names = protocolTitleVariables();
    // value(i) gives an empty string past the end of columnTitles, so a short list prints blank
    // titles. Entries beyond the seven variables are ignored.
    for (qsizetype i = 0; i < names.size(); ++i)
        v.insert(names[i], columnTitles.value(i));
    return v;
}

PreparedReport prepareProtocol(tables::DbfTable& table, const QString& name,
                               const QStringList& columnTitles)
{
    // The source reads the caller's table through its cursor, so the table's filter decides which
    // records print.
    DbfRecordSource source(table);
    return prepare(protocolTemplate(), protocolVariables(name, columnTitles), source);
}

} // namespace tarvok::dosing
