// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "widgets/grid_view.h"

#include "widgets/dbf_table_model.h"

#include <QHeaderView>
#include <QResizeEvent>

#include <algorithm>

namespace tarvok::widgets {

GridView::GridView(QWidget* parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 4);
    rows->setFixedWidth(12);
    rows->hide();

    QHeaderView* titles = horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Fixed);
    titles->setDefaultAlignment(Qt::AlignCenter);
    titles->setHighlightSections(false);
    titles->setSectionsClickable(false);
    titles->setFixedHeight(2 * fontMetrics().lineSpacing() + 6);
}

void GridView::setModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &GridView::fitColumns);
        connect(model, &QAbstractItemModel::columnsInserted, this, &GridView::fitColumns);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &GridView::fitColumns);
    }
    fitColumns();
}

void GridView::setTitleBackground(const QColor& color)
{
    m_titleBackground = color;
    applyHeaderStyle();
}

void GridView::setRowIndicator(bool shown)
{
    verticalHeader()->setVisible(shown);
    fitColumns();
}

void GridView::fitColumns()
{
    const auto* grid = qobject_cast<const DbfTableModel*>(model());
    if (!grid || grid->columns().isEmpty())
        return;
    const QList<GridColumn>& columns = grid->columns();
    int design = 0;
    for (const GridColumn& c : columns)
        design += std::max(c.width, 1);
    const int available = viewport()->width();
    if (available <= 0)
        return;
    // Rounding leftovers go to the last column so the row ends at the edge.
    int used = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const int w = i + 1 == columns.size() ? available - used
                                              : std::max(columns[i].width, 1) * available / design;
        setColumnWidth(static_cast<int>(i), std::max(w, 1));
        used += w;
    }
}

void GridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void GridView::applyHeaderStyle()
{
    if (!m_titleBackground.isValid()) {
        horizontalHeader()->setStyleSheet({});
        return;
    }
    horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; color: black;"
                       " border: 0px; border-right: 1px solid #808080;"
                       " border-bottom: 1px solid #808080; padding: 1px; }")
            .arg(m_titleBackground.name()));
}

} // namespace tarvok::widgets
