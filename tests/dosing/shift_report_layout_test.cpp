// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "dosing/shift_report.h"
#include "dosing/shift_report_layout.h"
#include "tests/dosing/dosing_report_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tarvok;
using tarvok::dosing::DoseRow;

namespace {

// One dose. An empty ves stands for a blank weight.
struct Rec {
    const char* code;
    std::optional<qint64> ves;
    const char* mode;
};

// Every row gets time 7:00:00 and is fed from memory into the shift template. The texts are those
// of shift 2 on 05.01.2024, so no files are involved.
reports::PreparedReport shiftReport(const std::vector<Rec>& records)
{
    QList<DoseRow> rows;
    for (const Rec& r : records) {
        DoseRow row;
        row.time = QStringLiteral("7:00:00");
        row.codMat = QString::fromUtf8(r.code);
        row.ves = r.ves;
        row.regDoz = QString::fromUtf8(r.mode);
        rows.append(row);
    }
    dosing::DoseRowSource source(rows);
    return reports::prepare(dosing::shiftTemplate(),
                            dosing::shiftVariables(dosing::reportTexts(
                                dosing::ShiftTexts{}, QStringLiteral("05.01.2024"), 2)),
                            source);
}

QStringList lines(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

const char* const Title = "Рапорт за 05.01.2024";
const char* const Period = "2 смена с 06.00 до 14.00";
const char* const Header = "Код материала | Режим работы | Отгружено, кг | Отгружено, калош";

struct LayoutCase {
    const char* name;
    std::vector<Rec> records;
    std::vector<const char*> body; // between the column titles and the page footer
};

class ShiftReportContent : public ::testing::TestWithParam<LayoutCase> {};

// The expected lines are the title, the period, the column titles, the case's body, and the title
// again as the page footer.
TEST_P(ShiftReportContent, GroupsByCodeTextSumsModesAndCountsCodes)
{
    const LayoutCase& c = GetParam();
    QStringList expected = lines({Title, Period, Header});
    for (const char* line : c.body)
        expected.append(QString::fromUtf8(line));
    expected.append(QString::fromUtf8(Title)); // page footer
    EXPECT_EQ(tarvok::testing::reportLines(shiftReport(c.records)), expected);
}

const char* const A = "Автомат";
const char* const M = "Ручной";

// Traces. In mode_rows, automatic is 10 + 40 = 50 and manual is 20 + 80 = 100, while "Наладка"
// shows only in the total: 10 + 20 + 40 + 80 + 160 = 310. The groups go in text order, so "02" <
// "100" < "12". In only_the_four_codes_counted, only "07" counts: "070", "2" and "01" give 0
// although they look like 07 or 02 as numbers. In blank_weight, the three doses of 03 and 04
// count, giving 3, with blank weights added as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShiftReportContent,
    ::testing::Values(LayoutCase{"code_07_12_07",
                                 {{"07", 10, A}, {"12", 5, M}, {"07", 20, M}},
                                 {"07 | автоматический | 10", "ручной | 20", "всего | 30",
                                  "12 | автоматический | 0", "ручной | 5", "всего | 5", "2"}},
                      LayoutCase{"groups_in_text_order",
                                 {{"12", 1, A}, {"100", 2, A}, {"02", 4, M}},
                                 {"02 | автоматический | 0", "ручной | 4", "всего | 4",
                                  "100 | автоматический | 2", "ручной | 0", "всего | 2",
                                  "12 | автоматический | 1", "ручной | 0", "всего | 1", "1"}},
                      // The rows sum what the recording writes, and the German texts of
                      // older files; any other mode counts in the total only.
                      LayoutCase{"mode_rows",
                                 {{"05", 10, A},
                                  {"05", 20, M},
                                  {"05", 40, "Automatik"},
                                  {"05", 80, "Manual"},
                                  {"05", 160, "Наладка"}},
                                 {"05 | автоматический | 50", "ручной | 100", "всего | 310", "0"}},
                      // A blank weight is 0 and the dose still counts.
                      LayoutCase{"blank_weight",
                                 {{"03", std::nullopt, A}, {"03", 7, A}, {"04", std::nullopt, M}},
                                 {"03 | автоматический | 7", "ручной | 0", "всего | 7",
                                  "04 | автоматический | 0", "ручной | 0", "всего | 0", "3"}},
                      LayoutCase{"only_the_four_codes_counted",
                                 {{"01", 1, A}, {"070", 1, A}, {"2", 1, A}, {"07", 1, A}},
                                 {"01 | автоматический | 1", "ручной | 0", "всего | 1",
                                  "07 | автоматический | 1", "ручной | 0", "всего | 1",
                                  "070 | автоматический | 1", "ручной | 0", "всего | 1",
                                  "2 | автоматический | 1", "ручной | 0", "всего | 1", "1"}},
                      LayoutCase{"no_records", {}, {"0"}}),
    [](const ::testing::TestParamInfo<LayoutCase>& row) { return std::string(row.param.name); });

// With one 07 dose of 10 kg, the figures are 07, 10, the 0 of the manual row and the count 1.
// These and the row labels must be set in Bookman Old Style; every other text is in Arial.
TEST(ShiftReportLayout, FootersInBookmanTitlesInArial)
{
    const reports::PreparedReport r = shiftReport({{"07", 10, A}});
    ASSERT_EQ(r.pages.size(), 1);
    for (const reports::Primitive& p : r.pages[0].items) {
        if (p.kind != reports::Primitive::Kind::Text)
            continue;
        const bool figure = p.text == u"07" || p.text == u"10" || p.text == u"0" ||
                            p.text == u"1" || p.text.startsWith(u"автомат") ||
                            p.text == u"ручной" || p.text == u"всего";
        EXPECT_EQ(p.font.family,
                  figure ? QStringLiteral("Bookman Old Style") : QStringLiteral("Arial"))
            << p.text.toStdString();
    }
}

} // namespace
