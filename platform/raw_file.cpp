// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "platform/raw_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvok::platform {

RawFile::~RawFile()
{
    // Any failure on closing here is recorded in the object being destroyed, so nobody sees it.
    close();
}

void RawFile::fail()
{
    // errno is copied before anything else can change it. Several codes fold into one Failure:
    // ENOTDIR, where a plain file stands where a folder should be on the path, counts as NotFound.
    const int err = errno;
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        m_failure = Failure::NotFound;
        break;
    case EISDIR:
        m_failure = Failure::NotAFile;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        m_failure = Failure::AccessDenied;
        break;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        m_failure = Failure::NoSpace;
        break;
    case EFBIG:
        m_failure = Failure::TooLarge;
        break;
    default:
        m_failure = Failure::Other;
        break;
    }
    // The system's message, decoded from the local encoding, is kept for errorString().
    m_error = QString::fromLocal8Bit(std::strerror(err));
}

bool RawFile::open(const QString& path, Mode mode)
{
    // Any descriptor already held is closed first, so one object owns at most one.
    close();
    // O_CLOEXEC keeps the descriptor out of child processes.
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR;
        break;
    case Mode::CreateReplace:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        // The 0666 mode applies only when O_CREAT creates the file, and the process umask narrows
        // it. The call is retried when a signal interrupts it.
        fd = ::open(name.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        fail();
        return false;
    }
    m_fd = fd;
    // Success clears the failure of an earlier call. On failure m_fd stays -1 because close()
    // reset it.
    m_failure = Failure::None;
    return true;
}

bool RawFile::close()
{
    if (m_fd < 0)
        return true;
    const int rc = ::close(m_fd);
    // The descriptor is given up even when close fails, so it is never closed twice. EINTR counts
    // as closed.
    m_fd = -1;
    if (rc != 0 && errno != EINTR) {
        fail();
        return false;
    }
    return true;
}

std::optional<std::int64_t> RawFile::size()
{
    struct stat st;
    // Asking the size of a closed file also counts as a failure.
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        fail();
        return std::nullopt;
    }
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t RawFile::readAt(std::int64_t offset, char* data, std::int64_t n)
{
    std::int64_t done = 0;
    while (done < n) {
        // pread leaves the file position alone, so calls at different offsets do not disturb each
        // other. Short reads are continued until n bytes arrive or the end is reached: asking 100
        // bytes at offset 950 of a 1000-byte file returns 50.
        const ssize_t got =
            ::pread(m_fd, data + done, static_cast<size_t>(n - done), offset + done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail();
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool RawFile::writeAt(std::int64_t offset, const char* data, std::int64_t n)
{
    std::int64_t done = 0;
    while (done < n) {
        const ssize_t put =
            ::pwrite(m_fd, data + done, static_cast<size_t>(n - done), offset + done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            fail();
            return false;
        }
        // A partial write is resumed where it stopped. Only an error ends the loop early.
        done += put;
    }
    return true;
}

bool RawFile::truncate(std::int64_t length)
{
    int rc;
    do {
        // ftruncate shrinks the file or extends it with zero bytes. It is retried on EINTR.
        rc = ::ftruncate(m_fd, length);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        fail();
        return false;
    }
    return true;
}

} // namespace tarvok::platform
