#pragma once
// Two processing runs on one database never interleave their writes for an employee:
// each block of employees is written in a transaction that holds the database's write
// lock from its first statement (on an SQLite file a second writer waits for it), and on
// a server database a whole run holds a named lock of the database, which a second run
// waits for a bounded time before it gives up without writing anything.

#include "shared/db/Database.h"

#include <QString>

#include <optional>

namespace att::engine {

// Begins a transaction that takes the write lock at once (SQLite: BEGIN IMMEDIATE; a
// server database locks the rows as they are written), so what the transaction reads is
// what it writes over.
void beginWrite(db::Connection& conn);
void commitWrite(db::Connection& conn);
void rollbackWrite(db::Connection& conn) noexcept;

// How long a run waits for another run on the same server database to end.
int runLockWaitSeconds();
void setRunLockWaitSeconds(int seconds);

// The message of a run that gave up waiting for another run.
QString otherRunMessage();

// The run lock of the connection's database, taken for the lifetime of the object. On an
// SQLite file there is none to take (its write lock serialises the runs' transactions).
class RunLock {
public:
    // Waits up to runLockWaitSeconds(); throws DbError, in Thai, when the server does not
    // give the lock (it failed, or the wait was ended on the server).
    explicit RunLock(db::Connection& conn);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // False: another run holds the lock and did not end in time.
    bool held() const { return held_; }

private:
    db::Connection& conn_;
    bool held_ = false;
    bool taken_ = false;  // a named lock was taken and must be given back
    std::optional<db::KeepSession> keep_;  // the lock lives as long as the session
};

}  // namespace att::engine
