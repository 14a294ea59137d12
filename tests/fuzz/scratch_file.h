// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// The readers under fuzzing take a path, so each input goes through a file:
// in memory (/dev/shm) where there is one, one file per fuzzing process.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace tarvok::fuzzing {

inline QString scratchPath(const QString& suffix)
{
    static const QString dir = QFileInfo(QStringLiteral("/dev/shm")).isDir()
                                   ? QStringLiteral("/dev/shm")
                                   : QDir::tempPath();
    return dir +
           QStringLiteral("/tarvok-fuzz-%1%2").arg(QCoreApplication::applicationPid()).arg(suffix);
}

// Replaces the file's content with the input; false when it cannot be written.
inline bool writeScratch(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const auto n = static_cast<qint64>(size);
    return file.write(reinterpret_cast<const char*>(data), n) == n;
}

} // namespace tarvok::fuzzing
