// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "tables/dbf_table.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace tarvok::widgets {

struct GridColumn {
    QString field; // table field
    QString title; // header text (may contain '\n' for two lines)
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int width = 80; // design width in pixels; the view fits columns to its width
    // How a cell is shown; default: dates in the system short date format,
    // others as stored text. The table is positioned on the row's record.
    std::function<QString(const tables::DbfTable&, int fieldIndex)> format = {};
};

// The default cell text: dates in the system short date format (a blank or
// invalid date as its stored text), everything else as stored.
QString defaultCellText(const tables::DbfTable& table, int fieldIndex);

// A grid model over one table object, reading rows on demand: rowCount() is
// the number of records the table's cursor shows (its filter and order), and
// a cell is read when the view asks for it. Reading positions the table
// (goTo), so the table's cursor is not the grid's current row.
class DbfTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DbfTableModel(QObject* parent = nullptr);

    void setColumns(QList<GridColumn> columns);
    void setColumnTitle(int column, const QString& title);
    const QList<GridColumn>& columns() const { return m_columns; }

    // Binds to an open table (or nullptr: empty grid). The model does not own
    // the table; unbind it (nullptr) before the table goes away.
    void setTable(tables::DbfTable* table);
    tables::DbfTable* table() const { return m_table; }
    // Reads the visible records anew (after the table's filter was switched
    // or the file changed). The table keeps the record list of its filter or
    // order until one of them is set again, so a filtered table that grew
    // needs refresh() and its filter set again before this.
    void reload();

    // Text colour of a whole row, decided per record (nullopt: the view's
    // normal colour). The table is positioned on the row's record.
    void setRowColor(std::function<std::optional<QColor>(const tables::DbfTable&)> rowColor);

    // The file record shown in a row, -1 outside the rows.
    std::int64_t recordAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        QStringList texts;
        std::optional<QColor> color;
    };
    const Row* row(int r) const;
    void resolveFields();
    void clearCache() const;

    tables::DbfTable* m_table = nullptr;
    QList<GridColumn> m_columns;
    QList<int> m_fieldIndex; // per column, -1 for a field the table lacks
    QList<std::int64_t> m_records;
    std::function<std::optional<QColor>(const tables::DbfTable&)> m_rowColor;

    // Rows read for the view. A view asks for each visible cell several times
    // per paint (text, alignment, colour), so a row is read once while it is
    // on screen; the cache is dropped whole when it grows past a few screens.
    mutable QHash<int, Row> m_cache;
};

} // namespace tarvok::widgets
