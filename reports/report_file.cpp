// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// Layout of a prepared-report file, all numbers little-endian:
//   magic (11 bytes), format version (u16),
//   sections: tag (4 ASCII bytes), payload length (u32), payload.
//   "GEOM" page width and height in mm (f64, f64), landscape (u8)
//   "PAGE" item count (u32), then per item: kind (u8), rect x, y, w, h (f64),
//          colour r, g, b, a (u16 each), line width (f64), alignment (u8),
//          text (string), font family (string), point size (f64),
//          bold | italic << 1 (u8); a string is a byte count (u32) and UTF-8
//   "END " page count (u32); the last section, nothing may follow it.
// A reader skips sections whose tag it does not know; anything that changes
// the meaning of a known section takes a new version number.

#include "reports/report.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <bit>
#include <cmath>
#include <cstring>

namespace tarvok::reports {

namespace {

constexpr char Magic[] = "\x89TVKFRP\r\n\x1a\n";
// sizeof counts the NUL the string literal adds, so one byte is dropped to give the 11 bytes
// compared and written.
constexpr qsizetype MagicSize = sizeof(Magic) - 1;
// decodeReport accepts versions 1 up to this number.
constexpr std::uint16_t Version = 1;
// The most PAGE sections decodeReport accepts before it reports damage.
constexpr std::uint32_t MaxPages = 100000;
// 1 << 30 bytes is 1 GiB; loadReport refuses larger files before reading any of them.
constexpr qint64 MaxFileSize = qint64(1) << 30;
// Positions and sizes beyond a few metres are damage, not paper.
constexpr double MaxMm = 100000.0;
// kind + rect + colour + line width + alignment + two empty strings + size + style
constexpr std::uint32_t MinItemSize = 1 + 32 + 8 + 8 + 1 + 4 + 4 + 8 + 1;

// Builds the file in memory, least significant byte first; each field order here must match
// Reader's.
class Writer {
public:
    void bytes(const char* p, qsizetype n) { m_out.append(p, n); }
    void u8(std::uint8_t v) { m_out.append(static_cast<char>(v)); }
    void u16(std::uint16_t v)
    {
        u8(static_cast<std::uint8_t>(v & 0xFF));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    }
    void u64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            u8(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    }
    // The double's IEEE bit pattern goes out as a u64, so the value is restored exactly.
    void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
    void str(const QString& s)
    {
        const QByteArray utf8 = s.toUtf8();
        // The count is of UTF-8 bytes, not characters: "é" writes 2.
        u32(static_cast<std::uint32_t>(utf8.size()));
        m_out.append(utf8);
    }
    // Starts a section; its length is filled in by endSection().
    qsizetype beginSection(const char (&tag)[5])
    {
        bytes(tag, 4);
        const qsizetype at = m_out.size();
        // The 0 holds the place of the length that endSection writes over.
        u32(0);
        return at;
    }
    void endSection(qsizetype at)
    {
        // The length covers only the bytes after the 4-byte length field: a GEOM section is 8 + 8
        // + 1 = 17.
        const auto length = static_cast<std::uint32_t>(m_out.size() - at - 4);
        for (int i = 0; i < 4; ++i)
            m_out[at + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    }
    // Hands the buffer over by move.
    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
};

// Reads from a window of the file; every read checks the bytes left first
// and a failed read poisons the reader, so a damaged length can neither read
// past the end nor make anything allocate what it claims.
class Reader {
public:
    Reader(const char* data, qsizetype size, qsizetype base) : m_p(data), m_left(size), m_base(base)
    {
    }

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    qsizetype left() const { return m_left; }
    // base is where this window starts in the file, so error messages give file offsets, not
    // window offsets.
    qsizetype offset() const { return m_base + m_used; }

    void fail(const QString& why)
    {
        // Only the first error is kept, since it names the real damage; the later ones follow from
        // it.
        if (m_error.isEmpty())
            m_error = why;
        // Zero bytes left makes every later take fail, so reads after a failure return 0 or empty
        // text and consume nothing.
        m_left = 0;
    }

