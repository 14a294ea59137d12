// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "widgets/dbf_table_model.h"

#include "../tables/table_test_support.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvok;
using tarvok::widgets::DbfTableModel;
using tarvok::widgets::GridColumn;

namespace {

// Lays out one record as a flag byte followed by fields of 8, 8, 20 and 9 bytes in the order of
// the field list; for example code 7 becomes eight spaces and then "7".
QByteArray record(char flag, const char* time, const char* date, const char* text, int code)
{
    return flag + QByteArray(time).leftJustified(8, ' ') + QByteArray(date).leftJustified(8, ' ') +
           QByteArray(text).leftJustified(20, ' ') +
           QByteArray::number(code).rightJustified(9, ' ');
}

// A journal-like day left by another writer: record 2 is deleted, record 3
// has a blank date and an unknown code.
QByteArray dayBytes()
{
    return tarvok::testing::foreignTable(
        {{"TIME", 'C', 8}, {"DAT", 'D', 8}, {"REC_STR", 'C', 20}, {"CODZ", 'N', 9}},
        {record(' ', "08:00:00", "20240105", "Start", 0),
         record(' ', "08:01:00", "20240105", "Alarm", 1),
         record('*', "08:02:00", "20240105", "Deleted", 1),
         record(' ', "08:03:00", "", "Blank date", 7),
         record(' ', "08:04:00", "20240105", "Exit", 2)});
}

QString shortDate(int y, int m, int d)
{
    return QLocale::system().toString(QDate(y, m, d), QLocale::ShortFormat);
}

// Each test writes the day table into its own temporary directory, opens it for reading and gives
// the model three columns; CODZ is readable by the rules but never shown as a column.
class DbfTableModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("day.dbf"));
        ASSERT_TRUE(tarvok::testing::writeAll(path, dayBytes()));
        table.setPath(path);
        // open returns an error only when it fails, so a false result means the table opened.
        ASSERT_FALSE(table.open(tables::OpenMode::Read));
        model.setColumns({{QStringLiteral("TIME"), QStringLiteral("Time"), Qt::AlignCenter, 81},
                          {QStringLiteral("DAT"), QStringLiteral("Date"), Qt::AlignCenter, 83},
                          {QStringLiteral("REC_STR"), QStringLiteral("Event\ntext")}});
    }

    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out.append(model.index(r, c).data().toString());
        return out;
    }

    QTemporaryDir dir;
    QString path;
    tables::DbfTable table;
    DbfTableModel model;
};

TEST_F(DbfTableModelTest, ShowsLiveRecordsInFileOrderWithDatesInShortFormat)
{
    model.setTable(&table);
    // Five records are stored and one is deleted, so the grid has four rows; it has three columns
    // because only three were given to the model.
    ASSERT_EQ(model.rowCount(), 4);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(column(2), (QStringList{QStringLiteral("Start"), QStringLiteral("Alarm"),
                                      QStringLiteral("Blank date"), QStringLiteral("Exit")}));
    EXPECT_EQ(column(0).first(), QStringLiteral("08:00:00"));
    const QString jan5 = shortDate(2024, 1, 5);
    EXPECT_EQ(column(1), (QStringList{jan5, jan5, QString(), jan5}));
    // recordAt turns a grid row into a record number counted from zero, so row 2 is record 3 once
    // record 2 is skipped, and a row past the end gives -1.
    EXPECT_EQ(model.recordAt(2), 3); // the deleted record 2 is skipped
    EXPECT_EQ(model.recordAt(4), -1);

    EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignCenter);
    // The third column was given no alignment, so it uses the default of left and vertically
    // centred.
    EXPECT_EQ(model.index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Event\ntext"));
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    // No colour rule: the view's own colour.
    EXPECT_FALSE(model.index(1, 0).data(Qt::ForegroundRole).isValid());
}

TEST_F(DbfTableModelTest, RowColourIsDecidedPerRecordForEveryCell)
{
    // By CODZ, the rows Start (0), Alarm (1), Blank date (7) and Exit (2) get no colour, red, no
    // colour and blue, which is the expected list below.
    model.setRowColor([](const tables::DbfTable& t) -> std::optional<QColor> {
        switch (t.integer(QStringLiteral("CODZ")).value_or(0)) {
        case 1:
            return QColor(Qt::red);
        case 2:
            return QColor(Qt::blue);
        default:
            return std::nullopt;
        }
    });
    model.setTable(&table);
    // Read out of order, as a view scrolled backwards would.
    const QList<std::optional<QColor>> expected{std::nullopt, QColor(Qt::red), std::nullopt,
                                                QColor(Qt::blue)};
    // Rows are read from last to first and every cell is checked, so the colour has to follow each
    // row's own record and not the last record the table was moved to.
    for (int r = model.rowCount() - 1; r >= 0; --r)
        for (int c = 0; c < model.columnCount(); ++c) {
            const QVariant v = model.index(r, c).data(Qt::ForegroundRole);
            SCOPED_TRACE(::testing::Message() << "row " << r << " column " << c);
            EXPECT_EQ(v.isValid(), expected[r].has_value());
            if (expected[r]) {
                EXPECT_EQ(v.value<QColor>(), *expected[r]);
            }
        }
}

