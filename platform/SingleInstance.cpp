#include "platform/SingleInstance.h"

#include "platform/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace att::platform {

SingleInstance::SingleInstance(const QString& folder)
    : folder_(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder)
{
}

SingleInstance::~SingleInstance() { release(); }

QString SingleInstance::defaultFolder()
{
    // As QStandardPaths names it, without its warning when the variable is not set.
    const QString fromEnvironment = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const struct passwd* user = ::getpwuid(::geteuid());
    const QString name = user ? QString::fromLocal8Bit(user->pw_name) : QString::number(::geteuid());
    return QDir::tempPath() + QStringLiteral("/runtime-") + name;
}

bool SingleInstance::tryAcquire(const QString& name)
{
    if (fd_ >= 0)
        return true;
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]{1,100}$"));
    if (!plain.match(name).hasMatch() || name.startsWith(QLatin1Char('.')) || folder_.isEmpty())
        return false;
    if (!QDir().mkpath(folder_))
        return false;
    const QByteArray path = QFile::encodeName(QDir(folder_).filePath(name + QStringLiteral(".lock")));
    // Close-on-exec: programs started from this one must not keep the lock alive.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // No output of this program is ever written over it.
    protectFile(QFile::decodeName(path));
    return true;
}

void SingleInstance::release()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace att::platform
