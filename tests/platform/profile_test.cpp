// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvok::platform {
namespace {

// Tests readProfileString, writeProfileString and profileWriteError on INI-style files in a
// temporary directory. Each test writes raw bytes with writeBytes and calls the function under
// test through the fixture's path(). It then compares either the returned string or the file's
// bytes, read back with readBytes. Parameterised tables cover section and key matching, blank
// trimming, line endings, encodings and where new keys or sections land. The plain tests cover
// missing paths, non-regular or oversized files, the value length cap and refused writes.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as the marker "<missing>", so a byte comparison fails
    // visibly instead of matching an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An ASSERT in a void helper only returns from writeBytes, and the calling test keeps running,
    // so a failed write shows up as a later mismatch.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class ProfileFile : public ::testing::Test {
protected:
    // Every name resolves inside the fixture's own QTemporaryDir, which is removed with the
    // fixture, so no two tests share files.
    QString path(const char* name = "p.ini") const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
};

struct ReadCase {
    const char* name;
    QByteArray content;
    const char* section;
    const char* key;
    const char* expected; // with default "DEF"
};

// Gives gtest a short printable form of a case for failure messages instead of its raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProfileRead : public ProfileFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileRead, FindsValueByTheMatchingRules)
{
    const ReadCase& c = GetParam();
    // The file is written fresh for each parameter, and the default DEF tells a missed key apart
    // from an empty value.
    writeBytes(path(), c.content);
    EXPECT_EQ(readProfileString(path(), QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                QStringLiteral("DEF")),
              QString::fromUtf8(c.expected));
}

// Cases as content, section, key, expected. Matching ignores case and blanks around names, and the
// first of two equal keys wins. Text after the first '=' is the value. Keys outside the asked
// section or behind ';' never match, and both UTF-8 and single-byte text decode.
INSTANTIATE_TEST_SUITE_P(
    Contents, ProfileRead,
    ::testing::Values(
        ReadCase{"exact", "[Data]\nComPort=3\n", "Data", "ComPort", "3"},
        ReadCase{"section_case_and_blanks", "  [ dATa ]  \nComPort=3\n", "Data", "ComPort", "3"},
        ReadCase{"key_case_and_blanks", "[Main]\n  MNUEXIT = Exit\n", "Main", "mnuExit", "Exit"},
        ReadCase{"value_blanks_dropped", "[Main]\nk=\t  two words  \t\n", "Main", "k", "two words"},
        ReadCase{"crlf_lines", "[Main]\r\nk=v\r\nz=w\r\n", "Main", "k", "v"},
        ReadCase{"empty_value_is_not_default", "[Main]\nk=\n", "Main", "k", ""},
        ReadCase{"missing_key", "[Main]\nother=1\n", "Main", "k", "DEF"},
        ReadCase{"missing_section", "[Other]\nk=1\n", "Main", "k", "DEF"},
        ReadCase{"key_of_another_section", "[Other]\nk=1\n[Main]\nx=2\n", "Main", "k", "DEF"},
        ReadCase{"key_after_section_ends", "[Main]\nx=1\n[Next]\nk=2\n", "Main", "k", "DEF"},
        ReadCase{"key_before_any_section", "k=1\n[Main]\n", "Main", "k", "DEF"},
        ReadCase{"comment_never_matches", "[Main]\n;k=1\n", "Main", "k", "DEF"},
        ReadCase{"first_of_two_keys", "[Main]\nk=1\nk=2\n", "Main", "k", "1"},
        ReadCase{"equals_in_value", "[Main]\nk=a=b\n", "Main", "k", "a=b"},
        ReadCase{"utf8_text", "[Main]\nk=Выход\n", "Main", "k", "Выход"},
        ReadCase{"cp1251_text", "[Main]\nk=\xC2\xFB\xF5\xEE\xE4\n", "Main", "k", "Выход"},
        ReadCase{"cp1251_letter_as_last_byte", "[Main]\nk=\xC2", "Main", "k", "В"},
        ReadCase{"no_final_newline", "[Main]\nk=last", "Main", "k", "last"}),
    [](const ::testing::TestParamInfo<ReadCase>& param_info) {
        // The case name becomes the test's suffix, so names must be unique and use only letters,
        // digits and underscores.
        return std::string(param_info.param.name);
    });

