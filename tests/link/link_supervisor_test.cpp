// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "link/link_supervisor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvok::link;

namespace {

struct Step {
    bool portOpen;
    int exchangeError;
};

// What the window shows after a step, in short: "-" nothing changes; "G" the
// good text with the plug connected; "B3"/"B2" the bad text with the plug
// disconnected or connected (picture 3 or 2 of the tool bar's list). A
// trailing "+" is the link-good event, "!" the link-lost alarm event.
std::string shown(const LinkView& v)
{
    // "G?" appears in no expected list, so good text shown with a plug that is not connected would
    // fail the comparison.
    std::string s;
    if (!v.statusChanged) {
        s = "-";
    } else if (v.text == LinkView::Text::Good) {
        s = v.plug == LinkView::Plug::Connected ? "G" : "G?";
    } else {
        s = v.plug == LinkView::Plug::Disconnected ? "B3" : "B2";
    }
    if (v.event == LinkView::Event::LinkGood)
        s += "+";
    else if (v.event == LinkView::Event::LinkBad)
        s += "!";
    return s;
}

// failCount and linkState are the values expected once all steps have run; in these cases
// linkState is 0 while the port has never been open, 1 after a good exchange and 2 after the link
// is lost.
struct SupervisionCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
    int failCount;
    int linkState;
};

// Error 5 stands for no reply and 6 for a malformed one; the closed-port steps differ only in the
// error code they pass along.
constexpr Step Good{true, 0};
constexpr Step NoReply{true, 5};
constexpr Step Malformed{true, 6};
constexpr Step ClosedAfterGood{false, 0};
constexpr Step ClosedAfterFailure{false, 5};

class Supervision : public ::testing::TestWithParam<SupervisionCase> {};

TEST_P(Supervision, ShowsAndLogsTheLinkState)
{
    LinkSupervisor s;
    std::vector<std::string> got;
    for (const Step& step : GetParam().steps)
        got.push_back(shown(s.step(step.portOpen, step.exchangeError)));
    EXPECT_EQ(got, GetParam().expected);
    EXPECT_EQ(s.FailCount(), GetParam().failCount);
    EXPECT_EQ(s.LinkState(), GetParam().linkState);
    // After each step, previousLinkState must have caught up with LinkState.
    EXPECT_EQ(s.previousLinkState(), s.LinkState());
}

// The fourth consecutive failure raises the alarm, and each later failure toggles between picture
// 3 and picture 2 while failCount stays at 4. A good step clears the count silently unless the
// link had been lost. When the port was never open, nothing changes. Any nonzero code, even 1 or
// 255, counts as a failure.
INSTANTIATE_TEST_SUITE_P(
    LinkSupervisor, Supervision,
    ::testing::Values(
        SupervisionCase{"silent_from_start",
                        {NoReply, NoReply, NoReply, NoReply, NoReply, NoReply, NoReply},
                        {"-", "-", "-", "B3!", "B2", "B3", "B2"},
                        4,
                        2},
        SupervisionCase{"answering_from_start", {Good, Good, Good}, {"G+", "G", "G"}, 0, 1},
        SupervisionCase{"three_failures_between_good_ones",
                        {Good, NoReply, Malformed, NoReply, Good},
                        {"G+", "-", "-", "-", "G"},
                        0,
                        1},
        SupervisionCase{"lost_and_regained",
                        {Good, NoReply, NoReply, NoReply, Malformed, NoReply, Good},
                        {"G+", "-", "-", "-", "B3!", "B2", "G+"},
                        0,
                        1},
        SupervisionCase{
            "blink_phase_carries_over_a_good_step",
            {NoReply, NoReply, NoReply, NoReply, Good, NoReply, NoReply, NoReply, NoReply},
            {"-", "-", "-", "B3!", "G+", "-", "-", "-", "B2!"},
            4,
            2},
        SupervisionCase{
            "port_not_open_at_start",
            {ClosedAfterGood, ClosedAfterGood, ClosedAfterGood, ClosedAfterGood, ClosedAfterGood},
            {"-", "-", "-", "-", "-"},
            0,
            0},
        SupervisionCase{"port_closed_after_good_exchange_is_a_lost_link",
                        {Good, ClosedAfterGood, ClosedAfterGood, ClosedAfterGood, ClosedAfterGood,
                         ClosedAfterGood, Good},
                        {"G+", "-", "-", "-", "B3!", "B2", "G+"},
                        0,
                        1},
        SupervisionCase{
            "port_closed_after_failures_keeps_counting",
            {NoReply, NoReply, ClosedAfterFailure, ClosedAfterFailure, ClosedAfterFailure},
            {"-", "-", "-", "B3!", "B2"},
            4,
            2},
        SupervisionCase{"write_result_code_in_a_poll_counts_as_failure",
                        {Step{true, 3}, Step{true, 1}, Step{true, 255}, Step{true, 2}},
                        {"-", "-", "-", "B3!"},
                        4,
                        2}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(LinkSupervisor, ResetStartsOver)
{
    LinkSupervisor s;
    for (int i = 0; i < 5; ++i)
        s.step(true, 5);
    // Five failures raise the alarm and advance the blink phase; reset must return the count, the
    // state and the phase to 0, so the next good step reports the link-good event again.
    s.reset();
    EXPECT_EQ(s.FailCount(), 0);
    EXPECT_EQ(s.LinkState(), 0);
    EXPECT_EQ(s.blinkPhase(), 0);
    EXPECT_EQ(shown(s.step(true, 0)), "G+");
}

TEST(LinkSupervisor, StopIndicatorFollowsTheStopBit)
{
    ControllerImage image;
    for (auto [byte, stopped] :
         {std::pair{0x80, true}, {0x7F, false}, {0xFF, true}, {0x00, false}}) {
        // Only bit 0x80 of main[83] decides: 0x80 and 0xFF mean stopped, 0x7F and 0x00 do not.
        image.main[83] = static_cast<std::uint8_t>(byte);
        EXPECT_EQ(plantStopped(image), stopped) << byte;
    }
}

} // namespace
