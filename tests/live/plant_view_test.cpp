// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

#include "live/plant_view.h"

#include "dosing/dose_recorder.h"
#include "tests/dosing/recording_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <vector>

using namespace tarvok;
using namespace tarvok::live;
using tarvok::testing::at;

namespace {

void put16(link::ControllerImage& image, int offset, int value)
{
    image.main[offset] = static_cast<std::uint8_t>(value & 0xFF);
    image.main[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Doser k's finished-dose block: marker, setpoint, task, material, weight.
void putDose(link::ControllerImage& image, int doser, int marker, int material, int weight)
{
    auto& b = image.dosers[doser - 1].bytes;
    b[0] = static_cast<std::uint8_t>(marker);
    b[1] = 0xE8;
    b[2] = 0x03;
    b[3] = 0xF4;
    b[4] = 0x01;
    b[5] = static_cast<std::uint8_t>(material);
    b[6] = static_cast<std::uint8_t>(weight & 0xFF);
    b[7] = static_cast<std::uint8_t>(weight >> 8);
}

void setAlarms(link::ControllerImage& image, std::array<std::uint8_t, 6> bytes)
{
    image.alarmBytes = bytes;
    for (int i = 0; i < 6; ++i)
        image.main[83 + i] = bytes[i];
}

class PlantViewTest : public ::testing::Test {
protected:
    PlantViewTest()
    {
        QObject::connect(&view, &PlantView::changed,
                         [this](const Changes& c) { reported.push_back(c); });
    }

    // A good read at minute m of 5 January 2024, 10:m:00.
    void goodRead(int minute) { view.step(&image, 1, at(2024, 1, 5, 10, minute)); }

    std::vector<QString> alarmTexts() const
    {
        std::vector<QString> texts;
        for (const ActiveAlarm& a : view.alarms())
            texts.push_back(a.text);
        return texts;
    }

    link::ControllerImage image;
    PlantView view;
    std::vector<Changes> reported;
};

TEST_F(PlantViewTest, ValuesAreReadAtTheirImageBytes)
{
    struct Row {
        int doser;
        std::array<std::uint8_t, 2> setpoint, corrected, weight;
        DoserValues expected;
    };
    const Row rows[] = {
        {1, {0xE8, 0x03}, {0xDE, 0x03}, {0xF4, 0x01}, {1000, 990, 500}},
        {2, {0x10, 0x27}, {0x00, 0x00}, {0xFF, 0xFF}, {10000, 0, -1}}, // weights are signed
        {6, {0xFF, 0xFF}, {0x34, 0x12}, {0x00, 0x80}, {65535, 0x1234, -32768}},
    };
    for (const Row& r : rows) {
        const int k = r.doser;
        image.main[3 * k] = r.setpoint[0];
        image.main[3 * k + 1] = r.setpoint[1];
        image.main[19 + 2 * k] = r.corrected[0];
        image.main[20 + 2 * k] = r.corrected[1];
        image.main[34 + 2 * k] = r.weight[0];
        image.main[35 + 2 * k] = r.weight[1];
    }
    image.mode = 0xFE; // only bit 0 is the mode
    image.main[83] = 0x80;
    goodRead(0);
    for (const Row& r : rows)
        EXPECT_EQ(view.values(r.doser), r.expected) << "doser " << r.doser;
    EXPECT_EQ(view.values(3), DoserValues{});
    EXPECT_FALSE(view.automatic());
    EXPECT_TRUE(view.stopped());
    EXPECT_EQ(view.link(), LinkShown::Good);
    EXPECT_EQ(view.lastGoodPoll(), at(2024, 1, 5, 10, 0));
}

TEST_F(PlantViewTest, EachStepReportsOnlyWhatChanged)
{
    goodRead(0);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].values, 0x3F); // the first read shows everything
    EXPECT_TRUE(reported[0].mode && reported[0].stop && reported[0].alarms && reported[0].link);

    goodRead(1); // the same image: only the time of the poll moves
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1].values, 0);
    EXPECT_EQ(reported[1].doses, 0);
    EXPECT_FALSE(reported[1].mode || reported[1].stop || reported[1].alarms || reported[1].link);
    EXPECT_TRUE(reported[1].lastPoll);

    put16(image, 3 * 2, 700);     // doser 2's setpoint
    put16(image, 34 + 2 * 5, 42); // doser 5's weight
    image.mode = 1;
    goodRead(2);
    EXPECT_EQ(reported.back().values, (1 << 1) | (1 << 4));
    EXPECT_TRUE(reported.back().mode);
    EXPECT_FALSE(reported.back().stop);
}

