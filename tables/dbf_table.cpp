// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "tables/dbf_table.h"

#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/cp866.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <numeric>

namespace tarvok::tables {
namespace {

// Header length is this fixed part plus one descriptor per field plus the terminator byte: three
// fields give 32 + 3 * 32 + 1 = 129 bytes.
constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
// Closes the descriptor list: create writes it after the last descriptor, and open stops parsing
// at the first descriptor slot whose first byte is this.
constexpr char kTerminator = 0x0D;
// Sits right after the last whole record: create writes it after the terminator, post writes it
// after each appended record, and writeTail rewrites it at the end and cuts off anything beyond.
constexpr char kEndMarker = 0x1A;
// Compared with header byte 29. Any other value, including the zero that create leaves there,
// makes text fields use code page 866.
constexpr unsigned char kLanguage1251 = 0xC9;

// Serialises, across every table object of the process, the steps that take
// the record count from the file size and then write the header or the end
// of the file: an append on the poll thread and a close of a viewer on the
// window thread would otherwise both derive the same count and one would
// write its header or 0x1A over the other's record.
std::mutex& tailMutex()
{
    // A function-local static, so one mutex is shared by every DbfTable in the process and is
    // built on first use.
    static std::mutex m;
    return m;
}

const QString& invalidFileText()
{
    static const QString text = QStringLiteral("Invalid DBF file.");
    return text;
}

Error invalidFile()
{
    // Every InvalidFile error carries the same fixed message.
    return Error{Error::Code::InvalidFile, invalidFileText()};
}

unsigned readU16(const char* p)
{
    // Little-endian. Each byte goes through unsigned char so that a byte of 0x80 or more does not
    // sign-extend: the bytes 0x01 0x02 give 0x0201 = 513.
    return static_cast<unsigned char>(p[0]) |
           (static_cast<unsigned>(static_cast<unsigned char>(p[1])) << 8);
}

std::uint32_t readU32(const char* p)
{
    std::uint32_t v = 0;
    // Builds the little-endian value from the highest byte (p[3]) down to the lowest.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

void writeU16(char* p, unsigned v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}

void writeU32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void stampDate(char* header, const QDate& d)
{
    // Byte 1 holds the year minus 1900, clamped to a byte: a year before 1900 stores 0, and one
    // after 1900 + 255 stores 255. Month and day follow in bytes 2 and 3.
    header[1] = static_cast<char>(std::clamp(d.year() - 1900, 0, 255));
    header[2] = static_cast<char>(d.month());
    header[3] = static_cast<char>(d.day());
}

bool isBlankByte(char c)
{
    // Both spaces and NULs count as empty, for trimming and for the blank tests of isBlank and
    // date.
    return c == ' ' || c == '\0';
}

bool knownType(char t)
{
    // Only these descriptor types are accepted by open. The letter is cast straight to FieldType,
    // so the enum's values are these letters.
    return t == 'C' || t == 'D' || t == 'N' || t == 'F' || t == 'L';
}

QString mdxPath(const QString& path)
{
    const QFileInfo fi(path);
    // completeBaseName drops only the last suffix, so "dir/a.b.dbf" maps to "dir/a.b.mdx" in the
    // same directory.
    return fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".mdx");
}

// Writes v's decimal digits backwards ending at end; returns the first one.
char* formatInteger(std::int64_t v, char* end)
{
    // The caller must leave at least 20 bytes before end, enough for 19 digits and a sign. For -42
    // it writes '2', then '4', then '-', and returns a pointer to '-', three bytes before end.
    const bool negative = v < 0;
    // Works in unsigned so that the most negative value does not overflow.
    std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    char* p = end;
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (negative)
        *--p = '-';
    return p;
}

// Decimals, exponents, very long digit runs and anything else; kept out of
// line so that the common path needs no stack frame for a QByteArray.
[[gnu::noinline]] std::int64_t parseNumberSlow(const char* p, const char* e)
{
    // Failure and non-finite results give 0, not nullopt, so a non-blank field that is not a
    // number reads as 0.
    bool ok = false;
    const double value = QByteArray(p, e - p).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    // The clamp keeps llround inside int64, whose limit is about 9.22e18. llround rounds halves
    // away from zero, so "12.5" gives 13 and "1e3" gives 1000.
    constexpr double limit = 9.2e18;
    return static_cast<std::int64_t>(std::llround(std::clamp(value, -limit, limit)));
}

inline std::optional<std::int64_t> parseNumber(const char* p, const char* e)
{
    // Blank bytes are trimmed at both ends first. Only an all-blank field gives nullopt.
    while (p < e && isBlankByte(*p))
        ++p;
    while (e > p && isBlankByte(e[-1]))
        --e;
    if (p == e)
        return std::nullopt;
    const char* q = p;
    const bool negative = *q == '-';
    if (*q == '-' || *q == '+')
        ++q;
    // The fast path takes at most 18 digits after the sign, and 18 nines stay below the int64
    // limit, so v cannot overflow. "  -123 " trims to "-123", skips the sign and returns -123.
    if (q < e && e - q <= 18) {
        std::int64_t v = 0;
        const char* d = q;
        for (; d < e; ++d) {
            // The unsigned subtraction makes bytes below '0' wrap to large values, so one
            // comparison rejects characters on both sides of the digit range.
            const unsigned digit = static_cast<unsigned char>(*d) - unsigned('0');
            if (digit > 9)
                break;
            v = v * 10 + digit;
        }
        // The fast path is kept only when every byte was a digit. "12.5" stops at '.', and a lone
        // "-" leaves q == e, so both go to the slow parse.
        if (d == e)
            return negative ? -v : v;
    }
    return parseNumberSlow(p, e);
}

} // namespace

FieldDef textField(const QString& name, int width)
{
    return FieldDef{name, FieldType::Text, width, 0};
}

FieldDef dateField(const QString& name)
{
    return FieldDef{name, FieldType::Date, 8, 0};
}

FieldDef numberField(const QString& name, int width)
{
    return FieldDef{name, FieldType::Number, width, 0};
}

QDate zeroDate()
{
    // date() returns this fixed date for a non-blank field that does not hold a valid eight-digit
    // date.
    return QDate(1899, 12, 30);
}

// Only a pointer is kept, so the clock must outlive the table. It supplies the date stamped into
// headers.
DbfTable::DbfTable(const platform::Clock& clock) : m_clock(&clock) {}

DbfTable::DbfTable() : DbfTable(platform::systemClock()) {}

DbfTable::~DbfTable()
{
    // Closing writes the tail of a read-write table. Any error from it is dropped here.
    close();
}

void DbfTable::setPath(const QString& path)
{
    // The old file is closed, with its tail written, before the path changes.
    close();
    m_path = path;
}

MaybeError DbfTable::ioError(const QString& what) const
{
    // Puts the system's message into the text and keeps its failure kind in refusal.
    return Error{Error::Code::Io,
                 QStringLiteral("%1 \"%2\": %3").arg(what, m_path, m_file.errorString()),
                 m_file.failure()};
}

MaybeError DbfTable::create(const QList<FieldDef>& fields, const CreateOptions& options)
{
    // Create leaves the table closed: it writes the file through a local RawFile, so the caller
    // must open() afterwards.
    close();
    auto bad = [](const QString& why) { return Error{Error::Code::BadFieldList, why}; };
    if (fields.isEmpty())
        return bad(QStringLiteral("A table needs at least one field."));

    QByteArray descriptors;
    QList<QString> names;
    // Starts at 1 for the flag byte at the front of each record: post sets it to ' ', and '*'
    // marks a deleted record.
    int recordLength = 1;
    for (const FieldDef& f : fields) {
        // Names are uppercased before the checks, so "ab" and "AB" count as the same name.
        const QString name = f.name.toUpper();
        if (name.isEmpty() || name.size() > 10)
            return bad(
                QStringLiteral("Field name \"%1\" must have 1 to 10 characters.").arg(f.name));
        // The test above 0x7F also rejects non-ASCII characters that QChar::isDigit accepts.
        for (QChar c : name)
            if (!(c.isDigit() || (c >= u'A' && c <= u'Z') || c == u'_') || c.unicode() > 0x7F)
                return bad(
                    QStringLiteral("Field name \"%1\" may hold only letters A-Z, digits and \"_\".")
                        .arg(f.name));
        if (names.contains(name))
            return bad(QStringLiteral("Field name \"%1\" appears twice.").arg(name));
        names.append(name);

        int width = f.width;
        switch (f.type) {
        case FieldType::Text:
            if (width < 1 || width > 254)
                return bad(QStringLiteral("Text field %1 needs a width of 1 to 254.").arg(name));
            break;
        case FieldType::Date:
            width = 8;
            break;
        case FieldType::Number:
            // A number field of width 0 gets width 9. Date fields always get 8, whatever width was
            // asked for.
            if (width == 0)
                width = 9;
            if (width < 1 || width > 19)
                return bad(QStringLiteral("Number field %1 needs a width of 1 to 19.").arg(name));
            break;
        default:
            return bad(QStringLiteral("Field %1: only text, date and number fields can be created.")
                           .arg(name));
        }
        if (f.decimals != 0)
            return bad(
                QStringLiteral("Field %1: only fields without decimals can be created.").arg(name));

        // Layout of a descriptor: name at bytes 0 to 9, with at least byte 10 left NUL; type
        // letter at 11; width at 16. The decimals byte 17 stays 0.
        QByteArray d(kDescriptorSize, '\0');
        const QByteArray ascii = name.toLatin1();
        std::memcpy(d.data(), ascii.constData(), ascii.size());
        d[11] = static_cast<char>(f.type);
        d[16] = static_cast<char>(width);
        descriptors += d;
        recordLength += width;
    }
    const int headerLength = kHeaderSize + kDescriptorSize * static_cast<int>(fields.size()) + 1;
    // Both lengths are stored as 16-bit values in the header.
    if (headerLength > 0xFFFF || recordLength > 0xFFFF)
        return bad(QStringLiteral("Too many or too wide fields."));

    QByteArray bytes(kHeaderSize, '\0');
    // Open requires the low three bits of byte 0 to be 0x03.
    bytes[0] = 0x03;
    stampDate(bytes.data(), m_clock->now().date());
    writeU16(bytes.data() + 8, static_cast<unsigned>(headerLength));
    writeU16(bytes.data() + 10, static_cast<unsigned>(recordLength));
    // Byte 28 records that an index file exists. Open clears it again if the .mdx file is gone.
    bytes[28] = options.withIndexFile ? 1 : 0;
    bytes += descriptors;
    // A new file is header, descriptors, terminator and end marker with no records. Its size is
    // headerLength + 1, and the one extra byte is less than any record length (at least 2), so
    // open counts 0 records.
    bytes += kTerminator;
    bytes += kEndMarker;

    platform::RawFile f;
    if (!f.open(m_path, platform::RawFile::Mode::CreateReplace))
        return Error{Error::Code::Io,
                     QStringLiteral("Create \"%1\": %2").arg(m_path, f.errorString()), f.failure()};
    if (!f.writeAt(0, bytes.constData(), bytes.size()) || !f.close())
        return Error{Error::Code::Io,
                     QStringLiteral("Create \"%1\": %2").arg(m_path, f.errorString()), f.failure()};

    // The .mdx is created empty; it exists only so that open keeps the index flag.
    if (options.withIndexFile) {
        const QString index = mdxPath(m_path);
        platform::RawFile mdx;
        if (!mdx.open(index, platform::RawFile::Mode::CreateReplace) || !mdx.close())
            return Error{Error::Code::Io,
                         QStringLiteral("Create \"%1\": %2").arg(index, mdx.errorString()),
                         mdx.failure()};
    }
    return std::nullopt;
}

QByteArray DbfTable::headerBytes(std::uint32_t count) const
{
    // A copy of the cached fixed 32-byte header with a new record count at bytes 4 to 7 and
    // today's date in bytes 1 to 3.
    QByteArray h = m_header;
    writeU32(h.data() + 4, count);
    stampDate(h.data(), m_clock->now().date());
    return h;
}

void DbfTable::resetState()
{
    // The parsed layout (m_defs, m_layout, m_descriptors), the filter and the order are kept, so
    // reopening the same file can skip the parse.
    m_open = false;
    m_loaded = false;
    m_chunkCount = 0;
    m_viewBuilt = false;
    m_view.clear();
    m_current = -1;
    m_viewPos = 0;
    m_eof = true;
    m_tailCurrent = false;
}

MaybeError DbfTable::open(OpenMode mode)
{
    close();
    resetState();
    const bool write = mode == OpenMode::ReadWrite;
    if (!m_file.open(m_path,
                     write ? platform::RawFile::Mode::ReadWrite : platform::RawFile::Mode::Read)) {
        if (m_file.failure() == platform::RawFile::Failure::NotFound)
            return Error{Error::Code::NotFound,
                         QStringLiteral("Open: file not found: \"%1\".").arg(m_path)};
        return ioError(QStringLiteral("Open"));
    }
    // Any refusal below leaves the table closed.
    auto refuse = [this](Error e) -> MaybeError {
        m_file.close();
        return e;
    };

    // One read covers the header and up to (4096 - 33) / 32 = 126 descriptors. A longer header has
    // its descriptors read again separately.
    char head[4096];
    const std::int64_t got = m_file.readAt(0, head, sizeof head);
    if (got < 0)
        return refuse(*ioError(QStringLiteral("Read")));
    // Files shorter than the fixed header, or whose byte 0 does not have 0x03 in its low three
    // bits, are refused.
    if (got < kHeaderSize || (static_cast<unsigned char>(head[0]) & 0x07) != 0x03)
        return refuse(invalidFile());
    const int headerLength = static_cast<int>(readU16(head + 8));
    const int recordLength = static_cast<int>(readU16(head + 10));
    // Zero lengths get EmptyLayout with an empty message; all other bad lengths get InvalidFile.
    if (headerLength == 0 || recordLength == 0)
        return refuse(Error{Error::Code::EmptyLayout, QString()});
    // The header must hold at least one descriptor.
    if (headerLength < kHeaderSize + kDescriptorSize)
        return refuse(invalidFile());

    QByteArray descriptors;
    if (headerLength <= got) {
        descriptors = QByteArray(head + kHeaderSize, headerLength - kHeaderSize);
    } else {
        descriptors.resize(headerLength - kHeaderSize);
        if (m_file.readAt(kHeaderSize, descriptors.data(), descriptors.size()) !=
            descriptors.size())
            return refuse(invalidFile());
    }

    // The language byte chooses the code page for text fields only. Field names are always decoded
    // as 866 below.
    const bool cp866 = static_cast<unsigned char>(head[29]) != kLanguage1251;
    // The same object reopening the same file (every append) skips the parse.
    if (descriptors != m_descriptors || recordLength != m_recordLength || cp866 != m_cp866 ||
        m_layout.isEmpty()) {
        QList<FieldDef> defs;
        QList<Layout> layout;
        // Counts the descriptor slots that fit in the header, the terminator's slot included. A
        // header length of 129 gives 97 / 32 = 3, and parsing stops early at a terminator.
        const int n = (headerLength - kHeaderSize) / kDescriptorSize;
        int offset = 1;
        for (int i = 0; i < n; ++i) {
            const char* d = descriptors.constData() + i * kDescriptorSize;
            if (d[0] == kTerminator)
                break;
            // A name runs to the first NUL within its first 11 bytes.
            const int nameLength = static_cast<int>(qstrnlen(d, 11));
            const char type = d[11];
            const int width = static_cast<unsigned char>(d[16]);
            const int decimals = static_cast<unsigned char>(d[17]);
            if (nameLength == 0 || !knownType(type) || width == 0)
                return refuse(invalidFile());
            // offset is the end of the fields so far, starting after the flag byte. Every field
            // must fit in the record: widths 5 and 6 need a record length of at least 12, since 1
            // + 5 + 6 = 12.
            offset += width;
            if (offset > recordLength)
                return refuse(invalidFile());
            const QString name = platform::fromCp866(QByteArrayView(d, nameLength)).toUpper();
            defs.append(FieldDef{name, static_cast<FieldType>(type), width, decimals});
            layout.append(Layout{offset - width, width, static_cast<FieldType>(type), decimals});
        }
        if (defs.isEmpty())
            return refuse(invalidFile());
        m_defs = std::move(defs);
        m_layout = std::move(layout);
        m_descriptors = descriptors;
    }
    // Only the fixed 32 bytes are cached. headerBytes and post rewrite just these bytes, never the
    // descriptors.
    m_header = QByteArray(head, kHeaderSize);
    m_headerLength = headerLength;
    m_recordLength = recordLength;
    m_cp866 = cp866;
    m_mode = mode;
    // The append buffer holds one record, all spaces. The set* methods write into it, and post
    // sends it to the file.
    m_record = QByteArray(recordLength, ' ');

    bool headerStale = false;
    m_indexFlag = head[28] != 0;
    // A missing .mdx clears the flag in memory. The header is rewritten only when the table is
    // open for writing.
    if (m_indexFlag && !QFileInfo::exists(mdxPath(m_path))) {
        m_indexFlag = false;
        m_header[28] = 0;
        headerStale = true;
    }

    // The lock is held from reading the size until the header is written, so no append by another
    // object can fall in between.
    std::lock_guard lock(tailMutex());
    const auto size = m_file.size();
    if (!size)
        return refuse(*ioError(QStringLiteral("Open")));
    if (*size < headerLength)
        return refuse(invalidFile());
    // The count comes from the size, not the header; a trailing end marker or partial record is
    // ignored. With header 129 and record 12, a size of 130 gives 0 records and a size of 154
    // gives 2.
    m_count = (*size - headerLength) / recordLength;
    // The header is rewritten only in write mode, and only when the index flag changed or the
    // stored count differs from the one derived here.
    if (write && (headerStale || readU32(head + 4) != m_count)) {
        const QByteArray h = headerBytes(static_cast<std::uint32_t>(m_count));
        if (!m_file.writeAt(0, h.constData(), h.size()))
            return refuse(*ioError(QStringLiteral("Write")));
        m_header = h;
    }
    m_open = true;
    return std::nullopt;
}

MaybeError DbfTable::close()
{
    // Closing a table that is not open still resets the state and succeeds.
    if (!m_file.isOpen()) {
        resetState();
        return std::nullopt;
    }
    MaybeError result;
    // After this object's own append of today the file holds what this would
    // write, or a later writer's newer header and record: nothing to add.
    if (m_open && m_mode == OpenMode::ReadWrite &&
        !(m_tailCurrent && m_stampDate == m_clock->now().date()))
        result = writeTail();
    // The first error wins: a close failure is reported only when writeTail succeeded.
    if (!m_file.close() && !result)
        result = ioError(QStringLiteral("Close"));
    resetState();
    return result;
}

MaybeError DbfTable::writeTail()
{
    // Recounts under the shared lock, because another object may have appended since this one last
    // looked.
    std::lock_guard lock(tailMutex());
    const auto size = m_file.size();
    if (!size)
        return ioError(QStringLiteral("Close"));
    if (*size < m_headerLength)
        return invalidFile();
    // With header 129, record 12 and size 160: n = 2 and end = 153. The marker goes at 153, and
    // the file is cut to 154, dropping the 6-byte partial record.
    const std::int64_t n = (*size - m_headerLength) / m_recordLength;
    const std::int64_t end = m_headerLength + n * m_recordLength;
    const QByteArray h =
        headerBytes(static_cast<std::uint32_t>(std::min<std::int64_t>(n, UINT32_MAX)));
    // A partial record left by a killed writer goes, so the file ends in 0x1A.
    if (!m_file.writeAt(0, h.constData(), h.size()) || !m_file.writeAt(end, &kEndMarker, 1) ||
        (*size > end + 1 && !m_file.truncate(end + 1)))
        return ioError(QStringLiteral("Write"));
    m_count = n;
    return std::nullopt;
}

int DbfTable::fieldIndex(QStringView name) const
{
    // A linear, case-insensitive search over the parsed names; gives -1 when no name matches.
    for (qsizetype i = 0; i < m_defs.size(); ++i)
        if (name.compare(m_defs[i].name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// --- Appending ---

void DbfTable::beginRecord()
{
    // post already blanks the buffer after every attempt, so this is needed only to drop values
    // set since then.
    m_record.fill(' ');
}

MaybeError DbfTable::checkWritable(int field) const
{
    // The checks run in this order, so a closed table reports NotOpen even for a bad field number.
    if (!m_open)
        return Error{Error::Code::NotOpen, QStringLiteral("Table \"%1\" is not open.").arg(m_path)};
    if (m_mode != OpenMode::ReadWrite)
        return Error{Error::Code::ReadOnly,
                     QStringLiteral("Table \"%1\" is open for reading only.").arg(m_path)};
    if (field < 0 || field >= m_layout.size())
        return Error{Error::Code::UnknownField,
                     QStringLiteral("Table \"%1\" has no field number %2.").arg(m_path).arg(field)};
    return std::nullopt;
}

namespace {
Error unknownField(QStringView name, const QString& path)
{
    return Error{Error::Code::UnknownField,
                 QStringLiteral("Table \"%1\" has no field %2.").arg(path, name.toString())};
}
} // namespace

MaybeError DbfTable::setText(QStringView field, QStringView value)
{
    const int i = fieldIndex(field);
    // An unknown name is reported by name only on an open table. On a closed one the index
    // overload gets -1 and reports NotOpen.
    return i < 0 && m_open ? MaybeError(unknownField(field, m_path)) : setText(i, value);
}

MaybeError DbfTable::setInteger(QStringView field, std::int64_t value)
{
    const int i = fieldIndex(field);
    return i < 0 && m_open ? MaybeError(unknownField(field, m_path)) : setInteger(i, value);
}

MaybeError DbfTable::setDate(QStringView field, const QDate& value)
{
    const int i = fieldIndex(field);
    return i < 0 && m_open ? MaybeError(unknownField(field, m_path)) : setDate(i, value);
}

MaybeError DbfTable::setBlank(int field)
{
    if (auto e = checkWritable(field))
        return e;
    const Layout& l = m_layout[field];
    // A blank field is all spaces, for every field type.
    std::memset(m_record.data() + l.offset, ' ', l.width);
    return std::nullopt;
}

MaybeError DbfTable::setText(int field, QStringView value)
{
    if (auto e = checkWritable(field))
        return e;
    const Layout& l = m_layout[field];
    char* dst = m_record.data() + l.offset;
    switch (l.type) {
    case FieldType::Text: {
        const QByteArray bytes = m_cp866 ? platform::toCp866(value) : platform::toCp1251(value);
        // Text wider than the field is cut without an error: "ABCDEF" in a field of width 4 stores
        // "ABCD". Shorter text is padded with spaces on the right.
        const int n = static_cast<int>(std::min<qsizetype>(bytes.size(), l.width));
        std::memcpy(dst, bytes.constData(), n);
        std::memset(dst + n, ' ', l.width - n);
        return std::nullopt;
    }
    case FieldType::Number: {
        // A number field accepts text only when, once trimmed, it is empty (stored blank) or a
        // whole integer. "12.5" gives TypeMismatch.
        const QStringView t = value.trimmed();
        if (t.isEmpty())
            return setBlank(field);
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (ok)
            return setInteger(field, v);
        break;
    }
    case FieldType::Date: {
        const QStringView t = value.trimmed();
        if (t.isEmpty())
            return setBlank(field);
        // Dates are taken in ISO form first, then as yyyyMMdd. Both are turned back into the
        // eight-digit form by setDate.
        QDate d = QDate::fromString(t.toString(), Qt::ISODate);
        if (!d.isValid())
            d = QDate::fromString(t.toString(), QStringLiteral("yyyyMMdd"));
        if (d.isValid())
            return setDate(field, d);
        break;
    }
    // Other field types, such as 'F' and 'L' from existing files, accept no text at all.
    default:
        break;
    }
    return Error{Error::Code::TypeMismatch, QStringLiteral("\"%1\" cannot be stored in field %2.")
                                                .arg(value.toString(), m_defs[field].name)};
}

MaybeError DbfTable::setInteger(int field, std::int64_t value)
{
    if (auto e = checkWritable(field))
        return e;
    const Layout& l = m_layout[field];
    if (l.type != FieldType::Number && l.type != FieldType::Text)
        return Error{
            Error::Code::TypeMismatch,
            QStringLiteral("An integer cannot be stored in field %1.").arg(m_defs[field].name)};
    // 24 bytes leave room for 19 digits and a sign.
    char digits[24];
    char* const end = digits + sizeof digits;
    const char* begin = formatInteger(value, end);
    const int n = static_cast<int>(end - begin);
    // The width counts the sign as well: -42 needs 3 characters and is refused by a field of width
    // 2.
    if (n > l.width)
        return Error{Error::Code::ValueTooWide,
                     QStringLiteral("%1 does not fit in field %2 (%3 characters).")
                         .arg(value)
                         .arg(m_defs[field].name)
                         .arg(l.width)};
    char* dst = m_record.data() + l.offset;
    // Numbers are right-aligned (-42 in width 5 is "  -42"); in a text field the digits are
    // left-aligned and padded with spaces.
    if (l.type == FieldType::Number) {
        std::memset(dst, ' ', l.width - n);
        std::memcpy(dst + l.width - n, begin, n);
    } else {
        std::memcpy(dst, begin, n);
        std::memset(dst + n, ' ', l.width - n);
    }
    return std::nullopt;
}

MaybeError DbfTable::setDate(int field, const QDate& value)
{
    if (auto e = checkWritable(field))
        return e;
    const Layout& l = m_layout[field];
    // A date field must also have width 8, as fields read from other files may have another width.
    if (l.type != FieldType::Date || l.width != 8)
        return Error{
            Error::Code::TypeMismatch,
            QStringLiteral("A date cannot be stored in field %1.").arg(m_defs[field].name)};
    // An invalid QDate, such as a default-constructed one, blanks the field rather than failing.
    if (!value.isValid())
        return setBlank(field);
    // Year 10000 would need nine digits. A year below 1000 comes out zero-padded, because the loop
    // always writes eight digits.
    if (value.year() < 1 || value.year() > 9999)
        return Error{Error::Code::ValueTooWide,
                     QStringLiteral("The year %1 does not fit in field %2.")
                         .arg(value.year())
                         .arg(m_defs[field].name)};
    char* dst = m_record.data() + l.offset;
    // Packs the date as yyyyMMdd in a single int, then writes its digits from the last position
    // back.
    int v = value.year() * 10000 + value.month() * 100 + value.day();
    for (int i = 7; i >= 0; --i, v /= 10)
        dst[i] = static_cast<char>('0' + v % 10);
    return std::nullopt;
}

MaybeError DbfTable::post()
{
    if (!m_open)
        return Error{Error::Code::NotOpen, QStringLiteral("Table \"%1\" is not open.").arg(m_path)};
    if (m_mode != OpenMode::ReadWrite)
        return Error{Error::Code::ReadOnly,
                     QStringLiteral("Table \"%1\" is open for reading only.").arg(m_path)};
    // Marks the record as not deleted. The end marker is appended so that one write puts both the
    // record and the new end of file in place.
    m_record[0] = ' ';
    m_record.append(kEndMarker);
    std::lock_guard lock(tailMutex());
    // Cleared before any write, so after a failed post close writes the tail again.
    m_tailCurrent = false;
    // Every return removes the marker and blanks the buffer, so after a failure the caller must
    // set every value again.
    auto done = [this](MaybeError e) {
        m_record.chop(1);
        m_record.fill(' ');
        return e;
    };
    const auto size = m_file.size();
    if (!size)
        return done(ioError(QStringLiteral("Append to")));
    if (*size < m_headerLength)
        return done(invalidFile());
    // The size, not the header, says where the end is: a count left stale by
    // a killed writer or another program must not put the record over others.
    const std::int64_t n = (*size - m_headerLength) / m_recordLength;
    // Stops before the 32-bit count field would overflow.
    if (n >= std::int64_t(UINT32_MAX))
        return done(Error{Error::Code::TooManyRecords,
                          QStringLiteral("Table \"%1\" is full.").arg(m_path)});
    // Record and end marker first, header last: if the process dies between
    // the two the record is whole and the next write counts it from the size.
    if (!m_file.writeAt(m_headerLength + n * m_recordLength, m_record.constData(), m_record.size()))
        return done(ioError(QStringLiteral("Append to")));
    const QDate today = m_clock->now().date();
    QByteArray h = m_header;
    writeU32(h.data() + 4, static_cast<std::uint32_t>(n + 1));
    stampDate(h.data(), today);
    if (!m_file.writeAt(0, h.constData(), h.size()))
        return done(ioError(QStringLiteral("Append to")));
    // The cached header, count and stamp date change only after both writes have succeeded.
    m_header = h;
    m_count = n + 1;
    m_stampDate = today;
    m_tailCurrent = true;
    // Reading state is dropped, so any walk must start again with first() or goTo() to see the new
    // record.
    m_loaded = false;
    m_viewBuilt = false;
    m_current = -1;
    m_eof = true;
    return done(std::nullopt);
}

// --- Reading ---

MaybeError DbfTable::loadRecords()
{
    if (!m_open)
        return Error{Error::Code::NotOpen, QStringLiteral("Table \"%1\" is not open.").arg(m_path)};
    // Only the record count is taken here; records are read on demand by loadChunk. refresh clears
    // m_loaded to force a recount.
    if (m_loaded)
        return std::nullopt;
    std::lock_guard lock(tailMutex());
    const auto size = m_file.size();
    if (!size)
        return ioError(QStringLiteral("Read"));
    // A file shorter than its header counts as empty here instead of failing.
    m_count = *size >= m_headerLength ? (*size - m_headerLength) / m_recordLength : 0;
    m_loaded = true;
    m_viewBuilt = false;
    return std::nullopt;
}

const char* DbfTable::loadChunk(std::int64_t record) const
{
    // Gives null before loadRecords, and for any record outside 0 to m_count - 1.
    if (!m_loaded || record < 0 || record >= m_count)
        return nullptr;
    {
        constexpr std::int64_t chunkBytes = 256 * 1024;
        // Chunks are aligned to multiples of perChunk records, and a record longer than 256 KiB
        // still gets one per chunk. With 100-byte records perChunk is 2621, and record 5000 loads
        // records 2621 to 5241, or fewer at the end.
        const std::int64_t perChunk = std::max<std::int64_t>(1, chunkBytes / m_recordLength);
        const std::int64_t first = record - record % perChunk;
        const std::int64_t n = std::min(perChunk, m_count - first);
        m_chunk.resize(n * m_recordLength);
        std::int64_t got =
            m_file.readAt(m_headerLength + first * m_recordLength, m_chunk.data(), m_chunk.size());
        // Bytes gone since the count was taken (the file was replaced) read
        // as blank records rather than as whatever the buffer held.
        got = std::max<std::int64_t>(got, 0);
        if (got < m_chunk.size())
            std::memset(m_chunk.data() + got, ' ', m_chunk.size() - got);
        m_chunkFirst = first;
        m_chunkCount = n;
    }
    // The pointer stays valid only until the buffer is next refilled.
    return m_chunk.constData() + (record - m_chunkFirst) * m_recordLength;
}

MaybeError DbfTable::refresh()
{
    // Drops the position and recounts. The view is rebuilt by the next walk, because loadRecords
    // clears m_viewBuilt.
    m_loaded = false;
    m_chunkCount = 0;
    m_current = -1;
    m_eof = true;
    return loadRecords();
}

void DbfTable::setFilter(std::function<bool(const DbfTable&)> filter)
{
    // The filter sees the table positioned on each candidate record, so it reads fields through
    // the usual accessors.
    m_filter = std::move(filter);
    m_viewBuilt = false;
}

MaybeError DbfTable::setOrder(QStringView field)
{
    // An empty name drops the ordering. An unknown name returns an error and keeps the previous
    // order.
    if (field.isEmpty()) {
        m_orderField = -1;
    } else {
        const int i = fieldIndex(field);
        if (i < 0)
            return unknownField(field, m_path);
        m_orderField = i;
    }
    m_viewBuilt = false;
    return std::nullopt;
}

bool DbfTable::isDeleted() const
{
    const char* r = recordPtr();
    // Gives false when there is no current record.
    return r && r[0] == '*';
}

void DbfTable::buildView()
{
    m_viewBuilt = true;
    // Without a filter or an order no list is built, and walks go straight through the file.
    m_useView = m_filter || m_orderField >= 0;
    m_view.clear();
    if (!m_useView)
        return;
    const std::int64_t saved = m_current;
    for (std::int64_t i = 0; i < m_count; ++i) {
        // m_current is moved so that the filter's field reads see record i; it is restored after
        // the loop.
        m_current = i;
        // Deleted records are skipped before the filter is called.
        if (recordBytes(i)[0] == '*')
            continue;
        if (m_filter && !m_filter(*this))
            continue;
        m_view.append(i);
    }
    m_current = saved;
    if (m_orderField >= 0) {
        // Keys are copied out first: the chunk buffer holds only part of the file.
        const Layout l = m_layout[m_orderField];
        // Keys are copied into one buffer of view size times field width.
        QByteArray keys(m_view.size() * l.width, Qt::Uninitialized);
        for (qsizetype k = 0; k < m_view.size(); ++k)
            std::memcpy(keys.data() + k * l.width, recordBytes(m_view[k]) + l.offset, l.width);
        QList<qsizetype> order(m_view.size());
        std::iota(order.begin(), order.end(), 0);
        // Raw bytes are compared, and equal keys keep file order. Numbers right-aligned with
        // spaces in one width sort by value when they are not negative, because a space sorts
        // below '1': " 9" comes before "10".
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return std::memcmp(keys.constData() + a * l.width, keys.constData() + b * l.width,
                               l.width) < 0;
        });
        QList<std::int64_t> sorted;
        sorted.reserve(m_view.size());
        for (qsizetype k : order)
            sorted.append(m_view[k]);
        m_view = std::move(sorted);
    }
}

bool DbfTable::settle()
{
    // m_viewPos indexes the view list when there is one, and is a record number when there is not.
    if (m_useView) {
        if (m_viewPos < m_view.size()) {
            m_current = m_view[m_viewPos];
            m_eof = false;
            return true;
        }
    } else {
        // Skips deleted records forward from m_viewPos. The view list already holds no deleted
        // record.
        for (; m_viewPos < m_count; ++m_viewPos) {
            if (recordBytes(m_viewPos)[0] != '*') {
                m_current = m_viewPos;
                m_eof = false;
                return true;
            }
        }
    }
    m_current = -1;
    m_eof = true;
    return false;
}

bool DbfTable::first()
{
    // loadRecords returns an error when it fails, so a failed load ends the walk before it starts.
    if (loadRecords()) {
        m_current = -1;
        m_eof = true;
        return false;
    }
    if (!m_viewBuilt)
        buildView();
    m_viewPos = 0;
    return settle();
}

bool DbfTable::next()
{
    // After the end, next stays at the end until first or goTo is called.
    if (m_eof)
        return false;
    ++m_viewPos;
    return settle();
}

bool DbfTable::goTo(std::int64_t record)
{
    // Goes to a record number. A deleted or filtered-out record is still accepted as current.
    if (loadRecords() || record < 0 || record >= m_count) {
        m_current = -1;
        m_eof = true;
        return false;
    }
    m_current = record;
    m_eof = false;
    if (!m_viewBuilt)
        buildView();
    if (m_useView) {
        // A record not in the view sets m_viewPos to the view's size, so the next() that follows
        // ends the walk.
        const auto it = std::find(m_view.cbegin(), m_view.cend(), record);
        m_viewPos = it - m_view.cbegin();
    } else {
        m_viewPos = record;
    }
    return true;
}

QList<std::int64_t> DbfTable::visibleRecords()
{
    QList<std::int64_t> out;
    // Gives an empty list when the count cannot be loaded.
    if (loadRecords())
        return out;
    if (!m_viewBuilt)
        buildView();
    // Returns a copy of the filtered, ordered list; otherwise every record not flagged deleted, in
    // file order.
    if (m_useView)
        return m_view;
    for (std::int64_t i = 0; i < m_count; ++i)
        if (recordBytes(i)[0] != '*')
            out.append(i);
    return out;
}

QByteArrayView DbfTable::rawField(int field) const
{
    const char* r = recordPtr();
    // Gives an empty view when there is no current record or the field number is out of range.
    if (!r || field < 0 || field >= m_layout.size())
        return {};
    return QByteArrayView(r + m_layout[field].offset, m_layout[field].width);
}

bool DbfTable::isBlank(int field) const
{
    const QByteArrayView raw = rawField(field);
    // True for an all-space or all-NUL field, and also when rawField gives an empty view.
    return std::all_of(raw.begin(), raw.end(), isBlankByte);
}

QString DbfTable::text(int field) const
{
    const QByteArrayView raw = rawField(field);
    const char* p = raw.data();
    const char* e = p + raw.size();
    // Trailing blanks go for every type. Leading blanks go only for non-text fields, so a text
    // field keeps its leading spaces, while the number field "   42" reads as "42".
    while (e > p && isBlankByte(e[-1]))
        --e;
    // value() gives a default Layout for a bad index, whose raw view is already empty.
    if (m_layout.value(field).type != FieldType::Text)
        while (p < e && isBlankByte(*p))
            ++p;
    const QByteArrayView bytes(p, e - p);
    return m_cp866 ? platform::fromCp866(bytes) : platform::fromCp1251(bytes);
}

std::optional<std::int64_t> DbfTable::integer(int field) const
{
    const char* r = recordPtr();
    if (!r || field < 0 || field >= m_layout.size())
        return std::nullopt;
    const Layout& l = m_layout[field];
    // nullopt for a blank field or no current record. Text that is not a number reads as 0 through
    // parseNumberSlow.
    return parseNumber(r + l.offset, r + l.offset + l.width);
}

std::optional<QDate> DbfTable::date(int field) const
{
    const QByteArrayView raw = rawField(field);
    // A blank field, or no current record, gives nullopt.
    if (std::all_of(raw.begin(), raw.end(), isBlankByte))
        return std::nullopt;
    // A non-blank field of another width, or one holding anything but digits, gives zeroDate.
    if (raw.size() != 8 ||
        !std::all_of(raw.begin(), raw.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return zeroDate();
    auto num = [&](int from, int n) {
        int v = 0;
        for (int i = from; i < from + n; ++i)
            v = v * 10 + (raw[i] - '0');
        return v;
    };
    const QDate d(num(0, 4), num(4, 2), num(6, 2));
    // Digits that form no real date, such as month 13, also give zeroDate.
    return d.isValid() ? d : zeroDate();
}

} // namespace tarvok::tables
