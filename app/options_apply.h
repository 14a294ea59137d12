// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "app/settings.h"

#include "link/poll_hold.h"

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace tarvok::app {

// The line speeds offered by the settings dialog, in the order shown.
const QStringList& comSpeedItems();

// The port item shown for a ComPort value: 0..3, a number above 4 shows the
// last port, below 1 none (-1).
int comPortItem(int comPort);

// The speed item equal to comSpeed, or -1 when the speed is not offered.
int comSpeedItem(int comSpeed);

// Reading a number field of the dialog: digits with an optional sign, text
// that is no number reads as the lower limit. Bringing into range is what
// leaving the field does, not reading it.
int readNumberField(const QString& text, int minimum);
int clampNumberField(int value, int minimum, int maximum);

// The dialog's own values for its two number fields, shown until the
// settings are copied in when it activates. They are the dialog's design
// values, not the settings defaults of app/settings.h: the archive field
// starts at 2, not 45.
inline constexpr int BuiltInDelayTime = 500;
inline constexpr int BuiltInMaxArhDay = 2;

// What the dialog holds when it is applied.
struct OptionsChoice {
    int comItem = -1; // -1: no port selected
    int maxArhDay = BuiltInMaxArhDay;
    QString speedText; // empty: no speed selected
    int delayTime = BuiltInDelayTime;
};

// Writes ComPort, MaxArhDay, ComSpeed, DelayTime in that order. With no
// port or no speed selected (a settings file holding a value the dialog
// cannot show) that setting keeps its value instead of becoming 0 or
// failing half-way.
void applyOptions(Settings& settings, const OptionsChoice& choice);

// The port as the main window closes and reopens it after the dialog.
struct PortControl {
    virtual ~PortControl() = default;
    // Holds the poll thread between two steps, never inside an exchange,
    // until the returned hold is released.
    virtual link::PollHold holdPolling() = 0;
    virtual void closePort() = 0;
    struct Opened {
        QString message; // the port-open text, or the error text, a blank and "-1"
        bool ok = false;
    };
    virtual Opened openPort(int comPort, int comSpeed) = 0;
};

inline constexpr int ReopenDelayMs = 600;

// Hold, close, open with the settings as they are now, release. Polling is
// resumed also when the open fails or anything throws (which propagates).
PortControl::Opened reopenPort(PortControl& port, const Settings& settings);

// Runs a continuation after a delay without blocking the caller.
using Scheduler = std::function<void(int ms, std::function<void()> then)>;

// The after-apply sequence: after ReopenDelayMs, reopenPort() then done()
// with the result (the main window shows the message in
// colours::StatusTextAfterReopen when ok, red otherwise). Runs also when
// nothing was changed. The caller keeps port and settings alive until done()
// has run.
void reopenPortLater(PortControl& port, const Settings& settings, const Scheduler& schedule,
                     std::function<void(const PortControl::Opened&)> done);

// The application's scheduler: a single-shot timer on the window thread, so
// the poll thread's follow-up keeps running during the delay. Nothing runs
// if context is gone by then.
Scheduler timerScheduler(QObject* context);

} // namespace tarvok::app
