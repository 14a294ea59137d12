// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "dosing/time_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tarvok::dosing;

namespace {

// Seconds since midnight for a clock time; hms(9, 5, 3) is 32400 + 300 + 3 = 32703.
constexpr int hms(int h, int m, int s)
{
    return h * 3600 + m * 60 + s;
}

// One stored time text and what it must read as; an empty optional means the text is rejected.
struct TimeTextCase {
    const char* text;
    std::optional<int> second;
};

class StoredTimeText : public testing::TestWithParam<TimeTextCase> {};

// Each text goes through both secondOfDay overloads, the byte view and the Latin-1 string view,
// which must agree with each other and with the case.
TEST_P(StoredTimeText, ReadsAsSecondOfDay)
{
    const TimeTextCase& c = GetParam();
    const QByteArray bytes(c.text);
    EXPECT_EQ(secondOfDay(QByteArrayView(bytes)), c.second) << c.text;
    EXPECT_EQ(secondOfDay(QStringView(QString::fromLatin1(bytes))), c.second) << c.text;
}

// Accepted: one- or two-digit hours, surrounding spaces, and a missing seconds part ("14:00" reads
// as 50400). Rejected: blank text, hour 24, minute or second 60, a lone hour or trailing colon, a
// three-digit hour, a fourth part, other separators, a sign and letters.
INSTANTIATE_TEST_SUITE_P(
    Texts, StoredTimeText,
    testing::Values(TimeTextCase{"9:05:03", hms(9, 5, 3)}, TimeTextCase{"09:05:03", hms(9, 5, 3)},
                    TimeTextCase{" 8:30:00  ", hms(8, 30, 0)}, TimeTextCase{"0:00:00", 0},
                    TimeTextCase{"23:59:59", hms(23, 59, 59)}, TimeTextCase{"14:00", hms(14, 0, 0)},
                    TimeTextCase{"", std::nullopt}, TimeTextCase{"        ", std::nullopt},
                    TimeTextCase{"24:00:00", std::nullopt}, TimeTextCase{"8:60:00", std::nullopt},
                    TimeTextCase{"8:30:60", std::nullopt}, TimeTextCase{"8", std::nullopt},
                    TimeTextCase{"8:", std::nullopt}, TimeTextCase{"123:00", std::nullopt},
                    TimeTextCase{"8:30:00:00", std::nullopt}, TimeTextCase{"8.30.00", std::nullopt},
                    TimeTextCase{"-1:30:00", std::nullopt},
                    TimeTextCase{"ab:cd:ef", std::nullopt}));

// The viewer's spin editors and what they let through.
struct SpinCase {
    const char* name;
    // From hour, from minute, to hour and to minute, in the order the cases fill them.
    int spin1, spin2, spin3, spin4;
    int stamp;
    bool shown;
};

class SpinWindow : public testing::TestWithParam<SpinCase> {};

TEST_P(SpinWindow, ShowsStampInsideBothEnds)
{
    const SpinCase& c = GetParam();
    const TimeWindow w = TimeWindow::fromSpins(c.spin1, c.spin2, c.spin3, c.spin4);
    EXPECT_EQ(w.contains(c.stamp), c.shown);
}

// Both ends are inclusive, but the end is the first second of its minute: 8:30–9:15 shows 9:15:00
// and hides 9:15:01. Hour 24 turns the end into 23:59:59 whatever the minute and leaves the start
// alone. An end before the start shows nothing, even at the start itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpinWindow,
    testing::Values(SpinCase{"before_from", 8, 30, 9, 15, hms(8, 29, 59), false},
                    SpinCase{"at_from", 8, 30, 9, 15, hms(8, 30, 0), true},
                    SpinCase{"at_to", 8, 30, 9, 15, hms(9, 15, 0), true},
                    SpinCase{"second_after_to", 8, 30, 9, 15, hms(9, 15, 1), false},
                    SpinCase{"hour24_last_second", 0, 0, 24, 0, hms(23, 59, 59), true},
                    SpinCase{"hour24_ignores_minute", 0, 0, 24, 45, hms(23, 59, 59), true},
                    SpinCase{"hour24_from_kept", 22, 0, 24, 59, hms(21, 59, 59), false},
                    SpinCase{"hour23_minute59_is_second0", 0, 0, 23, 59, hms(23, 59, 1), false},
                    SpinCase{"to_before_from_shows_nothing", 10, 0, 9, 0, hms(9, 30, 0), false},
                    SpinCase{"to_before_from_at_from", 10, 0, 9, 0, hms(10, 0, 0), false},
                    SpinCase{"single_minute", 12, 0, 12, 0, hms(12, 0, 0), true}),
    [](const testing::TestParamInfo<SpinCase>& row) { return std::string(row.param.name); });

TEST(SpinWindow, Hour24MeansEndOfDayWhateverTheMinute)
{
    // The window every to-hour of 24 must give: start 3:04, end 23:59:59. Hour 23 with minute 59
    // instead keeps second 0.
    const TimeWindow end{3, 4, 23, 59, 59};
    for (int minute : {0, 15, 59})
        EXPECT_EQ(TimeWindow::fromSpins(3, 4, 24, minute), end) << minute;
    EXPECT_EQ(TimeWindow::fromSpins(3, 4, 23, 59), (TimeWindow{3, 4, 23, 59, 0}));
}

} // namespace
