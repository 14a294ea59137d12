// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "reports/preview_widget.h"

#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace tarvok::reports {

namespace {

// Gap is added once per column or row and once more at the far edge, so the content is columns ×
// (page + Gap) + Gap wide and rows × (page + Gap) + Gap tall.
constexpr int Gap = 10;       // pixels between pages and around them
constexpr int SmallStep = 20; // arrow keys
constexpr double MmPerInch = 25.4;
const QColor DeskColour(0x80, 0x80, 0x80);
const QColor PageShadow(0x40, 0x40, 0x40);
// The alpha of 0x70 is below full, so the text under a search highlight still shows through the
// fill.
const QColor HitColour(0xFF, 0xC8, 0x00, 0x70);
const QColor HitEdgeColour(0xE0, 0x80, 0x00);

// Pixel positions as int, held inside what a scroll bar can take: a report
// file may claim paper of any size and any number of pages.
int pixels(double value)
{
    // NaN is tested first because std::clamp gives no meaningful result for it, while ±infinity
    // clamps to the limit; 3.7e12 becomes 1000000000, well inside int, so adding viewport sizes or
    // Gap later cannot overflow.
    constexpr double Limit = 1e9;
    return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -Limit, Limit));
}

// One row of the zoom menu; percent is read only when mode is Percent.
struct ZoomEntry {
    const char16_t* text;
    ReportPreview::ZoomMode mode;
    int percent;
};

// The table order is the menu order; the fitting modes carry percent 0, which is never used.
constexpr ZoomEntry ZoomEntries[] = {
    {u"200 %", ReportPreview::ZoomMode::Percent, 200},
    {u"150 %", ReportPreview::ZoomMode::Percent, 150},
    {u"100 %", ReportPreview::ZoomMode::Percent, 100},
    {u"75 %", ReportPreview::ZoomMode::Percent, 75},
    {u"50 %", ReportPreview::ZoomMode::Percent, 50},
    {u"25 %", ReportPreview::ZoomMode::Percent, 25},
    {u"10 %", ReportPreview::ZoomMode::Percent, 10},
    {u"Page width", ReportPreview::ZoomMode::PageWidth, 0},
    {u"Whole page", ReportPreview::ZoomMode::WholePage, 0},
    {u"Two pages", ReportPreview::ZoomMode::TwoPages, 0},
};

} // namespace

ReportPreview::ReportPreview(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("frPreview1"));
    // With the vertical bar always shown, its appearing never narrows the viewport, whose width
    // the fitting zooms read.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(SmallStep);
    horizontalScrollBar()->setSingleStep(SmallStep);
    // paintEvent fills the whole viewport with DeskColour itself, so Qt's own background fill is
    // not needed.
    viewport()->setAutoFillBackground(false);

    zoomMenu_ = new QMenu(this);
    zoomMenu_->setObjectName(QStringLiteral("zoomMenu"));
    for (const ZoomEntry& entry : ZoomEntries) {
        QAction* action = zoomMenu_->addAction(QString::fromUtf16(entry.text));
        // Percent entries pass their number; the others switch mode and keep the stored
        // percentage, so going back to a percentage restores it.
        connect(action, &QAction::triggered, this, [this, entry] {
            if (entry.mode == ZoomMode::Percent)
                setZoomPercent(entry.percent);
            else
                setZoomMode(entry.mode);
        });
    }
}

void ReportPreview::setReport(PreparedReport report)
{
    report_ = std::move(report);
    // The hit's page and item indices belong to the old report and could point past the new one's
    // lists.
    hit_.reset();
    currentPage_ = pageCount() > 0 ? 1 : 0;
    // relayout must come first: the scroll ranges depend on the new page size and count, and
    // setValue is clamped to them.
    relayout();
    horizontalScrollBar()->setValue(0);
    // The flagged scroll keeps scrollContentsBy from recomputing the page, so the signal below
    // reports the page set here.
    setVerticalScroll(0);
    viewport()->update();
    emit pageChanged(currentPage_);
}

bool ReportPreview::goToPage(int page)
{
    if (page < 1 || page > pageCount())
        return false;
    currentPage_ = page;
    // In two-page mode a row holds two pages, so the view scrolls to the row's first page: page 3
    // gives row (3 − 1) / 2 = 1 and index 2.
    const int row = (page - 1) / columns();
    // Subtracting Gap leaves the margin above the page visible; near the end the scroll bar clamps
    // the value, but currentPage_ still becomes the requested page.
    setVerticalScroll(pixels(std::floor(pageRectInContent(row * columns()).top())) - Gap);
    viewport()->update();
    emit pageChanged(currentPage_);
    return true;
}

