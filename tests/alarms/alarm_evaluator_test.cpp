// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "alarms/alarm_evaluator.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using tarvok::alarms::AlarmBytes;
using tarvok::alarms::AlarmEvaluator;
using tarvok::alarms::AlarmEvent;

namespace tarvok::alarms {
// googletest finds PrintTo through the type's namespace, so a failed comparison prints events as
// red "text" or black "text" instead of raw bytes.
void PrintTo(const AlarmEvent& e, std::ostream* os)
{
    *os << (e.red ? "red " : "black ") << '"' << e.text.toStdString() << '"';
}
} // namespace tarvok::alarms

namespace {

// Red marks a raise and black a clear throughout these tests. The literals are UTF-8, hence
// fromUtf8.
AlarmEvent red(const char* text)
{
    return {QString::fromUtf8(text), true};
}
AlarmEvent black(const char* text)
{
    return {QString::fromUtf8(text), false};
}

// One good read and the events it must produce, in order.
struct Read {
    // The bytes of one good read.
    AlarmBytes bytes;
    // Events expected from that read, in order; empty when it should produce none.
    std::vector<AlarmEvent> events;
};

// A named list of reads; the name becomes the test's name.
struct SequenceCase {
    std::string name;
    std::vector<Read> reads;
};

class AlarmSequence : public testing::TestWithParam<SequenceCase> {};

// One evaluator runs through every read of a case, so each read is compared with the one before
// it, as on the link.
TEST_P(AlarmSequence, ProducesTheEventsInOrder)
{
    AlarmEvaluator evaluator;
    int n = 0;
    for (const Read& read : GetParam().reads) {
        // Failures name the read, counted from 1.
        SCOPED_TRACE("read " + std::to_string(++n));
        EXPECT_EQ(evaluator.evaluate(read.bytes), read.events);
        // previous() keeps the whole read, including bits that produce no event. The first pass
        // counts as done from the first read on.
        EXPECT_EQ(evaluator.previous(), read.bytes);
        EXPECT_TRUE(evaluator.firstPassDone());
    }
}

// All six alarm bytes are zero.
const AlarmBytes zero{};

// Events of one read come byte by byte and, within a byte, bit by bit from 0 to 7, with raises and
// clears mixed. For example, 0x41 in byte 1 raises bit 0 and then bit 6. The next read, 0x81,
// clears bit 6 before raising bit 7, while bit 0, unchanged, produces nothing. A first read only
// raises. Byte 5 bits 5 to 7 have no texts, so 0xE0 there is stored yet stays silent.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, AlarmSequence,
    testing::Values(
        SequenceCase{"FirstReadRaisesOnlyTopOnLast",
                     {{{0x81, 0, 0, 0, 0, 0},
                       {red("Неисправность тензопреобразователя 1"), red("Останов")}}}},
        SequenceCase{"FirstReadAllZeroNothing", {{zero, {}}}},
        SequenceCase{"FirstReadProducesNoClears", {{zero, {}}, {zero, {}}}},
        SequenceCase{"StopToRunIsBlackPusk",
                     {{{0x80, 0, 0, 0, 0, 0}, {red("Останов")}}, {zero, {black("ПУСК")}}}},
        SequenceCase{
            "UnevaluatedBitsStoredButSilent",
            {{zero, {}},
             {{0, 0, 0, 0, 0, 0xE0}, {}},
             {{0, 0, 0, 0, 0, 0xE4}, {red("Нет связи с панелью оператора")}},
             {{0, 0, 0, 0, 0, 0x04}, {}},
             {{0, 0, 0, 0, 0, 0x00}, {black("УСТРАНЕНО отсутствие связи с панелью оператора")}}}},
        SequenceCase{
            "TwoBitsOfOneByteHigherLast",
            {{zero, {}},
             {{0, 0x41, 0, 0, 0, 0},
              {red("Перегруз по весу в дозаторе 1"), red("Нет материала для дозаторов 1-6")}},
             {{0, 0x01 | 0x80, 0, 0, 0, 0},
              {black("УСТРАНЕНО отсутствие материала для дозаторов 1-6"),
               red("Костеризация в дозаторах 1-6")}}}},
        SequenceCase{
            "BytesInOrderRaiseAndClearMixed",
            {{{0, 0, 0, 0x40, 0, 0}, {red("Авария затвора тележки")}},
             {{0x40, 0, 0x80, 0, 0x01, 0x10},
              {red("Заданные уставки ошибочны и не приняты"), red("Авария транспортера сборного"),
               black("УСТРАНЕНА авария затвора тележки"),
               red("Неисправность тезопр. печного бункера 1"), red("Провисание троса скипа")}}}},
        // The evaluation only ever sees good reads: what happened during a
        // link loss is the difference between the reads around it.
        SequenceCase{"LinkLossComparesWithLastGoodRead",
                     {{{0, 0, 0x01, 0, 0, 0}, {red("Ававия вибропитателя затвора 1")}},
                      // lost: 0x01 -> 0x03 -> 0x01 and byte 3 0 -> 0x80 -> 0 unseen
                      {{0, 0, 0x00, 0, 0, 0x08},
                       {black("УСТРАНЕНА ававия вибропитателя затвора 1"),
                        red("Авария механизма подъемника скипового")}}}}),
    [](const testing::TestParamInfo<SequenceCase>& param_info) { return param_info.param.name; });

