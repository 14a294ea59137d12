// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "reports/report.h"
#include "reports/text_metrics.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvok::reports {

namespace {

using detail::TextMeasure;

// Preferred room between a cell's edges and its text, so text keeps off a
// frame. It is taken only from what the text leaves free: the layouts give
// each cell the exact width its texts were drawn for (a date just fits its
// column), so a text is wrapped against the whole cell and never because of
// this room.
constexpr double CellPadding = 0.5;
// Positions are sums of tenths of millimetres: compare with a tolerance.
constexpr double Epsilon = 1e-6;

// Records [begin, end) of the snapshot.
struct Range {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// What a band is printed for: the record its fields show and the group its
// sums run over.
struct Scope {
    qsizetype row = -1;
    Range group;
};

struct LaidBand {
    double height = 0;
    QList<Primitive> items; // tops relative to the band's top
};

// A number as a record holds it: "12", "12.5", "12,5", blanks. Unreadable
// text counts as 0, as a blank does.
struct Number {
    double value = 0;
    int decimals = 0;
};

Number parseNumber(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return {};
    int decimals = 0;
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < t.size() && t.at(i).isDigit(); ++i)
            ++decimals;
    return {v, decimals};
}

// Whole sums print as integers; others with the decimals their terms had,
// trailing zeros dropped.
QString formatSum(double value, int decimals)
{
    QString s = QString::number(value, 'f', std::min(decimals, 6));
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// One wrapped line and its measured width.
struct Line {
    QString text;
    double width = 0;
};
using Lines = QList<Line>;

// Greedy word wrap against the cell's whole width: a text that fits stays on
// one line. Only a word wider than the whole line is broken, between
// characters, so nothing is lost off the cell's edge. A line's width is the
// sum of its words and blanks, each measured once.
Lines wrapText(TextMeasure& measure, const FontSpec& font, const QString& text, double width)
{
    Lines lines;
    const double blank = measure.width(font, QStringLiteral(" "));
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        const double whole = measure.width(font, paragraph);
        if (whole <= width + Epsilon) {
            lines.append({paragraph, whole});
            continue;
        }
        QString current;
        double currentWidth = 0;
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& word : words) {
            const double w = measure.width(font, word);
            if (!current.isEmpty() && currentWidth + blank + w <= width + Epsilon) {
                current += QLatin1Char(' ') + word;
                currentWidth += blank + w;
                continue;
            }
            if (!current.isEmpty())
                lines.append({current, currentWidth});
            current = word;
            currentWidth = w;
            while (current.size() > 1 && currentWidth > width + Epsilon) {
                qsizetype fit = 1;
                double fitWidth = measure.width(font, current.left(1));
                while (fit < current.size()) {
                    const double next = measure.width(font, current.left(fit + 1));
                    if (next > width + Epsilon)
                        break;
                    ++fit;
                    fitWidth = next;
                }
                lines.append({current.left(fit), fitWidth});
                current = current.mid(fit);
                currentWidth = measure.width(font, current);
            }
        }
        lines.append({current, currentWidth});
    }
    return lines;
}

// The box a line is aligned in: the cell less the padding on each side, where
// the line leaves room for it. A line that needs some of the padding keeps
// the gap on the side it is aligned to and gives up the far one first, so a
// column's left-aligned texts still start level; a centred line shares what
// is left evenly. A line wider than its cell (a single character) gets the
// whole cell.
QRectF lineBox(const QRectF& cell, HAlign align, double lineWidth)
{
    const double spare = std::max(0.0, cell.width() - lineWidth);
    double left = 0, right = 0;
    if (align == HAlign::Center) {
        left = right = std::min(CellPadding, spare / 2);
    } else {
        const double nearSide = std::min(CellPadding, spare);
        const double farSide = std::min(CellPadding, spare - nearSide);
        left = align == HAlign::Left ? nearSide : farSide;
        right = align == HAlign::Left ? farSide : nearSide;
    }
    return cell.adjusted(left, 0, -right, 0);
}