void ReportPreview::setZoomPercent(int percent)
{
    // 1 to 1000 percent becomes a scale of 0.01 to 10.0; 150 gives 1.5.
    applyZoom(ZoomMode::Percent, std::clamp(percent, 1, 1000) / 100.0);
}

void ReportPreview::setZoomMode(ZoomMode mode)
{
    applyZoom(mode, percentZoom_);
}

void ReportPreview::applyZoom(ZoomMode mode, double percentZoom)
{
    mode_ = mode;
    percentZoom_ = percentZoom;
    // relayout recomputes zoom_ from the new mode before goToPage measures page positions at that
    // zoom.
    relayout();
    // The page the user was reading stays at the top of the view.
    if (currentPage_ > 0)
        goToPage(currentPage_);
    viewport()->update();
    emit zoomChanged();
}

QSizeF ReportPreview::pagePixels(double zoom) const
{
    const QSizeF mm = report_.pageSizeMm;
    // Millimetres to inches, times the screen's logical dots per inch: A4's 210 mm at 96 dpi and
    // zoom 1 is 210 / 25.4 × 96 ≈ 793.7 pixels.
    return {mm.width() / MmPerInch * viewport()->logicalDpiX() * zoom,
            mm.height() / MmPerInch * viewport()->logicalDpiY() * zoom};
}

double ReportPreview::fittingZoom() const
{
    const QSizeF unit = pagePixels(1.0);
    // A page with no positive size cannot be fitted, so 1.0 is used instead of dividing by zero.
    if (unit.width() <= 0 || unit.height() <= 0)
        return 1.0;
    const QSize view = viewport()->size();
    // The usable area is the viewport less Gap on each side, never below 1: a viewport 820 wide
    // gives 800, so page width on A4 at 96 dpi is 800 / 793.7 ≈ 1.008.
    const double width = std::max(1, view.width() - 2 * Gap);
    const double height = std::max(1, view.height() - 2 * Gap);
    switch (mode_) {
    case ZoomMode::PageWidth:
        return width / unit.width();
    case ZoomMode::WholePage:
        return std::min(width / unit.width(), height / unit.height());
    case ZoomMode::TwoPages:
        // Two pages share the width minus the Gap between them; the smaller of the width and
        // height ratios makes both pages fit.
        return std::min((width - Gap) / (2 * unit.width()), height / unit.height());
    case ZoomMode::Percent:
        break;
    }
    return percentZoom_;
}

void ReportPreview::relayout()
{
    // The 0.01 floor matches the lowest percentage, so a tiny window cannot drive a fitting zoom
    // below it.
    zoom_ = std::max(0.01, fittingZoom());
    updateScrollBars();
}

void ReportPreview::updateScrollBars()
{
    const QSizeF page = pagePixels(zoom_);
    // Rounding up keeps the last pixel row and column of the content reachable by scrolling.
    const int contentWidth = pixels(std::ceil(columns() * (page.width() + Gap) + Gap));
    const int contentHeight = pixels(std::ceil(rows() * (page.height() + Gap) + Gap));
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - view.width()));
    // A page step of one viewport makes Page Up and Page Down move by one screen.
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

QPointF ReportPreview::contentOrigin() const
{
    // Narrow content is centred; wide content starts at the left and scrolls.
    const QSizeF page = pagePixels(zoom_);
    const double contentWidth = columns() * (page.width() + Gap) + Gap;
    const double spare = viewport()->width() - contentWidth;
    // When the content is narrower than the viewport the horizontal scroll value is ignored and
    // the pages sit centred.
    const double x = spare > 0 ? spare / 2 : -horizontalScrollBar()->value();
    return {x, -static_cast<double>(verticalScrollBar()->value())};
}

QRectF ReportPreview::pageRectInContent(int index) const
{
    const QSizeF page = pagePixels(zoom_);
    // Index 3 in two-page mode lies in row 1, column 1; in one-column mode every index is its own
    // row.
    const int row = index / columns();
    const int column = index % columns();
    return {Gap + column * (page.width() + Gap), Gap + row * (page.height() + Gap), page.width(),
            page.height()};
}

void ReportPreview::setVerticalScroll(int value)
{
    // A scroll bar's value change reaches scrollContentsBy before setValue returns, and the flag
    // tells it the move was made by code; a value that does not change calls nothing.
    scrollingToPage_ = true;
    verticalScrollBar()->setValue(value);
    scrollingToPage_ = false;
}

