// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "link/controller_link.h"
#include "platform/serial_port_posix.h"
#include "platform/serial_pty_peer.h"
#include "sim/sim_frame.h"
#include "tests/link/scripted_port.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <optional>
#include <random>

using namespace tarvok::link;
using tarvok::testing::Bytes;
using tarvok::testing::ScriptedPort;

namespace {

// The request poll() must write. replyToReads answers only a written request equal to this, and
// the pseudo-terminal test checks it byte for byte.
const Bytes kReadRequest{0x10, 0x02, 0x01, 0x00, 0x01, 0x00, 0x00, 0x96, 0x10, 0x03, 0x80, 0x58};

// A read reply frame carrying the given 150 data bytes. It is built with the simulator's frame
// encoder, so the link is tested against the controller side's codec.
Bytes readReply(const std::array<std::uint8_t, 150>& data)
{
    Bytes body(3 + data.size());
    body[0] = 0x00;
    body[1] = 0x01;
    body[2] = 0x81;
    std::copy(data.begin(), data.end(), body.begin() + 3);
    return tarvok::sim::encodeFrame(body);
}

// Distinct bytes per position (i*3 + salt, wrapping at 256), so a test can tell which reply filled
// the image; salt 7 gives byte 5 the value 22.
std::array<std::uint8_t, 150> patternData(std::uint8_t salt = 0)
{
    std::array<std::uint8_t, 150> d{};
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = static_cast<std::uint8_t>(i * 3 + salt);
    return d;
}

// A link on a scripted port whose clock moves with the link's sleeps.
class ScriptedLink : public ::testing::Test {
protected:
    // The link owns the port, and the fixture keeps a raw pointer to script it. Every sleep the
    // link takes counts as one look and moves the port's clock by the same amount, so timing needs
    // no real waiting.
    ScriptedLink()
    {
        auto p = std::make_unique<ScriptedPort>();
        port = p.get();
        link.emplace(image, std::move(p));
        link->setSleeper([this](int ms) {
            ++looks;
            port->advance(ms);
        });
        // Initial(7, ...) takes its device name from TARVOK_COM7, as PtyLink's port 8 takes it
        // from TARVOK_COM8.
        qputenv("TARVOK_COM7", "/scripted");
        EXPECT_EQ(link->Initial(7, 115200, QStringLiteral("open"), QStringLiteral("error")),
                  QStringLiteral("open"));
    }

    // Each read request gets this reply after delayMs (none when negative).
    void replyToReads(int delayMs, std::array<std::uint8_t, 150> data)
    {
        // Captured by value because the hook outlives this call. Writes other than the read
        // request get no answer.
        port->onWrite = [=](ScriptedPort& p, const Bytes& req) {
            if (req == kReadRequest && delayMs >= 0)
                p.arriveIn(delayMs, readReply(data));
        };
    }

    // One read exchange; looks is reset first so a test counts only this exchange.
    void poll()
    {
        looks = 0;
        link->Trans(1, 0, 1, 0, 0, 150);
    }

