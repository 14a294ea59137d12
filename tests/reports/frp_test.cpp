// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "alarms/journal_report.h"
#include "reports/report.h"
#include "tests/reports/report_test_support.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvok::reports {
namespace {

using testing::ListSource;

// Two pages with every kind of primitive, Cyrillic and an empty text.
PreparedReport sample()
{
    // Sixty rows are enough for the journal template to spill onto a second page, which the
    // round-trip test asserts before relying on pages[1].
    std::vector<QStringList> rows;
    for (int i = 0; i < 60; ++i)
        rows.push_back({QStringLiteral("8:00:%1").arg(i), QStringLiteral("05.01.2024"),
                        QStringLiteral("Авария дозатора №%1").arg(i)});
    ListSource source({QStringLiteral("TIME"), QStringLiteral("DAT"), QStringLiteral("REC_STR")},
                      rows);
    PreparedReport r =
        prepare(alarms::journalTemplate(),
                alarms::journalVariables(QStringLiteral("Журнал работы за"),
                                         QStringLiteral("05.01.2024"), QStringLiteral("Время"),
                                         QStringLiteral("Дата"), QStringLiteral("Событие")),
                source);
    // An extra text item with unusual values (zero width, a negative top, a translucent colour, a
    // fractional font size and an empty text) is appended to the second page. The equality checks
    // then show that these values come back exactly as written.
    Primitive odd;
    odd.kind = Primitive::Kind::Text;
    odd.rect = QRectF(1.25, -0.5, 0, 3);
    odd.color = QColor(1, 2, 3, 4);
    odd.font = FontSpec{QStringLiteral("Bookman Old Style"), 12.5, true, false};
    odd.align = HAlign::Center;
    r.pages[1].items.append(odd);
    return r;
}

// The report is compared field for field after three round trips: in memory, through a file, and
// for a landscape page size.
TEST(ReportFile, SavedReportLoadsBackEqualWithoutAnyTable)
{
    const PreparedReport report = sample();
    ASSERT_EQ(report.pages.size(), 2);
    const auto decoded = decodeReport(encodeReport(report));
    // The streamed message makes a failed decode print its reason instead of only the variant
    // mismatch.
    ASSERT_TRUE(std::holds_alternative<PreparedReport>(decoded))
        << std::get<FileError>(decoded).message.toStdString();
    EXPECT_EQ(std::get<PreparedReport>(decoded), report);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("day.frp"));
    // saveReport gives a false value on success and a true one on failure, as the next test's
    // missing folder shows, so ASSERT_FALSE means the file was written.
    ASSERT_FALSE(saveReport(report, path));
    const auto loaded = loadReport(path);
    ASSERT_TRUE(std::holds_alternative<PreparedReport>(loaded));
    EXPECT_EQ(std::get<PreparedReport>(loaded), report);

    // Only the orientation flag and the page size differ from the empty report here, so this
    // checks that those two fields survive on their own.
    PreparedReport landscape = emptyReport();
    landscape.landscape = true;
    landscape.pageSizeMm = QSizeF(297, 210);
    EXPECT_EQ(std::get<PreparedReport>(decodeReport(encodeReport(landscape))), landscape);
}

TEST(ReportFile, LoadingMissingFileOrWritingIntoMissingFolderIsAnError)
{
    QTemporaryDir dir;
    const auto missing = loadReport(dir.filePath(QStringLiteral("none.frp")));
    ASSERT_TRUE(std::holds_alternative<FileError>(missing));
    EXPECT_TRUE(std::get<FileError>(missing).message.contains(QStringLiteral("none.frp")));
    // A path under folders that do not exist makes saveReport return a true, failing result.
    EXPECT_TRUE(saveReport(sample(), dir.filePath(QStringLiteral("no/such/dir/x.frp"))));
}

// Writes v little-endian: byte at+i takes bits 8i to 8i+7, so 0x01020304 becomes 04 03 02 01. The
// range at to at+3 must lie inside b.
void putU32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Offset of the first section with this tag.
qsizetype sectionAt(const QByteArray& b, const char* tag)
{
    // This searches the raw bytes, so the tag could also match inside other data. The result is -1
    // when the tag is absent, which the ASSERT_GT below rules out for PAGE.
    return b.indexOf(QByteArray(tag, 4));
}

