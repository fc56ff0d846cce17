#include "platform/TemporaryFile.h"

#include "platform/OutputFileSteps.h"

#include <QFile>
#include <QMutex>
#include <QRandomGenerator>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>

namespace att::platform {

namespace {

// ---- the system calls ----------------------------------------------------------------

int systemOpenNameless(const char* folder, mode_t mode)
{
    return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

ssize_t systemWrite(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int systemFsync(int fd) { return ::fsync(fd); }
int systemClose(int fd) { return ::close(fd); }

void procPath(int fd, char (&path)[32]) { std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd); }

int systemLink(int fd, const char* to)
{
    char from[32];
    procPath(fd, from);
    return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}

int systemRename(const char* from, const char* to, bool replace)
{
    if (replace)
        return ::rename(from, to);
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: a second name that cannot replace, then one name.
    if (::link(from, to) != 0)
        return -1;
    ::unlink(from);
    return 0;
}

QMutex stepsMutex;
OutputFileSteps steps{systemOpenNameless, systemWrite, systemFsync, systemClose, systemLink, systemRename};

// ---- hidden names removed when a signal ends the program -----------------------------
//
// Fixed storage that the signal handler reads without a lock or an allocation. An entry
// is taken with a compare-and-swap by the thread that enters a name and by a handler that
// removes it. Each entry keeps the file's identity, so that the handler removes only the
// file this process made under that name, and the process that entered it: a child
// forked before it execs another program removes nothing.

enum : int { kFree, kBusy, kLive };

struct Entry {
    std::atomic<int> state{kFree};
    pid_t pid = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    char path[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);

constinit Entry entries[32];
// Threads that are making a file with a hidden name and have not entered it yet. They
// hold the signals blocked meanwhile; a handler running on another thread waits for them.
constinit std::atomic<int> making{0};

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void removeHiddenNames(int sig)
{
    const int savedErrno = errno;
    // Making a file is one system call: wait for it to be entered, for a second at most.
    for (int i = 0; i < 1000 && making.load() > 0; ++i) {
        const struct timespec ms {0, 1000000};
        ::nanosleep(&ms, nullptr);
    }
    const pid_t self = ::getpid();
    for (Entry& e : entries) {
        int live = kLive;
        if (!e.state.compare_exchange_strong(live, kBusy))
            continue;  // the entry stays taken: the program ends below
        struct stat st {};
        if (e.pid == self && ::lstat(e.path, &st) == 0 && st.st_dev == e.dev && st.st_ino == e.ino)
            ::unlink(e.path);
    }
    // End by the signal's default action, as without this handler.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::raise(sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    errno = savedErrno;
}

QMutex handlerMutex;

// Installs the handler for each of the signals whose disposition is the default.
void watchSignals()
{
    QMutexLocker lock(&handlerMutex);
    for (const int sig : kSignals) {
        struct sigaction current {};
        if (::sigaction(sig, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
            current.sa_handler != SIG_DFL)
            continue;  // ours already, ignored, or the program's own
        struct sigaction ours {};
        ours.sa_handler = removeHiddenNames;
        sigemptyset(&ours.sa_mask);
        for (const int s : kSignals)
            sigaddset(&ours.sa_mask, s);
        ours.sa_flags = SA_RESTART;
        struct sigaction before {};
        if (::sigaction(sig, &ours, &before) == 0 && !(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL)
            ::sigaction(sig, &before, nullptr);  // the program set its own meanwhile
    }
}

// Enters the hidden name `path` of the file `st`; the entry, or -1 when none is free
// (the name is then removed by its owner only).
int enter(const QByteArray& path, const struct stat& st)
{
    if (path.size() >= PATH_MAX)
        return -1;
    watchSignals();
    for (int i = 0; i < int(std::size(entries)); ++i) {
        Entry& e = entries[i];
        int free = kFree;
        if (!e.state.compare_exchange_strong(free, kBusy))
            continue;
        e.pid = ::getpid();
        e.dev = st.st_dev;
        e.ino = st.st_ino;
        std::memcpy(e.path, path.constData(), size_t(path.size()) + 1);
        e.state.store(kLive);
        return i;
    }
    return -1;
}

void leave(int entry)
{
    if (entry < 0)
        return;
    int live = kLive;
    if (entries[entry].state.compare_exchange_strong(live, kBusy))
        entries[entry].state.store(kFree);
}

// The signals blocked in this thread while a file with a hidden name is made and entered,
// and a handler on another thread told to wait for it.
class MakingHiddenFile {
public:
    MakingHiddenFile()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int s : kSignals)
            sigaddset(&set, s);
        ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
        making.fetch_add(1);
    }
    ~MakingHiddenFile()
    {
        making.fetch_sub(1);
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    MakingHiddenFile(const MakingHiddenFile&) = delete;
    MakingHiddenFile& operator=(const MakingHiddenFile&) = delete;

private:
    sigset_t previous_;
};

QByteArray hiddenName(const QByteArray& folder)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = folder + "/.att";
    for (int i = 0; i < 8; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

}  // namespace

OutputFileSteps systemOutputFileSteps()
{
    return {systemOpenNameless, systemWrite, systemFsync, systemClose, systemLink, systemRename};
}

OutputFileSteps outputFileSteps()
{
    QMutexLocker lock(&stepsMutex);
    return steps;
}

OutputFileSteps setOutputFileSteps(const OutputFileSteps& next)
{
    QMutexLocker lock(&stepsMutex);
    const OutputFileSteps previous = steps;
    steps = next;
    return previous;
}

TemporaryFile::~TemporaryFile() { drop(); }

int TemporaryFile::create(const QString& folder, mode_t mode)
{
    drop();
    folder_ = QFile::encodeName(folder);
    const int fd = outputFileSteps().openNameless(folder_.constData(), mode);
    if (fd >= 0) {
        // It is named at the end through /proc/self/fd, from a second descriptor that the
        // writer's close leaves open.
        kept_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        char proc[32];
        procPath(kept_, proc);
        if (kept_ >= 0 && ::access(proc, F_OK) == 0)
            return fd;
        if (kept_ >= 0)
            ::close(kept_);
        kept_ = -1;
        ::close(fd);
    }
    const MakingHiddenFile held;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const QByteArray name = hiddenName(folder_);
        const int named = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, mode);
        if (named >= 0) {
            name_ = name;
            struct stat st {};
            if (::fstat(named, &st) == 0)
                entry_ = enter(name_, st);
            return named;
        }
        error = errno;
    }
    errno = error;
    return -1;
}

int TemporaryFile::place(const QString& target, bool replace)
{
    const QByteArray to = QFile::encodeName(target);
    const OutputFileSteps s = outputFileSteps();
    int placed = -1;
    if (kept_ >= 0 && !replace) {
        // The link never replaces, and the file is complete the moment it has the name.
        placed = s.link(kept_, to.constData());
    } else {
        if (kept_ >= 0) {
            // A replace: a hidden name first, renamed over the target at once. The name is
            // entered before the link, by the identity of the file it will name.
            struct stat st {};
            int error = ::fstat(kept_, &st) == 0 ? EEXIST : errno;
            for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
                const QByteArray name = hiddenName(folder_);
                entry_ = enter(name, st);
                if (s.link(kept_, name.constData()) == 0) {
                    name_ = name;
                    error = 0;
                    break;
                }
                error = errno;
                leave(entry_);
                entry_ = -1;
            }
            ::close(kept_);
            kept_ = -1;
            if (error != 0) {
                drop();
                errno = error;
                return -1;
            }
        }
        placed = s.rename(name_.constData(), to.constData(), replace);
    }
    if (placed != 0) {
        const int error = errno;
        drop();
        errno = error;
        return -1;
    }
    name_.clear();  // the name is the target's now
    drop();
    return 0;
}

void TemporaryFile::drop()
{
    // The name goes before its entry: a signal in between finds nothing left to remove.
    if (!name_.isEmpty())
        ::unlink(name_.constData());
    name_.clear();
    leave(entry_);
    entry_ = -1;
    if (kept_ >= 0)
        ::close(kept_);
    kept_ = -1;
}

}  // namespace att::platform
