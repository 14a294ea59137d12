// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "reports/dbf_record_source.h"

#include "platform/clock.h"
#include "tables/dbf_table.h"

namespace tarvok::reports {

DbfRecordSource::DbfRecordSource(tables::DbfTable& table) : m_table(table) {}

bool DbfRecordSource::first()
{
    return m_table.first();
}

bool DbfRecordSource::next()
{
    return m_table.next();
}

QString DbfRecordSource::text(const QString& field) const
{
    auto it = m_index.constFind(field);
    if (it == m_index.cend())
        it = m_index.insert(field, m_table.fieldIndex(field));
    const int index = *it;
    if (index < 0)
        return {};
    if (m_table.fields().at(index).type == tables::FieldType::Date) {
        const std::optional<QDate> date = m_table.date(index);
        if (!date)
            return {};
        // Digits that are no date are shown as stored rather than as a
        // made-up day.
        if (*date == tables::zeroDate())
            return m_table.text(index);
        return platform::shownDate(*date);
    }
    return m_table.text(index);
}

} // namespace tarvok::reports