TEST(ReportFile, DamagedFilesAreRefusedWithAMessage)
{
    const QByteArray good = encodeReport(sample());
    const qsizetype page = sectionAt(good, "PAGE");
    ASSERT_GT(page, 0);
    // Per the cases below, a 32-bit section length sits at page + 4 and a 32-bit item count at
    // page + 8. The first item therefore starts at page + 12 with its kind byte.
    const qsizetype firstItem = page + 8 + 4;
    const qsizetype firstText = firstItem + 1 + 32 + 8 + 8 + 1; // its text length

    // Each case gets its own copy of the good bytes with one change applied, so damage never
    // carries over between cases.
    const auto with = [&good](auto change) {
        QByteArray b = good;
        change(b);
        return b;
    };
    // A fixed seed keeps the random case identical on every run.
    QByteArray random(4096, Qt::Uninitialized);
    QRandomGenerator gen(20240105);
    for (char& c : random)
        c = static_cast<char>(gen.bounded(256));

    // Each case pairs damaged bytes with a fragment its error message must contain. The 0xFFFFFFFF
    // cases check that an oversized length or count is refused and named by its claimed number.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"empty", QByteArray(), "not a Tarvok report"},
        {"wrong magic", with([](QByteArray& b) { b[1] = 'X'; }), "not a Tarvok report"},
        {"a PDF", QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"), "not a Tarvok report"},
        {"random bytes", random, "not a Tarvok report"},
        {"future version", with([](QByteArray& b) { b[11] = 2; }), "newer program"},
        {"version 0", with([](QByteArray& b) { b[11] = 0; }), "version 0"},
        {"truncated in version", good.left(12), "damaged"},
        {"truncated after version", good.left(13), "damaged"},
        {"truncated in section header", good.left(page + 5), "damaged"},
        {"truncated in an item", good.left(firstItem + 20), "damaged"},
        {"truncated in the middle", good.left(good.size() / 2), "damaged"},
        {"truncated before end mark", good.left(sectionAt(good, "END ")), "end mark"},
        {"truncated by one byte", good.left(good.size() - 1), "damaged"},
        {"section length 4 GB", with([page](QByteArray& b) { putU32(b, page + 4, 0xFFFFFFFF); }),
         "claims 4294967295 bytes"},
        {"item count 4 G", with([page](QByteArray& b) { putU32(b, page + 8, 0xFFFFFFFF); }),
         "claims 4294967295 items"},
        {"text length 4 GB", with([firstText](QByteArray& b) { putU32(b, firstText, 0xFFFFFFFF); }),
         "claims 4294967295 bytes"},
        {"unknown item kind", with([firstItem](QByteArray& b) { b[firstItem] = 7; }),
         "item kind 7"},
        {"page count disagrees", with([&good](QByteArray& b) { b[good.size() - 4] = 9; }),
         "pages of the 9"},
        {"trailing garbage", good + QByteArray("junk"), "follow its end mark"},
        {"page before page size", with([](QByteArray& b) { b.replace(13, 4, QByteArray("XXXX")); }),
         "before the page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = decodeReport(c.bytes);
        ASSERT_TRUE(std::holds_alternative<FileError>(result));
        const QString message = std::get<FileError>(result).message;
        // Matching is case-insensitive, so the fragment may sit at the start of a sentence or
        // inside it.
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says), Qt::CaseInsensitive))
            << message.toStdString();
    }
}

// Whatever a single damaged byte or a cut does, decoding ends with a report or
// a message (run under the sanitizers this also shows no read goes astray).
TEST(ReportFile, EveryDamagedByteAndEveryCutIsSurvived)
{
    // Two one-letter text items keep the byte-by-byte loop small while still having items and a
    // multi-byte UTF-8 text to damage.
    PreparedReport small = emptyReport();
    Primitive p;
    p.text = QStringLiteral("Ж");
    small.pages[0].items = {p, p};
    const QByteArray good = encodeReport(small);
    for (qsizetype i = 0; i < good.size(); ++i) {
        // Flipping the lowest bit, the highest bit and all bits gives three kinds of damage per
        // byte. A flip inside a text or a colour may still decode to a valid report, so only an
        // error result is required to carry a message.
        for (const char flip : {'\x01', '\x80', '\xFF'}) {
            QByteArray bad = good;
            bad[i] = static_cast<char>(bad[i] ^ flip);
            const auto result = decodeReport(bad);
            if (const auto* error = std::get_if<FileError>(&result)) {
                EXPECT_FALSE(error->message.isEmpty());
            }
        }
        // Every strict prefix must be refused, from zero bytes up to one byte short of the file.
        // Since i never reaches good.size(), the whole file is not checked here.
        EXPECT_TRUE(std::holds_alternative<FileError>(decodeReport(good.left(i)))) << i;
    }
}

} // namespace
} // namespace tarvok::reports
