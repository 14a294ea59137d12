// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "reports/report.h"

#include <QAbstractScrollArea>
#include <QString>

#include <optional>

class QKeyEvent;
class QMenu;

namespace tarvok::reports {

// The embedded page preview of the report preview window: the prepared pages
// stacked vertically on a grey background, or two side by side. It only
// paints the pages that are in view, so a long report pages and scrolls as
// fast as a short one. Zoom 1.0 shows the paper in real millimetres.
class ReportPreview : public QAbstractScrollArea {
    Q_OBJECT

public:
    enum class ZoomMode { Percent, PageWidth, WholePage, TwoPages };

    // Where a search last matched: a text primitive of a page (both 0-based).
    struct SearchHit {
        int page = 0;
        int item = 0;
        friend bool operator==(const SearchHit&, const SearchHit&) = default;
    };

    explicit ReportPreview(QWidget* parent = nullptr);

    void setReport(PreparedReport report);
    const PreparedReport& report() const { return report_; }

    int pageCount() const { return static_cast<int>(report_.pages.size()); }
    // 1-based; 0 only while the report has no page.
    int currentPage() const { return currentPage_; }
    // Moves to the top of page; a page outside 1 .. pageCount() is ignored
    // (false).
    bool goToPage(int page);

    ZoomMode zoomMode() const { return mode_; }
    // Screen scale in effect, 1.0 = 100 %; in the fitting modes the scale the
    // window size gave.
    double zoom() const { return zoom_; }
    void setZoomPercent(int percent);
    void setZoomMode(ZoomMode mode);

    // Searches the report text, case-insensitively, from the top of the
    // current page through the last page and on from the first; the match is
    // highlighted and scrolled into view. findNext() continues after the last
    // match, wrapping across pages.
    bool findText(const QString& text);
    bool findNext();
    QString lastSearch() const { return lastSearch_; }
    std::optional<SearchHit> searchHit() const { return hit_; }
    // The highlighted primitive in viewport coordinates (empty without a hit).
    QRect searchHitRect() const;

    // The preview's keyboard; true when the key meant something here.
    bool handleKey(QKeyEvent* event);

    // The space bar's menu: 200 % … 10 %, page width, whole page, two pages.
    QMenu* zoomMenu() const { return zoomMenu_; }

Q_SIGNALS:
    void pageChanged(int page);
    void zoomChanged();
    void loadRequested();
    void saveRequested();
    void printRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int columns() const { return mode_ == ZoomMode::TwoPages ? 2 : 1; }
    int rows() const { return (pageCount() + columns() - 1) / columns(); }
    QSizeF pagePixels(double zoom) const;
    double fittingZoom() const;
    void relayout();
    void updateScrollBars();
    // Page index's rectangle in content coordinates (scroll position 0, 0).
    QRectF pageRectInContent(int index) const;
    QPointF contentOrigin() const;
    int pageFromScroll() const;
    void applyZoom(ZoomMode mode, double percentZoom);
    void setVerticalScroll(int value);
    bool searchFrom(int page, int item);
    void promptSearch();
    void reportNotFound();

    PreparedReport report_;
    ZoomMode mode_ = ZoomMode::Percent;
    double percentZoom_ = 1.0; // the chosen percentage in Percent mode
    double zoom_ = 1.0;
    int currentPage_ = 0;
    bool scrollingToPage_ = false;
    QString lastSearch_;
    std::optional<SearchHit> hit_;
    QMenu* zoomMenu_ = nullptr;
};

} // namespace tarvok::reports
