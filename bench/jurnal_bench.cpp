// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// The journal viewer on a day of 20,000 entries, offscreen: choosing the day
// until the grid is painted, beside the same file read by the table engine
// alone in the same run.
//   tarvok_jurnal_bench [benchmark flags]
//   tarvok_jurnal_bench --show-day DIR YYYY-MM-DD --shot PNG
//       opens the workstation's main window, the journal viewer and that day,
//       saves a picture of the main window, then quits.

#include "alarms/journal.h"
#include "alarms/jurnal_form.h"
#include "bench/window_bench.h"
#include "tables/daily_files.h"
#include "tables/dbf_table.h"
#include "widgets/date_edit.h"
#include "widgets/dbf_table_model.h"

#include <QDir>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace tarvok;

namespace {

constexpr int DayEntries = 20000;
const QDate BenchDay(2024, 1, 5);

QTemporaryDir& benchDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tarvok-jurnal-bench-XXXXXX"));
    return dir;
}

// A busy day: an event every four seconds, one in five an alarm, now and
// then a program exit.
QString fullDay()
{
    static const QString path = bench::writeDayFile(
        benchDir().filePath(tables::DailyFileName(QStringLiteral("jur_"), BenchDay)),
        alarms::Journal::fields(), DayEntries, [](tables::DbfTable& t, int i) {
            const QTime at = QTime(0, 0).addSecs(i * 4);
            const int code = i % 500 == 499 ? 2 : i % 5 == 0 ? 1 : 0;
            return !t.setText(QStringLiteral("TIME"), at.toString(QStringLiteral("HH:mm:ss"))) &&
                   !t.setDate(QStringLiteral("DAT"), BenchDay) &&
                   !t.setText(
                       QStringLiteral("REC_STR"),
                       QStringLiteral("Неисправность тензопреобразователя %1").arg(i % 6 + 1)) &&
                   !t.setInteger(QStringLiteral("CODZ"), code);
        });
    return path;
}

// The viewer on its own, shown at a common size.
struct Viewer {
    alarms::TJurnalForm form{QString(), benchDir().path(), {}};
    QTableView* grid = nullptr;

    Viewer()
    {
        bench::showAt(form, 1000, 700);
        grid = form.findChild<QTableView*>(QStringLiteral("DBGrid"));
    }
};

// Choosing the day until the grid is painted (goal < 100 ms): the file is
// opened, its rows mapped and the first screen of rows read and drawn.
void BM_ChooseDayUntilPainted(benchmark::State& state)
{
    if (fullDay().isEmpty()) {
        state.SkipWithError("cannot create the day");
        return;
    }
    Viewer v;
    for (auto _ : state) {
        v.form.DateEdit1AcceptDate(BenchDay);
        v.grid->viewport()->repaint();
    }
    if (v.grid->model()->rowCount() != DayEntries)
        state.SkipWithError("the day was not shown");
    state.SetLabel("goal < 100 ms");
}
BENCHMARK(BM_ChooseDayUntilPainted)->Unit(benchmark::kMillisecond);

// Reference: the same file opened and every entry's three shown fields read
// by the table engine alone, no window.
void BM_ReferenceTableRead(benchmark::State& state)
{
    if (fullDay().isEmpty()) {
        state.SkipWithError("cannot create the day");
        return;
    }
    qsizetype chars = 0;
    for (auto _ : state) {
        tables::DbfTable t;
        t.setPath(fullDay());
        if (t.open(tables::OpenMode::Read)) {
            state.SkipWithError("cannot open the day");
            return;
        }
        const int time = t.fieldIndex(u"TIME");
        const int dat = t.fieldIndex(u"DAT");
        const int text = t.fieldIndex(u"REC_STR");
        for (bool more = t.first(); more; more = t.next())
            chars += t.text(time).size() + t.date(dat)->day() + t.text(text).size();
        t.close();
    }
    benchmark::DoNotOptimize(chars);
    state.SetLabel("reference: table engine alone, 20,000 entries");
}
BENCHMARK(BM_ReferenceTableRead)->Unit(benchmark::kMillisecond);

// Reference: a repaint of the grid with the day already shown.
void BM_RepaintShownDay(benchmark::State& state)
{
    Viewer v;
    v.form.DateEdit1AcceptDate(BenchDay);
    for (auto _ : state)
        v.grid->viewport()->repaint();
    state.SetLabel("reference: repaint, rows cached");
}
BENCHMARK(BM_RepaintShownDay)->Unit(benchmark::kMillisecond);

// --show-day: the workstation's main window with the journal viewer on a day.
int showDay(const QStringList& args)
{
    if (args.size() < 4 || args[2] != QLatin1String("--shot")) {
        std::fprintf(stderr, "--show-day DIR YYYY-MM-DD --shot PNG\n");
        return 2;
    }
    const QDate date = QDate::fromString(args[1], QStringLiteral("yyyy-MM-dd"));
    if (!bench::enterFolder(args[0]))
        return 2;
    bench::MainWindow main(1024, 740);
    auto* form = main.open<alarms::TJurnalForm>(app::Command::Jurnal);
    if (!form)
        return 1;
    form->findChild<widgets::DateEdit*>(QStringLiteral("DateEdit1"))->setDate(date);
    form->DateEdit1AcceptDate(date);
    QCoreApplication::processEvents();
    if (!form->isDayOpen())
        return 1;
    const bool saved = main.window().grab().save(args[3]);
    main.window().close();
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, showDay);
}