    const char* take(qsizetype n)
    {
        if (!ok())
            return nullptr;
        // A negative or too large count fails before any pointer moves.
        if (n < 0 || n > m_left) {
            fail(QStringLiteral("it ends early (byte %1)").arg(offset()));
            return nullptr;
        }
        const char* p = m_p;
        m_p += n;
        m_left -= n;
        m_used += n;
        return p;
    }

    std::uint64_t uint(int size)
    {
        const char* p = take(size);
        if (!p)
            return 0;
        std::uint64_t v = 0;
        // Bytes are assembled from the last down, reading little-endian: 01 02 gives 0x0201.
        for (int i = size - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(p[i]);
        return v;
    }
    std::uint8_t u8() { return static_cast<std::uint8_t>(uint(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(uint(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(uint(4)); }
    double f64(double min, double max)
    {
        const double v = std::bit_cast<double>(uint(8));
        // The value is returned even when out of range; callers must check ok() before using it.
        // offset() − 8 names the number's first byte.
        if (ok() && !(std::isfinite(v) && v >= min && v <= max))
            fail(QStringLiteral("a number is out of range (byte %1)").arg(offset() - 8));
        return v;
    }
    QString str()
    {
        const std::uint32_t n = u32();
        // The length is checked here, before take, to give a message with the claimed and
        // remaining counts.
        if (ok() && n > static_cast<std::uint64_t>(m_left)) {
            fail(QStringLiteral("a text claims %1 bytes, %2 are left (byte %3)")
                     .arg(n)
                     .arg(m_left)
                     .arg(offset() - 4));
            return {};
        }
        const char* p = take(static_cast<qsizetype>(n));
        if (!p)
            return {};
        // Invalid UTF-8 sets hasError, which fails the read; offset() − n names the text's first
        // byte.
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString s = decode(QByteArrayView(p, static_cast<qsizetype>(n)));
        if (decode.hasError())
            fail(QStringLiteral("a text is not UTF-8 (byte %1)").arg(offset() - n));
        return s;
    }

private:
    const char* m_p;
    qsizetype m_left;
    qsizetype m_base;
    qsizetype m_used = 0;
    QString m_error;
};

void writeItem(Writer& w, const Primitive& p)
{
    w.u8(static_cast<std::uint8_t>(p.kind));
    w.f64(p.rect.x());
    w.f64(p.rect.y());
    w.f64(p.rect.width());
    w.f64(p.rect.height());
    // rgba64 gives 16 bits a channel, so the colour is stored at full precision.
    const QRgba64 c = p.color.rgba64();
    w.u16(c.red());
    w.u16(c.green());
    w.u16(c.blue());
    w.u16(c.alpha());
    w.f64(p.lineWidth);
    w.u8(static_cast<std::uint8_t>(p.align));
    w.str(p.text);
    w.str(p.font.family);
    w.f64(p.font.pointSize);
    // Bit 0 is bold and bit 1 italic, matching the style check in readItem.
    w.u8(static_cast<std::uint8_t>((p.font.bold ? 1 : 0) | (p.font.italic ? 2 : 0)));
}

Primitive readItem(Reader& r)
{
    Primitive p;
    // Every field is read even after a failure; the poisoned reader returns zeros, and the caller
    // drops the item by checking ok().
    const std::uint8_t kind = r.u8();
    // Kinds above Text, the last enumerator, are refused before the cast.
    if (r.ok() && kind > static_cast<std::uint8_t>(Primitive::Kind::Text))
        r.fail(QStringLiteral("unknown item kind %1 (byte %2)").arg(kind).arg(r.offset() - 1));
    p.kind = static_cast<Primitive::Kind>(kind);
    const double x = r.f64(-MaxMm, MaxMm);
    const double y = r.f64(-MaxMm, MaxMm);
    // Width and height may be negative inside the range; a Line's rect runs from one end to the
    // other.
    const double w = r.f64(-MaxMm, MaxMm);
    const double h = r.f64(-MaxMm, MaxMm);
    p.rect = QRectF(x, y, w, h);
    const std::uint16_t red = r.u16(), green = r.u16(), blue = r.u16(), alpha = r.u16();
    p.color = QColor::fromRgba64(red, green, blue, alpha);
    p.lineWidth = r.f64(0, MaxMm);
    const std::uint8_t align = r.u8();
    if (r.ok() && align > static_cast<std::uint8_t>(HAlign::Right))
        r.fail(QStringLiteral("unknown alignment %1 (byte %2)").arg(align).arg(r.offset() - 1));
    p.align = static_cast<HAlign>(align);
    p.text = r.str();
    p.font.family = r.str();
    p.font.pointSize = r.f64(0, 1000);
    const std::uint8_t style = r.u8();
    // Values above 3 set bits that no style uses.
    if (r.ok() && style > 3)
        r.fail(QStringLiteral("unknown font style %1 (byte %2)").arg(style).arg(r.offset() - 1));
    p.font.bold = style & 1;
    p.font.italic = style & 2;
    return p;
}

bool readPage(Reader& r, Page& page)
{
    const std::uint32_t count = r.u32();
    if (!r.ok())
        return false;
    // 670 bytes left give room for 10 items, so a count of 11 is refused; this also bounds the
    // reserve below.
    const qsizetype room = r.left() / static_cast<qsizetype>(MinItemSize);
    if (static_cast<qsizetype>(count) > room) {
        r.fail(QStringLiteral("a page claims %1 items, there is room for %2").arg(count).arg(room));
        return false;
    }
    page.items.reserve(count);
    // The loop stops at the first failed item, so damage is reported at its first byte.
    for (std::uint32_t i = 0; i < count && r.ok(); ++i)
        page.items.append(readItem(r));
    // A section longer than its items is also damage, since a page's length must match its
    // contents exactly.
    if (r.ok() && r.left() != 0)
        r.fail(QStringLiteral("a page has %1 bytes left over").arg(r.left()));
    return r.ok();
}

FileError damaged(const QString& why)
{
    return FileError{QStringLiteral("The report file is damaged: %1.").arg(why)};
}

} // namespace

QByteArray encodeReport(const PreparedReport& report)
{
    Writer w;
    w.bytes(Magic, MagicSize);
    w.u16(Version);
    // The order GEOM, one PAGE per page, then END is what decodeReport requires: a page before the
    // geometry is refused.
    qsizetype at = w.beginSection("GEOM");
    w.f64(report.pageSizeMm.width());
    w.f64(report.pageSizeMm.height());
    w.u8(report.landscape ? 1 : 0);
    w.endSection(at);
    for (const Page& page : report.pages) {
        at = w.beginSection("PAGE");
        w.u32(static_cast<std::uint32_t>(page.items.size()));
        for (const Primitive& p : page.items)
            writeItem(w, p);
        w.endSection(at);
    }
    at = w.beginSection("END ");
    // END repeats the page count so a reader can tell missing pages from a complete file.
    w.u32(static_cast<std::uint32_t>(report.pages.size()));
    w.endSection(at);
    return w.take();
}

std::variant<PreparedReport, FileError> decodeReport(const QByteArray& bytes)
{
    if (bytes.size() < MagicSize || std::memcmp(bytes.constData(), Magic, MagicSize) != 0)
        return FileError{QStringLiteral("This is not a Tarvok report file.")};
    // The base MagicSize makes every offset in error messages count from the file's first byte.
    Reader file(bytes.constData() + MagicSize, bytes.size() - MagicSize, MagicSize);
    const std::uint16_t version = file.u16();
    if (!file.ok())
        return damaged(file.error());
    // Version 0 was never written; newer versions may change known sections, so they are refused.
    if (version == 0 || version > Version)
        return FileError{
            QStringLiteral("The report file has format version %1; this program reads version %2 "
                           "and older. It was written by a newer program.")
                .arg(version)
                .arg(Version)};

    PreparedReport report;
    bool haveGeometry = false;
    for (;;) {
        // Running out of bytes at a section boundary means the END section never came.
        if (file.left() == 0)
            return damaged(QStringLiteral("it ends before its end mark"));
        const char* tag = file.take(4);
        const std::uint32_t length = file.u32();
        if (!file.ok())
            return damaged(file.error());
        // A claimed length beyond the remaining bytes is refused before any sub-reader is built
        // over it.
        if (length > static_cast<std::uint64_t>(file.left()))
            return damaged(QStringLiteral("a section claims %1 bytes, %2 are left (byte %3)")
                               .arg(length)
                               .arg(file.left())
                               .arg(file.offset() - 4));
        const qsizetype start = file.offset();
        // The sub-reader sees exactly length bytes, so a section cannot read into the next; take
        // also moves the file reader past it, which skips unknown tags.
        Reader section(file.take(length), length, start);
        const QByteArrayView name(tag, 4);
        if (name == "GEOM") {
            // Sizes below 1 mm are refused; a later GEOM section replaces an earlier one.
            const double w = section.f64(1, MaxMm);
            const double h = section.f64(1, MaxMm);
            report.landscape = section.u8() != 0;
            report.pageSizeMm = QSizeF(w, h);
            if (section.ok() && section.left() != 0)
                section.fail(
                    QStringLiteral("the page size has %1 bytes left over").arg(section.left()));
            haveGeometry = section.ok();
        } else if (name == "PAGE") {
            if (!haveGeometry)
                return damaged(QStringLiteral("a page comes before the page size"));
            // The cap is checked before the page is read, so a file of many tiny pages stops at
            // MaxPages.
            if (static_cast<std::uint32_t>(report.pages.size()) >= MaxPages)
                return damaged(QStringLiteral("more than %1 pages").arg(MaxPages));
            Page page;
            // A page that fails to read is not kept; its section's error is returned below.
            if (readPage(section, page))
                report.pages.append(std::move(page));
        } else if (name == "END ") {
            const std::uint32_t pages = section.u32();
            if (!section.ok())
                return damaged(section.error());
            if (pages != static_cast<std::uint32_t>(report.pages.size()))
                return damaged(QStringLiteral("it holds %1 pages of the %2 it should")
                                   .arg(report.pages.size())
                                   .arg(pages));
            // Anything after END is damage, so a file cannot carry data past its end mark.
            if (file.left() != 0)
                return damaged(QStringLiteral("%1 bytes follow its end mark").arg(file.left()));
            break;
        }
        if (!section.ok())
            return damaged(section.error());
    }
    // A file whose END counts 0 pages passes the count check and is refused here.
    if (!haveGeometry || report.pages.isEmpty())
        return damaged(QStringLiteral("it has no pages"));
    return report;
}

std::optional<FileError> saveReport(const PreparedReport& report, const QString& path)
{
    // QSaveFile writes to a temporary file that commit moves into place, so a failed save leaves
    // an existing file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileError{QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString())};
    const QByteArray bytes = encodeReport(report);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return FileError{QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString())};
    return std::nullopt;
}

std::variant<PreparedReport, FileError> loadReport(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileError{QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString())};
    // The size is checked before readAll so an oversized file is never loaded into memory.
    if (file.size() > MaxFileSize)
        return FileError{QStringLiteral("\"%1\" is too large to be a report file.").arg(path)};
    const QByteArray bytes = file.readAll();
    // readAll can stop short on a read error, so the error state is checked instead of decoding a
    // partial file.
    if (file.error() != QFileDevice::NoError)
        return FileError{QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString())};
    return decodeReport(bytes);
}

} // namespace tarvok::reports
