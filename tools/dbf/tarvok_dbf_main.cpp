// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// tarvok-dbf [--] FILE...: prints each table as CSV (UTF-8, RFC 4180 quoting,
// LF line ends), one header row of field names and every record the engine
// reads, in file order. A refused file is reported on stderr and makes the
// exit status 1; the other files are still printed.

#include "platform/cp866.h"
#include "tables/dbf_table.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

using tarvok::tables::DbfTable;
using tarvok::tables::FieldType;

// Standard output through one fixed buffer: growing and freeing a byte array
// per megabyte costs more in fresh pages than the whole conversion.
class Output {
public:
    // A buffer of one mebibyte is allocated once and filled until a put or ensureRoom writes it
    // out.
    static constexpr std::size_t Size = 1 << 20;
    static constexpr std::size_t Reserve = 64 * 1024; // more than a record's CSV

    // The buffer is owned by a unique_ptr, and the destructor flushes whatever is still pending.
    Output() : m_buf(new char[Size]) {}
    ~Output() { flush(); }

    // Writes without a bound check, so callers must stay within the room that ensureRoom keeps
    // free before each record.
    void put(char c) { m_buf[m_pos++] = c; }
    void put(const char* p, std::size_t n)
    {
        // A block that does not fit flushes first; one larger than the whole buffer is then
        // written straight to stdout. For example, 100000 bytes with 48576 free are copied after a
        // flush, and 2 MiB bypass the buffer.
        if (n > Size - m_pos) {
            flush();
            if (n > Size) {
                std::fwrite(p, 1, n, stdout);
                return;
            }
        }
        std::memcpy(m_buf.get() + m_pos, p, n);
        m_pos += n;
    }
    void put(QByteArrayView b) { put(b.data(), static_cast<std::size_t>(b.size())); }
    // Room for one more record's worth of small puts.
    void ensureRoom()
    {
        // Flushing once less than Reserve bytes are free keeps the per-character puts of the next
        // record inside the buffer.
        if (Size - m_pos < Reserve)
            flush();
    }
    void flush()
    {
        if (m_pos)
            std::fwrite(m_buf.get(), 1, m_pos, stdout);
        m_pos = 0;
    }

private:
    std::unique_ptr<char[]> m_buf;
    std::size_t m_pos = 0;
};

// A cell needs quoting only if it holds a comma, a double quote, CR or LF; anything else,
// including leading or trailing spaces, is written as it is.
bool needsQuotes(QByteArrayView bytes)
{
    for (char c : bytes)
        if (c == ',' || c == '"' || c == '\n' || c == '\r')
            return true;
    return false;
}

// UTF-8 bytes as one CSV cell.
void putCell(Output& out, QByteArrayView utf8)
{
    if (!needsQuotes(utf8)) {
        out.put(utf8);
        return;
    }
    // Inner quotes are doubled inside the surrounding quotes, so a"b becomes "a""b".
    out.put('"');
    for (char c : utf8) {
        if (c == '"')
            out.put('"');
        out.put(c);
    }
    out.put('"');
}

void putInteger(Output& out, std::int64_t v)
{
    char buf[24];
    char* const end = buf + sizeof buf;
    char* p = end;
    // The magnitude is taken in unsigned arithmetic so the most negative 64-bit value does not
    // overflow; 24 bytes hold its 19 digits and the sign.
    std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    // Digits are written from the end of the buffer backwards; for example -305 gives 5, 0 and 3,
    // and then the minus sign.
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0)
        *--p = '-';
    out.put(p, static_cast<std::size_t>(end - p));
}

// Stored integers are nearly always already in the form the engine's value
// prints as; those are copied, anything else goes through the engine.
void putIntegerField(Output& out, const DbfTable& table, int field)
{
    const QByteArrayView raw = table.rawField(field);
    const char* p = raw.data();
    const char* e = p + raw.size();
    // Spaces are trimmed on both sides, and an all-blank field gives an empty cell.
    while (p < e && *p == ' ')
        ++p;
    while (e > p && e[-1] == ' ')
        --e;
    if (p == e)
        return;
    const char* d = *p == '-' ? p + 1 : p;
    // Copied as it stands only when the trimmed text is an optional minus followed by digits
    // without a leading zero, or a lone "0". So "-5" and "12" are copied, while "007" and "-0" go
    // to the engine.
    bool canonical = d < e && (*d != '0' || (e - d == 1 && d == p));
    for (const char* q = d; canonical && q < e; ++q)
        canonical = *q >= '0' && *q <= '9';
    if (canonical) {
        out.put(p, static_cast<std::size_t>(e - p));
    } else if (const auto v = table.integer(field)) {
        putInteger(out, *v);
    }
}

// Writes exactly n digits with leading zeros, so month 3 with n 2 gives "03"; the four-byte buffer
// limits n to 4.
void putDigits(Output& out, int v, int n)
{
    char buf[4];
    for (int i = n - 1; i >= 0; --i, v /= 10)
        buf[i] = static_cast<char>('0' + v % 10);
    out.put(buf, static_cast<std::size_t>(n));
}

