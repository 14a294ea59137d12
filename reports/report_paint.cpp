// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "reports/report.h"
#include "reports/text_metrics.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace tarvok::reports {

using detail::UnitsPerMm;

void paintPage(QPainter& painter, const Page& page, const QSizeF& pageSizeMm, const QRectF& target)
{
    if (pageSizeMm.isEmpty() || target.isEmpty())
        return;
    // The scale maps millimetres to target units and keeps the page's shape. For example, a
    // 210×297 mm page in a 420×800 target gives min(2, 2.69) = 2, so the page fills the width and
    // leaves room below.
    const double scale =
        std::min(target.width() / pageSizeMm.width(), target.height() / pageSizeMm.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The target's top-left corner becomes the page's origin. Callers can therefore place a page
    // anywhere on the device.
    painter.translate(target.topLeft());
    // Everything is drawn in layout units, the resolution text was measured
    // at, so a line's glyphs take the width they were wrapped to.
    painter.scale(scale / UnitsPerMm, scale / UnitsPerMm);
    // Converts a rectangle given in millimetres into the layout units set up by the scale above.
    const auto units = [](const QRectF& mm) {
        return QRectF(mm.x() * UnitsPerMm, mm.y() * UnitsPerMm, mm.width() * UnitsPerMm,
                      mm.height() * UnitsPerMm);
    };
    // A frame stays visible when zoomed far out: at least one device pixel.
    const double minLine = UnitsPerMm / scale;

    // The cache lives for one page only. It is rebuilt on each call.
    QHash<QString, QFont> fonts;       // per family/size/style within this page
    const FontSpec* current = nullptr; // the painter's font
    for (const Primitive& p : page.items) {
        switch (p.kind) {
        case Primitive::Kind::Fill:
            painter.fillRect(units(p.rect), p.color);
            break;
        case Primitive::Kind::Line: {
            // The pen width comes from the primitive's width in millimetres, raised to minLine
            // when thinner. Square caps make crossing frame lines meet at their corners.
            QPen pen(p.color, std::max(p.lineWidth * UnitsPerMm, minLine));
            pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(p.rect.left() * UnitsPerMm, p.rect.top() * UnitsPerMm),
                             QPointF(p.rect.right() * UnitsPerMm, p.rect.bottom() * UnitsPerMm));
            break;
        }
        case Primitive::Kind::Text: {
            // Neighbouring texts nearly always share a font: the lookup and
            // the painter's font change only when it differs.
            if (!current || !(*current == p.font)) {
                // The key covers family, point size, bold and italic. Specs equal on these four
                // share one cached font.
                const QString key = p.font.family + QLatin1Char('|') +
                                    QString::number(p.font.pointSize) + QLatin1Char('|') +
                                    QLatin1Char(p.font.bold ? 'b' : '-') +
                                    QLatin1Char(p.font.italic ? 'i' : '-');
                auto it = fonts.find(key);
                if (it == fonts.end())
                    it = fonts.insert(key, detail::layoutFont(p.font));
                painter.setFont(*it);
                // Points into page.items, which stays unchanged for the whole loop.
                current = &p.font;
            }
            painter.setPen(p.color);
            // Text is centred vertically in its line box. Any HAlign other than Left or Center is
            // drawn right-aligned.
            Qt::Alignment align = Qt::AlignVCenter;
            align |= p.align == HAlign::Left     ? Qt::AlignLeft
                     : p.align == HAlign::Center ? Qt::AlignHCenter
                                                 : Qt::AlignRight;
            // Lines arrive already wrapped, so each is drawn on a single line. TextDontClip lets
            // glyphs that overhang the box still show.
            painter.drawText(units(p.rect),
                             static_cast<int>(align) | Qt::TextSingleLine | Qt::TextDontClip,
                             p.text);
            break;
        }
        }
    }
    // Undoes the transform, render hints, pen and font set above, leaving the caller's painter as
    // it was.
    painter.restore();
}

std::optional<FileError> writePdf(const PreparedReport& report, const QString& path)
{
    // An empty report is rejected before the writer can create a file at the path.
    if (report.pages.isEmpty())
        return FileError{QStringLiteral("The report has no pages.")};
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Tarvok"));
    const QSizeF& size = report.pageSizeMm;
    // The paper as held; A4 is named so that printers pick the right tray.
    const QSizeF portrait(std::min(size.width(), size.height()),
                          std::max(size.width(), size.height()));
    QPageSize pageSize(portrait, QPageSize::Millimeter);
    // A 0.5 mm tolerance lets a size such as 210.3 × 296.8 mm still count as A4.
    if (qAbs(portrait.width() - 210.0) < 0.5 && qAbs(portrait.height() - 297.0) < 0.5)
        pageSize = QPageSize(QPageSize::A4);
    // Orientation follows the report's own size. Zero margins let the report's own margins place
    // everything.
    writer.setPageLayout(QPageLayout(
        pageSize, size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        return FileError{QStringLiteral("Cannot write \"%1\".").arg(path)};
    const QRectF full(0, 0, writer.width(), writer.height());
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        // The writer starts on a page, so a new page is opened only between pages.
        if (i > 0)
            writer.newPage();
        paintPage(painter, report.pages.at(i), size, full);
    }
    if (!painter.end())
        return FileError{QStringLiteral("Cannot write \"%1\".").arg(path)};
    // A missing or zero-byte file after a successful end also counts as a failed write.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        return FileError{QStringLiteral("Cannot write \"%1\".").arg(path)};
    return std::nullopt;
}

} // namespace tarvok::reports
