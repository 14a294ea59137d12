// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
//
// A prepared-report file ("*.frp") from outside, as the preview loads it:
// decoded, and a decoded report saved again must load back the same and
// must paint.

#include "reports/report.h"
#include "tests/fuzz/require.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <variant>

namespace {

namespace reports = tarvok::reports;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Painting needs fonts, which need a GUI application; offscreen needs no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto decoded = reports::decodeReport(bytes);
    if (const auto* error = std::get_if<reports::FileError>(&decoded)) {
        FUZZ_REQUIRE(!error->message.isEmpty());
        return 0;
    }
    const auto& report = std::get<reports::PreparedReport>(decoded);

    const QByteArray again = reports::encodeReport(report);
    const auto reloaded = reports::decodeReport(again);
    FUZZ_REQUIRE(std::holds_alternative<reports::PreparedReport>(reloaded));
    FUZZ_REQUIRE(std::get<reports::PreparedReport>(reloaded) == report);

    // The first page, small: what a thumbnail of the preview draws.
    if (!report.pages.isEmpty()) {
        QImage image(60, 85, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        reports::paintPage(painter, report.pages.first(), report.pageSizeMm,
                           QRectF(0, 0, image.width(), image.height()));
    }
    // The font cache is trimmed from the event loop, as in the program.
    QCoreApplication::processEvents();
    return 0;
}