// Every evaluated bit with the texts written out in full, so that a slip in
// a family's number or spelling shows in the row it belongs to.
struct BitCase {
    // Index into AlarmBytes, 0 to 5.
    int alarmByte;
    // 0 to 7; the row's mask is 1 << bit.
    int bit;
    // Red text shown when the bit goes from 0 to 1.
    const char* raise;
    // Black text shown when the bit goes back to 0.
    const char* clear;
};

// 45 rows: all eight bits of bytes 0 to 4 and bits 0 to 4 of byte 5. They are ordered by byte,
// then bit, the order in which a full first read must raise them.
const BitCase bitCases[] = {
    {0, 0, "Неисправность тензопреобразователя 1",
     "УСТРАНЕНА неисправность тензопреобразователя 1"},
    {0, 1, "Неисправность тензопреобразователя 2",
     "УСТРАНЕНА неисправность тензопреобразователя 2"},
    {0, 2, "Неисправность тензопреобразователя 3",
     "УСТРАНЕНА неисправность тензопреобразователя 3"},
    {0, 3, "Неисправность тензопреобразователя 4",
     "УСТРАНЕНА неисправность тензопреобразователя 4"},
    {0, 4, "Неисправность тензопреобразователя 5",
     "УСТРАНЕНА неисправность тензопреобразователя 5"},
    {0, 5, "Неисправность тензопреобразователя 6",
     "УСТРАНЕНА неисправность тензопреобразователя 6"},
    {0, 6, "Заданные уставки ошибочны и не приняты", "Заданные уставки приняты"},
    {0, 7, "Останов", "ПУСК"},
    {1, 0, "Перегруз по весу в дозаторе 1", "УСТРАНЕН перегруз по весу в дозаторе 1"},
    {1, 1, "Перегруз по весу в дозаторе 2", "УСТРАНЕН перегруз по весу в дозаторе 2"},
    {1, 2, "Перегруз по весу в дозаторе 3", "УСТРАНЕН перегруз по весу в дозаторе 3"},
    {1, 3, "Перегруз по весу в дозаторе 4", "УСТРАНЕН перегруз по весу в дозаторе 4"},
    {1, 4, "Перегруз по весу в дозаторе 5", "УСТРАНЕН перегруз по весу в дозаторе 5"},
    {1, 5, "Перегруз по весу в дозаторе 6", "УСТРАНЕН перегруз по весу в дозаторе 6"},
    {1, 6, "Нет материала для дозаторов 1-6", "УСТРАНЕНО отсутствие материала для дозаторов 1-6"},
    {1, 7, "Костеризация в дозаторах 1-6", "УСТРАНЕНА костеризация в дозаторах 1-6"},
    {2, 0, "Ававия вибропитателя затвора 1", "УСТРАНЕНА ававия вибропитателя затвора 1"},
    {2, 1, "Ававия вибропитателя затвора 2", "УСТРАНЕНА ававия вибропитателя затвора 2"},
    {2, 2, "Ававия вибропитателя затвора 3", "УСТРАНЕНА ававия вибропитателя затвора 3"},
    {2, 3, "Ававия вибропитателя затвора 4", "УСТРАНЕНА ававия вибропитателя затвора 4"},
    {2, 4, "Ававия вибропитателя затвора 5", "УСТРАНЕНА ававия вибропитателя затвора 5"},
    {2, 5, "Ававия вибропитателя затвора 6", "УСТРАНЕНА ававия вибропитателя затвора 6"},
    {2, 6, "Авария конвейера промежуточного", "УСТРАНЕНА авария конвейера промежуточного"},
    {2, 7, "Авария транспортера сборного", "УСТРАНЕНА авария транспортера сборного"},
    {3, 0, "Ававия затвора дозатора 1", "УСТРАНЕНА ававия затвора дозатора 1"},
    {3, 1, "Ававия затвора дозатора 2", "УСТРАНЕНА ававия затвора дозатора 2"},
    {3, 2, "Ававия затвора дозатора 3", "УСТРАНЕНА ававия затвора дозатора 3"},
    {3, 3, "Ававия затвора дозатора 4", "УСТРАНЕНА ававия затвора дозатора 4"},
    {3, 4, "Ававия затвора дозатора 5", "УСТРАНЕНА ававия затвора дозатора 5"},
    {3, 5, "Ававия затвора дозатора 6", "УСТРАНЕНА ававия затвора дозатора 6"},
    {3, 6, "Авария затвора тележки", "УСТРАНЕНА авария затвора тележки"},
    {3, 7, "Авария тележки кольцевого хода", "УСТРАНЕНА авария тележки кольцевого хода"},
    {4, 0, "Неисправность тезопр. печного бункера 1",
     "УСТРАНЕНА неисправность тезопр. печного бункера 1"},
    {4, 1, "Неисправность тезопр. печного бункера 2",
     "УСТРАНЕНА неисправность тезопр. печного бункера 2"},
    {4, 2, "Неисправность тезопр. печного бункера 3",
     "УСТРАНЕНА неисправность тезопр. печного бункера 3"},
    {4, 3, "Неисправность тезопр. печного бункера 4",
     "УСТРАНЕНА неисправность тезопр. печного бункера 4"},
    {4, 4, "Неисправность тезопр. печного бункера 5",
     "УСТРАНЕНА неисправность тезопр. печного бункера 5"},
    {4, 5, "Неисправность тезопр. печного бункера 6",
     "УСТРАНЕНА неисправность тезопр. печного бункера 6"},
    {4, 6, "Неисправность тезопр. печного бункера 7",
     "УСТРАНЕНА неисправность тезопр. печного бункера 7"},
    {4, 7, "Неисправность тезопр. печного бункера 8",
     "УСТРАНЕНА неисправность тезопр. печного бункера 8"},
    {5, 0, "Неисправность тезопр. печного бункера 9",
     "УСТРАНЕНА неисправность тезопр. печного бункера 9"},
    {5, 1, "Неисправность тезопр. печного бункера 10",
     "УСТРАНЕНА неисправность тезопр. печного бункера 10"},
    {5, 2, "Нет связи с панелью оператора", "УСТРАНЕНО отсутствие связи с панелью оператора"},
    {5, 3, "Авария механизма подъемника скипового",
     "УСТРАНЕНА авария механизма подъемника скипового"},
    {5, 4, "Провисание троса скипа", "УСТРАНЕНО провисание троса скипа"},
};