void putTextField(Output& out, const DbfTable& table, int field, QByteArray& scratch)
{
    QByteArrayView raw = table.rawField(field);
    qsizetype n = raw.size();
    // Trailing spaces and NUL bytes are dropped before conversion, so padding never reaches the
    // CSV.
    while (n > 0 && (raw[n - 1] == ' ' || raw[n - 1] == '\0'))
        --n;
    raw = raw.first(n);
    // scratch is emptied for reuse; the code page 866 path appends straight into it, and the other
    // path replaces it with the engine's text.
    scratch.resize(0);
    if (table.isCp866())
        tarvok::platform::appendUtf8FromCp866(raw, scratch);
    else
        scratch = table.text(field).toUtf8();
    putCell(out, scratch);
}

bool printTable(const QString& path, Output& out)
{
    DbfTable table;
    table.setPath(path);
    if (auto e = table.open(tarvok::tables::OpenMode::Read)) {
        // The buffer is flushed first, so the files already printed reach stdout before this
        // message appears on stderr.
        out.flush();
        const QString why =
            e->message.isEmpty() ? QStringLiteral("header or record length is 0") : e->message;
        std::fprintf(stderr, "tarvok-dbf: %s: %s\n", QFile::encodeName(path).constData(),
                     why.toUtf8().constData());
        return false;
    }

    enum class Kind { Text, Integer, Date, Other };
    QList<Kind> kinds;
    const auto& fields = table.fields();
    // The header row is written while kinds is filled in the same field order, so kinds[f] later
    // describes field f of each record.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            out.put(',');
        putCell(out, fields[i].name.toUtf8());
        switch (fields[i].type) {
        case FieldType::Text:
            kinds.append(Kind::Text);
            break;
        case FieldType::Number:
            // Only numbers with no decimals take the integer path; numbers with decimals are
            // printed as the engine's text.
            kinds.append(fields[i].decimals == 0 ? Kind::Integer : Kind::Other);
            break;
        case FieldType::Date:
            kinds.append(Kind::Date);
            break;
        default:
            kinds.append(Kind::Other);
            break;
        }
    }
    out.put('\n');

    QByteArray scratch;
    scratch.reserve(1024);
    // first and next move over the records the engine reads; ensureRoom runs before each record
    // because the puts inside it do not flush.
    for (bool more = table.first(); more; more = table.next()) {
        out.ensureRoom();
        for (int f = 0; f < kinds.size(); ++f) {
            if (f)
                out.put(',');
            switch (kinds[f]) {
            case Kind::Text:
                putTextField(out, table, f, scratch);
                break;
            case Kind::Integer:
                putIntegerField(out, table, f);
                break;
            case Kind::Date:
                // A date the engine cannot read gives an empty cell; any other date is written as
                // YYYY-MM-DD.
                if (const auto d = table.date(f)) {
                    putDigits(out, d->year(), 4);
                    out.put('-');
                    putDigits(out, d->month(), 2);
                    out.put('-');
                    putDigits(out, d->day(), 2);
                }
                break;
            case Kind::Other:
                putCell(out, table.text(f).toUtf8());
                break;
            }
        }
        out.put('\n');
    }
    return true;
}

const char usageText[] = "usage: tarvok-dbf [--] FILE...\n";

void help()
{
    std::fputs(usageText, stdout);
    std::fputs("Prints dBASE tables (the workstation's daily jur_, doz_ and arh_ files) as CSV\n"
               "on standard output: UTF-8, one header row of field names, then every record\n"
               "that is not deleted, in file order; texts stored in code page 866 are\n"
               "converted, dates are written YYYY-MM-DD.\n"
               "\n"
               "  -h, --help     show this help and exit\n"
               "  -V, --version  show the version and exit\n"
               "  --             the arguments after it are files, even if they begin with -\n"
               "\n"
               "Exit status: 0 every file printed, 1 a file could not be read (the others are\n"
               "still printed), 2 bad arguments.\n",
               stdout);
}

int badArguments(const char* why, const char* arg)
{
    // Prints the reason joined to the argument, then the usage line, and returns the exit status
    // 2.
    std::fprintf(stderr, "tarvok-dbf: %s%s\n%s", why, arg, usageText);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Options come first; a file whose name begins with "-" follows "--".
    int first = 1;
    // An argument counts as an option only if it begins with "-" and has more after it, so a lone
    // "-" is taken as a file name.
    for (; first < argc && argv[first][0] == '-' && argv[first][1] != '\0'; ++first) {
        const std::string_view arg = argv[first];
        // "--" ends the options, and first moves past it, so every later argument is a file.
        if (arg == "--") {
            ++first;
            break;
        }
        if (arg == "--help" || arg == "-h") {
            help();
            return 0;
        }
        if (arg == "--version" || arg == "-V") {
            std::printf("tarvok-dbf %s\n", TARVOK_VERSION);
            return 0;
        }
        return badArguments("unknown option ", argv[first]);
    }
    // With no file left after the options the status is 2; the empty argument only fills the
    // message's second placeholder.
    if (first >= argc)
        return badArguments("no file named", "");
    Output out;
    bool allRead = true;
    // Each file is printed even after an earlier one fails; a single failure is enough to make the
    // exit status 1.
    for (int i = first; i < argc; ++i) {
        if (!printTable(QFile::decodeName(argv[i]), out))
            allRead = false;
    }
    // The buffer is written to stdout and stdout is flushed before main returns its status.
    out.flush();
    std::fflush(stdout);
    return allRead ? 0 : 1;
}
