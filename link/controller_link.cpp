// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "link/controller_link.h"

#include "platform/paths.h"

#include <QThread>

namespace tarvok::link {

ControllerLink::ControllerLink(ControllerImage& image, std::unique_ptr<platform::SerialPort> port)
    : image_(image), port_(std::move(port)),
      sleep_([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); })
{
}

ControllerLink::~ControllerLink()
{
    closePort();
}

void ControllerLink::setSleeper(Sleeper sleeper)
{
    std::lock_guard lock(exchange_);
    sleep_ = std::move(sleeper);
}

QString ControllerLink::Initial(int port, int speed, const QString& openText,
                                const QString& errorText)
{
    std::lock_guard lock(exchange_);
    portOpen_ = false;
    gone_ = false;
    port_->close();
    portNumber_ = port;
    speed_ = speed;
    if (!port_->open(platform::comDevicePath(port)))
        return errorText + QStringLiteral(" -1");
    port_->discardInput();
    // A line the driver would not set up talks at a speed or framing the
    // controller does not: an error, not an open port.
    if (!port_->setLine(speed)) {
        port_->close();
        return errorText + QStringLiteral(" -1");
    }
    portOpen_ = true;
    return openText;
}

void ControllerLink::closePort()
{
    std::lock_guard lock(exchange_);
    port_->close();
    portOpen_ = false;
    gone_ = false;
}

void ControllerLink::setReopenInterval(std::chrono::milliseconds interval)
{
    std::lock_guard lock(exchange_);
    reopenInterval_ = interval;
}

void ControllerLink::noteDeviceGone()
{
    // The handle of a vanished device never works again, even when a device
    // comes back under the same name: only a new open reaches it.
    port_->close();
    portOpen_ = false;
    gone_ = true;
    lastReopen_ = std::chrono::steady_clock::now();
}

bool ControllerLink::reopenIfGone()
{
    std::lock_guard lock(exchange_);
    if (!gone_)
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastReopen_ < reopenInterval_)
        return false;
    lastReopen_ = now;
    if (!port_->open(platform::comDevicePath(portNumber_)))
        return false;
    if (!port_->setLine(speed_)) {
        port_->close();
        return false;
    }
    port_->discardInput();
    gone_ = false;
    portOpen_ = true;
    return true;
}

void ControllerLink::Trans(std::uint8_t dest, std::uint8_t src, std::uint8_t func,
                           std::uint8_t startLo, std::uint8_t startHi, std::uint16_t count)
{
    std::lock_guard lock(exchange_);
    raw_.fill(0);
    exchangeError_ = ExchangeOk;

    std::span<const std::uint8_t> data;
    if (func == FuncWrite) {
        if (count > taskBlock_.size()) {
            exchangeError_ = ExchangeNoReply;
            return;
        }
        data = std::span<const std::uint8_t>(taskBlock_.data(), count);
    }
    const std::vector<std::uint8_t> frame =
        buildFrame(buildPayload(dest, src, func, startLo, startHi, count, data));

    // A late or partial answer to an earlier request is never the answer to
    // this one.
    port_->discardInput();
    const long written = port_->write(frame.data(), frame.size());
    if (written < static_cast<long>(frame.size()))
        exchangeError_ = ExchangeNoReply;

    std::size_t got = 0;
    bool over = false;
    for (int look = 0; look < Looks && !over; ++look) {
        sleep_(LookIntervalMs);
        const std::size_t waiting = port_->bytesWaiting();
        if (waiting == 0)
            continue;
        if (exchangeError_ == ExchangeNoReply) {
            drain(waiting);
            over = true;
        } else if (got + waiting > raw_.size()) {
            // No legal reply is this long; whatever it is, it must not stay
            // in front of the next reply.
            drain(waiting);
            exchangeError_ = ExchangeMalformed;
            over = true;
        } else {
            const long n = port_->read(raw_.data() + got, waiting);
            if (n < 0) {
                // A failed read is a lost answer, not one still on its way.
                exchangeError_ = ExchangeNoReply;
                over = true;
            } else {
                got += static_cast<std::size_t>(n);
                over = Receive(dest, src, got);
            }
        }
    }
    if (!over)
        exchangeError_ = got == 0 ? ExchangeNoReply : ExchangeMalformed;
    if (port_->deviceGone())
        noteDeviceGone();
}

namespace {

// True when raw ends the way a frame ends: DLE ETX and two CRC bytes, the DLE
// not being the second half of a doubled data byte.
bool endsLikeAFrame(std::span<const std::uint8_t> raw)
{
    const std::size_t n = raw.size();
    if (n < 6 || raw[n - 4] != DLE || raw[n - 3] != ETX)
        return false;
    std::size_t run = 0;
    for (std::size_t i = n - 4; i > 0 && raw[i] == DLE; --i)
        ++run;
    return run % 2 == 1;
}

} // namespace

bool ControllerLink::Receive(std::uint8_t dest, std::uint8_t src, std::size_t got)
{
    const std::span<const std::uint8_t> raw(raw_.data(), got);
    // Usually the reply starts at 0; after the tail of a reply cut short it
    // starts at a later DLE STX. The CRC tells a real start from data.
    for (std::size_t at = 0; at + 1 < got; ++at) {
        if (raw[at] != DLE || raw[at + 1] != STX)
            continue;
        const Reply reply = parseReply(raw.subspan(at), dest, src);
        if (reply.exchangeError == ExchangeMalformed)
            continue;
        exchangeError_ = reply.exchangeError;
        if (reply.isReadData)
            image_.fill(reply.data.data());
        return true;
    }
    exchangeError_ = ExchangeMalformed;
    return endsLikeAFrame(raw);
}

void ControllerLink::drain(std::size_t waiting)
{
    std::array<std::uint8_t, 256> sink;
    while (waiting > 0) {
        const long got = port_->read(sink.data(), std::min(waiting, sink.size()));
        if (got <= 0)
            break;
        waiting -= std::min(waiting, static_cast<std::size_t>(got));
    }
}

} // namespace tarvok::link
