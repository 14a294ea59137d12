// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
//
// A table file from outside (a daily file from another writer, a damaged
// disk) opened and read the way the viewers and tarvok-dbf read it: every
// field of every record, in file order and through a text-field order.

#include "tables/dbf_table.h"
#include "tests/fuzz/scratch_file.h"

#include <cstdlib>

namespace {

using tarvok::tables::DbfTable;
using tarvok::tables::FieldType;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void readFields(const DbfTable& table)
{
    for (int f = 0; f < table.fieldCount(); ++f) {
        const QString text = table.text(f);
        const auto integer = table.integer(f);
        const auto date = table.date(f);
        const bool blank = table.isBlank(f);
        const QByteArrayView raw = table.rawField(f);
        require(raw.size() == table.rawField(f).size());
        if (blank)
            require(!integer && !date);
        require(!text.endsWith(u' '));
    }
    // Out of range reads blank, never outside the record.
    require(table.isBlank(-1) && table.isBlank(table.fieldCount()));
    require(table.text(table.fieldCount()).isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = tarvok::fuzzing::scratchPath(QStringLiteral(".dbf"));
    if (!tarvok::fuzzing::writeScratch(path, data, size))
        return 0;

    DbfTable table;
    table.setPath(path);
    if (table.open(tarvok::tables::OpenMode::Read))
        return 0;

    for (const auto& def : table.fields())
        require(table.fieldIndex(def.name) >= 0);

    std::int64_t visited = 0;
    for (bool on = table.first(); on; on = table.next()) {
        require(!table.isDeleted());
        readFields(table);
        ++visited;
        require(visited <= table.recordCount());
    }
    require(table.eof());

    for (std::int64_t r = 0; r < table.recordCount(); ++r) {
        require(table.goTo(r));
        readFields(table);
    }
    require(!table.goTo(table.recordCount()));

    int textField = -1;
    for (int f = 0; f < table.fieldCount() && textField < 0; ++f)
        if (table.fields()[f].type == FieldType::Text)
            textField = f;
    if (textField >= 0) {
        require(!table.setOrder(table.fields()[textField].name));
        const QList<std::int64_t> order = table.visibleRecords();
        require(order.size() == visited);
        std::int64_t ordered = 0;
        for (bool on = table.first(); on; on = table.next()) {
            require(table.recordNumber() == order.value(ordered));
            readFields(table);
            ++ordered;
        }
        require(ordered == visited);
    }
    table.setFilter([](const DbfTable& t) { return t.recordNumber() % 2 == 0; });
    require(!table.setOrder(QString()));
    for (bool on = table.first(); on; on = table.next())
        require(table.recordNumber() % 2 == 0);

    (void)table.close();
    return 0;
}