int ReportPreview::pageFromScroll() const
{
    if (pageCount() == 0)
        return 0;
    const QScrollBar* bar = verticalScrollBar();
    // At the very bottom the last page counts as current, since the last rows may never reach the
    // top of the view.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum())
        return pageCount();
    // The page whose upper half reaches the top of the view.
    const double rowHeight = pagePixels(zoom_).height() + Gap;
    // Half a row is added before dividing: with a row height of 1000, a value of 600 gives
    // floor(1100 / 1000) = 1, page 2, while 400 gives row 0, page 1.
    const int row = pixels(std::floor((bar->value() + rowHeight / 2) / rowHeight));
    return std::clamp(row * columns() + 1, 1, pageCount());
}

void ReportPreview::scrollContentsBy(int, int)
{
    // Only scrolling by the user moves the current page; a scroll made through setVerticalScroll
    // keeps the page its caller chose.
    if (!scrollingToPage_) {
        const int page = pageFromScroll();
        if (page != currentPage_) {
            currentPage_ = page;
            emit pageChanged(currentPage_);
        }
    }
    // paintEvent draws everything from the scroll values, so the whole viewport is repainted
    // instead of shifting pixels by dx and dy.
    viewport()->update();
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const double before = zoom_;
    relayout();
    // Only the fitting modes change zoom on a resize; in Percent mode only the scroll ranges
    // follow, and the view is not moved.
    if (zoom_ != before && currentPage_ > 0)
        goToPage(currentPage_);
}

void ReportPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), DeskColour);
    if (pageCount() == 0)
        return;
    const QPointF origin = contentOrigin();
    const double rowHeight = pagePixels(zoom_).height() + Gap;
    const double top = -origin.y();
    // Only the rows that meet the viewport are drawn; the first row steps back one Gap, so a page
    // whose bottom edge is still in view is included.
    const int firstRow = std::max(0, pixels(std::floor((top - Gap) / rowHeight)));
    const int lastRow =
        std::min(rows() - 1, pixels(std::floor((top + viewport()->height()) / rowHeight)));
    // The last row in two-page mode may hold one page, so the end is capped at pageCount().
    for (int index = firstRow * columns(); index < std::min(pageCount(), (lastRow + 1) * columns());
         ++index) {
        const QRectF rect = pageRectInContent(index).translated(origin);
        // The shadow, offset 3 pixels, is painted before the white page so the page covers its own
        // part of it.
        painter.fillRect(rect.translated(3, 3), PageShadow);
        painter.fillRect(rect, Qt::white);
        painter.save();
        // The clip keeps primitives outside the paper off the desk; restore removes it before the
        // highlight is drawn on top.
        painter.setClipRect(rect);
        paintPage(painter, report_.pages.at(index), report_.pageSizeMm, rect);
        painter.restore();
        if (hit_ && hit_->page == index) {
            const QRect marked = searchHitRect();
            painter.fillRect(marked, HitColour);
            painter.setPen(QPen(HitEdgeColour, 1));
            painter.drawRect(marked.adjusted(0, 0, -1, -1));
        }
    }
}

QRect ReportPreview::searchHitRect() const
{
    // Without a paper size the millimetre scale below would divide by zero.
    if (!hit_ || report_.pageSizeMm.isEmpty())
        return {};
    const Primitive& item = report_.pages.at(hit_->page).items.at(hit_->item);
    const QRectF page = pageRectInContent(hit_->page).translated(contentOrigin());
    // Millimetres to pixels along each axis, taken from the page's on-screen rectangle so it
    // matches the drawn page.
    const double sx = page.width() / report_.pageSizeMm.width();
    const double sy = page.height() / report_.pageSizeMm.height();
    const QRectF r(page.left() + item.rect.left() * sx, page.top() + item.rect.top() * sy,
                   item.rect.width() * sx, item.rect.height() * sy);
    const int left = pixels(std::floor(r.left()));
    const int top = pixels(std::floor(r.top()));
    // Left and top round down and right and bottom round up, and a QRect built from two points
    // includes both corners: 10.2 to 20.7 gives columns 10 to 20, eleven pixels.
    return QRect(QPoint(left, top),
                 QPoint(pixels(std::ceil(r.right())) - 1, pixels(std::ceil(r.bottom())) - 1));
}

bool ReportPreview::findText(const QString& text)
{
    // The text is stored even when empty; an empty stored text makes F3 ask for a new one.
    lastSearch_ = text;
    hit_.reset();
    if (text.isEmpty() || pageCount() == 0) {
        viewport()->update();
        return false;
    }
    // The search starts at the first primitive of the current page; with no page yet, currentPage_
    // is 0 and the start is page index 0.
    return searchFrom(std::max(0, currentPage_ - 1), 0);
}

