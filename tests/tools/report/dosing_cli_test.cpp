// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "platform/clock.h"
#include "reports/report.h"
#include "tests/dosing/dosing_report_lines.h"
#include "tests/dosing/protocol_fixture.h"
#include "tests/reports/report_test_support.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvok;
using tarvok::testing::CliRun;
using tarvok::testing::Dose;
using tarvok::testing::report;
using tarvok::testing::snapshot;

namespace {

// Converts the lists to std::string, so that EXPECT_EQ can print both sides readably when they
// differ.
std::vector<std::string> strings(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

// The reported day. The fixture also writes the protocol for the day before, which shift 1 reaches
// into.
const QDate Day(2024, 1, 5);

class DosingCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid() && out.isValid());
        const QString dir = data.path();
        // The day before: a dose of material 02 at 21:59:59 and a manual dose of material 12 at
        // 23:59:59. Shift 1 runs from 22.00 to 06.00, so it takes the 23:59:59 dose but not the
        // 21:59:59 one.
        ASSERT_TRUE(tarvok::testing::writeProtocolDay(
            dir, Day.addDays(-1),
            {Dose{QStringLiteral("21:59:59"), QStringLiteral("02"), 1000},
             Dose{QStringLiteral("23:59:59"), QStringLiteral("12"), 50,
                  QStringLiteral("Ручной")}}));
        // The times come in pairs one second apart around 8:30 and 9:15, to test the window edges,
        // plus doses at the first and last second of the day.
        ASSERT_TRUE(tarvok::testing::writeProtocolDay(
            dir, Day,
            {Dose{QStringLiteral("0:00:00"), QStringLiteral("07"), 30},
             Dose{QStringLiteral("8:29:59"), QStringLiteral("03"), 7},
             Dose{QStringLiteral("8:30:00"), QStringLiteral("07"), 20, QStringLiteral("Ручной")},
             Dose{QStringLiteral("9:15:00"), QStringLiteral("100"), 10},
             Dose{QStringLiteral("9:15:01"), QStringLiteral("03"), 5},
             Dose{QStringLiteral("23:59:59"), QStringLiteral("07"), 1}}));
        // An operator's shift report is running in the same folder.
        for (const char* name : {"tmp.dbf", "tmp.mdx"}) {
            QFile f(data.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("operator's working table");
        }
        before = snapshot(dir);
    }

    // Runs the command into a prepared-report file and reads it back.
    reports::PreparedReport run(const QString& command, const QStringList& more)
    {
        // Removing the previous output means a run that writes nothing cannot pass by reading an
        // older report.
        const QString frp = out.filePath(QStringLiteral("out.frp"));
        QFile::remove(frp);
        const CliRun r =
            report(QStringList{command, QStringLiteral("--date"), QStringLiteral("2024-01-05"),
                               QStringLiteral("--dir"), data.path(), QStringLiteral("--frp"), frp} +
                   more);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        auto loaded = reports::loadReport(frp);
        // When loading fails, the test records a failure and returns an empty report, so the
        // caller's checks fail too instead of crashing.
        if (auto* report = std::get_if<reports::PreparedReport>(&loaded))
            return *report;
        ADD_FAILURE() << "no report written";
        return {};
    }

    QTemporaryDir data, out;
    QStringList before;
};

// The TIME cells of a printed protocol, in order.
QStringList times(const reports::PreparedReport& report)
{
    // Keeps only cells that are wholly a time, H:MM:SS or HH:MM:SS, in page order; every other
    // cell text is skipped.
    static const QRegularExpression time(QStringLiteral("^\\d{1,2}:\\d\\d:\\d\\d$"));
    QStringList out;
    for (const reports::Page& page : report.pages)
        for (const QString& text : tarvok::testing::stringsOf(page))
            if (time.match(text).hasMatch())
                out.append(text);
    return out;
}

// One window case: the extra arguments and the TIME cells expected, in order.
struct ProtocolCase {
    const char* name;
    std::vector<const char*> args;
    std::vector<const char*> times;
};

class ProtocolWindow : public DosingCli, public ::testing::WithParamInterface<ProtocolCase> {};

TEST_P(ProtocolWindow, PrintsTheRecordsOfTheViewersWindow)
{
    const ProtocolCase& c = GetParam();
    QStringList more;
    for (const char* a : c.args)
        more.append(QString::fromLatin1(a));
    const reports::PreparedReport r = run(QStringLiteral("protocol"), more);
    // The comparison is ordered, so records that are out of sequence fail as well as missing ones.
    EXPECT_EQ(strings(times(r)), std::vector<std::string>(c.times.begin(), c.times.end()));
    EXPECT_EQ(snapshot(data.path()), before);
}

// The window is inclusive at both ends, at the start second of each minute. "--from 8:30 --to
// 9:15" keeps 8:30:00 and 9:15:00 but drops 8:29:59 and 9:15:01. "--to 24:00" reaches 23:59:59,
// and a reversed window exits 0 with no records. The last argument turns each row's name into the
// test name.
INSTANTIATE_TEST_SUITE_P(
    Windows, ProtocolWindow,
    ::testing::Values(
        ProtocolCase{
            "whole_day", {}, {"0:00:00", "8:29:59", "8:30:00", "9:15:00", "9:15:01", "23:59:59"}},
        ProtocolCase{
            "both_ends_included", {"--from", "8:30", "--to", "9:15"}, {"8:30:00", "9:15:00"}},
        ProtocolCase{"to_24_is_the_last_second",
                     {"--from", "09:15", "--to", "24:00"},
                     {"9:15:00", "9:15:01", "23:59:59"}},
        ProtocolCase{"to_before_from", {"--from", "9:16", "--to", "9:15"}, {}}),
    [](const ::testing::TestParamInfo<ProtocolCase>& row) { return std::string(row.param.name); });