TEST_F(ProfileFile, ReadOfMissingFileOrDirectoryGivesDefaultAndCreatesNothing)
{
    EXPECT_EQ(
        readProfileString(path(), QStringLiteral("Main"), QStringLiteral("k"), QStringLiteral("d")),
        QStringLiteral("d"));
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(QFile::exists(path()));
    // No language chosen: the path names the directory itself.
    EXPECT_EQ(readProfileString(dir.path() + u'/', QStringLiteral("Main"), QStringLiteral("k"),
                                QStringLiteral("d")),
              QStringLiteral("d"));
}

// What is not a regular file of a sane size reads as a missing file, at
// once: a FIFO would block the start for ever, /dev/zero never ends.
TEST_F(ProfileFile, OnlyRegularFilesUpToTheBoundAreRead)
{
    const QByteArray good = "[Main]\nk=v\n";
    writeBytes(path("target.ini"), good);
    // A symlink to a regular file counts as that file and must be followed.
    ASSERT_TRUE(QFile::link(path("target.ini"), path("link.ini")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.ini")));
    QProcess mkfifo;
    // mkfifo runs as an external program, and the test stops if it is absent or fails.
    mkfifo.start(QStringLiteral("mkfifo"), {path("fifo.ini")});
    ASSERT_TRUE(mkfifo.waitForFinished() && mkfifo.exitCode() == 0);
    // big.ini exceeds MaxProfileBytes by good.size() bytes, while at-bound.ini is padded to
    // exactly MaxProfileBytes and must still be read.
    writeBytes(path("big.ini"), good + QByteArray(MaxProfileBytes, ';'));
    writeBytes(path("at-bound.ini"), good + QByteArray(MaxProfileBytes - good.size(), ';'));

    const struct {
        const char* file;
        const char* value;
    } cases[] = {{"link.ini", "v"},
                 {"at-bound.ini", "v"},
                 {"zero.ini", "d"},
                 {"fifo.ini", "d"},
                 {"big.ini", "d"}};
    for (const auto& c : cases) {
        // The trace names the file in any failure from this iteration.
        SCOPED_TRACE(c.file);
        EXPECT_EQ(readProfileString(path(c.file), QStringLiteral("Main"), QStringLiteral("k"),
                                    QStringLiteral("d")),
                  QString::fromUtf8(c.value));
    }
    // Nor is such a file written through: its old content could not be kept.
    EXPECT_FALSE(writeProfileString(path("fifo.ini"), QStringLiteral("Main"), QStringLiteral("k"),
                                    QStringLiteral("w")));
    EXPECT_FALSE(writeProfileString(path("big.ini"), QStringLiteral("Main"), QStringLiteral("k"),
                                    QStringLiteral("w")));
}

TEST_F(ProfileFile, ReadIsCappedAt2047Characters)
{
    // A 3000-character value must come back cut to 2047 characters, the value of MaxValueLength.
    writeBytes(path(), "[Main]\nk=" + QByteArray(3000, 'x') + "\n");
    const QString value =
        readProfileString(path(), QStringLiteral("Main"), QStringLiteral("k"), QString());
    EXPECT_EQ(value.size(), 2047);
    EXPECT_EQ(MaxValueLength, 2047);
}

struct WriteCase {
    const char* name;
    QByteArray before;
    const char* section;
    const char* key;
    const char* value;
    // The exact bytes the file must hold after the write.
    QByteArray after;
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProfileWrite : public ProfileFile, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyTheKeyLine)
{
    const WriteCase& c = GetParam();
    // A null before means no file exists at first; a non-null empty array would create an empty
    // file instead.
    if (!c.before.isNull())
        writeBytes(path(), c.before);
    ASSERT_TRUE(writeProfileString(path(), QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                   QString::fromUtf8(c.value)));
    EXPECT_EQ(readBytes(path()), c.after);
    // Reading back must give the written value trimmed, because reads drop the blanks around a
    // value.
    EXPECT_EQ(readProfileString(path(), QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                QStringLiteral("DEF")),
              QString::fromUtf8(c.value).trimmed());
}

// Writes keep every other line byte for byte. A matched key line is rewritten as Key=value in the
// caller's spelling. A new key goes after the section's last key, before its blank line. A new
// section follows a newline added to an unterminated last line. CRLF files get CRLF, and a
// single-byte encoded file stays in that encoding.
INSTANTIATE_TEST_SUITE_P(
    Contents, ProfileWrite,
    ::testing::Values(
        WriteCase{"creates_file", QByteArray(), "Data", "ComPort", "1", "[Data]\nComPort=1\n"},
        WriteCase{"replaces_value_keeps_neighbours",
                  "; kept comment\n[Data]\n  comport = 7  \nDelayTime=5\n\n[Other]\nx = y \n",
                  "Data", "ComPort", "2",
                  "; kept comment\n[Data]\nComPort=2\nDelayTime=5\n\n[Other]\nx = y \n"},
        WriteCase{"adds_key_at_end_of_section", "[Data]\nA=1\n\n[Other]\nB=2\n", "Data", "C", "3",
                  "[Data]\nA=1\nC=3\n\n[Other]\nB=2\n"},
        WriteCase{"adds_new_section_at_end", "[Other]\nB=2", "Data", "C", "3",
                  "[Other]\nB=2\n[Data]\nC=3\n"},
        WriteCase{"keeps_crlf_file_style", "[Data]\r\nA=1\r\n", "Data", "B", "2",
                  "[Data]\r\nA=1\r\nB=2\r\n"},
        WriteCase{"empty_value", "[Data]\nLanguage=English.ini\n", "Data", "Language", "",
                  "[Data]\nLanguage=\n"},
        WriteCase{"keeps_cp1251_file_in_cp1251", "[Main]\nk=\xC2\xFB\xF5\xEE\xE4\n", "Main", "z",
                  "Да", "[Main]\nk=\xC2\xFB\xF5\xEE\xE4\nz=\xC4\xE0\n"},
        WriteCase{"cp1251_file_ending_in_a_letter", "[Main]\nk=\xC2", "Main", "z", "Да",
                  "[Main]\nk=\xC2\nz=\xC4\xE0\n"}),
    [](const ::testing::TestParamInfo<WriteCase>& param_info) {
        return std::string(param_info.param.name);
    });

// Root bypasses permission bits, so the refusals used here are ones that no
// user can get past: the path is a directory, or lies under a regular file.
TEST_F(ProfileFile, RefusedWriteReportsFileNameAndLeavesNothing)
{
    // This path can never be created, even by root, because "plain" is a regular file and not a
    // directory.
    const QString underFile = path("plain") + QStringLiteral("/tarvok.ini");
    writeBytes(path("plain"), "not a directory");
    EXPECT_FALSE(writeProfileString(underFile, QStringLiteral("Data"), QStringLiteral("k"),
                                    QStringLiteral("v")));
    // The refused write must leave the blocking file untouched.
    EXPECT_EQ(readBytes(path("plain")), QByteArray("not a directory"));

    // A directory named like an INI file cannot be replaced by a file write.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("adir.ini")));
    EXPECT_FALSE(writeProfileString(path("adir.ini"), QStringLiteral("Data"), QStringLiteral("k"),
                                    QStringLiteral("v")));

    // The error text is a fixed prefix followed by the path exactly as given.
    EXPECT_EQ(profileWriteError(underFile), QStringLiteral("Unable to write to ") + underFile);
}

} // namespace
} // namespace tarvok::platform
