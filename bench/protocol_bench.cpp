// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// The protocol viewer and the shift report on protocol days of 20,000
// records each, every figure beside a floor measured in the same run:
//   ViewerOpenDay      the viewer created, a day chosen, its first screen
//                      painted — beside opening the file and listing its
//                      records (what any viewer of the file must do)
//   FilterSwitch       "Показать с" / "Показать все записи" in turn — beside
//                      the same filter run over the table with no window
//   ShiftReport        from the dialog's OK to the prepared preview (two days
//                      gathered, tmp.dbf written, ordered, report prepared) —
//                      beside gathering alone
//   CliShiftPdf        tarvok-report shift ... --pdf as a whole process —
//                      beside tarvok-report --help (process and Qt start)
//   build/tarvok_protocol_bench [benchmark flags]

#include "dosing/protocol_form.h"
#include "dosing/shift_report.h"
#include "reports/preview_form.h"
#include "tests/dosing/protocol_fixture.h"
#include "widgets/date_edit.h"
#include "widgets/dbf_table_model.h"

#include <QApplication>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace tarvok;

namespace {

constexpr int DayRecords = 20000;
const QDate Day(2024, 1, 5);

// Two protocol days of DayRecords doses spread over the day, ten material
// codes, both modes.
class Days {
public:
    static Days& get()
    {
        static Days days;
        return days;
    }
    QString dir() const { return m_dir.path(); }

private:
    Days()
    {
        for (const QDate& day : {Day.addDays(-1), Day}) {
            QList<testing::Dose> doses;
            doses.reserve(DayRecords);
            for (int i = 0; i < DayRecords; ++i) {
                const int second = static_cast<int>(static_cast<qint64>(i) * 86400 / DayRecords);
                testing::Dose d;
                d.time = QStringLiteral("%1:%2:%3")
                             .arg(second / 3600)
                             .arg(second / 60 % 60, 2, 10, QChar(u'0'))
                             .arg(second % 60, 2, 10, QChar(u'0'));
                d.codMat = QStringLiteral("%1").arg(i % 10, 2, 10, QChar(u'0'));
                d.ves = 100 + i % 900;
                d.regDoz = i % 3 ? QStringLiteral("Автомат") : QStringLiteral("Ручной");
                d.dozator = QString::number(1 + i % 6);
                doses.append(d);
            }
            if (!testing::writeProtocolDay(m_dir.path(), day, doses))
                std::fprintf(stderr, "could not write the protocol days\n");
        }
    }
    QTemporaryDir m_dir;
};

std::unique_ptr<dosing::TProtocolForm> viewer(dosing::TimeWindow& bounds)
{
    auto form = std::make_unique<dosing::TProtocolForm>(QString(), Days::get().dir(),
                                                        dosing::ProtocolMessages{}, bounds);
    form->resize(1000, 700);
    return form;
}

void BM_ViewerOpenDay(benchmark::State& state)
{
    dosing::TimeWindow bounds;
    for (auto _ : state) {
        auto form = viewer(bounds);
        form->findChild<widgets::DateEdit*>(QStringLiteral("DateEdit1"))->setDate(Day);
        benchmark::DoNotOptimize(form->grab());
        if (form->model()->rowCount() != DayRecords)
            state.SkipWithError("day not shown");
    }
}
BENCHMARK(BM_ViewerOpenDay)->Unit(benchmark::kMillisecond);

void BM_ViewerOpenDayFloor(benchmark::State& state)
{
    for (auto _ : state) {
        tables::DbfTable table;
        table.setPath(testing::protocolFile(Days::get().dir(), Day));
        if (table.open(tables::OpenMode::Read))
            state.SkipWithError("cannot open");
        benchmark::DoNotOptimize(table.visibleRecords());
    }
}
BENCHMARK(BM_ViewerOpenDayFloor)->Unit(benchmark::kMillisecond);

void BM_FilterSwitch(benchmark::State& state)
{
    dosing::TimeWindow bounds;
    auto form = viewer(bounds);
    form->findChild<widgets::DateEdit*>(QStringLiteral("DateEdit1"))->setDate(Day);
    auto* rbWith = form->findChild<QRadioButton*>(QStringLiteral("rbWith"));
    auto* rbAll = form->findChild<QRadioButton*>(QStringLiteral("rbAll"));
    rbWith->click();
    form->findChild<QSpinBox*>(QStringLiteral("Spin1"))->setValue(8);
    form->findChild<QSpinBox*>(QStringLiteral("Spin3"))->setValue(16);
    bool on = false;
    for (auto _ : state) {
        on = !on;
        (on ? rbWith : rbAll)->click();
        benchmark::DoNotOptimize(form->model()->rowCount());
    }
}
BENCHMARK(BM_FilterSwitch)->Unit(benchmark::kMillisecond);

void BM_FilterSwitchFloor(benchmark::State& state)
{
    tables::DbfTable table;
    table.setPath(testing::protocolFile(Days::get().dir(), Day));
    if (table.open(tables::OpenMode::Read))
        state.SkipWithError("cannot open");
    const dosing::TimeWindow window{8, 0, 16, 0, 0};
    bool on = false;
    for (auto _ : state) {
        on = !on;
        table.setFilter(on ? dosing::timeFilter(window)
                           : std::function<bool(const tables::DbfTable&)>());
        benchmark::DoNotOptimize(table.visibleRecords());
    }
}
BENCHMARK(BM_FilterSwitchFloor)->Unit(benchmark::kMillisecond);

void BM_ShiftReport(benchmark::State& state)
{
    // Shift 1 reads both days; a shift of its own day would read one.
    const int shift = static_cast<int>(state.range(0));
    dosing::TimeWindow bounds;
    for (auto _ : state) {
        const dosing::ShiftRun run = dosing::runShiftReport(
            Days::get().dir(), Day, shift, bounds, dosing::ShiftTexts{},
            QStringLiteral("05.01.2024"), [](const reports::PreparedReport& report) {
                reports::TPreviewForm preview;
                preview.setReport(report);
            });
        if (run.status != dosing::ShiftRun::Status::Shown)
            state.SkipWithError("no report");
    }
}
BENCHMARK(BM_ShiftReport)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ShiftReportFloor(benchmark::State& state)
{
    const int shift = static_cast<int>(state.range(0));
    dosing::TimeWindow bounds;
    for (auto _ : state)
        benchmark::DoNotOptimize(dosing::gatherShift(Days::get().dir(), Day, shift, bounds));
}
BENCHMARK(BM_ShiftReportFloor)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void runReport(benchmark::State& state, const QStringList& args)
{
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/tarvok-report");
    for (auto _ : state) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            state.SkipWithError("tarvok-report failed");
            break;
        }
    }
}

void BM_CliShiftPdf(benchmark::State& state)
{
    QTemporaryDir out;
    Days::get();
    runReport(state, {QStringLiteral("shift"), QStringLiteral("--date"),
                      QStringLiteral("2024-01-05"), QStringLiteral("--shift"), QStringLiteral("1"),
                      QStringLiteral("--dir"), Days::get().dir(), QStringLiteral("--pdf"),
                      out.filePath(QStringLiteral("shift.pdf"))});
}
BENCHMARK(BM_CliShiftPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliShiftPdfFloor(benchmark::State& state)
{
    runReport(state, {QStringLiteral("--help")});
}
BENCHMARK(BM_CliShiftPdfFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