TEST_F(DosingCli, BadWindowsAndShiftsAreRefusedWithTheUsageStatus)
{
    const QStringList base{QStringLiteral("--date"), QStringLiteral("2024-01-05"),
                           QStringLiteral("--dir"),  data.path(),
                           QStringLiteral("--pdf"),  out.filePath(QStringLiteral("x.pdf"))};
    // Rejected forms: --from without --to and the reverse, a time past 24:00, a window starting at
    // 24:00, a single-digit minute, a dot as separator, a missing --shift, a shift outside 1..3,
    // and a number with a trailing character.
    const std::vector<std::vector<const char*>> refused = {
        {"protocol", "--from", "8:30"},
        {"protocol", "--to", "9:15"},
        {"protocol", "--from", "8:30", "--to", "24:30"},
        {"protocol", "--from", "24:00", "--to", "24:00"},
        {"protocol", "--from", "8:3", "--to", "9:15"},
        {"protocol", "--from", "8:30", "--to", "9.15"},
        {"shift"},
        {"shift", "--shift", "0"},
        {"shift", "--shift", "4"},
        {"shift", "--shift", "1x"},
    };
    for (const auto& args : refused) {
        // The command goes first, then the shared options, then the case's own options.
        QStringList all{QString::fromLatin1(args[0])};
        all += base;
        for (std::size_t i = 1; i < args.size(); ++i)
            all.append(QString::fromLatin1(args[i]));
        const CliRun r = report(all);
        EXPECT_EQ(r.status, 2) << all.join(u' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("x.pdf"))));
}

TEST_F(DosingCli, MissingDayGivesTheWindowsMessage)
{
    const QDate missing(2024, 1, 7);
    const QString date = platform::shownDate(missing);
    const QString pdf = out.filePath(QStringLiteral("x.pdf"));
    const auto args = [&](const char* command, QStringList more) {
        return QStringList{QString::fromLatin1(command),
                           QStringLiteral("--date"),
                           QStringLiteral("2024-01-07"),
                           QStringLiteral("--dir"),
                           data.path(),
                           QStringLiteral("--pdf"),
                           pdf} +
               more;
    };
    CliRun r = report(args("protocol", {}));
    EXPECT_EQ(r.status, 1);
    // The protocol's message names the requested day, even though the fixture never wrote a file
    // for it.
    EXPECT_EQ(r.err, QStringLiteral("Протокол дозирования за %1 отсутствует\n").arg(date));
    // The day before exists; the shift's own day does not, whatever the shift.
    for (const char* shift : {"1", "2", "3"}) {
        // For every shift number the shift report names the requested day, not the day its shift 1
        // starts on.
        r = report(args("shift", {QStringLiteral("--shift"), QString::fromLatin1(shift)}));
        EXPECT_EQ(r.status, 1) << shift;
        EXPECT_EQ(r.err, QStringLiteral("Рапорт за %1 отсутствует\n").arg(date));
    }
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(DosingCli, ShiftGathersLikeTheWindowWithoutTouchingTheWorkingTable)
{
    const reports::PreparedReport r =
        run(QStringLiteral("shift"), {QStringLiteral("--shift"), QStringLiteral("1")});
    const QString name = QStringLiteral("Рапорт за ") + platform::shownDate(Day);
    // Shift 1 of 2024-01-05 covers 22.00 of the day before to 06.00. Material 07 gets automatic 30
    // from 0:00:00, and material 12 gets manual 50 from 23:59:59 of the day before. Materials 02
    // at 21:59:59 and 03 at 8:29:59 fall outside, so no rows appear for them.
    EXPECT_EQ(strings(tarvok::testing::reportLines(r)),
              strings(QStringList{name, QStringLiteral("1 смена с 22.00 до 06.00"),
                                  QStringLiteral("Код материала | Режим работы | Отгружено, кг | "
                                                 "Отгружено, калош"),
                                  QStringLiteral("07 | автоматический | 30"),
                                  QStringLiteral("ручной | 0"), QStringLiteral("всего | 30"),
                                  QStringLiteral("12 | автоматический | 0"),
                                  QStringLiteral("ручной | 50"), QStringLiteral("всего | 50"),
                                  QStringLiteral("1"), name}));
    // The working tables tmp.dbf and tmp.mdx must come through the shift run byte for byte.
    EXPECT_EQ(snapshot(data.path()), before);

    const QString pdf = out.filePath(QStringLiteral("shift.pdf"));
    const CliRun p =
        report({QStringLiteral("shift"), QStringLiteral("--date"), QStringLiteral("2024-01-05"),
                QStringLiteral("--shift"), QStringLiteral("2"), QStringLiteral("--dir"),
                data.path(), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(p.status, 0) << p.err.toStdString();
    // pdftotext with "-layout" keeps line layout, and "-" sends the text to standard output, so
    // the shift heading can be matched as one line.
    const QString text = tarvok::testing::runTool(
        QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Shift 2 runs from 06.00 to 14.00.
    EXPECT_TRUE(text.contains(QStringLiteral("2 смена с 06.00 до 14.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("всего"))) << text.toStdString();
    EXPECT_EQ(snapshot(data.path()), before);
}

} // namespace