class AlarmBit : public testing::TestWithParam<BitCase> {};

// A fresh evaluator: the first read raises, and the all-zero second read is no longer a first
// pass, so it clears.
TEST_P(AlarmBit, RaisesRedAndClearsBlackWithItsOwnTexts)
{
    const BitCase& c = GetParam();
    AlarmBytes set{};
    // Only the row's bit is set: byte 2, bit 3 gives set[2] = 0x08, with every other byte 0.
    set[c.alarmByte] = static_cast<std::uint8_t>(1u << c.bit);

    AlarmEvaluator evaluator;
    EXPECT_EQ(evaluator.evaluate(set), std::vector<AlarmEvent>{red(c.raise)});
    // The clear text comes from the same row, so a row whose raise and clear texts belong to
    // different bits fails here.
    EXPECT_EQ(evaluator.evaluate(AlarmBytes{}), std::vector<AlarmEvent>{black(c.clear)});
}

INSTANTIATE_TEST_SUITE_P(AllFortyFive, AlarmBit, testing::ValuesIn(bitCases),
                         [](const testing::TestParamInfo<BitCase>& param_info) {
                             // Test names take 83 plus the byte index: byte 0 bit 7 runs as
                             // Byte83Bit7, and byte 5 bit 4 as Byte88Bit4.
                             return "Byte" + std::to_string(83 + param_info.param.alarmByte) +
                                    "Bit" + std::to_string(param_info.param.bit);
                         });

