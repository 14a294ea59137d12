// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// tarvok-report journal: the day's event journal as the journal viewer
// prints it, in the same texts and date format.

#include "alarms/jurnal_texts.h"
#include "app/language.h"
#include "platform/clock.h"
#include "reports/journal_report.h"
#include "reports/report_cli.h"
#include "tables/daily_files.h"
#include "tables/dbf_table.h"

#include <QFileInfo>

namespace tarvok::reports::cli {

Outcome runJournal(const Options& options)
{
    const app::MainTexts main = app::loadMainLanguage(options.languageFile).texts;
    const alarms::JurnalTexts texts = alarms::loadJurnalTexts(options.languageFile);
    const QString shown = platform::shownDate(options.date);
    const QString path =
        dataFile(options, tables::DailyFileName(QStringLiteral("jur_"), options.date));
    if (!QFileInfo(path).isFile())
        return Failure{texts.labName + QLatin1Char(' ') + shown + QLatin1Char(' ') +
                       main.lngAbsent};

    tables::DbfTable table;
    table.setPath(path);
    // Read only: opening for writing would repair the header, and the data
    // folder is never written to.
    if (const auto error = table.open(tables::OpenMode::Read))
        return Failure{error->message.isEmpty()
                           ? QStringLiteral("\"%1\" cannot be read as a table.").arg(path)
                           : error->message};
    PreparedReport report =
        prepareJournal(table, journalVariables(texts.labName, shown, texts.colTime, texts.colDate,
                                               texts.colEvent));
    table.close();
    return report;
}

} // namespace tarvok::reports::cli
