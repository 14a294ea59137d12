// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// tarvok-report protocol: the day's dosing protocol as the protocol viewer
// prints it, the whole day or the viewer's time window.

#include "app/language.h"
#include "dosing/protocol_report.h"
#include "dosing/protocol_texts.h"
#include "dosing/time_window.h"
#include "platform/clock.h"
#include "tables/dbf_table.h"
#include "tools/report/report_cli.h"

#include <optional>

namespace tarvok::reports::cli {

namespace {

// A time of day read from --from or --to; both fields are checked before one is built.
struct HourMinute {
    int hour = 0;
    int minute = 0;
};

// "H:MM" or "HH:MM"; the hour up to maxHour.
std::optional<HourMinute> parseHourMinute(const QString& text, int maxHour)
{
    // Splitting "7:05" gives "7" and "05"; the part count and lengths refuse "7", "7:5", "123:00"
    // and "7:05:00" before any number is read.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2 || parts[0].isEmpty() || parts[0].size() > 2 || parts[1].size() != 2)
        return std::nullopt;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts[0].toInt(&hourOk);
    const int minute = parts[1].toInt(&minuteOk);
    // The first-character checks refuse text such as "+7:00" or " 7:00", which the lengths alone
    // let through; a minute of 60 or an hour above maxHour is refused too.
    if (!hourOk || !minuteOk || hour < 0 || hour > maxHour || minute < 0 || minute > 59 ||
        !parts[0].front().isDigit() || !parts[1].front().isDigit())
        return std::nullopt;
    return HourMinute{hour, minute};
}

// Status 2 makes run print the usage after the message.
Failure badArgument(const QString& message)
{
    return Failure{QStringLiteral("tarvok-report: ") + message, 2};
}

} // namespace

Outcome runProtocol(const Options& options)
{
    const QString fromText = options.extra.value(QStringLiteral("--from"));
    const QString toText = options.extra.value(QStringLiteral("--to"));
    // Both times or neither: "--from 6:00" alone is refused, while neither leaves window empty and
    // the report covers the whole day.
    if (fromText.isEmpty() != toText.isEmpty())
        return badArgument(QStringLiteral("--from and --to go together"));
    std::optional<dosing::TimeWindow> window;
    if (!fromText.isEmpty()) {
        // A window starts at 23:59 at the latest.
        const auto from = parseHourMinute(fromText, 23);
        if (!from)
            return badArgument(QStringLiteral("--from \"%1\" is not a time H:MM").arg(fromText));
        // 24:00 is the end of the day, as the viewer's hour 24 is.
        const auto to = parseHourMinute(toText, 24);
        // With maxHour 24, "24:30" parses, so the minute is checked here: only "24:00" passes as
        // an hour of 24.
        if (!to || (to->hour == 24 && to->minute != 0))
            return badArgument(QStringLiteral("--to \"%1\" is not a time H:MM").arg(toText));
        window = dosing::TimeWindow::fromSpins(from->hour, from->minute, to->hour, to->minute);
    }

    const app::MainTexts main = app::loadMainLanguage(options.languageFile).texts;
    const dosing::ProtocolTexts texts = dosing::loadProtocolTexts(options.languageFile);
    tables::DbfTable table;
    if (auto failure =
            openDay(options, QStringLiteral("doz_"), texts.labName, main.lngAbsent, table))
        return *failure;
    // The filter is set after the table opens and before the report is prepared, so only the
    // window's records reach prepareProtocol.
    if (window)
        table.setFilter(dosing::timeFilter(*window));
    PreparedReport report = dosing::prepareProtocol(
        table, texts.labName + QLatin1Char(' ') + platform::shownDate(options.date), texts.columns);
    table.close();
    return report;
}

} // namespace tarvok::reports::cli
