#include "platform/PrivateFile.h"

#include "platform/OutputFileSteps.h"
#include "platform/TemporaryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace att::platform {

namespace {

// Creates the folder of `path` when missing; a folder made here is for the owner only.
bool ensureFolder(const QString& path)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (QFileInfo::exists(dir))
        return true;
    if (!QDir().mkpath(dir))
        return false;
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    return true;
}

bool writeAll(const OutputFileSteps& s, int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = s.write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Writes `data` as the whole content of a new temporary file (mode 0600) in the folder of
// `path`, synced and closed; false (and no file left) on any failure.
bool writeTemporary(TemporaryFile& file, const QString& path, const QByteArray& data)
{
    if (!ensureFolder(path))
        return false;
    const int fd = file.create(QFileInfo(path).absolutePath(), 0600);
    if (fd < 0)
        return false;
    const OutputFileSteps s = outputFileSteps();
    const bool ok = ::fchmod(fd, 0600) == 0 && writeAll(s, fd, data) && s.fsync(fd) == 0;
    if (s.close(fd) != 0 || !ok) {
        file.drop();
        return false;
    }
    return true;
}

}  // namespace

std::optional<QByteArray> readPrivateFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077))
        ::fchmod(fd, 0600);
    QFile file;
    std::optional<QByteArray> data;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        data = file.readAll();
    else
        ::close(fd);
    return data;
}

bool writePrivateFile(const QString& path, const QByteArray& data)
{
    TemporaryFile file;
    return writeTemporary(file, path, data) && file.place(path, true) == 0;
}

bool createPrivateFile(const QString& path, const QByteArray& data)
{
    // The file appears complete or not at all, and never over a file that is there.
    TemporaryFile file;
    return writeTemporary(file, path, data) && file.place(path, false) == 0;
}

FileLock::FileLock(const QString& lockPath)
{
    if (!ensureFolder(lockPath))
        return;
    fd_ = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return;
    int r;
    do {
        r = ::flock(fd_, LOCK_EX);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        ::close(fd_);  // closing the descriptor releases the lock
}

}  // namespace att::platform
