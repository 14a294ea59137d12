// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "link/controller_image.h"
#include "link/frame_codec.h"
#include "platform/serial_port.h"

#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvok::link {

// The serial part of the data module: opens the port, runs one request /
// reply exchange at a time and fills the controller image from good read
// replies.
//
// Exchanges are meant to be kept apart by the callers (the task transfer and
// the settings dialog hold the poll thread first). An internal mutex makes
// Initial, closePort and Trans exclusive as a second guard, so a caller that
// forgets cannot interleave two exchanges on the line; it would only wait.
class ControllerLink {
public:
    // Called for each of the three looks for a reply; the default really
    // sleeps. Tests put a scripted peer behind it.
    using Sleeper = std::function<void(int milliseconds)>;

    static constexpr int LookIntervalMs = 100;
    static constexpr int Looks = 3;
    // How often a port whose device went away is opened again.
    static constexpr int ReopenIntervalMs = 2000;

    explicit ControllerLink(ControllerImage& image, std::unique_ptr<platform::SerialPort> port =
                                                        platform::makeSerialPort());
    ~ControllerLink();
    ControllerLink(const ControllerLink&) = delete;
    ControllerLink& operator=(const ControllerLink&) = delete;

    void setSleeper(Sleeper sleeper);

    // Opens "COM" + port (platform::comDevicePath) after closing any port
    // still open, sets the line, and returns the message for the status
    // panel: openText, or errorText + " -1" when the device did not open.
    QString Initial(int port, int speed, const QString& openText, const QString& errorText);
    // Closes the port for good: no reopen follows until the next Initial.
    void closePort();

    // When an exchange finds the device gone (unplugged, hung up), the port
    // is closed and PortOpen() turns false. This opens the same port again,
    // at most once per reopen interval, and is meant to be called between
    // poll steps. True when the port was opened again by this call.
    bool reopenIfGone();
    bool deviceGone() const { return gone_.load(); }
    // Tests shorten the reopen interval; the default is ReopenIntervalMs.
    void setReopenInterval(std::chrono::milliseconds interval);

    bool PortOpen() const { return portOpen_.load(); }
    int ExchangeError() const { return exchangeError_.load(); }

    // One complete exchange; the outcome is in ExchangeError() afterwards.
    // A good read reply fills the image. For a write (func 2) the count data
    // bytes come from the task block; a count beyond the task block is not
    // sent and gives 5.
    //
    // Whatever waits before the request is sent is thrown away. A reply that
    // is still incomplete at a look is looked for again at the next one, and
    // bytes in front of a complete reply (the tail of an earlier reply cut
    // short) do not spoil it: the frame that ends what was received is
    // judged. A frame that is complete but bad ends the exchange at once.
    void Trans(std::uint8_t dest, std::uint8_t src, std::uint8_t func, std::uint8_t startLo,
               std::uint8_t startHi, std::uint16_t count);

    // Filled by the task transfer before its write (with the poll thread
    // held).
    TaskBlock& taskBlock() { return taskBlock_; }

    ControllerImage& image() { return image_; }

private:
    // Judges the got bytes received so far; true when the exchange is over
    // (a frame whose end has arrived, good or not).
    bool Receive(std::uint8_t dest, std::uint8_t src, std::size_t got);
    void drain(std::size_t waiting);
    void noteDeviceGone();

    ControllerImage& image_;
    std::unique_ptr<platform::SerialPort> port_;
    Sleeper sleep_;
    // Guards the port, raw_, the task block while it is sent, and the reopen
    // bookkeeping below: an exchange, an open or close and a reopen never
    // overlap, whichever thread (poll or window) runs them.
    std::mutex exchange_;
    std::atomic<bool> portOpen_{false};
    std::atomic<int> exchangeError_{0};
    // Guarded by exchange_: the port to reopen after the device went away.
    int portNumber_ = 0;
    int speed_ = 0;
    std::chrono::steady_clock::time_point lastReopen_{};
    std::chrono::milliseconds reopenInterval_{ReopenIntervalMs};
    std::atomic<bool> gone_{false};
    TaskBlock taskBlock_{};
    // Room for the tail of a cut reply followed by a whole reply.
    std::array<std::uint8_t, 2 * MaxFrameSize> raw_{};
};

} // namespace tarvok::link
