// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/settings_file.h"

#include "platform/profile.h"

#include <array>
#include <limits>

namespace tarvok::app {
namespace {

// Ties a file key to the Settings atomic it fills and the value used when the key is absent; the
// pointer to member lets a single loop read or write all four keys.
struct IntegerKey {
    const char16_t* name;
    std::atomic<int> Settings::*field;
    int defaultValue;
};

// The order is the file's contract: it decides which message comes first
// when several values are broken.
const std::array<IntegerKey, 4> integerKeys{{
    {u"ComPort", &Settings::ComPort, defaults::ComPort},
    {u"MaxArhDay", &Settings::MaxArhDay, defaults::MaxArhDay},
    {u"ComSpeed", &Settings::ComSpeed, defaults::ComSpeed},
    {u"DelayTime", &Settings::DelayTime, defaults::DelayTime},
}};

QString section()
{
    return settingsSection();
}

} // namespace

QString settingsSection()
{
    return QStringLiteral("Data");
}

QString invalidIntegerMessage(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

std::optional<int> parseDecimal(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    // At most one leading sign is accepted, followed by digits only; whitespace anywhere makes the
    // text invalid.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // An empty text, or a sign on its own such as "+", is rejected here.
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // The bound is INT_MAX + 1 so that "-2147483648" passes the loop and becomes INT_MIN after
        // negation; stopping here also keeps a long digit string from overflowing qint64.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // This catches "+2147483648", which passes the loop but does not fit in an int.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

void readSettings(const QString& file, Settings& settings, const MessageReporter& report)
{
    const platform::ProfileFile profile(file);
    for (const IntegerKey& key : integerKeys) {
        // A missing key yields the default's own text, which always parses, so only a key that is
        // present and broken is reported.
        const QString text = profile.value(section(), QString::fromUtf16(key.name),
                                           QString::number(key.defaultValue));
        const std::optional<int> value = parseDecimal(text);
        if (!value && report)
            report(invalidIntegerMessage(text));
        (settings.*key.field).store(value.value_or(key.defaultValue));
    }
    // Language is not validated; a missing key gives an empty string.
    settings.Language = profile.value(section(), QStringLiteral("Language"), QString());
}

std::optional<QString> writeSettings(const QString& file, const Settings& settings)
{
    for (const IntegerKey& key : integerKeys) {
        const QString text = QString::number((settings.*key.field).load());
        // Writing stops at the first failure; keys already written stay changed in the file.
        if (!platform::writeProfileString(file, section(), QString::fromUtf16(key.name), text))
            return platform::profileWriteError(file);
    }
    if (!platform::writeProfileString(file, section(), QStringLiteral("Language"),
                                      settings.Language))
        return platform::profileWriteError(file);
    return std::nullopt;
}

} // namespace tarvok::app
