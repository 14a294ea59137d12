// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "reports/report_print.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace tarvok::reports {

namespace {

// The paper's own corner is the report's origin: the report carries its
// margins, so a band of 5 mm is 5 mm on paper whatever the printer's
// unprintable border is. A report meant for other paper is scaled to fit.
QRectF pageTarget(const QPrinter& printer, const QSizeF& pageSizeMm)
{
    const QRectF paper(0, 0, printer.width(), printer.height());
    if (pageSizeMm.width() <= 0 || pageSizeMm.height() <= 0)
        return paper;
    const double mmX = printer.logicalDpiX() / 25.4;
    const double mmY = printer.logicalDpiY() / 25.4;
    const double scale = std::min({1.0, paper.width() / (pageSizeMm.width() * mmX),
                                   paper.height() / (pageSizeMm.height() * mmY)});
    return {0, 0, pageSizeMm.width() * mmX * scale, pageSizeMm.height() * mmY * scale};
}

} // namespace

std::optional<QString> printReport(const PreparedReport& report, QPrinter& printer, int first,
                                   int last)
{
    const int pages = static_cast<int>(report.pages.size());
    if (pages == 0)
        return QStringLiteral("The report has no pages to print.");
    first = std::clamp(first, 1, pages);
    last = std::clamp(last, 1, pages);
    if (first > last)
        return QStringLiteral("The page range %1-%2 is empty.").arg(first).arg(last);

    printer.setFullPage(true);
    // Engines that cannot make copies themselves (PDF) get them page by page.
    const bool ownCopies = !printer.supportsMultipleCopies() && printer.copyCount() > 1;
    const int copies = ownCopies ? printer.copyCount() : 1;
    const bool collate = printer.collateCopies();

    QPainter painter;
    if (!painter.begin(&printer)) {
        const QString name =
            printer.printerName().isEmpty() ? printer.outputFileName() : printer.printerName();
        return QStringLiteral("The print job could not be started on \"%1\".").arg(name);
    }
    const QRectF target = pageTarget(printer, report.pageSizeMm);
    bool firstSheet = true;
    auto sheet = [&](int page) {
        if (!firstSheet && !printer.newPage())
            return false;
        firstSheet = false;
        paintPage(painter, report.pages.at(page - 1), report.pageSizeMm, target);
        return printer.printerState() != QPrinter::Aborted &&
               printer.printerState() != QPrinter::Error;
    };
    bool ok = true;
    if (collate) {
        for (int copy = 0; ok && copy < copies; ++copy)
            for (int page = first; ok && page <= last; ++page)
                ok = sheet(page);
    } else {
        for (int page = first; ok && page <= last; ++page)
            for (int copy = 0; ok && copy < copies; ++copy)
                ok = sheet(page);
    }
    const bool ended = painter.end();
    if (!ok || !ended || printer.printerState() == QPrinter::Aborted ||
        printer.printerState() == QPrinter::Error)
        return QStringLiteral("The print job was aborted.");
    return std::nullopt;
}

} // namespace tarvok::reports
