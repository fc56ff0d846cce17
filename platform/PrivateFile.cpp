#include "platform/PrivateFile.h"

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

bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Writes `data` to a new temporary file (mode 0600) beside `path`; its name, or empty.
QByteArray writeTemporary(const QString& path, const QByteArray& data)
{
    if (!ensureFolder(path))
        return {};
    QByteArray name = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    const bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok) {
        ::unlink(name.constData());
        return {};
    }
    return name;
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
    const QByteArray tmp = writeTemporary(path, data);
    if (tmp.isEmpty())
        return false;
    if (::rename(tmp.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(tmp.constData());
        return false;
    }
    return true;
}

bool createPrivateFile(const QString& path, const QByteArray& data)
{
    const QByteArray tmp = writeTemporary(path, data);
    if (tmp.isEmpty())
        return false;
    // link() never replaces an existing file, so the file appears complete or not at all.
    const bool ok = ::link(tmp.constData(), QFile::encodeName(path).constData()) == 0;
    ::unlink(tmp.constData());
    return ok;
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
