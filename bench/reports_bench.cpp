// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// The journal report of a 5,000-entry day (about 100 pages): preparing it,
// painting one page at 100 %, the PDF of every page, saving and loading the
// report file. Each figure has a reference measured in the same run beside
// it (reference_ms, and ratio = processor time per run / reference, both in
// processor time), so the ratios hold on another machine:
//   prepare  - reading the same fields of the same file with the table engine alone
//   paint    - the same page's texts drawn with a screen font, no layout
//   pdf      - a PDF of as many pages, each with one line of text
//   save/load - copying the file's bytes to and from disk without encoding
//   tarvok_reports_bench [benchmark flags]
// TARVOK_BENCH_KEEP=DIR leaves the day's journal file and its PDF in DIR.

#include "alarms/journal_report.h"
#include "bench/processor_time.h"
#include "platform/clock.h"
#include "reports/report.h"
#include "tables/dbf_table.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tarvok;

namespace {

using bench::LoopTimer;
using bench::referenceMs;
using bench::setReference;

constexpr int Entries = 5000;

const char* const Events[] = {
    "Запуск программы",
    "Связь с ШУ установлена",
    "Авария дозатора 3: превышено время набора",
    "Нет разрешения на выгрузку от координатора печей, тележка ожидает на позиции загрузки "
    "скипа, проверьте блокировки",
    "Выход из программы",
};

// The day's journal in a folder that lives as long as the program.
class Day {
public:
    Day()
    {
        const QString keep = qEnvironmentVariable("TARVOK_BENCH_KEEP");
        m_folder = keep.isEmpty() ? m_temp.path() : keep;
        path = m_folder + QStringLiteral("/jur_2024_01_05.dbf");
        tables::DbfTable t;
        t.setPath(path);
        if (t.create({tables::textField(QStringLiteral("TIME"), 8),
                      tables::dateField(QStringLiteral("DAT")),
                      tables::textField(QStringLiteral("REC_STR"), 90),
                      tables::numberField(QStringLiteral("CODZ"))}) ||
            t.open())
            qFatal("cannot create the journal");
        for (int i = 0; i < Entries; ++i) {
            t.beginRecord();
            const QTime time = QTime(0, 0).addSecs(i * 17);
            (void)t.setText(QStringLiteral("TIME"), platform::storedTime(time));
            (void)t.setDate(QStringLiteral("DAT"), QDate(2024, 1, 5));
            // Numbered, so no two texts are alike and none is measured twice.
            (void)t.setText(QStringLiteral("REC_STR"),
                            QString::fromUtf8(Events[i % std::size(Events)]) +
                                QStringLiteral(" (%1)").arg(i));
            (void)t.setInteger(QStringLiteral("CODZ"), i % 3);
            if (t.post())
                qFatal("cannot append to the journal");
        }
        (void)t.close();
    }

