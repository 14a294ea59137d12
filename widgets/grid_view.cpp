// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "widgets/grid_view.h"

#include "widgets/dbf_table_model.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace tarvok::widgets {

namespace {

// Thickness in pixels of the bands along the top and bottom of each selected cell and at the row's
// outer ends.
constexpr int SelectionFrameWidth = 2;
// Share of the highlight colour in the selected row's ground.
constexpr double SelectionGroundShare = 0.3;

// Paints a selected cell as an unselected one on the view's selection ground,
// so the model's text colour survives, and draws its part of the row frame.
class SelectedRowDelegate : public QStyledItemDelegate {
public:
    // The delegate is a child of the grid, which deletes it, so m_grid is valid for the delegate's
    // whole life.
    explicit SelectedRowDelegate(GridView* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // Unselected cells use the standard painting, which already applies the model's foreground
        // colour.
        if (!(option.state & QStyle::State_Selected)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell(option);
        // initStyleOption fills in the text, the alignment and the model's foreground colour for
        // this index.
        initStyleOption(&cell, index);
        // The frame marks the current row; a focus rectangle inside it would
        // only clutter the cell.
        cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        // With the selected flag cleared, the style paints a plain cell on this ground instead of
        // the highlight, so the text keeps the colour the model gave it.
        cell.backgroundBrush = m_grid->selectionGround();
        const QWidget* view = cell.widget;
        // cell.widget can be null; the application's style is used in that case.
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);

        const QRect r = option.rect;
        const QColor frame = m_grid->selectionFrame();
        const int w = SelectionFrameWidth;
        // Every selected cell draws its own top and bottom bands, so across the row they join into
        // two continuous lines.
        painter->fillRect(QRect(r.left(), r.top(), r.width(), w), frame);
        // QRect::bottom() is top + height - 1, hence the + 1: for a 20-pixel cell at top 0, a
        // 2-pixel band covers y 18 and 19.
        painter->fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), frame);
        const QAbstractItemModel* model = index.model();
        // Only the first and the last column draw side bands, which closes the frame at the row's
        // ends with no vertical lines between cells.
        if (index.column() == 0)
            painter->fillRect(QRect(r.left(), r.top(), w, r.height()), frame);
        if (model && index.column() == model->columnCount(index.parent()) - 1)
            painter->fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), frame);
    }

private:
    GridView* m_grid;
};

QColor blend(const QColor& a, const QColor& b, double shareOfA)
{
    const auto mix = [shareOfA](int x, int y) {
        // Each channel is mixed linearly and rounded half up, and alpha is dropped. Example: red 0
        // in a and red 255 in b at a share of 0.3 give 0 + 178.5 + 0.5, which truncates to 179.
        return static_cast<int>(x * shareOfA + y * (1.0 - shareOfA) + 0.5);
    };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

} // namespace

GridView::GridView(QWidget* parent) : QTableView(parent)
{
    // The delegate paints the selected row with a ground and a frame, leaving the model's text
    // colours in place.
    setItemDelegate(new SelectedRowDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    // fitColumns makes the columns fill the viewport exactly, so there is never anything to scroll
    // sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QHeaderView* rows = verticalHeader();
    // A fixed height lets the view place rows by arithmetic instead of asking each row for its
    // size.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 4);
    // This width applies once setRowIndicator shows the header.
    rows->setFixedWidth(12);
    rows->hide();

    QHeaderView* titles = horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Fixed);
    titles->setDefaultAlignment(Qt::AlignCenter);
    titles->setHighlightSections(false);
    titles->setSectionsClickable(false);
    // Room for a two-line title plus 6 pixels.
    titles->setFixedHeight(2 * fontMetrics().lineSpacing() + 6);
}

void GridView::setModel(QAbstractItemModel* model)
{
    // All connections from the old model to this view are dropped, so a model that is shared
    // elsewhere no longer triggers fitColumns here.
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(model);
    if (model) {
        // A reset can bring a different set of columns; fitting again keeps their widths summing
        // to the viewport's width.
        connect(model, &QAbstractItemModel::modelReset, this, &GridView::fitColumns);
        connect(model, &QAbstractItemModel::columnsInserted, this, &GridView::fitColumns);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &GridView::fitColumns);
    }
    // Fitted at once for the new model; for a model that is not a DbfTableModel, fitColumns does
    // nothing.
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
    // Showing or hiding the indicator changes the viewport's width, so the columns are fitted
    // again.
    fitColumns();
}

QColor GridView::selectionGround() const
{
    // The active group even without focus: the viewers show their current
    // row the same way whether the grid has the keyboard or not.
    return blend(palette().color(QPalette::Active, QPalette::Highlight),
                 palette().color(QPalette::Active, QPalette::Base), SelectionGroundShare);
}

QColor GridView::selectionFrame() const
{
    return palette().color(QPalette::Active, QPalette::Highlight);
}

void GridView::fitColumns()
{
    // Only a DbfTableModel carries design widths; other models keep whatever widths their columns
    // already have.
    const auto* grid = qobject_cast<const DbfTableModel*>(model());
    if (!grid || grid->columns().isEmpty())
        return;
    const QList<GridColumn>& columns = grid->columns();
    int design = 0;
    for (const GridColumn& c : columns)
        design += std::max(c.width, 1);
    const int available = viewport()->width();
    // A view that is hidden or not yet laid out has no width; the fit then waits for resizeEvent.
    if (available <= 0)
        return;
    // Rounding leftovers go to the last column so the row ends at the edge.
    int used = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Example: design widths 80, 80 and 40 over 401 pixels give design 200; the first two
        // columns get 80 * 401 / 200 = 160 each, and the last gets 401 - 320 = 81.
        const int w = i + 1 == columns.size() ? available - used
                                              : std::max(columns[i].width, 1) * available / design;
        // Each column gets at least 1 pixel, but used adds w before that clamp, so a last-column
        // share below 1 is also set to 1.
        setColumnWidth(static_cast<int>(i), std::max(w, 1));
        used += w;
    }
}

void GridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Runs after the base handler, so the viewport already has its new width.
    fitColumns();
}

void GridView::applyHeaderStyle()
{
    // An invalid colour, which is the default, returns the header to the style's own look.
    if (!m_titleBackground.isValid()) {
        horizontalHeader()->setStyleSheet({});
        return;
    }
    // The style sheet replaces the style's header drawing: the chosen background, black text and
    // grey lines on the right and bottom of each section.
    horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; color: black;"
                       " border: 0px; border-right: 1px solid #808080;"
                       " border-bottom: 1px solid #808080; padding: 1px; }")
            .arg(m_titleBackground.name()));
}

} // namespace tarvok::widgets
