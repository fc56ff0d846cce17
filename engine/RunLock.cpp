/*
 * Wraps the connection's transactions and the server's named locks that keep processing runs and
 * punch imports apart. RunLock and PunchImportLock take their lock in the constructor through
 * takeNamedLock, keep the session alive while it is held, and give the lock back in the
 * destructor. On a connection that is not MariaDB, neither of them takes anything.
 */
#include "engine/RunLock.h"

#include <atomic>

namespace att::engine {

namespace {

// The number of seconds a RunLock waits. It is read when each RunLock is built, so a change
// applies only to runs that start later.
int lockWait = 60;

// Atomic because the window installs the notice while the working thread reads it. exchange hands
// the old notice back to whoever restores it.
std::atomic<OtherWorkWaitNotice*> installedNotice{nullptr};

// The name of a database's run lock: named locks are shared by the whole server, so the
// name carries the database (hashed: a name is at most 64 characters).
const QString kLockName = QStringLiteral("CONCAT('att_run_', MD5(COALESCE(DATABASE(), '')))");
const QString kImportLockName = QStringLiteral("CONCAT('att_import_', MD5(COALESCE(DATABASE(), '')))");

}  // namespace

void beginWrite(db::Connection& conn)
{
    conn.beginWrite();
}

void commitWrite(db::Connection& conn)
{
    conn.commit();
}

void rollbackWrite(db::Connection& conn) noexcept
{
    try {
        conn.rollback();
    } catch (...) {
        // A transaction the database already ended has nothing left to undo.
    }
}

int runLockWaitSeconds()
{
    return lockWait;
}

void setRunLockWaitSeconds(int seconds)
{
    lockWait = seconds;
}

QString otherRunMessage()
{
    return QStringLiteral("มีการประมวลผลอื่นกำลังทำงานอยู่บนฐานข้อมูลนี้ ยังไม่ได้บันทึกข้อมูลใด กรุณาลองใหม่เมื่อการประมวลผลนั้นเสร็จแล้ว");
}

OtherWorkWaitNotice* setOtherWorkWaitNotice(OtherWorkWaitNotice* notice)
{
    return installedNotice.exchange(notice);
}

NamedLockTaken takeNamedLock(db::Connection& conn, const QString& name, int seconds, const QString& waitingFor)
{
    // The notice is loaded once, here. A notice installed after the wait has begun is not told of
    // this wait.
    return db::takeNamedLock(conn, name, [seconds] { return seconds; }, waitingFor, installedNotice.load());
}

RunLock::RunLock(db::Connection& conn) : conn_(conn)
{
    if (conn.dialect() != db::Dialect::MariaDB) {
        held_ = true;
        return;
    }
    const NamedLockTaken taken =
        takeNamedLock(conn, kLockName, lockWait, QStringLiteral("another processing run on the attendance database to end"));
    if (taken == NamedLockTaken::NotGiven)
        throw db::DbError(QStringLiteral("ล็อกฐานข้อมูลเพื่อการประมวลผลไม่ได้ จึงยังไม่ได้ประมวลผลหรือบันทึกข้อมูลใด ๆ"));
    // Taken means the lock is held and is released later. Any result other than NotGiven or Taken
    // (another run kept the lock past the wait) leaves held() false and nothing to release.
    held_ = taken_ = taken == NamedLockTaken::Taken;
    if (taken_)
        keep_.emplace(conn);
}

RunLock::~RunLock()
{
    if (taken_)
        db::releaseNamedLock(conn_, kLockName);
}

PunchImportLock::PunchImportLock(db::Connection& conn, int seconds) : conn_(conn)
{
    if (conn.dialect() != db::Dialect::MariaDB)
        return;
    // Unlike RunLock, every result but Taken throws, so on MariaDB a PunchImportLock that was
    // built holds its lock.
    if (takeNamedLock(conn, kImportLockName, seconds,
                      QStringLiteral("another punch import into the attendance database to end")) !=
        NamedLockTaken::Taken)
        throw db::DbError(QStringLiteral("มีการนำเข้าข้อมูลลงเวลาอื่นกำลังทำงานอยู่ในฐานข้อมูลนี้ "
                                         "ลองใหม่อีกครั้งเมื่อการนำเข้านั้นเสร็จ"));
    keep_.emplace(conn);
}

PunchImportLock::~PunchImportLock()
{
    // keep_ is set only when the lock was taken, so it also serves as the flag that the lock must
    // be given back.
    if (keep_)
        db::releaseNamedLock(conn_, kImportLockName);
}

}  // namespace att::engine
