/*
 * Holds an SQLite file's write lock from a separate process. The constructor spawns the
 * ATT_SQLITE_HOLD program with pipes on its standard input and output, and returns once it reads
 * the holder's "held" line. The open input pipe is the hold itself. letGoWhen starts a thread that
 * polls a sign, and letGo (also run by the destructor) closes that input under the mutex, wakes
 * and joins the thread, and then reaps the process. actWhileHeld combines these with a recording
 * wait notice to time an action.
 */
#include "tests/support/SqliteFileHolder.h"

#include "tests/support/RecordingSaveWaitNotice.h"

#include <QElapsedTimer>

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace att::test {

SqliteFileHolder::SqliteFileHolder(const QString& file)
{
    int in[2], out[2];
    // Close-on-exec keeps every pipe end out of the child except the two that dup2 copies onto
    // descriptors 0 and 1, which lose that flag.
    if (::pipe2(in, O_CLOEXEC) != 0) {
        failure_ = QStringLiteral("no pipe");
        return;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        failure_ = QStringLiteral("no pipe");
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const QByteArray program = ATT_SQLITE_HOLD;
    const QByteArray path = QFile::encodeName(file);
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(path.constData()), nullptr};
    const int spawned = posix_spawn(&pid_, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // With the child's ends closed, reading out[0] sees end of file once the holder exits. Only
    // in[1] keeps the holder's input open.
    input_ = in[1];
    if (spawned != 0) {
        pid_ = -1;
        ::close(out[0]);
        failure_ = QStringLiteral("the holder did not start");
        return;
    }
    // "held", or the end of its output when it could not take the lock.
    QByteArray said;
    char c = 0;
    ssize_t n = 0;
    // Reads one byte at a time, retrying on EINTR, until a newline, 64 bytes, end of file or an
    // error, so a holder that exits without writing "held\n" (5 bytes) ends the loop.
    while (said.size() < 64 && !said.endsWith('\n') && ((n = ::read(out[0], &c, 1)) == 1 || (n < 0 && errno == EINTR)))
        if (n == 1)
            said += c;
    ::close(out[0]);
    if (said != "held\n")
        failure_ = QStringLiteral("the holder did not take the lock");
}

SqliteFileHolder::~SqliteFileHolder()
{
    letGo();
}

void SqliteFileHolder::letGoWhen(std::function<bool()> sign)
{
    waiter_ = std::thread([this, sign = std::move(sign)] {
        std::unique_lock lock(mutex_);
        // 30000 rounds of at most 10 ms bound the poll. The sign is asked with the mutex released
        // so a slow sign never blocks letGo().
        for (int i = 0; i < 30000 && !letGo_; ++i) {
            lock.unlock();
            const bool now = sign();
            lock.lock();
            if (now)
                break;
            changed_.wait_for(lock, std::chrono::milliseconds(10), [this] { return letGo_; });
        }
        // Input is closed only under the mutex, and -1 marks it closed, so this thread and letGo()
        // never both close it.
        if (input_ >= 0) {
            ::close(input_);
            input_ = -1;
        }
    });
}

void SqliteFileHolder::letGo()
{
    {
        std::lock_guard lock(mutex_);
        letGo_ = true;
        if (input_ >= 0) {
            ::close(input_);
            input_ = -1;
        }
    }
    changed_.notify_all();
    // The thread is joined before the process is reaped, and before the object (whose members it
    // uses) is gone.
    if (waiter_.joinable())
        waiter_.join();
    endProcess();
}

void SqliteFileHolder::endProcess()
{
    if (pid_ <= 0)
        return;
    int status = 0;
    // Blocks until the holder exits, which follows its rollback once its input has ended.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

HeldAction actWhileHeld(const QString& file, int figureMs, const std::function<void()>& act)
{
    HeldAction out;
    RecordingSaveWaitNotice notice;
    const db::SaveWaitNoticeScope scope(notice);
    SqliteFileHolder holder(file);
    out.holderFailure = holder.failure();
    if (!out.holderFailure.isEmpty())
        return out;
    // The sign reads notice by reference; holder.letGo() below joins the polling thread before
    // notice goes out of scope.
    holder.letGoWhen([&] { return notice.toldWaitingFor(std::chrono::milliseconds(figureMs)); });
    QElapsedTimer took;
    took.start();
    act();
    out.tookMs = took.elapsed();
    // Taken after tookMs is measured, so the time spent waiting for the holder to end is not
    // counted.
    holder.letGo();
    out.told = notice.told();
    out.stillWaiting = notice.stillWaitingCount();
    return out;
}

}  // namespace att::test