QRectF lineRect(double x1, double y1, double x2, double y2)
{
    // Not normalised: a Line primitive runs from topLeft to bottomRight.
    return QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

class Preparer {
public:
    Preparer(const Template& layout, const Variables& variables, RecordSource& records)
        : m_t(layout), m_vars(variables)
    {
        m_pageSize = layout.pageSizeMm;
        if (layout.landscape && m_pageSize.width() < m_pageSize.height())
            m_pageSize.transpose();
        for (const Band& b : layout.bands)
            m_bands[static_cast<int>(b.kind)].push_back(&b);
        collectFields();
        readRecords(records);
        buildGroups();
    }

    PreparedReport run()
    {
        double footers = 0;
        for (const Band* b : bands(BandKind::PageFooter))
            footers += b->height;
        m_bottom = m_pageSize.height() - m_t.marginBottom - footers;
        const qsizetype count = static_cast<qsizetype>(m_rows.size());
        const Range all{0, count};

        startPage(true, {count > 0 ? 0 : -1, all});
        for (const Range& g : m_groups) {
            for (const Band* b : bands(BandKind::GroupHeader))
                placeData(*b, {g.begin, g});
            for (qsizetype r = g.begin; r < g.end; ++r)
                for (const Band* b : bands(BandKind::MasterData))
                    placeData(*b, {r, g});
            for (const Band* b : bands(BandKind::GroupFooter))
                placeData(*b, {g.end - 1, g});
        }
        for (const Band* b : bands(BandKind::ReportSummary))
            placeData(*b, {count - 1, all});
        finishPage();

        PreparedReport report;
        report.pageSizeMm = m_pageSize;
        report.landscape = m_t.landscape;
        report.pages = std::move(m_pages);
        return report;
    }

private:
    const std::vector<const Band*>& bands(BandKind kind) const
    {
        return m_bands[static_cast<int>(kind)];
    }

    void addField(const QString& name)
    {
        if (!name.isEmpty() && !m_columns.contains(name))
            m_columns.insert(name, static_cast<int>(m_columns.size()));
    }

    // Only the fields the template uses are kept of each record.
    void collectFields()
    {
        for (const Band& b : m_t.bands) {
            if (b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter)
                addField(b.groupField);
            for (const Cell& c : b.cells)
                for (const CellPart& part : c.content) {
                    if (const auto* f = std::get_if<Field>(&part)) {
                        addField(f->name);
                    } else if (const auto* s = std::get_if<GroupSum>(&part)) {
                        addField(s->field);
                        addField(s->conditionField);
                    } else if (const auto* w = std::get_if<CountWhere>(&part)) {
                        addField(w->field);
                    }
                }
        }
        m_names.resize(m_columns.size());
        for (auto it = m_columns.cbegin(); it != m_columns.cend(); ++it)
            m_names[it.value()] = it.key();
    }

    // One pass over the source; sums and counts then run over the snapshot,
    // so a count over the whole report is right wherever it is printed.
    void readRecords(RecordSource& records)
    {
        for (bool more = records.first(); more; more = records.next()) {
            QStringList row;
            row.reserve(static_cast<qsizetype>(m_names.size()));
            for (const QString& name : m_names)
                row.append(records.text(name));
            m_rows.push_back(std::move(row));
        }
    }

    // One level of grouping: a new group starts where the (trimmed) text of
    // the group field changes. Without group bands the report is one group.
    void buildGroups()
    {
        const qsizetype count = static_cast<qsizetype>(m_rows.size());
        QString field;
        for (const Band* b : bands(BandKind::GroupHeader))
            if (field.isEmpty())
                field = b->groupField;
        for (const Band* b : bands(BandKind::GroupFooter))
            if (field.isEmpty())
                field = b->groupField;
        if (count == 0)
            return;
        if (field.isEmpty()) {
            m_groups.push_back({0, count});
            return;
        }
        qsizetype begin = 0;
        for (qsizetype r = 1; r <= count; ++r) {
            if (r == count ||
                cellOf(m_rows[r], field).trimmed() != cellOf(m_rows[begin], field).trimmed()) {
                m_groups.push_back({begin, r});
                begin = r;
            }
        }
    }

    QString fieldText(const QString& name, qsizetype row) const
    {
        const auto it = m_columns.constFind(name);
        if (it == m_columns.cend() || row < 0 || row >= static_cast<qsizetype>(m_rows.size()))
            return {};
        return m_rows[row].at(it.value());
    }

    // The text of a field the template names in a snapshot row; every such
    // field was collected, an empty name reads blank.
    QString cellOf(const QStringList& row, const QString& field) const
    {
        const int column = m_columns.value(field, -1);
        return column < 0 ? QString() : row.at(column);
    }

    bool matches(const QStringList& row, const QString& field, const QStringList& values) const
    {
        return values.contains(cellOf(row, field).trimmed());
    }

    QString groupSum(const GroupSum& sum, const Range& range) const
    {
        double total = 0;
        int decimals = 0;
        for (qsizetype r = range.begin; r < range.end; ++r) {
            const QStringList& row = m_rows[r];
            if (!sum.conditionField.isEmpty() &&
                !matches(row, sum.conditionField, sum.conditionValues))
                continue;
            const Number n = parseNumber(cellOf(row, sum.field));
            total += n.value;
            decimals = std::max(decimals, n.decimals);
        }
        return formatSum(total, decimals);
    }

    QString countWhere(const CountWhere& count) const
    {
        qsizetype n = 0;
        for (const QStringList& row : m_rows)
            if (matches(row, count.field, count.values))
                ++n;
        return QString::number(n);
    }

    QString cellText(const Cell& cell, const Scope& scope) const
    {
        QString text;
        for (const CellPart& part : cell.content) {
            if (const auto* l = std::get_if<Literal>(&part))
                text += l->text;
            else if (const auto* v = std::get_if<Variable>(&part))
                text += m_vars.value(v->name);
            else if (const auto* f = std::get_if<Field>(&part))
                text += fieldText(f->name, scope.row);
            else if (const auto* s = std::get_if<GroupSum>(&part))
                text += groupSum(*s, scope.group);
            else if (const auto* w = std::get_if<CountWhere>(&part))
                text += countWhere(*w);
        }
        return text;
    }

    LaidBand layoutBand(const Band& band, const Scope& scope)
    {
        struct LaidCell {
            const Cell* cell;
            Lines lines;
            double height;
        };
        std::vector<LaidCell> cells;
        cells.reserve(static_cast<std::size_t>(band.cells.size()));
        double height = band.height;
        for (const Cell& c : band.cells) {
            const QString text = cellText(c, scope);
            Lines lines;
            double h = c.height;
            if (!text.isEmpty()) {
                lines = c.wordWrap ? wrapText(m_measure, c.font, text, c.width)
                                   : Lines{{text, m_measure.width(c.font, text)}};
                if (c.wordWrap) {
                    const double needed =
                        static_cast<double>(lines.size()) * m_measure.lineHeight(c.font);
                    if (needed > h + Epsilon) {
                        h = needed;
                        height = std::max(height, c.top + h);
                    }
                }
            }
            cells.push_back({&c, std::move(lines), h});
        }

        LaidBand laid;
        laid.height = height;
        const double left = m_t.marginLeft;
        if (band.background) {
            const double width = m_pageSize.width() - m_t.marginLeft - m_t.marginRight;
            laid.items.append(fill(QRectF(left, 0, width, height), *band.background));
        }
        for (const LaidCell& lc : cells) {
            const Cell& c = *lc.cell;
            const QRectF box(left + c.left, c.top, c.width, lc.height);
            if (c.background)
                laid.items.append(fill(box, *c.background));
            appendText(laid.items, c, box, lc.lines);
            appendFrame(laid.items, c.frame, box);
        }
        return laid;
    }

    static Primitive fill(const QRectF& rect, const QColor& color)
    {
        Primitive p;
        p.kind = Primitive::Kind::Fill;
        p.rect = rect;
        p.color = color.toRgb();
        return p;
    }

    void appendText(QList<Primitive>& items, const Cell& c, const QRectF& box, const Lines& lines)
    {
        if (lines.isEmpty())
            return;
        const double lineHeight = m_measure.lineHeight(c.font);
        const double block = static_cast<double>(lines.size()) * lineHeight;
        double top = box.top();
        if (c.vAlign == VAlign::Center)
            top += (box.height() - block) / 2;
        else if (c.vAlign == VAlign::Bottom)
            top += box.height() - block;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Line& line = lines.at(i);
            Primitive p;
            p.kind = Primitive::Kind::Text;
            const QRectF row(box.left(), top + static_cast<double>(i) * lineHeight, box.width(),
                             lineHeight);
            p.rect = lineBox(row, c.hAlign, line.width);
            p.color = c.textColor.toRgb();
            p.text = line.text;
            p.font = c.font;
            p.align = c.hAlign;
            items.append(std::move(p));
        }
    }

    static void appendFrame(QList<Primitive>& items, std::uint8_t frame, const QRectF& box)
    {
        const double l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
        const auto line = [&items](QRectF rect) {
            Primitive p;
            p.kind = Primitive::Kind::Line;
            p.rect = rect;
            p.color = QColor(Qt::black).toRgb();
            items.append(std::move(p));
        };
        if (frame & FrameLeft)
            line(lineRect(l, t, l, b));
        if (frame & FrameTop)
            line(lineRect(l, t, r, t));
        if (frame & FrameRight)
            line(lineRect(r, t, r, b));
        if (frame & FrameBottom)
            line(lineRect(l, b, r, b));
    }

    void put(const LaidBand& laid)
    {
        for (Primitive p : laid.items) {
            p.rect.translate(0, m_y);
            m_page.items.append(std::move(p));
        }
        m_y += laid.height;
    }

    void startPage(bool first, const Scope& scope)
    {
        m_page = Page{};
        m_y = m_t.marginTop;
        if (first)
            for (const Band* b : bands(BandKind::ReportTitle))
                put(layoutBand(*b, scope));
        for (const Band* b : bands(BandKind::PageHeader))
            put(layoutBand(*b, scope));
        m_bodyTop = m_y;
        m_scope = scope;
    }

    void finishPage()
    {
        double footers = 0;
        for (const Band* b : bands(BandKind::PageFooter))
            footers += b->height;
        m_y = m_pageSize.height() - m_t.marginBottom - footers;
        for (const Band* b : bands(BandKind::PageFooter))
            put(layoutBand(*b, m_scope));
        m_pages.append(std::move(m_page));
        m_page = Page{};
    }

    // A band that does not fit below what the page holds moves whole to the
    // next page; on an empty page it is placed even if it overruns, since no
    // later page could hold it either.
    void placeData(const Band& band, const Scope& scope)
    {
        if (band.height <= 0 && band.cells.isEmpty())
            return;
        const LaidBand laid = layoutBand(band, scope);
        if (m_y + laid.height > m_bottom + Epsilon && m_y > m_bodyTop + Epsilon) {
            finishPage();
            startPage(false, scope);
        }
        m_scope = scope;
        put(laid);
    }

    const Template& m_t;
    const Variables& m_vars;
    QSizeF m_pageSize;
    // Bands by kind, each list in template order.
    std::vector<const Band*> m_bands[static_cast<int>(BandKind::ReportSummary) + 1];
    QHash<QString, int> m_columns; // field name -> column of the snapshot
    std::vector<QString> m_names;  // column -> field name
    std::vector<QStringList> m_rows;
    std::vector<Range> m_groups;
    TextMeasure m_measure;

    QList<Page> m_pages;
    Page m_page;
    Scope m_scope; // what the page footer shows: the last band placed
    double m_y = 0;
    double m_bodyTop = 0;
    double m_bottom = 0;
};

} // namespace

PreparedReport prepare(const Template& layout, const Variables& variables, RecordSource& records)
{
    return Preparer(layout, variables, records).run();
}

PreparedReport emptyReport()
{
    class NoRecords : public RecordSource {
    public:
        bool first() override { return false; }
        bool next() override { return false; }
        QString text(const QString&) const override { return {}; }
    } none;
    Template t;
    Band title;
    title.kind = BandKind::ReportTitle;
    title.height = 5.0;
    t.bands.append(title);
    return prepare(t, {}, none);
}

} // namespace tarvok::reports
