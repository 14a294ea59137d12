// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "platform/serial_port.h"

namespace tarvok::platform {

// A tty (real port, USB adapter or pseudo-terminal) in raw mode. Reads never
// block; a device that has gone away makes write() and read() return -1 and
// bytesWaiting() 0, so the caller sees an exchange without reply, and
// deviceGone() tells it that reopening is the only way back.
class PosixSerialPort final : public SerialPort {
public:
    PosixSerialPort() = default;
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    bool open(const QString& devicePath) override;
    bool isOpen() const override { return fd_ >= 0; }
    bool setLine(int speed) override;
    long write(const std::uint8_t* data, std::size_t count) override;
    std::size_t bytesWaiting() override;
    long read(std::uint8_t* buffer, std::size_t count) override;
    void discardInput() override;
    bool deviceGone() const override { return gone_; }
    void close() override;

    // The output speed the driver reports now, in bit/s; -1 when closed or
    // unknown.
    int speed() const;

private:
    // Notes an errno that means the device itself has gone away.
    void noteFailure(int error);

    int fd_ = -1;
    bool gone_ = false;
};

} // namespace tarvok::platform
