#pragma once
// Waits for another program's lock, made visible. A statement that another program's lock
// holds up waits inside the driver (an SQLite file's busy wait) or the server (a named
// lock, rows another client keeps locked) without a word; a program that wants to tell its user so creates a LockWaitWatch,
// which looks from its own thread at the database call that is running and calls its
// notice once when that call has waited long enough for a lock another program holds.
// While a watch exists, the busy waits of every SQLite statement of the process share one
// limit (the figure the notice names): a program that is told "up to N s" waits no more
// than N s for other programs' locks in all, whatever number of statements it runs; a
// statement that meets a lock after that fails at once (see detail::BusyWait).

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace att::db {

class DbError;
class SaveWaitNotice;

class LockWaitWatch {
public:
    // `notice` gets what the program waits for ("the attendance database, which another
    // program is writing", "another processing run on the attendance database to end")
    // and the longest wait in seconds; it is called at most once, on the watch's thread.
    // `database` names the database in the first of those texts.
    using Notice = std::function<void(const QString& waitingFor, int upToSeconds)>;
    LockWaitWatch(QString database, Notice notice, std::chrono::milliseconds after = std::chrono::seconds(2));
    ~LockWaitWatch();
    LockWaitWatch(const LockWaitWatch&) = delete;
    LockWaitWatch& operator=(const LockWaitWatch&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Marks a call that waits for a named lock of the server, which only another program
// (or another connection) can be holding: `waitingFor` as the notice says it.
class NamedLockWait {
public:
    NamedLockWait(const QString& waitingFor, int upToSeconds);
    ~NamedLockWait();
    NamedLockWait(const NamedLockWait&) = delete;
    NamedLockWait& operator=(const NamedLockWait&) = delete;

private:
    bool marked_ = false;
};

namespace detail {

class BusyWait;

// Marks a statement that this layer runs on an SQLite file (`file`, the busy wait
// `upToSeconds`), which waits when another program writes the file: the busy wait of its
// connection (`busy`, none for a driver that waits by itself) counts the statement's wait
// from its first busy answer, however often the driver runs it meanwhile; for a
// LockWaitWatch, the statement is the call that is running. Used by the data-access layer
// around every statement, begin and commit.
class StatementWait {
public:
    StatementWait(BusyWait* busy, const QString& file, int upToSeconds);
    ~StatementWait();
    StatementWait(const StatementWait&) = delete;
    StatementWait& operator=(const StatementWait&) = delete;

private:
    BusyWait* busy_;
    bool marked_ = false;
};

// The busy wait of one SQLite connection, which takes over the driver's: a statement that
// finds the file locked by another connection waits until `limitMs` have gone since its
// first busy answer, and gives up there. The driver may run a statement again once SQLite
// gave up on it: the wait stays that of the statement this layer runs (StatementWait), so
// such a run gives up at once. While a LockWaitWatch exists the waits of the whole process
// since the watch began share the limit too.
//
// Once the statement has waited about a second, the process's SaveWaitNotice is told that a
// save waits (with the limit in seconds), told again about once a second while it waits, and
// told that the wait ended when the statement ends, however it ends. The busy answer comes
// on the thread that runs the statement, so the notice is told there.
class BusyWait {
public:
    explicit BusyWait(int limitMs) : limitMs_(limitMs) {}
    // SQLite's busy handler; `self` is the BusyWait.
    static int handler(void* self, int count);
    // Whether a statement gave up at the limit since the last call; clears the mark.
    bool takeGaveUp();
    int limitMs() const { return limitMs_; }

private:
    friend class StatementWait;
    using Clock = std::chrono::steady_clock;
    int answer(int count);
    void statementBegins();
    void statementEnds();

    int limitMs_;
    // A busy answer outside a statement of this layer: the driver's count tells the wait.
    long long waitedMs_ = 0;
    Clock::time_point last_;
    bool gaveUp_ = false;
    // The statement this layer runs (nested marks count as one).
    int statements_ = 0;
    bool busy_ = false;  // it met a busy answer
    Clock::time_point firstBusy_, lastTold_;
    bool statementGaveUp_ = false;
    SaveWaitNotice* told_ = nullptr;  // the notice told that it waits
};

// The wait of one statement on a server for rows that another connection keeps locked
// (another PC's save, a processing run, any client's open transaction). The server holds
// such a statement until the lock is given or its lock wait (innodb_lock_wait_timeout) ran
// out, and nothing of the program can speak meanwhile; so a statement that may wait there
// runs with a server lock wait of a second (shortRowLockWait) and, each time that ran out,
// runs again until its whole figure, the session's own lock wait, has gone by since its
// first run. A run that ended at the lock wait was undone by the server, and nothing of it
// stored; any other end (a deadlock, a lost connection, another error) is final. From the
// first run that ran out on, the process's SaveWaitNotice is told that a save waits (with
// the figure), told again after every run that ran out, and told that the wait ended when
// the statement ends, however it ends; for a LockWaitWatch the statement is a call that
// waits for rows of the database since its first run. After the figure the statement
// fails with the server's own error of a lock wait that ran out.
//
// Used by the data-access layer around each run of a statement that it ran shortened; a
// statement that runs with the server's whole wait (`shortened` false) is run once.
class RowLockWait {
public:
    // `figure` gives the session's lock wait in seconds; it is asked once, when the first
    // run ran out.
    RowLockWait(bool shortened, std::function<int()> figure);
    ~RowLockWait();
    RowLockWait(const RowLockWait&) = delete;
    RowLockWait& operator=(const RowLockWait&) = delete;

    // After a run of the statement failed with `error`: whether to run it again.
    bool again(const DbError& error);

private:
    using Clock = std::chrono::steady_clock;
    bool shortened_;
    std::function<int()> figure_;
    Clock::time_point since_;
    int seconds_ = -1;  // the figure, once asked
    bool waiting_ = false;
    SaveWaitNotice* told_ = nullptr;  // the notice told that it waits
    bool marked_ = false;
};

// The server lock wait, in seconds, of each run of a statement that waits a second at a
// time (RowLockWait).
inline constexpr int kRowLockWaitStepSeconds = 1;
// Whether `sql` may wait for rows that another connection keeps locked: a write (INSERT,
// UPDATE, DELETE, REPLACE), or a read that locks what it reads (FOR UPDATE, LOCK IN SHARE
// MODE).
bool mayWaitForRows(const QString& sql);
// `sql` (a statement that mayWaitForRows) as a server runs it with its lock wait set to
// kRowLockWaitStepSeconds for that one statement.
QString shortRowLockWait(const QString& sql);

// The text of a statement given up at the limit `seconds` on `file`: what was waited for
// (the watch's name of the database, else the file) and for how long.
QString gaveUpText(const QString& file, int seconds);

// Whether another process holds SQLite's write lock on `file` (its write-ahead log's
// write, checkpoint or recovery lock, or a write lock on the file itself), as the kernel
// lists the locks; nothing is opened but /proc/locks.
bool anotherProcessWrites(const QString& file);

}  // namespace detail

}  // namespace att::db