// Every bit set on a first read gives exactly the 45 table raises; byte 5's bits 5 to 7 add
// nothing.
TEST(AlarmEvaluation, EveryBitSetAtFirstReadGivesFortyFiveRaisesInTableOrder)
{
    AlarmEvaluator evaluator;
    std::vector<AlarmEvent> expected;
    for (const BitCase& c : bitCases)
        expected.push_back(red(c.raise));
    EXPECT_EQ(evaluator.evaluate(AlarmBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), expected);
}

// A sink that fails (the journal append) stops the pass; the state stays as
// it was, so the next good read reports the same changes again.
TEST(AlarmEvaluation, FailingSinkLeavesStateForTheNextRead)
{
    // Byte 0 bit 7 was set before. The current read clears that bit and sets bit 0, so two events
    // are due: the raise of bit 0, then the clear of bit 7.
    AlarmBytes previous{0x80, 0, 0, 0, 0, 0};
    bool firstPassDone = true;
    std::vector<AlarmEvent> seen;
    const AlarmBytes current{0x01, 0, 0, 0, 0, 0};

    // The sink throws on the first event and the throw leaves evaluateAlarms, so the clear of bit
    // 7 is never sent.
    EXPECT_THROW(tarvok::alarms::evaluateAlarms(current, previous, firstPassDone,
                                                [&seen](const AlarmEvent& e) {
                                                    seen.push_back(e);
                                                    throw std::runtime_error("journal");
                                                }),
                 std::runtime_error);
    EXPECT_EQ(seen, std::vector<AlarmEvent>{red("Неисправность тензопреобразователя 1")});
    // previous is replaced only once the whole pass has gone through the sink.
    EXPECT_EQ(previous, (AlarmBytes{0x80, 0, 0, 0, 0, 0}));

    seen.clear();
    // The same read against the unchanged state gives both events again, in the same order, and
    // then stores the read.
    tarvok::alarms::evaluateAlarms(current, previous, firstPassDone,
                                   [&seen](const AlarmEvent& e) { seen.push_back(e); });
    EXPECT_EQ(seen, (std::vector<AlarmEvent>{red("Неисправность тензопреобразователя 1"),
                                             black("ПУСК")}));
    EXPECT_EQ(previous, current);
}

// firstPassDone is set only by a pass that finishes. After a failing first pass, the next read is
// still treated as a first read and raises without clears.
TEST(AlarmEvaluation, FailingFirstPassStaysAFirstPass)
{
    AlarmBytes previous{};
    bool firstPassDone = false;
    EXPECT_ANY_THROW(tarvok::alarms::evaluateAlarms(
        AlarmBytes{0x80, 0, 0, 0, 0, 0}, previous, firstPassDone,
        [](const AlarmEvent&) { throw std::runtime_error("journal"); }));
    EXPECT_FALSE(firstPassDone);
}

} // namespace
