// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QCustomPlot;
class QPrinter;

namespace tarvok::archive {

class HistoryDay;
struct HistoryTexts;

// The history window's chart: three line trends of one doser's day over the
// record numbers, labelled with the records' times, with a two-line title,
// axis titles and a legend at the bottom. Zooms by the buttons' percentage,
// by a dragged rectangle and by the wheel around the cursor; scrolls along
// the day by a drag with the right button and by the Left and Right keys;
// zoom and scroll are undone to the whole day.
//
// The chart library stays behind this class: its header is heavy to compile
// and nothing else needs it.
class HistoryChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int SeriesCount = 3;

    struct Range {
        double lower = 0;
        double upper = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };

    explicit HistoryChart(QWidget* parent = nullptr);
    ~HistoryChart() override;

    // Lines separated by '\n'; empty for no title.
    void setTitle(const QString& text);
    QString title() const;
    void setAxisTitles(const QString& bottom, const QString& left);
    QString bottomAxisTitle() const;
    QString leftAxisTitle() const;
    void setSeriesTitles(const std::array<QString, SeriesCount>& titles);
    // Axis and series titles from the window's texts.
    void applyTexts(const HistoryTexts& texts);
    QString seriesTitle(int series) const;

    // Draws day's setpoint, corrected setpoint and weight (shared so that
    // the time labels stay valid however long the chart shows them) and
    // zooms to the whole day. An empty day leaves the chart without series.
    void showDay(std::shared_ptr<const HistoryDay> day);
    // No series, no time labels.
    void clearSeries();
    // Series drawn now, and their points.
    int seriesShown() const;
    std::size_t pointCount(int series) const;

    // Every axis range [min, max] becomes [min + d, max - d] with
    // d = (max - min) * (percent - 100) / 100: 110 takes a tenth off each
    // end, 90 adds one.
    void zoomPercent(int percent);
    // Back to the whole day, whatever zoom and scroll came before.
    void undoZoom();
    // Moves the view along the time axis by delta records (positive: later),
    // keeping its width and the value axis. The view stops at the day's
    // ends: a view narrower than the day stays inside it, a wider one keeps
    // the whole day in sight.
    void scrollBy(double delta);
    // One key step: a tenth of the visible time range, later for a positive
    // count.
    void scrollSteps(int steps);
    Range horizontalRange() const;
    Range verticalRange() const;
    // Shows exactly these ranges (what a zoom step does).
    void setRanges(const Range& horizontal, const Range& vertical);

    // Positions in this widget's coordinates.
    QRect plotRect() const;
    bool insidePlot(const QPoint& pos) const;
    // Where the values x, y are drawn.
    QPointF positionOf(double x, double y) const;
    // The horizontal and vertical values at pos.
    QPointF valuesAt(const QPoint& pos) const;
    // The label of point n: its time text, empty when there is no point n.
    QString pointLabel(std::int64_t n) const;

    // Draws the chart now (not at the next event loop turn).
    void replotNow();

    // Prints the chart on one landscape page with margins of 5 % of the
    // page's width and height, drawn with the proportions it has on the
    // screen. The printer's orientation is restored afterwards; a job that
    // fails is aborted. Returns the reason of a failure.
    std::optional<QString> print(QPrinter& printer);

    // The widget that draws (mouse events go there).
    QWidget* plotArea() const;

signals:
    // The mouse moved over the chart, in this widget's coordinates.
    void mouseMoved(const QPoint& pos);
    // The chart was drawn anew (zoom, scroll, undo, a new day, a resize):
    // what lies under a given position may have changed.
    void viewChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves the time axis by what the day's ends allow of delta, without
    // drawing; false when it did not move.
    bool shiftView(double delta);

    struct Parts;
    std::unique_ptr<Parts> m_parts;
    QCustomPlot* m_plot;
};

} // namespace tarvok::archive
