// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "widgets/dbf_table_model.h"

#include <QLocale>

#include <utility>

namespace tarvok::widgets {

namespace {
// When the cache already holds this many rows, the next new row empties it completely rather than
// evicting one entry, so the 513th distinct row read starts again from a single cached row.
constexpr qsizetype MaxCachedRows = 512;
}

QString defaultCellText(const tables::DbfTable& table, int fieldIndex)
{
    // A column whose field the table lacks arrives here as -1 and gives an empty cell instead of
    // an out-of-range read.
    if (fieldIndex < 0 || fieldIndex >= table.fieldCount())
        return {};
    if (table.fields()[fieldIndex].type == tables::FieldType::Date) {
        const std::optional<QDate> d = table.date(fieldIndex);
        // Only a parsed, non-zero date is reformatted; anything else falls through to the stored
        // text below.
        if (d && *d != tables::zeroDate())
            return QLocale::system().toString(*d, QLocale::ShortFormat);
    }
    return table.text(fieldIndex);
}

DbfTableModel::DbfTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DbfTableModel::setColumns(QList<GridColumn> columns)
{
    // The reset brackets the whole change, so views drop their old indexes before the field
    // indices and the cache are rebuilt.
    beginResetModel();
    m_columns = std::move(columns);
    resolveFields();
    // Cached texts were built for the old columns and must not be served for the new ones.
    clearCache();
    endResetModel();
}

void DbfTableModel::setColumnTitle(int column, const QString& title)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DbfTableModel::setTable(tables::DbfTable* table)
{
    beginResetModel();
    m_table = table;
    // A null or closed table leaves no records, so the grid shows zero rows.
    m_records.clear();
    if (m_table && m_table->isOpen())
        m_records = m_table->visibleRecords();
    // Field indices depend on the table, so they are looked up again even when the columns did not
    // change.
    resolveFields();
    clearCache();
    endResetModel();
}

void DbfTableModel::reload()
{
    // Rebinding the same pointer repeats the full reset: records, field indices and cache.
    setTable(m_table);
}

void DbfTableModel::setRowColor(
    std::function<std::optional<QColor>(const tables::DbfTable&)> rowColor)
{
    m_rowColor = std::move(rowColor);
    // Each cached Row holds its colour beside its texts, so every row must be read again with the
    // new function.
    clearCache();
    // No signal is sent for an empty grid, where index(0, 0) would be invalid.
    if (!m_records.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole});
}

std::int64_t DbfTableModel::recordAt(int r) const
{
    // With 3 rows, both recordAt(3) and recordAt(-1) give -1.
    return r >= 0 && r < m_records.size() ? m_records[r] : -1;
}

int DbfTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

int DbfTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DbfTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip repeats the cell text, so a cell cut off by a narrow fitted column can still be
    // read in full.
    case Qt::ToolTipRole: {
        const Row* r = row(index.row());
        return r ? QVariant(r->texts.value(index.column())) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[index.column()].alignment);
    case Qt::ForegroundRole: {
        // Without a colour function no record is read for this role.
        if (!m_rowColor)
            return {};
        const Row* r = row(index.row());
        return r && r->color ? QVariant(*r->color) : QVariant();
    }
    default:
        return {};
    }
}

QVariant DbfTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The row indicator shows no numbers.
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_columns[section].title;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return {};
    }
}

Qt::ItemFlags DbfTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

const DbfTableModel::Row* DbfTableModel::row(int r) const
{
    if (!m_table || r < 0 || r >= m_records.size())
        return nullptr;
    if (const auto it = m_cache.constFind(r); it != m_cache.constEnd())
        return &it.value();
    // goTo moves the table's cursor; when it fails no row is returned and nothing is cached, so
    // the next request tries again.
    if (!m_table->goTo(m_records[r]))
        return nullptr;
    Row out;
    out.texts.reserve(m_columns.size());
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        const int field = m_fieldIndex[c];
        const auto& format = m_columns[c].format;
        // A column's own format wins over the default; both receive -1 for a field the table
        // lacks.
        out.texts.append(format ? format(*m_table, field) : defaultCellText(*m_table, field));
    }
    // The colour is decided while the table still sits on this row's record.
    if (m_rowColor)
        out.color = m_rowColor(*m_table);
    if (m_cache.size() >= MaxCachedRows)
        m_cache.clear();
    // The clear above and any insert that makes the hash grow can move entries, so a returned
    // pointer is used at once and not kept.
    return &m_cache.insert(r, std::move(out)).value();
}

void DbfTableModel::resolveFields()
{
    m_fieldIndex.clear();
    // One entry per column in column order, and -1 for every column while no table is bound.
    for (const GridColumn& column : std::as_const(m_columns))
        m_fieldIndex.append(m_table ? m_table->fieldIndex(column.field) : -1);
}

void DbfTableModel::clearCache() const
{
    // const so that the lazy reader row() can call it; m_cache is mutable.
    m_cache.clear();
}

} // namespace tarvok::widgets
