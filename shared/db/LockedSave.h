#pragma once
// Saves that check what they would write over (a row still as a window showed it, a code,
// name or date not taken yet, the next free number) and then write, as one locked unit.
// The transaction holds the write lock of an SQLite file from its first step; on a server
// the rows the check reads are read locked and stay so until the unit ends. Of two such
// saves at once, the second waits for the first and is then judged against what the
// first stored, as if it had come later.
//
// On a server the units of one database also run one at a time: each takes the
// database's save lock (a named lock of the server) before its transaction begins and
// gives it back after the transaction ended. A check that finds a range empty (no holiday
// on a date yet, no entry with a number, an empty table's greatest number) locks only the
// gap where rows would go, and such locks do not wait for each other: two units that both
// found the same range empty and both insert into it would end in a deadlock. Taken first,
// the save lock makes the later unit wait before it reads anything, so it is judged
// against what the first stored, whichever tables and ranges the two lock.
//
// On a server a transaction's plain reads all see the database as it was at the first of
// them: a unit reads locked first (the rows it checks), so that its later plain reads see
// what the save it waited for stored. Units that lock rows of several tables lock them in
// one order: Employee, nPosition, wSetTimeEmp, DataFinger2, Finger_Update.

#include "platform/InstallScope.h"
#include "shared/db/Database.h"

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace att::db {

// The save lock of a server's database (a named lock of the server), held while this object
// lives; nothing on an SQLite file, whose write lock the save's transaction takes. Taken
// before the save's transaction begins and given back after it ended: by every LockedSave,
// and by a save that checks and writes in a transaction of its own. Waits as long as the
// server waits for a row lock; a DbError in Thai when another save holds it longer, or when
// the server does not give it. Before it waits it tells the process's SaveWaitNotice.
class SaveLock {
public:
    explicit SaveLock(Connection& conn);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

private:
    Connection& conn_;
    std::optional<KeepSession> keep_;  // the lock lives as long as the session
};

// What a program tells its user while a save waits for the save lock that another save
// holds (another PC's, or another program's on this one), so that a wait is not taken for
// a hang. Called on the saving thread: waitBegins() right before the save starts to wait
// (after the lock was found held), with the longest wait in seconds; stillWaiting() about
// once a second while it lasts (a window paints again what was uncovered meanwhile, such
// as the place of a question's box that the window manager took away); waitEnded() once
// the wait is over, whatever its end (the lock taken, waited out, failed). None throws.
// Nothing is told of a lock that was free. An SQLite file has no save lock: there the
// notice is told alike of a statement that waits for another program's write on the file
// past about a second, from then until the statement ends (detail::BusyWait in LockWait.h).
// On a server it is told alike of a statement that waits past about a second for rows
// that another client keeps locked (detail::RowLockWait). The command-line tools say the
// same waits through their LockWaitWatch.
class SaveWaitNotice {
public:
    virtual ~SaveWaitNotice() = default;
    virtual void waitBegins(int upToSeconds) = 0;
    virtual void stillWaiting() {}
    virtual void waitEnded() = 0;
};
// Installs the process's notice (none: nullptr) and returns the one it replaces.
SaveWaitNotice* setSaveWaitNotice(SaveWaitNotice* notice);
// The process's notice; nullptr when none is installed.
SaveWaitNotice* saveWaitNotice();
// Installs a notice for the lifetime of this object: `SaveWaitNoticeScope scope(notice);`
using SaveWaitNoticeScope = platform::InstallScope<SaveWaitNotice, &setSaveWaitNotice>;

// Takes the server's named lock `name` (an SQL expression) for the connection's session.
// Free, it is taken at once; held by another connection, it is waited for up to
// `seconds()` (asked only then), a second at a time, told to `notice` (none: nullptr) from
// the start of the wait to its end, and marked for a LockWaitWatch as `waitingFor`.
enum class NamedLockTaken { Taken, HeldPastWait, NotGiven };
NamedLockTaken takeNamedLock(Connection& conn, const QString& name, const std::function<int()>& seconds,
                             const QString& waitingFor, SaveWaitNotice* notice);
// Gives back the named lock `name` that the connection's session took; a failure is
// passed over (the server gives the lock back when the connection ends).
void releaseNamedLock(Connection& conn, const QString& name) noexcept;

class LockedSave {
public:
    // Takes the database's save lock (SaveLock), then begins the unit's transaction
    // (Transaction::Lock::Write).
    explicit LockedSave(Connection& conn);
    LockedSave(const LockedSave&) = delete;
    LockedSave& operator=(const LockedSave&) = delete;

    Connection& conn() { return conn_; }
    // The rows of a check, locked until the unit ends (the query ends with
    // Connection::lockedRead()).
    std::vector<Row> lockedRows(const QString& sql, const QVariantList& params = {});
    // The first column of the first row of a check, read locked; invalid when there is none.
    QVariant lockedScalar(const QString& sql, const QVariantList& params = {});
    // Makes the unit's writes last. A unit left without commit() writes nothing.
    void commit();

private:
    Connection& conn_;
    SaveLock lock_;  // taken before the transaction begins, given back after it ended
    Transaction tx_;
};

// Whether a step failed because the server ended its transaction to break a deadlock with
// another (two saves that both found a range empty, locked it and then both insert into
// it): the server undid the whole transaction.
bool endedByDeadlock(const Connection& conn, const DbError& error);

// Whether a step failed because a lock it waited for was not given within the wait: a row
// that another connection of the server kept locked past the server's lock wait (a
// processing run, another program), or an SQLite file that another program kept writing
// past the busy wait. The step wrote nothing; the database stays as the other left it.
bool lockWaitRanOut(const Connection& conn, const DbError& error);

// What a window says of a save that `error` ended, for its user, in Thai: the server
// ended the save to break a deadlock or a lock wait ran out (another's work on the same
// data, nothing of the save written, save again later); a text longer than the server's
// column holds; otherwise as failureReason (FailureText.h) words a save's failure: a
// connection lost (nothing saved, or, when the answer of its commit was lost, not known
// whether it was saved), the database's refusal with its own text on a last line. For a
// save that writes in one transaction (a locked unit, or a single statement), which such
// an end undoes whole.
QString saveFailureText(const Connection& conn, const DbError& error);

// Runs `body(save)` in a locked unit on `conn` and returns what it returns. `body` commits
// through the unit; returning without commit() (a refusal) writes nothing. A unit the
// server ended to break a deadlock runs again from its start, so that it is judged
// against what the other save stored: `body` must change nothing outside the database
// before it commits. Throws DbError.
template <class Body>
auto runLockedSave(Connection& conn, Body&& body) -> std::invoke_result_t<Body&, LockedSave&>
{
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            LockedSave save(conn);
            return body(save);
        } catch (const DbError& e) {
            if (attempt == kAttempts || !endedByDeadlock(conn, e))
                throw;
        }
    }
}

// For tests that hold a save inside its unit or count its runs: called on the saving
// thread once a run of a unit has begun (its lock taken, its transaction open), after each
// locked read of a unit and just before its commit.
enum class LockedStep { Begin, Read, Commit };
void setLockedStepHook(std::function<void(LockedStep)> hook);

}  // namespace att::db