bool ReportPreview::findNext()
{
    if (lastSearch_.isEmpty() || pageCount() == 0)
        return false;
    if (!hit_)
        return searchFrom(std::max(0, currentPage_ - 1), 0);
    // item + 1 starts just after the previous match; searchFrom wraps when that passes the page's
    // end.
    return searchFrom(hit_->page, hit_->item + 1);
}

bool ReportPreview::searchFrom(int page, int item)
{
    // One full turn over every primitive, starting at (page, item) and ending
    // just before it, so a single match is found again by the next search.
    const int pages = pageCount();
    // pages must be above 0, which each caller checks. There are pages + 1 turns: with 3 pages,
    // page 1 and item 5, the turns read page 1 from item 5, page 2, page 0, then page 1 items 0 to
    // 4.
    for (int turn = 0; turn <= pages; ++turn) {
        const int index = (page + turn) % pages;
        const QList<Primitive>& items = report_.pages.at(index).items;
        const int from = turn == 0 ? item : 0;
        // The minimum keeps the last turn inside the list when item is past its end, such as a hit
        // on a page's last primitive plus one.
        const int to = turn == pages ? std::min<int>(item, items.size()) : items.size();
        for (int i = from; i < to; ++i) {
            const Primitive& p = items.at(i);
            if (p.kind == Primitive::Kind::Text &&
                p.text.contains(lastSearch_, Qt::CaseInsensitive)) {
                hit_ = SearchHit{index, i};
                currentPage_ = index + 1;
                // Bring the match into view with a margin around it.
                const QRect marked = searchHitRect();
                const QRect view = viewport()->rect().adjusted(Gap, Gap, -Gap, -Gap);
                QScrollBar* v = verticalScrollBar();
                QScrollBar* h = horizontalScrollBar();
                if (marked.top() < view.top() || marked.bottom() > view.bottom())
                    setVerticalScroll(v->value() + marked.top() - view.top() - view.height() / 3);
                if (marked.left() < view.left() || marked.right() > view.right())
                    h->setValue(h->value() + marked.left() - view.left());
                viewport()->update();
                emit pageChanged(currentPage_);
                return true;
            }
        }
    }
    // Without a match no highlight remains, and the current page and scroll stay where they were.
    hit_.reset();
    viewport()->update();
    return false;
}

void ReportPreview::promptSearch()
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, QStringLiteral("Find"), QStringLiteral("Text to find:"),
                              QLineEdit::Normal, lastSearch_, &ok);
    // Cancelling or confirming an empty text leaves the previous search as it was.
    if (ok && !text.isEmpty() && !findText(text))
        reportNotFound();
}

void ReportPreview::reportNotFound()
{
    QMessageBox::information(this, QStringLiteral("Find"),
                             QStringLiteral("Text \"%1\" not found.").arg(lastSearch_));
}

bool ReportPreview::handleKey(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up:
        v->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Down:
        v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_Left:
        h->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Right:
        h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_PageUp:
        if (ctrl)
            goToPage(currentPage_ - 1);
        else
            v->triggerAction(QAbstractSlider::SliderPageStepSub);
        return true;
    case Qt::Key_PageDown:
        if (ctrl)
            goToPage(currentPage_ + 1);
        else
            v->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return true;
    case Qt::Key_Home:
        if (!ctrl)
            return false;
        h->setValue(0);
        goToPage(1);
        return true;
    case Qt::Key_End:
        if (!ctrl)
            return false;
        // With no page this asks for page 0, which goToPage ignores.
        goToPage(pageCount());
        return true;
    case Qt::Key_Space:
        // The menu opens at the viewport's centre, mapped to screen coordinates as popup needs.
        zoomMenu_->popup(viewport()->mapToGlobal(viewport()->rect().center()));
        return true;
    case Qt::Key_O:
        if (ctrl)
            emit loadRequested();
        return ctrl;
    case Qt::Key_S:
        if (ctrl)
            emit saveRequested();
        return ctrl;
    case Qt::Key_P:
        if (ctrl)
            emit printRequested();
        return ctrl;
    case Qt::Key_F:
        if (ctrl)
            promptSearch();
        return ctrl;
    case Qt::Key_F3:
        if (lastSearch_.isEmpty())
            promptSearch();
        else if (!findNext())
            reportNotFound();
        return true;
    default:
        return false;
    }
}

void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    // Keys handleKey does not use go to the scroll area's default handling.
    if (!handleKey(event))
        QAbstractScrollArea::keyPressEvent(event);
}

} // namespace tarvok::reports