TEST_F(DbfTableModelTest, FollowsTheFilterAfterReload)
{
    model.setTable(&table);
    ASSERT_EQ(model.rowCount(), 4);
    // The filter drops Start, whose code is 0, so three rows remain and row 0 becomes record 1.
    table.setFilter([](const tables::DbfTable& t) {
        return t.integer(QStringLiteral("CODZ")).value_or(0) != 0;
    });
    QSignalSpy reset(&model, &DbfTableModel::modelReset);
    model.reload();
    // A reload sends exactly one model reset, so any attached view redraws every row.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(column(2), (QStringList{QStringLiteral("Alarm"), QStringLiteral("Blank date"),
                                      QStringLiteral("Exit")}));
    EXPECT_EQ(model.recordAt(0), 1);

    // An empty filter lets every record that is not deleted through again.
    table.setFilter({});
    model.reload();
    EXPECT_EQ(model.rowCount(), 4);
}

TEST_F(DbfTableModelTest, ReloadTakesInRecordsAppendedByAnotherTableObject)
{
    model.setTable(&table);
    // Reading the cache fills it with the old rows; the reload must drop them.
    EXPECT_EQ(column(2).last(), QStringLiteral("Exit"));

    // A second table object on the same file appends the record, so the first table learns of it
    // only through refresh.
    tables::DbfTable writer;
    writer.setPath(path);
    ASSERT_FALSE(writer.open(tables::OpenMode::ReadWrite));
    writer.beginRecord();
    ASSERT_FALSE(writer.setText(QStringLiteral("REC_STR"), QStringLiteral("Later")));
    ASSERT_FALSE(writer.setText(QStringLiteral("TIME"), QStringLiteral("09:00:00")));
    ASSERT_FALSE(writer.post());
    writer.close();

    ASSERT_FALSE(table.refresh());
    model.reload();
    EXPECT_EQ(column(2), (QStringList{QStringLiteral("Start"), QStringLiteral("Alarm"),
                                      QStringLiteral("Blank date"), QStringLiteral("Exit"),
                                      QStringLiteral("Later")}));
}

TEST_F(DbfTableModelTest, CustomFormatAndUnknownFieldAndTitleChange)
{
    QList<GridColumn> columns = model.columns();
    // The custom format keeps the first five characters, so Exit's "08:04:00" shows as "08:04".
    columns[0].format = [](const tables::DbfTable& t, int field) { return t.text(field).left(5); };
    columns.append({QStringLiteral("NOSUCH"), QStringLiteral("?")});
    model.setColumns(columns);
    model.setTable(&table);
    EXPECT_EQ(model.index(3, 0).data().toString(), QStringLiteral("08:04"));
    // A column naming a field the table does not have shows an empty text rather than failing.
    EXPECT_EQ(model.index(3, 3).data().toString(), QString());

    QSignalSpy titles(&model, &DbfTableModel::headerDataChanged);
    model.setColumnTitle(1, QStringLiteral("Day"));
    ASSERT_EQ(titles.count(), 1);
    // Argument 1 of headerDataChanged is the first changed section, which must be the column that
    // was renamed.
    EXPECT_EQ(titles[0][1].toInt(), 1);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Day"));
    // A column index with no column is ignored and sends no signal, so the count stays at one.
    model.setColumnTitle(7, QStringLiteral("ignored"));
    EXPECT_EQ(titles.count(), 1);
}

TEST_F(DbfTableModelTest, NoTableOrAClosedTableGivesAnEmptyGrid)
{
    model.setTable(&table);
    ASSERT_EQ(model.rowCount(), 4);
    // Without a table there are no rows and no valid indexes, but the column titles stay as they
    // were set.
    model.setTable(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.index(0, 0).isValid());
    EXPECT_EQ(model.columnCount(), 3); // the titles stay

    // A closed table gives no rows once it is set again.
    table.close();
    model.setTable(&table);
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