    ControllerImage image;
    ScriptedPort* port = nullptr;
    std::optional<ControllerLink> link;
    int looks = 0;
};

struct TimingCase {
    const char* name;
    int replyAfterMs; // < 0: never
    int looks;
    int exchangeError;
};

class ReplyTiming : public ScriptedLink, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(ReplyTiming, IsLookedForThreeTimesAHundredMillisecondsApart)
{
    replyToReads(GetParam().replyAfterMs, patternData());
    poll();
    EXPECT_EQ(looks, GetParam().looks);
    EXPECT_EQ(link->ExchangeError(), GetParam().exchangeError);
    EXPECT_EQ(image.snapshotTaken, GetParam().exchangeError == 0);
}

// A reply waiting at once is found on the first look, one at 150 ms on the second, and one at 250
// ms on the third. At 350 ms, or never, the three looks pass without it, so the result is 5 and no
// snapshot is taken.
INSTANTIATE_TEST_SUITE_P(ControllerLink, ReplyTiming,
                         ::testing::Values(TimingCase{"at_once", 0, 1, 0},
                                           TimingCase{"at_150ms", 150, 2, 0},
                                           TimingCase{"at_250ms", 250, 3, 0},
                                           TimingCase{"at_350ms", 350, 3, 5},
                                           TimingCase{"never", -1, 3, 5}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Bytes of the first request's reply that come late: a tail after the last
// look, or a whole reply after the exchange gave up on it. They must never
// spoil the reply to the next request.
struct LateBytesCase {
    const char* name;
    int headAtMs;   // the first 60 bytes of the first reply (< 0: sent whole at tailAtMs)
    int tailAtMs;   // the rest
    int gapMs;      // between the two exchanges
    int secondAtMs; // the second reply, after its request
    int firstError;
};

class LateBytes : public ScriptedLink, public ::testing::WithParamInterface<LateBytesCase> {};

TEST_P(LateBytes, NeverSpoilTheReplyToTheNextRequest)
{
    const LateBytesCase& c = GetParam();
    const Bytes whole = readReply(patternData());
    // The reply is split after 60 bytes, so the head alone is never a whole frame.
    const Bytes head(whole.begin(), whole.begin() + 60);
    const Bytes tail(whole.begin() + 60, whole.end());
    int request = 0;
    // The first request gets its reply in the way the case says; every later request gets a salt-7
    // reply after secondAtMs.
    port->onWrite = [&](ScriptedPort& p, const Bytes&) {
        if (++request == 1) {
            if (c.headAtMs >= 0) {
                p.arriveIn(c.headAtMs, head);
                p.arriveIn(c.tailAtMs, tail);
            } else {
                p.arriveIn(c.tailAtMs, whole);
            }
        } else {
            p.arriveIn(c.secondAtMs, readReply(patternData(7)));
        }
    };
    poll();
    EXPECT_EQ(link->ExchangeError(), c.firstError);
    // The gap moves the clock between the exchanges, so late bytes can already be waiting when the
    // second request goes out.
    port->advance(c.gapMs);
    poll();
    // The second exchange must take its own reply whole: result 0, salt-7 data in main, and
    // nothing left unread.
    EXPECT_EQ(link->ExchangeError(), 0);
    EXPECT_EQ(image.main[5], patternData(7)[5]);
    EXPECT_EQ(port->unread(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ControllerLink, LateBytes,
                         ::testing::Values(
                             // The tail comes while the next request waits, its reply behind it.
                             LateBytesCase{"tail_in_front_of_the_next_reply", 50, 350, 0, 0, 6},
                             // A whole reply too late for its exchange waits when the next request
                             // is sent.
                             LateBytesCase{"late_reply_waiting_before_the_next_request", -1, 350,
                                           100, 150, 5},
                             // A reply cut at the first look and completed by the second.
                             LateBytesCase{"rest_by_the_second_look", 50, 150, 0, 0, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

// 5000 bytes of 0x10 are more than any legal frame. The exchange ends with 6, and the whole
// backlog is dropped rather than left to mix with the next reply, so the next poll succeeds.
TEST_F(ScriptedLink, MoreWaitingThanAnyLegalFrameIsDroppedWhole)
{
    int request = 0;
    port->onWrite = [&](ScriptedPort& p, const Bytes&) {
        if (++request == 1)
            p.arriveIn(0, Bytes(5000, 0x10));
        else
            p.arriveIn(0, readReply(patternData()));
    };
    poll();
    EXPECT_EQ(link->ExchangeError(), 6);
    EXPECT_EQ(port->unread(), 0u);
    EXPECT_FALSE(image.snapshotTaken);
    poll();
    EXPECT_EQ(link->ExchangeError(), 0);
}

TEST_F(ScriptedLink, FrameNotWrittenWholeIsNoReplyAndTheReplyIsDiscarded)
{
    replyToReads(0, patternData());
    // The port accepts only 5 bytes of the 12-byte request. The link counts that as no reply after
    // one look and discards the answer that arrived anyway.
    port->writeLimit = 5;
    poll();
    EXPECT_EQ(link->ExchangeError(), 5);
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(port->unread(), 0u);
    EXPECT_FALSE(image.snapshotTaken);
}

TEST_F(ScriptedLink, WriteSendsTheTaskBlockAndGivesTheResultCode)
{
    // The payload is the ramp 0..29 with byte 0 then set to 16; the far end must get back exactly
    // this block.
    for (std::size_t i = 0; i < 30; ++i)
        link->taskBlock()[i] = static_cast<std::uint8_t>(i);
    link->taskBlock()[0] = 16;
    std::uint8_t code = 3;
    port->onWrite = [&](ScriptedPort& p, const Bytes&) {
        p.arriveIn(0, tarvok::sim::encodeFrame({0x00, 0x01, 0x82, code}));
    };
    // A write of 30 bytes at 150. ExchangeError becomes the result-code byte of the write reply,
    // here 3.
    link->Trans(1, 0, 2, 150, 0, 30);
    EXPECT_EQ(link->ExchangeError(), 3);

    // The controller's side must read back the payload and a good CRC.
    tarvok::sim::FrameReader reader;
    std::optional<tarvok::sim::ReceivedFrame> got;
    // Re-reads the written bytes as the controller would. The frame body must be the six request
    // numbers followed by the task block, with a good CRC.
    for (std::uint8_t b : port->written.at(0))
        if (auto f = reader.feed(b))
            got = f;
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->crcOk);
    Bytes expected{1, 0, 2, 150, 0, 30};
    expected.insert(expected.end(), link->taskBlock().begin(), link->taskBlock().end());
    EXPECT_EQ(got->body, expected);

    // Result code 0 passes through as success.
    code = 0;
    link->Trans(1, 0, 2, 150, 0, 30);
    EXPECT_EQ(link->ExchangeError(), 0);
    EXPECT_FALSE(image.snapshotTaken); // a write reply never fills the image
}

TEST_F(ScriptedLink, WriteBeyondTheTaskBlockIsNotSent)
{
    // 31 bytes would run past the 30-byte block, so nothing is sent and the result is 5.
    link->Trans(1, 0, 2, 150, 0, 31);
    EXPECT_EQ(link->ExchangeError(), 5);
    EXPECT_TRUE(port->written.empty());
}

TEST_F(ScriptedLink, WriteReplyToAReadIsJudgedByItsOwnKind)
{
    // A write-kind reply that arrives for a read gives its own code, 7, rather than a framing
    // error.
    port->onWrite = [](ScriptedPort& p, const Bytes&) {
        p.arriveIn(0, tarvok::sim::encodeFrame({0x00, 0x01, 0x82, 0x07}));
    };
    poll();
    EXPECT_EQ(link->ExchangeError(), 7);
    EXPECT_FALSE(image.snapshotTaken);
}

TEST_F(ScriptedLink, LineNoiseNeverFillsTheImageNorOverrunsABuffer)
{
    // A fixed seed makes the noisy exchanges the same on every run.
    std::mt19937 rng(20240611);
    Bytes noise;
    port->onWrite = [&](ScriptedPort& p, const Bytes&) { p.arriveIn(0, noise); };
    // Each of 3000 rounds sends 1 to 700 random bytes, roughly a third of them 0x10. No round may
    // be taken as a reply, and the line must be empty before the next round.
    for (int i = 0; i < 3000; ++i) {
        const std::size_t n = std::uniform_int_distribution<std::size_t>(1, 700)(rng);
        noise.assign(n, 0);
        for (auto& b : noise) // mostly DLEs, so undoubling is exercised hard
            b = static_cast<std::uint8_t>(rng() % 3 == 0 ? 0x10 : rng());
        // Framed like a reply often enough to get past the first checks.
        if (n >= 6 && rng() % 2) {
            noise[0] = 0x10;
            noise[1] = 0x02;
            noise[n - 4] = 0x10;
            noise[n - 3] = 0x03;
        }
        poll();
        // ASSERT stops at the first failing round and prints its index.
        ASSERT_NE(link->ExchangeError(), 0) << i;
        ASSERT_EQ(port->unread(), 0u);
    }
    EXPECT_FALSE(image.snapshotTaken);
}

TEST(ControllerLinkOpen, FailedOpenGivesTheErrorTextAndMinusOne)
{
    ControllerImage image;
    auto p = std::make_unique<ScriptedPort>();
    ScriptedPort* port = p.get();
    ControllerLink link(image, std::move(p));
    // A failed open returns the error text with " -1" appended and leaves PortOpen false. A second
    // Initial on the same link succeeds, passes the speed to the port, and closePort closes it
    // again.
    port->openResult = false;
    EXPECT_EQ(link.Initial(3, 9600, QStringLiteral("Порт открыт"), QStringLiteral("Ошибка порта")),
              QStringLiteral("Ошибка порта -1"));
    EXPECT_FALSE(link.PortOpen());
    port->openResult = true;
    EXPECT_EQ(link.Initial(3, 9600, QStringLiteral("Порт открыт"), QStringLiteral("Ошибка порта")),
              QStringLiteral("Порт открыт"));
    EXPECT_TRUE(link.PortOpen());
    EXPECT_EQ(port->lastSpeed, 9600);
    link.closePort();
    EXPECT_FALSE(link.PortOpen());
}

TEST(ControllerLinkOpen, LineTheDriverRefusesIsAnErrorNotAnOpenPort)
{
    ControllerImage image;
    auto p = std::make_unique<ScriptedPort>();
    ScriptedPort* port = p.get();
    ControllerLink link(image, std::move(p));
    // The port opens but its line settings are refused. Initial reports the same error text and
    // must also close the port it opened.
    port->lineResult = false;
    EXPECT_EQ(link.Initial(3, 9600, QStringLiteral("Порт открыт"), QStringLiteral("Ошибка порта")),
              QStringLiteral("Ошибка порта -1"));
    EXPECT_FALSE(link.PortOpen());
    EXPECT_FALSE(port->isOpen());
}

TEST_F(ScriptedLink, FailedReadIsNoReplyAndEndsTheLooks)
{
    replyToReads(0, patternData());
    // A failing read ends the exchange as no reply on the first look; image.main[1] stays 0 rather
    // than taking patternData's 3.
    port->readFails = true;
    poll();
    EXPECT_EQ(link->ExchangeError(), ExchangeNoReply);
    EXPECT_EQ(looks, 1); // not looked for again as if nothing had come yet
    EXPECT_EQ(image.main[1], 0);
}

// Image contents, filled through a real exchange.
class ImageFill : public ScriptedLink {
protected:
    // Answers the next poll at once with the given data and requires a good exchange.
    void pollWith(const std::array<std::uint8_t, 150>& data)
    {
        replyToReads(0, data);
        poll();
        ASSERT_EQ(link->ExchangeError(), 0);
    }
};

TEST_F(ImageFill, AlarmBytesAreCopiedWithTheMainBlock)
{
    // Six alarm bytes at data offset 83 land both in main and in alarmBytes. After this first poll
    // previousAlarmBytes is still all zero, and mode comes from data byte 148.
    auto d = patternData();
    const std::uint8_t alarms[6] = {0x80, 0, 0, 0, 0, 0};
    std::copy(std::begin(alarms), std::end(alarms), d.begin() + 83);
    pollWith(d);
    EXPECT_EQ(image.main[83], 0x80);
    EXPECT_EQ(image.alarmBytes, (std::array<std::uint8_t, 6>{0x80, 0, 0, 0, 0, 0}));
    EXPECT_EQ(image.previousAlarmBytes, (std::array<std::uint8_t, 6>{}));
    EXPECT_EQ(image.mode, d[148]);
}

TEST_F(ImageFill, DoserRecordAndSignedWeight)
{
    auto d = patternData();
    // Doser 1 is the eight bytes from offset 100, read little-endian: marker 5, setpoint 0x03E8 =
    // 1000, task 0x01F4 = 500, material 7, weight 0x07D0 = 2000.
    const std::uint8_t doser1[8] = {0x05, 0xE8, 0x03, 0xF4, 0x01, 0x07, 0xD0, 0x07};
    std::copy(std::begin(doser1), std::end(doser1), d.begin() + 100);
    // 0xFFFF at offset 36 reads as -1 signed and 65535 unsigned.
    d[36] = 0xFF;
    d[37] = 0xFF;
    pollWith(d);
    const DoserRecord& r = image.dosers[0];
    EXPECT_EQ(r.marker(), 5);
    EXPECT_EQ(r.setpoint(), 1000);
    EXPECT_EQ(r.task(), 500);
    EXPECT_EQ(r.material(), 7);
    EXPECT_EQ(r.weight(), 2000);
    EXPECT_EQ(image.s16(36), -1);
    EXPECT_EQ(image.u16(36), 0xFFFF);
    // Doser 6 ends at data byte 147; byte 149 is not kept anywhere.
    EXPECT_EQ(image.dosers[5].bytes[7], d[147]);
}

TEST_F(ImageFill, TaskSnapshotIsTakenFromTheFirstReadOnly)
{
    // Two polls with different salts. The snapshot must hold the first reply's bytes (byte 33,
    // then 2..19, then 90..99, then a zero), while main follows the second reply.
    const auto first = patternData(1);
    pollWith(first);
    pollWith(patternData(2));
    EXPECT_EQ(image.taskSnapshot[0], first[33]);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(image.taskSnapshot[1 + i], first[2 + i]) << i;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(image.taskSnapshot[19 + i], first[90 + i]) << i;
    EXPECT_EQ(image.taskSnapshot[29], 0);
    EXPECT_EQ(image.main[33], patternData(2)[33]);
}

TEST_F(ImageFill, MalformedReplyAfterAGoodOneChangesNothing)
{
    pollWith(patternData(1));
    const ControllerImage good = image;
    Bytes bad = readReply(patternData(9));
    // Flipping the last byte spoils the frame's check, so the result is 6 and every part of the
    // image keeps the first poll's values.
    bad[bad.size() - 1] ^= 0xFF;
    port->onWrite = [&](ScriptedPort& p, const Bytes&) { p.arriveIn(0, bad); };
    poll();
    EXPECT_EQ(link->ExchangeError(), 6);
    EXPECT_EQ(image.main, good.main);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(image.dosers[k].bytes, good.dosers[k].bytes);
    EXPECT_EQ(image.mode, good.mode);
    EXPECT_EQ(image.alarmBytes, good.alarmBytes);
    EXPECT_EQ(image.taskSnapshot, good.taskSnapshot);
}

// The same exchange over a real pseudo-terminal, with the peer scripted at
// each of the link's looks.
class PtyLink : public ::testing::Test {
protected:
    // A real PosixSerialPort on the slave side of a pseudo-terminal. The sleeper moves no clock
    // here; it passes the look's number to onLook, so the peer can act between looks.
    PtyLink()
    {
        auto p = std::make_unique<tarvok::platform::PosixSerialPort>();
        port = p.get();
        link.emplace(image, std::move(p));
        link->setSleeper([this](int) { onLook(++looks); });
        qputenv("TARVOK_COM8", peer.slavePath().toLocal8Bit());
    }

    void open()
    {
        ASSERT_TRUE(peer.isOpen());
        ASSERT_EQ(link->Initial(8, 115200, QStringLiteral("open"), QStringLiteral("error")),
                  QStringLiteral("open"));
    }

    // Sends bytes to the link and waits until its side has them queued.
    void deliver(const Bytes& bytes, std::size_t expectWaiting)
    {
        peer.send(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size())));
        // Waits up to about two seconds, 1 ms at a time, for the bytes to cross the
        // pseudo-terminal, so the look that follows sees all of them.
        for (int i = 0; i < 2000 && port->bytesWaiting() < expectWaiting; ++i)
            QThread::usleep(1000);
        ASSERT_EQ(port->bytesWaiting(), expectWaiting);
    }

    QByteArray request()
    {
        // The request is 12 bytes; taking all of it leaves the peer empty for the next exchange.
        peer.waitFor(12);
        return peer.takeAll();
    }

    void exchange()
    {
        looks = 0;
        link->Trans(1, 0, 1, 0, 0, 150);
    }

    std::function<void(int look)> onLook = [](int) {};
    tarvok::platform::PtyPeer peer;
    ControllerImage image;
    tarvok::platform::PosixSerialPort* port = nullptr;
    std::optional<ControllerLink> link;
    int looks = 0;
};

TEST_F(PtyLink, ReplyAtOnceAndAtTheSecondLook)
{
    open();
    const Bytes reply = readReply(patternData());
    // The same link serves two exchanges, with the reply at look 1 and then at look 2. The count
    // of looks must equal that number.
    for (int replyLook : {1, 2}) {
        SCOPED_TRACE(replyLook);
        onLook = [&](int look) {
            if (look == 1) {
                EXPECT_EQ(request(),
                          QByteArray(reinterpret_cast<const char*>(kReadRequest.data()), 12));
            }
            if (look == replyLook)
                deliver(reply, reply.size());
        };
        exchange();
        EXPECT_EQ(looks, replyLook);
        EXPECT_EQ(link->ExchangeError(), 0);
        EXPECT_EQ(image.main[10], patternData()[10]);
    }
}

TEST_F(PtyLink, NoReplyAndCutReply)
{
    open();
    // Nothing comes from the peer: three looks, result 5.
    exchange();
    EXPECT_EQ(looks, 3);
    EXPECT_EQ(link->ExchangeError(), 5);

    const Bytes whole = readReply(patternData());
    const Bytes head(whole.begin(), whole.begin() + 100);
    const Bytes tail(whole.begin() + 100, whole.end());
    // Only the first 100 bytes arrive, giving a cut reply and result 6.
    onLook = [&](int look) {
        if (look == 1)
            deliver(head, head.size());
    };
    exchange();
    EXPECT_EQ(link->ExchangeError(), 6);

    // The tail lands in front of the next reply, which is still taken.
    onLook = [&](int look) {
        if (look == 1) {
            deliver(tail, tail.size());
            // Both are queued before the first look reads, so the expected count is their sum.
            deliver(whole, tail.size() + whole.size());
        }
    };
    exchange();
    EXPECT_EQ(link->ExchangeError(), 0);
    EXPECT_EQ(port->bytesWaiting(), 0u);
    EXPECT_TRUE(image.snapshotTaken);
}

TEST_F(PtyLink, BytesWaitingAtOpenAreDiscarded)
{
    // A previous holder of the port was killed with a reply unread; another
    // holder of the device (the far end's own handle) keeps it queued.
    QFile holder(peer.slavePath());
    // The holder keeps the slave open, so what the previous port leaves unread stays queued after
    // that port closes.
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    auto previous = std::make_unique<tarvok::platform::PosixSerialPort>();
    ASSERT_TRUE(previous->open(peer.slavePath()));
    const Bytes old = readReply(patternData(3));
    peer.send(
        QByteArray(reinterpret_cast<const char*>(old.data()), static_cast<qsizetype>(old.size())));
    for (int i = 0; i < 2000 && previous->bytesWaiting() < old.size(); ++i)
        QThread::usleep(1000);
    ASSERT_EQ(previous->bytesWaiting(), old.size());
    previous.reset();

    open();
    const Bytes reply = readReply(patternData(9));
    // The fresh reply comes only at look 2. Two looks and salt-9 data in main show that the stale
    // salt-3 reply was dropped at open.
    onLook = [&](int look) {
        if (look == 2)
            deliver(reply, reply.size());
    };
    exchange();
    EXPECT_EQ(link->ExchangeError(), 0);
    EXPECT_EQ(looks, 2);
    EXPECT_EQ(image.main[10], patternData(9)[10]);
}

TEST_F(PtyLink, VanishedDeviceClosesThePortAndIsReopenedWhenItComesBack)
{
    // The port is named by a link that is pointed at a new device later, as
    // udev does for a replugged adapter.
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("ttyPLC"));
    ASSERT_TRUE(QFile::link(peer.slavePath(), device));
    qputenv("TARVOK_COM8", device.toLocal8Bit());
    open();
    // A short reopen interval keeps the waits below at 60 ms.
    link->setReopenInterval(std::chrono::milliseconds(50));

    peer.closeMaster();
    // udev takes the link away with the device. Left behind, it would name
    // a pseudo-terminal number that another process may be given meanwhile.
    ASSERT_TRUE(QFile::remove(device));
    // The exchange on the vanished device ends as no reply after three looks. The link closes the
    // port and marks the device gone.
    exchange();
    EXPECT_EQ(link->ExchangeError(), 5);
    EXPECT_EQ(looks, 3);
    EXPECT_FALSE(link->PortOpen());
    EXPECT_TRUE(link->deviceGone());
    // Not yet back: reopening fails and is not tried again at once.
    QThread::msleep(60);
    EXPECT_FALSE(link->reopenIfGone());
    EXPECT_FALSE(link->reopenIfGone());

    tarvok::platform::PtyPeer back;
    // The same link path now names a new pseudo-terminal. After another interval the reopen
    // succeeds and clears deviceGone.
    ASSERT_TRUE(QFile::link(back.slavePath(), device));
    QThread::msleep(60);
    ASSERT_TRUE(link->reopenIfGone());
    EXPECT_TRUE(link->PortOpen());
    EXPECT_FALSE(link->deviceGone());

    const Bytes reply = readReply(patternData(4));
    onLook = [&](int look) {
        if (look == 1) {
            // Sent straight from the new peer, then waits until the port has the whole reply
            // queued.
            back.send(QByteArray(reinterpret_cast<const char*>(reply.data()),
                                 static_cast<qsizetype>(reply.size())));
            for (int i = 0; i < 2000 && port->bytesWaiting() < reply.size(); ++i)
                QThread::usleep(1000);
        }
    };
    exchange();
    EXPECT_EQ(link->ExchangeError(), 0);

    // Closing the port for good ends the reopening too.
    link->closePort();
    EXPECT_FALSE(link->reopenIfGone());
    EXPECT_FALSE(link->PortOpen());
}

} // namespace