    QString file(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

    reports::PreparedReport prepare() const
    {
        tables::DbfTable t;
        t.setPath(path);
        if (t.open(tables::OpenMode::Read))
            qFatal("cannot open the journal");
        return alarms::prepareJournal(
            t, alarms::journalVariables(
                   QStringLiteral("Журнал работы за"), platform::shownDate(QDate(2024, 1, 5)),
                   QStringLiteral("Время"), QStringLiteral("Дата"), QStringLiteral("Событие")));
    }

    QString path;

private:
    QTemporaryDir m_temp;
    QString m_folder;
};

const Day& day()
{
    static const Day d;
    return d;
}

const reports::PreparedReport& prepared()
{
    static const reports::PreparedReport r = day().prepare();
    return r;
}

void BM_PrepareJournal(benchmark::State& state)
{
    const Day& d = day();
    const LoopTimer timer;
    for (auto _ : state)
        benchmark::DoNotOptimize(d.prepare());
    const double mean = timer.meanMs(state);
    state.counters["pages"] = static_cast<double>(d.prepare().pages.size());
    setReference(state, mean, referenceMs([&d] {
                     tables::DbfTable t;
                     t.setPath(d.path);
                     (void)t.open(tables::OpenMode::Read);
                     qsizetype chars = 0;
                     for (bool more = t.first(); more; more = t.next())
                         chars += t.text(0).size() + platform::shownDate(*t.date(1)).size() +
                                  t.text(2).size();
                     benchmark::DoNotOptimize(chars);
                 }));
}

void BM_PaintPage100(benchmark::State& state)
{
    const reports::PreparedReport& r = prepared();
    const reports::Page& page = r.pages.at(r.pages.size() / 2);
    // A4 at 96 dpi, as the preview shows 100 %.
    QImage image(794, 1123, QImage::Format_ARGB32_Premultiplied);
    const LoopTimer timer;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        reports::paintPage(p, page, r.pageSizeMm, QRectF(0, 0, 794, 1123));
    }
    const double mean = timer.meanMs(state);
    setReference(state, mean, referenceMs([&] {
                     image.fill(Qt::white);
                     QPainter p(&image);
                     QFont f(QStringLiteral("Arial"));
                     f.setPixelSize(13);
                     p.setFont(f);
                     for (const reports::Primitive& item : page.items)
                         if (item.kind == reports::Primitive::Kind::Text)
                             p.drawText(item.rect.topLeft() * 3.78, item.text);
                 }));
}

void BM_WritePdf(benchmark::State& state)
{
    const Day& d = day();
    const reports::PreparedReport& r = prepared();
    const QString path = d.file(QStringLiteral("journal.pdf"));
    const LoopTimer timer;
    for (auto _ : state)
        if (writePdf(r, path))
            state.SkipWithError("PDF not written");
    const double mean = timer.meanMs(state);
    state.counters["pages"] = static_cast<double>(r.pages.size());
    setReference(state, mean, referenceMs([&] {
                     QPdfWriter w(d.file(QStringLiteral("reference.pdf")));
                     QPainter p(&w);
                     p.setFont(QFont(QStringLiteral("Arial"), 10));
                     for (qsizetype i = 0; i < r.pages.size(); ++i) {
                         if (i > 0)
                             w.newPage();
                         p.drawText(QPointF(1000, 1000),
                                    QStringLiteral("Журнал работы за 05.01.2024"));
                     }
                 }));
    QFile::remove(d.file(QStringLiteral("reference.pdf")));
}

void BM_SaveReport(benchmark::State& state)
{
    const Day& d = day();
    const QString path = d.file(QStringLiteral("journal.frp"));
    const LoopTimer timer;
    for (auto _ : state)
        if (saveReport(prepared(), path))
            state.SkipWithError("report not saved");
    const double mean = timer.meanMs(state);
    const QByteArray bytes = encodeReport(prepared());
    state.counters["bytes"] = static_cast<double>(bytes.size());
    setReference(state, mean, referenceMs([&] {
                     QSaveFile f(d.file(QStringLiteral("reference.bin")));
                     (void)f.open(QIODevice::WriteOnly);
                     f.write(bytes);
                     (void)f.commit();
                 }));
    QFile::remove(d.file(QStringLiteral("reference.bin")));
}

void BM_LoadReport(benchmark::State& state)
{
    const Day& d = day();
    const QString path = d.file(QStringLiteral("journal.frp"));
    if (saveReport(prepared(), path)) {
        state.SkipWithError("report not saved");
        return;
    }
    const LoopTimer timer;
    for (auto _ : state) {
        const auto loaded = reports::loadReport(path);
        if (!std::holds_alternative<reports::PreparedReport>(loaded))
            state.SkipWithError("report not loaded");
    }
    const double mean = timer.meanMs(state);
    setReference(state, mean, referenceMs([&] {
                     QFile f(path);
                     (void)f.open(QIODevice::ReadOnly);
                     benchmark::DoNotOptimize(f.readAll());
                 }));
}

BENCHMARK(BM_PrepareJournal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPage100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadReport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::settleLocalTimeZone();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
