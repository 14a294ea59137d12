// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// A full day's archive for the benchmarks, made in moments.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

namespace tarvok::bench {

// Grows the day's archive to records by repeating the one record already in
// it (the first poll's), written straight to the file: the engine takes the count from the
// size, and the header count is set to match.
inline bool growArchive(const QString& path, std::int64_t records)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    const int headerLength =
        static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
    const int recordLength =
        static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
    const QByteArray record = bytes.mid(headerLength, recordLength);
    QByteArray out = bytes.left(headerLength);
    out.reserve(headerLength + records * recordLength + 1);
    for (std::int64_t i = 0; i < records; ++i)
        out.append(record);
    out.append('\x1A');
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<char>((records >> (8 * i)) & 0xFF);
    return f.seek(0) && f.write(out) == out.size() && f.resize(out.size());
}

} // namespace tarvok::bench
