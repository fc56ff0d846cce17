#include "shared/db/LockWait.h"

#include "shared/db/LockedSave.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace att::db {

namespace {

using Clock = std::chrono::steady_clock;

// The database call that is running now, as the data-access layer marked it.
struct Call {
    bool active = false;
    Clock::time_point since;
    QString waitingFor;  // a named lock: what the notice says
    QString file;        // a statement on an SQLite file
    bool rows = false;   // a statement on a server that waits for locked rows
    int seconds = 0;
};

std::mutex callMutex;
Call current;
std::atomic<int> watches{0};
// While watches exist: the first watch's name of the database, and the time every busy
// wait of the process has waited since that watch began.
QString watchedDatabase;
std::atomic<long long> sharedWaitedMs{0};

// How long a statement waits for another program's write before the notice is told.
constexpr long long kTellAfterMs = 1000;

// Marks a call unless none is watched or an outer call is marked already (a named lock
// taken through a statement stays the named lock).
bool mark(QString waitingFor, QString file, int seconds, bool rows = false, Clock::time_point since = Clock::now())
{
    if (watches.load(std::memory_order_acquire) == 0)
        return false;
    std::lock_guard lock(callMutex);
    if (current.active)
        return false;
    current = {true, since, std::move(waitingFor), std::move(file), rows, seconds};
    return true;
}

void unmark()
{
    std::lock_guard lock(callMutex);
    current.active = false;
}

bool inodeOf(const QString& path, quint64& inode)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    inode = quint64(st.st_ino);
    return true;
}

}  // namespace

namespace detail {

StatementWait::StatementWait(BusyWait* busy, const QString& file, int upToSeconds) : busy_(busy)
{
    if (busy_)
        busy_->statementBegins();
    if (!file.isEmpty())
        marked_ = mark({}, file, upToSeconds);
}

StatementWait::~StatementWait()
{
    if (marked_)
        unmark();
    if (busy_)
        busy_->statementEnds();
}

void BusyWait::statementBegins()
{
    if (statements_++ > 0)
        return;
    busy_ = statementGaveUp_ = false;
}

void BusyWait::statementEnds()
{
    if (statements_ == 0 || --statements_ > 0)
        return;
    if (SaveWaitNotice* notice = std::exchange(told_, nullptr))
        notice->waitEnded();
}

int BusyWait::handler(void* self, int count)
{
    return static_cast<BusyWait*>(self)->answer(count);
}

int BusyWait::answer(int count)
{
    const Clock::time_point now = Clock::now();
    // The time since the previous call of this wait (a retry after the short sleep below);
    // a first call, or a long gap (another wait, whatever the count says), adds nothing.
    long long step = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_).count();
    if (count == 0 || step < 0 || step > 1000)
        step = 0;
    last_ = now;
    long long waited = 0;
    if (statements_ > 0) {
        // The statement's own wait, from its first busy answer: a run of it that the driver
        // starts again after SQLite gave up goes on counting, and one given up stays so.
        if (!busy_) {
            busy_ = true;
            firstBusy_ = now;
        }
        waited = statementGaveUp_ ? limitMs_
                                  : std::chrono::duration_cast<std::chrono::milliseconds>(now - firstBusy_).count();
    } else {
        waitedMs_ = count == 0 ? 0 : waitedMs_ + step;
        waited = waitedMs_;
    }
    if (watches.load(std::memory_order_acquire) > 0)
        waited = std::max(waited, sharedWaitedMs.fetch_add(step) + step);
    if (waited >= limitMs_) {
        gaveUp_ = true;
        statementGaveUp_ = statements_ > 0;
        return 0;
    }
    if (statements_ > 0 && waited >= kTellAfterMs) {
        // Told from the window's thread (this one) a second at a time, as the save lock's
        // wait is.
        if (!told_) {
            told_ = saveWaitNotice();
            if (told_)
                told_->waitBegins((limitMs_ + 999) / 1000);
            lastTold_ = now;
        } else if (now - lastTold_ >= std::chrono::seconds(1)) {
            told_->stillWaiting();
            lastTold_ = now;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(10, limitMs_ - waited)));
    return 1;
}

RowLockWait::RowLockWait(bool shortened, std::function<int()> figure)
    : shortened_(shortened), figure_(std::move(figure)), since_(Clock::now())
{
}

RowLockWait::~RowLockWait()
{
    if (marked_)
        unmark();
    if (waiting_ && told_)
        told_->waitEnded();
}

bool RowLockWait::again(const DbError& error)
{
    // MariaDB's ER_LOCK_WAIT_TIMEOUT, on a connection that is still there.
    if (!shortened_ || error.nativeCode() != QLatin1String("1205") || error.link() != DbError::Link::Kept)
        return false;
    if (seconds_ < 0) {
        try {
            seconds_ = std::max(0, figure_());
        } catch (const DbError&) {
            // Without its figure the wait ends here, with the server's answer.
            return false;
        }
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since_).count();
    if (waited >= qint64(seconds_) * 1000)
        return false;
    if (!waiting_) {
        waiting_ = true;
        told_ = saveWaitNotice();
        if (told_)
            told_->waitBegins(seconds_);
        marked_ = mark({}, {}, seconds_, true, since_);
    } else if (told_) {
        told_->stillWaiting();
    }
    return true;
}

