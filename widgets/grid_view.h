// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QColor>
#include <QTableView>

namespace tarvok::widgets {

// The viewers' grid: read-only, whole-row single selection, column and row
// lines, a title row two lines high on a background colour, and the columns
// of a DbfTableModel fitted to the width in proportion to their design widths.
// Rows have one fixed height, so a view over many thousand rows costs no
// more to open than one over a few.
//
// The selected row keeps the text colour the model gives its rows (an alarm
// stays red): it is marked by a light ground and a frame around the whole
// row instead of the style's solid highlight, focused or not.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    void setTitleBackground(const QColor& color);
    // A narrow indicator column before the first column (off by default).
    void setRowIndicator(bool shown);
    // The ground of the selected row: the highlight colour thinned on the
    // base colour, light enough for any text colour of the model.
    QColor selectionGround() const;
    // The frame drawn around the selected row.
    QColor selectionFrame() const;
    // Spreads the viewport's width over the columns by their design widths.
    void fitColumns();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyHeaderStyle();
    QColor m_titleBackground;
};

} // namespace tarvok::widgets
