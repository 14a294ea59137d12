// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// The report preview on a prepared journal of a given number of pages: one
// frame of the preview at 100 % in the middle of the report, and a move to
// the next page with its frame. The reference, measured in the same run, is
// painting one page of the same report into an image of the page's size:
// a preview that paints only what is in view costs one to two pages whatever
// the length of the report (ratio ~1-2 for 2 and for 500 pages alike).
//   tarvok_preview_bench [benchmark flags]

#include "alarms/journal_report.h"
#include "bench/processor_time.h"
#include "reports/preview_widget.h"
#include "reports/report.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTime>

#include <benchmark/benchmark.h>

namespace bench = tarvok::bench;
namespace reports = tarvok::reports;
namespace alarms = tarvok::alarms;

namespace {

class Entries : public reports::RecordSource {
public:
    explicit Entries(int count) : count_(count) {}
    bool first() override
    {
        row_ = 0;
        return count_ > 0;
    }
    bool next() override { return ++row_ < count_; }
    QString text(const QString& field) const override
    {
        if (field == QLatin1String("TIME"))
            return QTime(0, 0).addSecs(row_ % 86400).toString(QStringLiteral("hh:mm:ss"));
        if (field == QLatin1String("DAT"))
            return QStringLiteral("05.01.2024");
        return QStringLiteral("Авария дозатора %1: нет разрешения выгрузки").arg(row_ % 6 + 1);
    }

private:
    int count_;
    int row_ = 0;
};

// A journal of about the given number of pages (52 entries to a page).
reports::PreparedReport journal(int pages)
{
    Entries entries(pages * 52 - 3);
    return reports::prepare(
        alarms::journalTemplate(),
        alarms::journalVariables(QStringLiteral("Журнал работы за"), QStringLiteral("05.01.2024"),
                                 QStringLiteral("Время"), QStringLiteral("Дата"),
                                 QStringLiteral("Событие")),
        entries);
}

// One page of report painted into an image of its size at 100 %.
double onePageMs(const reports::PreparedReport& report, const QSize& pageSize)
{
    QImage page(pageSize, QImage::Format_ARGB32_Premultiplied);
    const reports::Page& middle = report.pages.at(report.pages.size() / 2);
    return bench::referenceMs([&] {
        page.fill(Qt::white);
        QPainter painter(&page);
        reports::paintPage(painter, middle, report.pageSizeMm, QRectF(QPointF(0, 0), pageSize));
    });
}

struct Fixture {
    explicit Fixture(int pages) : report(journal(pages))
    {
        preview.resize(1280, 1000);
        preview.setReport(report);
        preview.show();
        frame = QImage(preview.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        const double dpmm = preview.viewport()->logicalDpiX() / 25.4;
        pageSize = QSize(qRound(report.pageSizeMm.width() * dpmm),
                         qRound(report.pageSizeMm.height() * dpmm));
    }
    void render() { preview.viewport()->render(&frame); }
    reports::PreparedReport report;
    reports::ReportPreview preview;
    QImage frame;
    QSize pageSize;
};

void finish(benchmark::State& state, const bench::LoopTimer& timer, const Fixture& f)
{
    const double mean = timer.meanMs(state);
    state.counters["pages"] = static_cast<double>(f.report.pages.size());
    bench::setReference(state, mean, onePageMs(f.report, f.pageSize));
}

void BM_PreviewFrame(benchmark::State& state)
{
    Fixture f(static_cast<int>(state.range(0)));
    f.preview.goToPage(f.preview.pageCount() / 2);
    // Half-way down the page, so two pages are in view.
    QScrollBar* bar = f.preview.verticalScrollBar();
    bar->setValue(bar->value() + f.pageSize.height() / 2);
    const bench::LoopTimer timer;
    for (auto _ : state)
        f.render();
    finish(state, timer, f);
}

void BM_PreviewNextPage(benchmark::State& state)
{
    Fixture f(static_cast<int>(state.range(0)));
    const bench::LoopTimer timer;
    for (auto _ : state) {
        if (!f.preview.goToPage(f.preview.currentPage() + 1))
            f.preview.goToPage(1);
        f.render();
    }
    finish(state, timer, f);
}

} // namespace

BENCHMARK(BM_PreviewFrame)->Arg(2)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewNextPage)->Arg(2)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Offscreen unless a platform is named: a run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
