// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/options_apply.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace tarvok::app {

// The list is built once, on the first call, and every later call returns that same list; an
// entry's position is its dialog item number, so 9600 is item 6 and 115200 is item 12.
const QStringList& comSpeedItems()
{
    static const QStringList items{
        QStringLiteral("110"),    QStringLiteral("300"),    QStringLiteral("600"),
        QStringLiteral("1200"),   QStringLiteral("2400"),   QStringLiteral("4800"),
        QStringLiteral("9600"),   QStringLiteral("14400"),  QStringLiteral("19200"),
        QStringLiteral("38400"),  QStringLiteral("56000"),  QStringLiteral("57600"),
        QStringLiteral("115200"), QStringLiteral("128000"), QStringLiteral("256000")};
    return items;
}

int comPortItem(int comPort)
{
    if (comPort < 1)
        return -1;
    // A value of 7 is capped to 4 and shows as item 3, the same as COM4; a value of 2 shows as
    // item 1.
    return std::min(comPort, 4) - 1;
}

int comSpeedItem(int comSpeed)
{
    // The lookup compares decimal text: 115200 becomes "115200" and is found at item 12, while
    // 115201 is not in the list.
    return static_cast<int>(comSpeedItems().indexOf(QString::number(comSpeed)));
}

int readNumberField(const QString& text, int minimum)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // No range check is done here: "-5" with a minimum of 1 returns -5, and "abc" returns 1.
    return ok ? value : minimum;
}

int clampNumberField(int value, int minimum, int maximum)
{
    // std::clamp needs minimum <= maximum; with 0 and 9999, a value of 12000 becomes 9999.
    return std::clamp(value, minimum, maximum);
}

void applyOptions(Settings& settings, const OptionsChoice& choice)
{
    // This is the inverse of comPortItem(): item 0 is stored as ComPort 1.
    if (choice.comItem >= 0)
        settings.ComPort = choice.comItem + 1;
    settings.MaxArhDay = choice.maxArhDay;
    bool ok = false;
    // An empty or non-numeric speedText fails toInt, so ComSpeed keeps its old value.
    const int speed = choice.speedText.toInt(&ok);
    if (ok)
        settings.ComSpeed = speed;
    // Each field is a separate atomic store, so a reader on another thread can see some fields new
    // and others still old.
    settings.DelayTime = choice.delayTime;
}

PortControl::Opened reopenPort(PortControl& port, const Settings& settings)
{
    // The hold is kept in a named local so that it lives until the function returns; an unnamed
    // temporary would be released at once.
    const auto hold = port.holdPolling();
    port.closePort();
    return port.openPort(settings.ComPort, settings.ComSpeed);
}

void reopenPortLater(PortControl& port, const Settings& settings, const Scheduler& schedule,
                     std::function<void(const PortControl::Opened&)> done)
{
    // Port and settings are captured by reference, so the values read are those current when the
    // timer fires, not when it was scheduled.
    schedule(ReopenDelayMs, [&port, &settings, done = std::move(done)] {
        const PortControl::Opened opened = reopenPort(port, settings);
        if (done)
            done(opened);
    });
}

Scheduler timerScheduler(QObject* context)
{
    // The QPointer becomes null once context is destroyed; passing guard.data() to singleShot also
    // makes Qt drop the call if context dies during the delay.
    return [guard = QPointer<QObject>(context)](int ms, std::function<void()> then) {
        if (!guard)
            return;
        QTimer::singleShot(ms, guard.data(), std::move(then));
    };
}

} // namespace tarvok::app
