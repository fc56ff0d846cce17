#pragma once
// Waits for another program's lock, made visible. A statement that another program's lock
// holds up waits inside the driver (an SQLite file's busy wait) or the server (a named
// lock) without a word; a program that wants to tell its user so creates a LockWaitWatch,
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

// Marks a statement on an SQLite file (`file`, the driver's busy wait `upToSeconds`), which
// waits when another program writes the file. Used by the data-access layer around every
// statement; costs nothing while no watch exists.
class StatementWait {
public:
    StatementWait(const QString& file, int upToSeconds);
    ~StatementWait();
    StatementWait(const StatementWait&) = delete;
    StatementWait& operator=(const StatementWait&) = delete;

private:
    bool marked_ = false;
};

// The busy wait of one SQLite connection, which takes over the driver's: a statement that
// finds the file locked by another connection waits while the waited time stays under
// `limitMs`. While a LockWaitWatch exists the waited time is that of the whole process
// since the watch began; otherwise that of the statement's own wait, as the driver counts.
class BusyWait {
public:
    explicit BusyWait(int limitMs) : limitMs_(limitMs) {}
    // SQLite's busy handler; `self` is the BusyWait.
    static int handler(void* self, int count);
    // Whether a statement gave up at the limit since the last call; clears the mark.
    bool takeGaveUp();
    int limitMs() const { return limitMs_; }

private:
    int limitMs_;
    long long waitedMs_ = 0;  // this wait's, when no watch shares the limit
    std::chrono::steady_clock::time_point last_;
    bool gaveUp_ = false;
};

// The text of a statement given up at the limit `seconds` on `file`: what was waited for
// (the watch's name of the database, else the file) and for how long.
QString gaveUpText(const QString& file, int seconds);

// Whether another process holds SQLite's write lock on `file` (its write-ahead log's
// write, checkpoint or recovery lock, or a write lock on the file itself), as the kernel
// lists the locks; nothing is opened but /proc/locks.
bool anotherProcessWrites(const QString& file);

}  // namespace detail

}  // namespace att::db
