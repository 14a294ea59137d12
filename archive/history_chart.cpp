// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "archive/history_chart.h"

#include "archive/history_data.h"

#include <QPrinter>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace tarvok::archive {

namespace {

const std::array<QColor, HistoryChart::SeriesCount> seriesColours{
    QColor(0x00, 0x00, 0xFF), QColor(0x00, 0x80, 0x00), QColor(0x80, 0x00, 0x80)};
const QColor legendBackground(0xFF, 0xFF, 0xD2);
constexpr int legendShadow = 2;
// A key step moves the view by this share of its width.
constexpr double scrollStepShare = 0.1;

// Ticks on whole record numbers, labelled with the records' times.
class TimeTicker : public QCPAxisTicker {
public:
    std::shared_ptr<const HistoryDay> day;

protected:
    double getTickStep(const QCPRange& range) override
    {
        const double step = QCPAxisTicker::getTickStep(range);
        return step < 1 ? 1 : std::ceil(step);
    }
    int getSubTickCount(double tickStep) override
    {
        return tickStep >= 5 ? QCPAxisTicker::getSubTickCount(tickStep) : 0;
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        const std::optional<std::int64_t> n = pointIndex(tick);
        return day && n ? day->timeText(*n) : QString();
    }
};

// Value labels in the same format as the read-out under the cursor.
class ValueTicker : public QCPAxisTicker {
protected:
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        return formatChartValue(tick);
    }
};

// A legend with a grey shadow below and to the right.
class ShadowLegend : public QCPLegend {
protected:
    void draw(QCPPainter* painter) override
    {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::gray);
        painter->drawRect(mOuterRect.translated(legendShadow, legendShadow));
        QCPLegend::draw(painter);
    }
};

// How far the view may move of the wanted delta: a view narrower than the day
// stays inside it, a wider one keeps the whole day in sight; a view already
// past an end goes no further out and comes back without a jump.
double allowedShift(const QCPRange& view, const QCPRange& day, double delta)
{
    const double first = std::min(day.lower, day.upper - view.size());
    const double last = std::max(day.lower, day.upper - view.size());
    if (delta > 0)
        return std::min(delta, std::max(0.0, last - view.lower));
    return std::max(delta, std::min(0.0, first - view.lower));
}

} // namespace

struct HistoryChart::Parts {
    QCPTextElement* title = nullptr;
    ShadowLegend* legend = nullptr;
    std::array<QCPGraph*, SeriesCount> graphs{};
    QSharedPointer<TimeTicker> timeTicker;
    std::shared_ptr<const HistoryDay> day;
    QCPRange homeX;
    QCPRange homeY;
    QCPRange emptyX; // the ranges of a chart without series
    QCPRange emptyY;
    std::optional<QPoint> dragFrom; // in the plot's coordinates, while dragging
};

HistoryChart::HistoryChart(QWidget* parent)
    : QWidget(parent), m_parts(std::make_unique<Parts>()), m_plot(new QCustomPlot(this))
{
    setObjectName(QStringLiteral("DBChart1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plot);

    m_plot->setBackground(Qt::white);
    m_plot->axisRect()->setBackground(Qt::white);
    m_plot->setCursor(Qt::CrossCursor);
    m_plot->setMouseTracking(true);

    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    m_parts->title = new QCPTextElement(m_plot, QString(), titleFont);
    m_parts->title->setTextColor(QColor(0x00, 0x00, 0xFF));
    m_plot->plotLayout()->insertRow(0);
    m_plot->plotLayout()->addElement(0, 0, m_parts->title);

    // The legend sits centred below the plot, as wide as its entries.
    auto* bottom = new QCPLayoutGrid;
    m_plot->plotLayout()->addElement(2, 0, bottom);
    m_plot->plotLayout()->setRowStretchFactor(2, 0.001);
    bottom->setMargins(QMargins(0, 2, 0, 6));
    m_parts->legend = new ShadowLegend;
    bottom->addElement(0, 0, new QCPLayoutElement(m_plot));
    bottom->addElement(0, 1, m_parts->legend);
    bottom->addElement(0, 2, new QCPLayoutElement(m_plot));
    bottom->setColumnStretchFactors({1, 0.001, 1});
    m_parts->legend->setLayer(QStringLiteral("legend"));
    m_parts->legend->setBrush(legendBackground);
    m_parts->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    m_parts->legend->setVisible(false);

    m_parts->timeTicker = QSharedPointer<TimeTicker>::create();
    m_plot->xAxis->setTicker(m_parts->timeTicker);
    m_plot->yAxis->setTicker(QSharedPointer<ValueTicker>::create());

    for (int i = 0; i < SeriesCount; ++i) {
        QCPGraph* g = m_plot->addGraph();
        g->setPen(QPen(seriesColours[static_cast<std::size_t>(i)]));
        g->setLineStyle(QCPGraph::lsLine);
        // Antialiased lines cost half of every repaint of a full day.
        g->setAntialiased(false);
        g->setScatterStyle(QCPScatterStyle::ssNone);
        g->removeFromLegend();
        g->setVisible(false);
        m_parts->graphs[static_cast<std::size_t>(i)] = g;
    }

    // Wheel zoom around the cursor; a dragged rectangle zooms to itself.
    m_plot->setInteraction(QCP::iRangeZoom, true);
    m_plot->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    m_plot->setSelectionRectMode(QCP::srmZoom);

    m_parts->emptyX = m_parts->homeX = m_plot->xAxis->range();
    m_parts->emptyY = m_parts->homeY = m_plot->yAxis->range();

    // The right button and the keys are taken before the plot sees them:
    // the plot would start its zoom rectangle on any button.
    m_plot->installEventFilter(this);
    m_plot->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_plot);

    connect(m_plot, &QCustomPlot::mouseMove, this, [this](QMouseEvent* event) {
        emit mouseMoved(m_plot->mapTo(this, event->position().toPoint()));
    });
    // After the replot, not at the range change: new ranges may relabel the
    // value axis and so move the plotting rectangle under the cursor.
    connect(m_plot, &QCustomPlot::afterReplot, this, &HistoryChart::viewChanged);
}

bool HistoryChart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_plot)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton)
            return false;
        // Not in the middle of a zoom rectangle drawn with the left button.
        if (mouse->buttons() == Qt::RightButton &&
            m_plot->axisRect()->rect().contains(mouse->position().toPoint()))
            m_parts->dragFrom = mouse->position().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_parts->dragFrom)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The release went elsewhere (a window came up in between).
        if (!(mouse->buttons() & Qt::RightButton)) {
            m_parts->dragFrom.reset();
            return false;
        }
        const QPoint to = mouse->position().toPoint();
        emit mouseMoved(m_plot->mapTo(this, to));
        // The grabbed point follows the mouse.
        const double delta = m_plot->xAxis->pixelToCoord(m_parts->dragFrom->x()) -
                             m_plot->xAxis->pixelToCoord(to.x());
        m_parts->dragFrom = to;
        // Moves come faster than frames: one replot per frame.
        if (shiftView(delta))
            m_plot->replot(QCustomPlot::rpQueuedReplot);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
            return false;
        m_parts->dragFrom.reset();
        return true;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
            scrollSteps(key->key() == Qt::Key_Right ? 1 : -1);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