TEST_F(PlantViewTest, ALostLinkKeepsTheLastValuesAndTheirTime)
{
    put16(image, 36, 321);
    goodRead(0);
    put16(image, 36, 999); // what a failed exchange may have left in the buffer is not read
    reported.clear();
    for (int failed = 1; failed <= 3; ++failed)
        view.step(nullptr, 1, at(2024, 1, 5, 10, failed)); // not lost yet: nothing to show
    EXPECT_TRUE(reported.empty());
    view.step(nullptr, 2, at(2024, 1, 5, 10, 4));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0].link);
    EXPECT_FALSE(reported[0].lastPoll);
    EXPECT_EQ(reported[0].values, 0);
    EXPECT_EQ(view.link(), LinkShown::Lost);
    EXPECT_EQ(view.values(1).weight, 321);
    EXPECT_EQ(view.lastGoodPoll(), at(2024, 1, 5, 10, 0));

    goodRead(5);
    EXPECT_EQ(view.link(), LinkShown::Good);
    EXPECT_EQ(view.values(1).weight, 999);
}

TEST_F(PlantViewTest, AlarmsSetNowNewestFirstWithTheirRaiseTime)
{
    // At the first evaluation: set before the start, in the strip's order
    // (the last produced on top); bits 5-7 of byte 88 carry no alarm.
    setAlarms(image, {0x81, 0, 0, 0, 0, 0xE0});
    goodRead(0);
    EXPECT_EQ(alarmTexts(),
              (std::vector<QString>{QStringLiteral("Останов"),
                                    QStringLiteral("Неисправность тензопреобразователя 1")}));
    for (const ActiveAlarm& a : view.alarms())
        EXPECT_FALSE(a.raisedAt) << a.text.toStdString();

    // Raised later: on top, with the time of the read that found it.
    setAlarms(image, {0x81, 0, 0, 0x40, 0, 0xE4});
    goodRead(1);
    ASSERT_EQ(view.alarms().size(), 4u);
    EXPECT_EQ(view.alarms()[0].text, QStringLiteral("Нет связи с панелью оператора"));
    EXPECT_EQ(view.alarms()[1].text, QStringLiteral("Авария затвора тележки"));
    EXPECT_EQ(view.alarms()[0].raisedAt, at(2024, 1, 5, 10, 1));
    EXPECT_EQ(view.alarms()[1].raisedAt, at(2024, 1, 5, 10, 1));

    // A clear takes it off; the others keep their place and time.
    setAlarms(image, {0x01, 0, 0, 0x40, 0, 0xE4});
    goodRead(2);
    EXPECT_EQ(alarmTexts(),
              (std::vector<QString>{QStringLiteral("Нет связи с панелью оператора"),
                                    QStringLiteral("Авария затвора тележки"),
                                    QStringLiteral("Неисправность тензопреобразователя 1")}));
    EXPECT_EQ(view.alarms()[0].raisedAt, at(2024, 1, 5, 10, 1));

    // Raised again after its clear: a new raise with the new time.
    setAlarms(image, {0x81, 0, 0, 0x40, 0, 0xE4});
    goodRead(3);
    EXPECT_EQ(view.alarms()[0].text, QStringLiteral("Останов"));
    EXPECT_EQ(view.alarms()[0].raisedAt, at(2024, 1, 5, 10, 3));

    // Only unevaluated bits change: nothing to show.
    reported.clear();
    setAlarms(image, {0x81, 0, 0, 0x40, 0, 0x04});
    goodRead(4);
    EXPECT_FALSE(reported.back().alarms);
    EXPECT_EQ(view.alarms().size(), 4u);
}

TEST_F(PlantViewTest, AlarmsThatCameAndWentDuringALostLinkLeaveNoTrace)
{
    setAlarms(image, {0, 0x01, 0, 0, 0, 0});
    goodRead(0);
    for (int failed = 1; failed <= 4; ++failed)
        view.step(nullptr, failed < 4 ? 1 : 2, at(2024, 1, 5, 10, failed));
    // Meanwhile 84/0 went and 85/7 came; both are found at the next good read.
    setAlarms(image, {0, 0, 0x80, 0, 0, 0});
    goodRead(9);
    ASSERT_EQ(view.alarms().size(), 1u);
    EXPECT_EQ(view.alarms()[0].text, QStringLiteral("Авария транспортера сборного"));
    EXPECT_EQ(view.alarms()[0].raisedAt, at(2024, 1, 5, 10, 9));
}

