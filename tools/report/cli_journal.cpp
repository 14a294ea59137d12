// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// tarvok-report journal: the day's event journal as the journal viewer
// prints it, in the same texts and date format.

#include "alarms/journal_report.h"
#include "alarms/jurnal_texts.h"
#include "app/language.h"
#include "platform/clock.h"
#include "tables/dbf_table.h"
#include "tools/report/report_cli.h"

namespace tarvok::reports::cli {

Outcome runJournal(const Options& options)
{
    const app::MainTexts main = app::loadMainLanguage(options.languageFile).texts;
    const alarms::JurnalTexts texts = alarms::loadJurnalTexts(options.languageFile);
    tables::DbfTable table;
    if (auto failure =
            openDay(options, QStringLiteral("jur_"), texts.labName, main.lngAbsent, table))
        return *failure;
    const QString shown = platform::shownDate(options.date);
    PreparedReport report =
        alarms::prepareJournal(table, alarms::journalVariables(texts.labName, shown, texts.colTime,
                                                               texts.colDate, texts.colEvent));
    table.close();
    return report;
}

} // namespace tarvok::reports::cli
