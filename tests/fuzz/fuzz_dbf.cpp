// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
//
// A table file from outside (a daily file from another writer, a damaged
// disk) opened and read the way the viewers and tarvok-dbf read it: every
// field of every record, in file order and through a text-field order.

#include "tables/dbf_table.h"
#include "tests/fuzz/require.h"
#include "tests/fuzz/scratch_file.h"

#include <cstdlib>

namespace {

using tarvok::tables::DbfTable;
using tarvok::tables::FieldType;

// Reads every field of the current record in each form the viewers use, and checks that the forms
// agree. A blank field has no integer and no date, text never ends in a space, and reading the raw
// bytes twice gives the same length.
void readFields(const DbfTable& table)
{
    for (int f = 0; f < table.fieldCount(); ++f) {
        const QString text = table.text(f);
        const auto integer = table.integer(f);
        const auto date = table.date(f);
        const bool blank = table.isBlank(f);
        const QByteArrayView raw = table.rawField(f);
        FUZZ_REQUIRE(raw.size() == table.rawField(f).size());
        if (blank)
            FUZZ_REQUIRE(!integer && !date);
        FUZZ_REQUIRE(!text.endsWith(u' '));
    }
    // Out of range reads blank, never outside the record.
    FUZZ_REQUIRE(table.isBlank(-1) && table.isBlank(table.fieldCount()));
    // Text of the field one past the last is empty, like its blank test above.
    FUZZ_REQUIRE(table.text(table.fieldCount()).isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One scratch path per process, made once; each input overwrites that file.
    static const QString path = tarvok::fuzzing::scratchPath(QStringLiteral(".dbf"));
    if (!tarvok::fuzzing::writeScratch(path, data, size))
        return 0;

    DbfTable table;
    table.setPath(path);
    // A non-zero result from open means the bytes are not a table it can read. Such inputs stop
    // here without failing.
    if (table.open(tarvok::tables::OpenMode::Read))
        return 0;

    // Every declared field name must be found again by name lookup.
    for (const auto& def : table.fields())
        FUZZ_REQUIRE(table.fieldIndex(def.name) >= 0);

    std::int64_t visited = 0;
    // A walk in file order must skip deleted records and cannot visit more than the record count.
    // Afterwards the table must be at its end.
    for (bool on = table.first(); on; on = table.next()) {
        FUZZ_REQUIRE(!table.isDeleted());
        readFields(table);
        ++visited;
        FUZZ_REQUIRE(visited <= table.recordCount());
    }
    FUZZ_REQUIRE(table.eof());

    // Direct positioning must reach every record number below the count and refuse the count
    // itself.
    for (std::int64_t r = 0; r < table.recordCount(); ++r) {
        FUZZ_REQUIRE(table.goTo(r));
        readFields(table);
    }
    FUZZ_REQUIRE(!table.goTo(table.recordCount()));

    // The first text field, if there is one, serves as a sort order.
    int textField = -1;
    for (int f = 0; f < table.fieldCount() && textField < 0; ++f)
        if (table.fields()[f].type == FieldType::Text)
            textField = f;
    if (textField >= 0) {
        FUZZ_REQUIRE(!table.setOrder(table.fields()[textField].name));
        // Ordering must keep the same records the plain walk saw, and the walk then follows
        // visibleRecords position by position.
        const QList<std::int64_t> order = table.visibleRecords();
        FUZZ_REQUIRE(order.size() == visited);
        std::int64_t ordered = 0;
        for (bool on = table.first(); on; on = table.next()) {
            FUZZ_REQUIRE(table.recordNumber() == order.value(ordered));
            readFields(table);
            ++ordered;
        }
        FUZZ_REQUIRE(ordered == visited);
    }
    // With the order cleared and a filter for even numbers, only even record numbers may come up.
    table.setFilter([](const DbfTable& t) { return t.recordNumber() % 2 == 0; });
    FUZZ_REQUIRE(!table.setOrder(QString()));
    for (bool on = table.first(); on; on = table.next())
        FUZZ_REQUIRE(table.recordNumber() % 2 == 0);

    (void)table.close();
    return 0;
}
