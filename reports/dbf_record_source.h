// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "reports/report.h"

#include <QHash>

namespace tarvok::tables {
class DbfTable;
}

namespace tarvok::reports {

// The records of an open table through its cursor, so the report sees what
// the grid shows: the table's filter and order, deleted records skipped.
// Field texts as the grid shows them: dates in the system's short date
// format, other fields as read. The table must stay open while preparing.
class DbfRecordSource : public RecordSource {
public:
    explicit DbfRecordSource(tables::DbfTable& table);

    bool first() override;
    bool next() override;
    QString text(const QString& field) const override;

private:
    tables::DbfTable& m_table;
    mutable QHash<QString, int> m_index; // field name -> field number, -1 unknown
};

} // namespace tarvok::reports