TEST_F(PlantViewTest, DosesFollowTheProtocolsRule)
{
    struct Step {
        int marker;
        bool recorded;
    };
    // The first read only takes the marker; then a change to a nonzero
    // value is a dose, a change to 0 or no change is none.
    const Step steps[] = {{5, false}, {5, false}, {0, false}, {6, true}, {7, true}, {7, false}};
    int minute = 0;
    std::optional<FinishedDose> last;
    for (const Step& s : steps) {
        putDose(image, 3, s.marker, 7, 2000 + minute);
        goodRead(minute);
        if (s.recorded)
            last = FinishedDose{at(2024, 1, 5, 10, minute), 7, std::uint16_t(2000 + minute)};
        EXPECT_EQ(view.lastDose(3), last) << "marker " << s.marker << " at minute " << minute;
        EXPECT_EQ((reported.back().doses & (1 << 2)) != 0, s.recorded);
        ++minute;
    }
    EXPECT_FALSE(view.lastDose(1));
}

TEST_F(PlantViewTest, TheDaysFileGivesTheDosesFinishedBeforeTheRun)
{
    const QDate day(2024, 1, 5);
    EXPECT_TRUE(view.needsDayRecords(day));
    DayDoses fromFile;
    fromFile[0] = FinishedDose{at(2024, 1, 5, 8, 0), 1, 100};
    fromFile[1] = FinishedDose{at(2024, 1, 5, 8, 5), 2, 200};

    putDose(image, 2, 1, 9, 900);
    goodRead(0);
    putDose(image, 2, 2, 9, 950); // doser 2 finishes while this run watches
    goodRead(1);
    EXPECT_TRUE(view.needsDayRecords(day)); // the morning before the start is unknown

    view.takeDayRecords(day, fromFile);
    EXPECT_EQ(view.lastDose(1), fromFile[0]);
    EXPECT_EQ(view.lastDose(2), (FinishedDose{at(2024, 1, 5, 10, 1), 9, 950}));
    EXPECT_FALSE(view.needsDayRecords(day));

    // Watched through midnight: the new day starts empty and needs no file.
    view.step(&image, 1, at(2024, 1, 6, 0, 0, 1));
    EXPECT_FALSE(view.lastDose(1));
    EXPECT_FALSE(view.lastDose(2));
    EXPECT_EQ(reported.back().doses, 0x03);
    EXPECT_FALSE(view.needsDayRecords(QDate(2024, 1, 6)));
}

TEST(LastDosesOfDay, TakesEachDosersLastRecordAsTheRecorderWroteIt)
{
    QTemporaryDir dir;
    std::atomic<int> maxArhDay{45};
    tarvok::testing::StepClock clock{at(2024, 1, 5, 9, 0, 0)};
    dosing::DoseRecorder recorder(dir.path(), maxArhDay, clock);
    const auto block = [](int marker, int material, int weight) {
        return dosing::DoseRecorder::Block{std::uint8_t(marker),
                                           0,
                                           0,
                                           0,
                                           0,
                                           std::uint8_t(material),
                                           std::uint8_t(weight & 0xFF),
                                           std::uint8_t(weight >> 8)};
    };
    struct Dose {
        int doser, marker, material, weight, minute;
    };
    const Dose doses[] = {
        {2, 1, 3, 1500, 1}, {5, 1, 12, 700, 2}, {2, 2, 4, 65535, 3}, {1, 9, 0, 0, 4}};
    for (const Dose& d : doses) {
        clock.set(at(2024, 1, 5, 9, d.minute, 7));
        ASSERT_TRUE(recorder.VerifyDoza(QString::number(d.doser),
                                        block(d.marker, d.material, d.weight), block(0, 0, 0), 1));
    }

    const DayDoses found = lastDosesOfDay(dir.path(), QDate(2024, 1, 5));
    EXPECT_EQ(found[0], (FinishedDose{at(2024, 1, 5, 9, 4, 7), 0, 0}));
    EXPECT_EQ(found[1], (FinishedDose{at(2024, 1, 5, 9, 3, 7), 4, 65535}));
    EXPECT_EQ(found[4], (FinishedDose{at(2024, 1, 5, 9, 2, 7), 12, 700}));
    EXPECT_FALSE(found[2] || found[3] || found[5]);

    // No file for the day: nothing, and no complaint.
    const DayDoses none = lastDosesOfDay(dir.path(), QDate(2024, 1, 6));
    EXPECT_TRUE(
        std::none_of(none.begin(), none.end(), [](const auto& d) { return d.has_value(); }));
}

} // namespace
