#include "engine/RunLock.h"

#include "shared/db/LockWait.h"

namespace att::engine {

namespace {

int lockWait = 60;

// The name of a database's run lock: named locks are shared by the whole server, so the
// name carries the database (hashed: a name is at most 64 characters).
const QString kLockName = QStringLiteral("CONCAT('att_run_', MD5(COALESCE(DATABASE(), '')))");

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

RunLock::RunLock(db::Connection& conn) : conn_(conn)
{
    if (conn.dialect() != db::Dialect::MariaDB) {
        held_ = true;
        return;
    }
    const db::NamedLockWait wait(QStringLiteral("another processing run on the attendance database to end"), lockWait);
    const QVariant got = conn.scalar(QStringLiteral("SELECT GET_LOCK(%1, ?)").arg(kLockName), {lockWait});
    // NULL: the server failed, or the wait was ended on the server.
    if (got.isNull())
        throw db::DbError(QStringLiteral("ล็อกฐานข้อมูลเพื่อการประมวลผลไม่ได้ จึงยังไม่ได้ประมวลผลหรือบันทึกข้อมูลใด ๆ"));
    held_ = taken_ = got.toInt() == 1;
    if (taken_)
        keep_.emplace(conn);
}

RunLock::~RunLock()
{
    if (!taken_)
        return;
    try {
        conn_.scalar(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(kLockName));
    } catch (...) {
        // The server gives the lock back when the connection ends.
    }
}

}  // namespace att::engine