HistoryChart::~HistoryChart() = default;

void HistoryChart::setTitle(const QString& text)
{
    m_parts->title->setText(text);
    m_parts->title->setVisible(!text.isEmpty());
}

QString HistoryChart::title() const
{
    return m_parts->title->text();
}

void HistoryChart::setAxisTitles(const QString& bottom, const QString& left)
{
    m_plot->xAxis->setLabel(bottom);
    m_plot->yAxis->setLabel(left);
}

QString HistoryChart::bottomAxisTitle() const
{
    return m_plot->xAxis->label();
}

QString HistoryChart::leftAxisTitle() const
{
    return m_plot->yAxis->label();
}

void HistoryChart::setSeriesTitles(const std::array<QString, SeriesCount>& titles)
{
    for (std::size_t i = 0; i < titles.size(); ++i)
        m_parts->graphs[i]->setName(titles[i]);
}

void HistoryChart::applyTexts(const HistoryTexts& texts)
{
    setAxisTitles(texts.lngTime, valueAxisTitle(texts));
    setSeriesTitles({texts.lngSeries1, texts.lngSeries2, texts.lngSeries3});
}

QString HistoryChart::seriesTitle(int series) const
{
    return m_parts->graphs[static_cast<std::size_t>(series)]->name();
}

void HistoryChart::showDay(std::shared_ptr<const HistoryDay> day)
{
    clearSeries();
    if (!day || day->empty())
        return;
    m_parts->day = std::move(day);
    m_parts->timeTicker->day = m_parts->day;

    const HistoryDay& d = *m_parts->day;
    const std::array<const std::vector<double>*, SeriesCount> values{&d.setpoint(), &d.corrected(),
                                                                     &d.weight()};
    QVector<QCPGraphData> points(static_cast<qsizetype>(d.size()));
    for (std::size_t s = 0; s < values.size(); ++s) {
        const std::vector<double>& v = *values[s];
        for (std::size_t i = 0; i < v.size(); ++i)
            points[static_cast<qsizetype>(i)] = QCPGraphData(static_cast<double>(i), v[i]);
        QCPGraph* g = m_parts->graphs[s];
        g->data()->set(points, true);
        g->setVisible(true);
        g->addToLegend(m_parts->legend);
    }
    m_parts->legend->setVisible(true);

    m_plot->rescaleAxes(true);
    // A single record would give an empty horizontal range.
    if (d.size() == 1)
        m_plot->xAxis->setRange(-0.5, 0.5);
    m_parts->homeX = m_plot->xAxis->range();
    m_parts->homeY = m_plot->yAxis->range();
    m_plot->replot();
}

