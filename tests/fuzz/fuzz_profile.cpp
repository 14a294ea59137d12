// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
//
// A settings or language file from outside: decoded, looked up key by key
// the way the settings loader and the windows' text loaders do, then written
// to and read back.

#include "app/language.h"
#include "app/settings_file.h"
#include "platform/profile.h"
#include "tests/fuzz/require.h"
#include "tests/fuzz/scratch_file.h"

#include <QByteArray>
#include <QStringList>

#include <cstdlib>

namespace {

namespace platform = tarvok::platform;

void requireShort(const QString& value)
{
    FUZZ_REQUIRE(value.size() <= platform::MaxValueLength);
}

// Section and key names as the input itself spells them, so lookups also hit
// what the fuzzer invents and not only the names the program knows.
QStringList namesIn(const QString& text, QChar open, QChar close)
{
    QStringList out;
    for (const QString& line : text.split(u'\n')) {
        const qsizetype a = line.indexOf(open);
        const qsizetype b = line.indexOf(close, a + 1);
        if (a >= 0 && b > a)
            out.append(line.mid(a + 1, b - a - 1));
        if (out.size() == 8)
            break;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = platform::decodeProfileText(bytes);
    // Valid UTF-8 decodes without a replacement, and 1251 leaves only its one
    // unassigned byte without a letter.
    FUZZ_REQUIRE(!text.contains(QChar::ReplacementCharacter) || bytes.contains("\xef\xbf\xbd") ||
                 bytes.contains('\x98'));

    static const QString path = tarvok::fuzzing::scratchPath(QStringLiteral(".ini"));
    if (!tarvok::fuzzing::writeScratch(path, data, size))
        return 0;

    tarvok::app::Settings settings;
    tarvok::app::readSettings(path, settings,
                              [](const QString& message) { requireShort(message); });
    const tarvok::app::MainLanguage language = tarvok::app::loadMainLanguage(path);
    for (const auto& [name, caption] : language.captions)
        requireShort(caption);
    requireShort(language.windowName);

    const platform::ProfileFile profile(path);
    QStringList sections = namesIn(text, u'[', u']');
    sections << QStringLiteral("Data") << QStringLiteral("Main") << QStringLiteral("Mnemo");
    // Key names: what the first lines hold before their '='.
    QStringList keys;
    for (const QString& line : text.split(u'\n').mid(0, 8))
        keys.append(line.section(u'=', 0, 0));
    for (const QString& section : sections) {
        for (const QString& key : keys) {
            const QString value = profile.value(section, key, QStringLiteral("\x01"));
            requireShort(value);
            // The one-key reader reads the file each time: the first keys suffice.
            if (&section == &sections.first() && &key - keys.data() < 3)
                FUZZ_REQUIRE(value == platform::readProfileString(path, section, key,
                                                                  QStringLiteral("\x01")));
        }
    }

    // A key written into any file reads back as written.
    const QString written = QStringLiteral("Пример 42");
    if (platform::writeProfileString(path, QStringLiteral("Fuzz"), QStringLiteral("Key"), written))
        FUZZ_REQUIRE(platform::readProfileString(path, QStringLiteral("Fuzz"),
                                                 QStringLiteral("Key"), QString()) == written);
    return 0;
}
