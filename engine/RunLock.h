#pragma once
// Two processing runs on one database never interleave their writes for an employee:
// each block of employees is written in a transaction that holds the database's write
// lock from its first statement (on an SQLite file a second writer waits for it), and on
// a server database a whole run holds a named lock of the database, which a second run
// waits for a bounded time before it gives up without writing anything.

#include "platform/InstallScope.h"
#include "shared/db/Database.h"
#include "shared/db/LockedSave.h"

#include <QString>

#include <optional>

namespace att::engine {

// What a window tells its user while work waits for another's work on the same server
// database to end (another processing run, another punch import), so that the wait is not
// taken for a hang. Called on the working thread: waitBegins() once the other's lock was
// found held, with the longest wait in seconds; stillWaiting() about once a second while
// it lasts; waitEnded() once it is over, whatever its end. None throws. Nothing is told
// of a lock that was free, nor on an SQLite file (no such lock there). The window that
// starts the work installs its notice for the work's time; the command-line tools say the
// same wait through their LockWaitWatch.
using OtherWorkWaitNotice = db::SaveWaitNotice;
// Installs the process's notice (none: nullptr) and returns the one it replaces.
OtherWorkWaitNotice* setOtherWorkWaitNotice(OtherWorkWaitNotice* notice);
using OtherWorkWaitNoticeScope = platform::InstallScope<OtherWorkWaitNotice, &setOtherWorkWaitNotice>;

// Takes the server's named lock `name` (an SQL expression) for the connection's session,
// waiting up to `seconds` for another connection that holds it, told to the process's
// OtherWorkWaitNotice (db::takeNamedLock).
using db::NamedLockTaken;
NamedLockTaken takeNamedLock(db::Connection& conn, const QString& name, int seconds, const QString& waitingFor);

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

// Punches written into tblTransaction by an import (the back office's punch import, the
// terminal tool's export into the attendance database) are checked against the punches
// stored before they are written. Such writes into one server database run one after the
// other, so that each reads what the one before stored: a named lock of the database, held
// from before the write's transaction to after its end, waited for up to `seconds` and
// told to the process's OtherWorkWaitNotice. Nothing on an SQLite file, whose transaction
// takes the file's write lock before anything is read. Throws DbError, in Thai, when
// another import holds it past the wait or the server does not give it.
inline constexpr int kPunchImportWaitSeconds = 600;
class PunchImportLock {
public:
    explicit PunchImportLock(db::Connection& conn, int seconds = kPunchImportWaitSeconds);
    ~PunchImportLock();
    PunchImportLock(const PunchImportLock&) = delete;
    PunchImportLock& operator=(const PunchImportLock&) = delete;

private:
    db::Connection& conn_;
    std::optional<db::KeepSession> keep_;  // the lock lives as long as the session
};

}  // namespace att::engine
