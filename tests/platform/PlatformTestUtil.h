#pragma once
// Small helpers shared by the platform tests.

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <sys/stat.h>

namespace att::platform::test {

// Polls `condition` every 10 ms until it holds or `ms` have passed (a bound a loaded machine never reaches); its last result.
template <typename F>
bool waitUntil(F condition, int ms = 30000)
{
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QThread::msleep(10);
    }
    return true;
}

// The permission bits of a file, or -1 when it does not exist.
inline int fileMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Clears the umask while alive, so that files come out with exactly the mode asked for.
class OpenUmask {
public:
    OpenUmask() : old_(::umask(0)) {}
    ~OpenUmask() { ::umask(old_); }
    OpenUmask(const OpenUmask&) = delete;
    OpenUmask& operator=(const OpenUmask&) = delete;

private:
    mode_t old_;
};

}  // namespace att::platform::test
