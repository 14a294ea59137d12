// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QString>
#include <atomic>

namespace tarvok::app {

// What a setting is when the settings file does not give it: COM1,
// 115200 bit/s, a 500 ms pause, 45 days of daily files, no language file.
namespace defaults {
inline constexpr int ComPort = 1;
inline constexpr int MaxArhDay = 45;
inline constexpr int ComSpeed = 115200;
inline constexpr int DelayTime = 500;
} // namespace defaults

// The five operating settings, as held in memory between start and close.
// The numeric ones are read by the poll thread while the settings dialog may
// change them on the window thread, so each is one atomic word.
// Language is touched on the window thread only.
struct Settings {
    std::atomic<int> ComPort{defaults::ComPort};
    std::atomic<int> MaxArhDay{defaults::MaxArhDay};
    std::atomic<int> ComSpeed{defaults::ComSpeed};
    std::atomic<int> DelayTime{defaults::DelayTime};
    QString Language;
};

} // namespace tarvok::app