namespace {

const QRegularExpression& rowWrite()
{
    static const QRegularExpression re(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE|REPLACE)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The locking clause of a read, without a wait of its own.
const QRegularExpression& lockedRead()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*SELECT\\b.*\\b(FOR\\s+UPDATE|LOCK\\s+IN\\s+SHARE\\s+MODE)\\b(?!\\s+(WAIT|NOWAIT|SKIP)\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

}  // namespace

bool mayWaitForRows(const QString& sql)
{
    return rowWrite().match(sql).hasMatch() || lockedRead().match(sql).hasMatch();
}

QString shortRowLockWait(const QString& sql)
{
    // A write takes the wait for itself alone (SET STATEMENT); a read takes it in its own
    // locking clause (FOR UPDATE WAIT n), since MariaDB's ODBC driver does not read the rows
    // of a statement that begins with SET, and the connection would fail after it.
    const QRegularExpressionMatch read = lockedRead().match(sql);
    if (read.hasMatch()) {
        QString text = sql;
        return text.insert(read.capturedEnd(1), QStringLiteral(" WAIT %1").arg(kRowLockWaitStepSeconds));
    }
    return QStringLiteral("SET STATEMENT innodb_lock_wait_timeout=%1 FOR ").arg(kRowLockWaitStepSeconds) + sql;
}

bool BusyWait::takeGaveUp()
{
    const bool gaveUp = gaveUp_;
    gaveUp_ = false;
    return gaveUp;
}

QString gaveUpText(const QString& file, int seconds)
{
    QString database;
    {
        std::lock_guard lock(callMutex);
        database = watchedDatabase;
    }
    if (database.isEmpty())
        database = QStringLiteral("the database \"%1\"").arg(file);
    return QStringLiteral("gave up after waiting %1 s for %2, which another program is writing; "
                          "what this step was writing was not saved")
        .arg(seconds)
        .arg(database);
}

bool anotherProcessWrites(const QString& file)
{
    quint64 fileInode = 0, shmInode = 0;
    const bool haveFile = inodeOf(file, fileInode);
    const bool haveShm = inodeOf(file + QStringLiteral("-shm"), shmInode);
    if (!haveFile && !haveShm)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    // "3: POSIX  ADVISORY  WRITE 4242 fe:00:10953869 120 120"; a request still waiting
    // for its lock carries "->" after the number and holds nothing.
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 8 || f[1] == "->" || f[3] != "WRITE" || f[4] == self)
            continue;
        const QList<QByteArray> id = f[5].split(':');
        if (id.size() != 3)
            continue;
        const quint64 inode = id[2].toULongLong();
        const quint64 start = f[6].toULongLong();
        // The log's index: byte 120 the write lock, 121 the checkpoint's, 122 recovery's.
        if (haveShm && inode == shmInode && start >= 120 && start <= 122)
            return true;
        // Without a log (or a writer in exclusive mode): any write lock on the file.
        if (haveFile && inode == fileInode)
            return true;
    }
    return false;
}

}  // namespace detail

NamedLockWait::NamedLockWait(const QString& waitingFor, int upToSeconds)
    : marked_(mark(waitingFor, {}, upToSeconds))
{
}

NamedLockWait::~NamedLockWait()
{
    if (marked_)
        unmark();
}

struct LockWaitWatch::State {
    QString database;
    Notice notice;
    Clock::duration after;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;

    void watch()
    {
        std::unique_lock lock(mutex);
        while (!wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop; })) {
            Call call;
            {
                std::lock_guard callLock(callMutex);
                call = current;
            }
            if (!call.active || Clock::now() - call.since < after)
                continue;
            QString waitingFor = call.waitingFor;
            if (call.rows) {
                waitingFor = QStringLiteral("rows of %1 that another program keeps locked").arg(database);
            } else if (waitingFor.isEmpty()) {
                if (!detail::anotherProcessWrites(call.file))
                    continue;
                waitingFor = database + QStringLiteral(", which another program is writing");
            }
            notice(waitingFor, call.seconds);
            return;
        }
    }
};

LockWaitWatch::LockWaitWatch(QString database, Notice notice, std::chrono::milliseconds after)
    : state_(std::make_unique<State>())
{
    state_->database = std::move(database);
    state_->notice = std::move(notice);
    state_->after = after;
    {
        std::lock_guard lock(callMutex);
        if (watches.load(std::memory_order_acquire) == 0) {
            watchedDatabase = state_->database;
            sharedWaitedMs.store(0);
        }
        watches.fetch_add(1, std::memory_order_release);
    }
    state_->thread = std::thread([s = state_.get()] { s->watch(); });
}

LockWaitWatch::~LockWaitWatch()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stop = true;
    }
    state_->wake.notify_all();
    state_->thread.join();
    std::lock_guard lock(callMutex);
    if (watches.fetch_sub(1, std::memory_order_release) == 1)
        watchedDatabase.clear();
}

}  // namespace att::db
