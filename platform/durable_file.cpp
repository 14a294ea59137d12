// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "platform/durable_file.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tarvok::platform {

namespace {

// Formats "step: message" from errno, so it must be taken right after the failing call; callers
// take it before close or unlink can change errno.
QString reason(const char* step)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(step),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    // write may take fewer bytes than asked, so the loop goes on until all are written; an EINTR
    // interruption retries without advancing.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

QString writeFileDurably(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = target + ".tmp";
    // O_TRUNC empties a ".tmp" file left by an interrupted earlier attempt; "a.ini" is written as
    // "a.ini.tmp".
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return reason("open");
    // Syncing before the rename means the target's name never points at unwritten data.
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const QString why = reason("write");
        ::close(fd);
        ::unlink(temp.constData());
        return why;
    }
    if (::close(fd) != 0) {
        const QString why = reason("close");
        ::unlink(temp.constData());
        return why;
    }
    // If the rename fails, the old file is still whole and only the temporary file is removed.
    if (::rename(temp.constData(), target.constData()) != 0) {
        const QString why = reason("rename");
        ::unlink(temp.constData());
        return why;
    }
    // From here on the target already holds the new bytes; a failure only means the rename may not
    // be on disk.
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return reason("open folder");
    const bool synced = ::fsync(dirFd) == 0;
    const QString why = synced ? QString() : reason("sync folder");
    ::close(dirFd);
    return why;
}

} // namespace tarvok::platform
