// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// The banded report engine: templates are data, preparing turns a template,
// its variables and a record source into pages of positioned primitives, and
// the screen preview, the printer and PDF all draw those same primitives.
// Everything is in millimetres; nothing here knows a widget.

#include <QColor>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QPainter;

namespace tarvok::reports {

// ---------------------------------------------------------------- fonts ---

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Center, Bottom };

// Sides of a cell's frame, combinable.
enum FrameSide : std::uint8_t {
    FrameNone = 0,
    FrameLeft = 1,
    FrameTop = 2,
    FrameRight = 4,
    FrameBottom = 8,
    FrameAll = 15,
};

// ------------------------------------------------------- prepared pages ---

// One thing drawn on a page, in page millimetres (origin at the paper's top
// left corner). Drawn in list order: a cell's fill, then its text, then its
// frame lines.
struct Primitive {
    enum class Kind : std::uint8_t { Fill, Line, Text };
    Kind kind = Kind::Text;
    // Fill: the rectangle. Text: the box of one already wrapped line (the
    // line is aligned inside it by align, vertically centred). Line: from
    // rect.topLeft() to rect.bottomRight().
    QRectF rect;
    QColor color = Qt::black;
    double lineWidth = 0.2; // Line only, millimetres
    QString text;           // Text only: one line, never wrapped again
    FontSpec font;          // Text only
    HAlign align = HAlign::Left;
    friend bool operator==(const Primitive&, const Primitive&) = default;
};

struct Page {
    QList<Primitive> items;
    friend bool operator==(const Page&, const Page&) = default;
};

struct PreparedReport {
    QSizeF pageSizeMm{210.0, 297.0}; // as the paper is held (landscape: wide)
    bool landscape = false;
    QList<Page> pages;
    friend bool operator==(const PreparedReport&, const PreparedReport&) = default;
};

// Draws one page into target (device coordinates), scaled uniformly from
// millimetres. Text is laid out at a fixed high resolution and scaled, so a
// line's width is the same on screen, printer and PDF.
void paintPage(QPainter& painter, const Page& page, const QSizeF& pageSizeMm, const QRectF& target);

// ------------------------------------------------------------ templates ---

// What a cell shows. A cell's text is the concatenation of its parts.
struct Literal {
    QString text;
};
struct Variable {
    QString name; // "repName" ...
};
struct Field {
    QString name; // "TIME" ...; shown as the record source gives it
};
// Sum of a numeric field over the records of the current group; with a
// condition, only records whose conditionField (trimmed) equals one of
// conditionValues. Blank or unreadable numbers count as 0.
struct GroupSum {
    QString field;
    QString conditionField; // empty: every record
    QStringList conditionValues;
};
// Count, over every record of the report, of those whose field (trimmed)
// equals one of values.
struct CountWhere {
    QString field;
    QStringList values;
};
using CellPart = std::variant<Literal, Variable, Field, GroupSum, CountWhere>;

struct Cell {
    double left = 0, top = 0, width = 0, height = 0; // mm within the band
    QList<CellPart> content;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    std::uint8_t frame = FrameNone;
    std::optional<QColor> background; // none: transparent
    QColor textColor = Qt::black;
    bool wordWrap = true; // stretch and wrap when the text is longer
};

enum class BandKind : std::uint8_t {
    ReportTitle,   // first page only
    PageHeader,    // every page
    PageFooter,    // bottom of every page
    MasterData,    // one per record
    GroupHeader,   // when groupField's value changes
    GroupFooter,   // after each group
    ReportSummary, // after the last record
};

struct Band {
    BandKind kind = BandKind::MasterData;
    double height = 0;  // mm; grows with its tallest stretched cell
    QString groupField; // GroupHeader / GroupFooter
    std::optional<QColor> background;
    QList<Cell> cells;
};

struct Template {
    QSizeF pageSizeMm{210.0, 297.0};
    bool landscape = false;
    double marginLeft = 0, marginTop = 10, marginRight = 0, marginBottom = 10;
    QList<Band> bands;
};

using Variables = QMap<QString, QString>;

// The records a report runs over, in the order the report sees them. Text of
// a field as the viewer shows it (dates in the system's short date format).
class RecordSource {
public:
    virtual ~RecordSource() = default;
    virtual bool first() = 0; // false when there is no record
    virtual bool next() = 0;  // false past the last record
    virtual QString text(const QString& field) const = 0;
};

// Text is measured with the report fonts, so a QGuiApplication must exist.
// A band whose height is 0 and that has no cells takes no room.
PreparedReport prepare(const Template& layout, const Variables& variables, RecordSource& records);

// One A4 portrait page with an empty title band of 5 mm: what the preview
// starts from when the user is about to load a saved report.
PreparedReport emptyReport();

// ---------------------------------------------------- prepared-report files

struct FileError {
    QString message; // for people
};

// "*.frp": the prepared pages with every primitive, versioned. Loading
// treats every byte as hostile: a damaged file gives an error, never a crash.
std::optional<FileError> saveReport(const PreparedReport& report, const QString& path);
std::variant<PreparedReport, FileError> loadReport(const QString& path);
std::variant<PreparedReport, FileError> decodeReport(const QByteArray& bytes);
QByteArray encodeReport(const PreparedReport& report);

// ---------------------------------------------------------- paper output ---

// Printing to a QPrinter lives in reports/report_print.h (tarvok_reports_ui):
// Qt PrintSupport brings Qt Widgets with it.
// The whole report as a PDF with its fonts embedded.
std::optional<FileError> writePdf(const PreparedReport& report, const QString& path);

} // namespace tarvok::reports
