// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "reports/report.h"

namespace tarvok::tables {
class DbfTable;
}

namespace tarvok::alarms {

// The printed event journal (frReport1): the day's name as title, the three
// column titles on every page, one line per entry, the day's name again at
// the foot of every page. Entries are not coloured by their code.
reports::Template journalTemplate();

// repName is the label's caption, a blank and the date as the editor shows
// it; repTime, repDate and repEvnt are the grid's column titles, so the
// paper follows the language the window shows.
reports::Variables journalVariables(const QString& labName, const QString& shownDate,
                                    const QString& colTime, const QString& colDate,
                                    const QString& colEvent);

// Prepares the journal from an open journal table (TIME, DAT, REC_STR) in
// its cursor's order. The cursor is left past the last record.
reports::PreparedReport prepareJournal(tables::DbfTable& table,
                                       const reports::Variables& variables);

} // namespace tarvok::alarms
