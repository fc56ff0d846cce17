// The lock detector behind the tools' "waiting for ..." notice: whether another process
// holds SQLite's write lock on a database file, as the kernel lists the locks. The locks
// are taken byte by byte with fcntl, by this process or by a child that holds them until
// it is told to end.

#include "shared/db/LockWait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using att::db::detail::anotherProcessWrites;

namespace {

// A byte range lock that a forked child takes on `path` and holds until destroyed.
class ChildLock {
public:
    ChildLock(const QString& path, short type, off_t start, off_t length = 1)
    {
        const QByteArray name = QFile::encodeName(path);
        int ready[2], finish[2];
        if (::pipe(ready) != 0 || ::pipe(finish) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls in the child.
            ::close(ready[0]);
            ::close(finish[1]);
            const int fd = ::open(name.constData(), O_RDWR);
            struct flock fl {};
            fl.l_type = type;
            fl.l_whence = SEEK_SET;
            fl.l_start = start;
            fl.l_len = length;
            const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0 ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            char c;
            (void)!::read(finish[0], &c, 1);  // returns when the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(finish[0]);
        finish_ = finish[1];
        pollfd p{ready[0], POLLIN, 0};
        char ok = '0';
        if (pid_ > 0 && ::poll(&p, 1, 30000) == 1 && ::read(ready[0], &ok, 1) == 1)
            held_ = ok == '1';
        ::close(ready[0]);
    }
    ~ChildLock()
    {
        if (finish_ >= 0)
            ::close(finish_);
        if (pid_ > 0) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    ChildLock(const ChildLock&) = delete;
    ChildLock& operator=(const ChildLock&) = delete;
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    int finish_ = -1;
    bool held_ = false;
};

class LockDetector : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        for (const QString& name : {db_, shm_}) {
            QFile f(name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, '\0'));
        }
    }
    QTemporaryDir dir_;
    QString db_ = dir_.filePath("attendance.db"), shm_ = db_ + "-shm";
};

TEST_F(LockDetector, AnotherProcessesLocksByByte)
{
    struct Case {
        const char* what;
        bool onShm;
        short type;
        off_t start;
        bool writes;
    };
    const Case cases[] = {
        {"the log's write lock", true, F_WRLCK, 120, true},
        {"the checkpoint's lock", true, F_WRLCK, 121, true},
        {"the recovery lock", true, F_WRLCK, 122, true},
        {"a reader's lock on the write byte", true, F_RDLCK, 120, false},
        {"a reader's mark being set", true, F_WRLCK, 123, false},
        {"a reader's mark", true, F_RDLCK, 124, false},
        {"a write lock on the file itself", false, F_WRLCK, 1073741824, true},
        {"a read lock on the file itself", false, F_RDLCK, 1073741826, false},
    };
    EXPECT_FALSE(anotherProcessWrites(db_)) << "no lock at all";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildLock lock(c.onShm ? shm_ : db_, c.type, c.start);
        ASSERT_TRUE(lock.held());
        EXPECT_EQ(anotherProcessWrites(db_), c.writes);
    }
}

TEST_F(LockDetector, ThisProcessesOwnWriteLockIsNoOtherProgram)
{
    for (const QString& path : {shm_, db_}) {
        SCOPED_TRACE(path.toStdString());
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        ASSERT_GE(fd, 0);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = path == shm_ ? 120 : 1073741824;
        fl.l_len = path == shm_ ? 3 : 1;
        ASSERT_EQ(::fcntl(fd, F_SETLK, &fl), 0);
        EXPECT_FALSE(anotherProcessWrites(db_));
        ::close(fd);
    }
}

}  // namespace