void HistoryChart::clearSeries()
{
    for (QCPGraph* g : m_parts->graphs) {
        g->data()->clear();
        g->setVisible(false);
        g->removeFromLegend(m_parts->legend);
    }
    m_parts->legend->setVisible(false);
    m_parts->timeTicker->day.reset();
    m_parts->day.reset();
    m_parts->homeX = m_parts->emptyX;
    m_parts->homeY = m_parts->emptyY;
    m_plot->replot();
}

int HistoryChart::seriesShown() const
{
    return static_cast<int>(std::count_if(m_parts->graphs.begin(), m_parts->graphs.end(),
                                          [](const QCPGraph* g) { return g->visible(); }));
}

std::size_t HistoryChart::pointCount(int series) const
{
    return static_cast<std::size_t>(m_parts->graphs[static_cast<std::size_t>(series)]->dataCount());
}

void HistoryChart::zoomPercent(int percent)
{
    const auto zoomed = [percent](const Range& r) {
        const double d = (r.upper - r.lower) * (percent - 100) / 100.0;
        return Range{r.lower + d, r.upper - d};
    };
    setRanges(zoomed(horizontalRange()), zoomed(verticalRange()));
}

void HistoryChart::setRanges(const Range& horizontal, const Range& vertical)
{
    m_plot->xAxis->setRange(horizontal.lower, horizontal.upper);
    m_plot->yAxis->setRange(vertical.lower, vertical.upper);
    m_plot->replot();
}

void HistoryChart::undoZoom()
{
    m_plot->xAxis->setRange(m_parts->homeX);
    m_plot->yAxis->setRange(m_parts->homeY);
    m_plot->replot();
}

bool HistoryChart::shiftView(double delta)
{
    const QCPRange view = m_plot->xAxis->range();
    delta = allowedShift(view, m_parts->homeX, delta);
    if (delta == 0)
        return false;
    m_plot->xAxis->setRange(view.lower + delta, view.upper + delta);
    return true;
}

void HistoryChart::scrollBy(double delta)
{
    if (shiftView(delta))
        m_plot->replot();
}

void HistoryChart::scrollSteps(int steps)
{
    scrollBy(steps * scrollStepShare * m_plot->xAxis->range().size());
}

HistoryChart::Range HistoryChart::horizontalRange() const
{
    return {m_plot->xAxis->range().lower, m_plot->xAxis->range().upper};
}

HistoryChart::Range HistoryChart::verticalRange() const
{
    return {m_plot->yAxis->range().lower, m_plot->yAxis->range().upper};
}

QRect HistoryChart::plotRect() const
{
    const QRect r = m_plot->axisRect()->rect();
    return r.translated(m_plot->mapTo(this, QPoint(0, 0)));
}

bool HistoryChart::insidePlot(const QPoint& pos) const
{
    return plotRect().contains(pos);
}

QPointF HistoryChart::positionOf(double x, double y) const
{
    const QPointF offset = m_plot->mapTo(this, QPoint(0, 0));
    return QPointF(m_plot->xAxis->coordToPixel(x), m_plot->yAxis->coordToPixel(y)) + offset;
}

QPointF HistoryChart::valuesAt(const QPoint& pos) const
{
    const QPoint p = m_plot->mapFrom(this, pos);
    return {m_plot->xAxis->pixelToCoord(p.x()), m_plot->yAxis->pixelToCoord(p.y())};
}

QString HistoryChart::pointLabel(std::int64_t n) const
{
    return m_parts->day ? m_parts->day->timeText(n) : QString();
}

void HistoryChart::replotNow()
{
    m_plot->replot(QCustomPlot::rpImmediateRefresh);
}

QWidget* HistoryChart::plotArea() const
{
    return m_plot;
}

std::optional<QString> HistoryChart::print(QPrinter& printer)
{
    // The page is laid out in screen pixels, so that the chart keeps the
    // proportions of fonts, lines and plot it has on the screen; the output
    // stays vector graphics. Orientation and resolution go back as they were
    // after the painter has ended the job, whatever happened.
    struct PrinterGuard {
        QPrinter& printer;
        QPageLayout::Orientation orientation;
        int resolution;
        ~PrinterGuard()
        {
            printer.setPageOrientation(orientation);
            printer.setResolution(resolution);
        }
    } guard{printer, printer.pageLayout().orientation(), printer.resolution()};
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setResolution(m_plot->logicalDpiY());

    QCPPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("The print job could not be started");

    const int width = printer.width();
    const int height = printer.height();
    const int marginX = static_cast<int>(std::lround(width * 0.05));
    const int marginY = static_cast<int>(std::lround(height * 0.05));
    const QRect target(marginX, marginY, width - 2 * marginX, height - 2 * marginY);

    painter.setMode(QCPPainter::pmVectorized);
    painter.translate(target.topLeft());
    m_plot->toPainter(&painter, target.width(), target.height());

    const bool failed = printer.printerState() == QPrinter::Error || !painter.isActive();
    if (failed)
        printer.abort();
    const bool ended = painter.end();
    // toPainter laid the plot out for the page; the screen needs its own.
    m_plot->replot();
    if (failed || !ended)
        return QStringLiteral("The chart could not be printed");
    return std::nullopt;
}

} // namespace tarvok::archive
