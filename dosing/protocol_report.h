// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "reports/report.h"

#include <QString>
#include <QStringList>

namespace tarvok::tables {
class DbfTable;
}

namespace tarvok::dosing {

// The printed dosing protocol (frReport3): a title, the seven column titles
// on every page, one line per record the viewer shows, no totals.
reports::Template protocolTemplate();

// The variables it prints: repName, then the seven column titles in grid
// order (repTime, repDate, repDztr, repKodm, repSkor, repVVes, repRegm), so
// the paper follows the language the grid shows. Missing titles print blank.
reports::Variables protocolVariables(const QString& name, const QStringList& columnTitles);

// The protocol of the records the table's cursor shows (its filter as set),
// in file order. The table must be open.
reports::PreparedReport prepareProtocol(tables::DbfTable& table, const QString& name,
                                        const QStringList& columnTitles);

// The variable names of the column titles, in grid order.
const QStringList& protocolTitleVariables();

} // namespace tarvok::dosing
