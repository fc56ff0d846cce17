#include "shared/db/LockedSave.h"

#include "shared/db/LockWait.h"

namespace att::db {

namespace {

std::function<void(LockedStep)>& stepHook()
{
    static std::function<void(LockedStep)> hook;
    return hook;
}

void step(LockedStep s)
{
    if (const auto& hook = stepHook())
        hook(s);
}

// Named locks are shared by the whole server: the name carries the database (hashed, as
// a name is at most 64 characters).
const QString kSaveLockName = QStringLiteral("CONCAT('att_save_', MD5(COALESCE(DATABASE(), '')))");

}  // namespace

SaveLock::SaveLock(Connection& conn) : conn_(conn)
{
    if (conn.dialect() != Dialect::MariaDB)
        return;
    // Free at once, as it mostly is; otherwise waited for as long as a row lock would be.
    QVariant got = conn.scalar(QStringLiteral("SELECT GET_LOCK(%1, 0)").arg(kSaveLockName));
    if (got.isValid() && !got.isNull() && got.toInt() == 0) {
        const int seconds = conn.scalar(QStringLiteral("SELECT @@innodb_lock_wait_timeout")).toInt();
        const NamedLockWait wait(QStringLiteral("another save on the attendance database to end"), seconds);
        got = conn.scalar(QStringLiteral("SELECT GET_LOCK(%1, ?)").arg(kSaveLockName), {seconds});
        if (got.isValid() && !got.isNull() && got.toInt() == 0)
            throw DbError(QStringLiteral("การบันทึกอื่นบนฐานข้อมูลนี้ยังไม่เสร็จภายใน %1 วินาที "
                                         "จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาลองบันทึกอีกครั้ง")
                              .arg(seconds));
    }
    if (!got.isValid() || got.isNull() || got.toInt() != 1)
        throw DbError(QStringLiteral("The save lock of the database could not be taken."));
    keep_.emplace(conn);
}

SaveLock::~SaveLock()
{
    if (!keep_)
        return;
    try {
        conn_.scalar(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(kSaveLockName));
    } catch (...) {
        // The server gives the lock back when the connection ends.
    }
}

LockedSave::LockedSave(Connection& conn) : conn_(conn), lock_(conn), tx_(conn, Transaction::Lock::Write)
{
    step(LockedStep::Begin);
}

std::vector<Row> LockedSave::lockedRows(const QString& sql, const QVariantList& params)
{
    std::vector<Row> rows = conn_.rows(sql + conn_.lockedRead(), params);
    step(LockedStep::Read);
    return rows;
}

QVariant LockedSave::lockedScalar(const QString& sql, const QVariantList& params)
{
    const std::vector<Row> rows = lockedRows(sql, params);
    return rows.empty() || rows.front().isEmpty() ? QVariant() : rows.front().front();
}

void LockedSave::commit()
{
    step(LockedStep::Commit);
    tx_.commit();
}

bool endedByDeadlock(const Connection& conn, const DbError& error)
{
    // MariaDB's ER_LOCK_DEADLOCK; the state is that of any serialisation failure.
    return conn.dialect() == Dialect::MariaDB &&
           (error.nativeCode() == QLatin1String("1213") || error.sqlState() == QLatin1String("40001"));
}

void setLockedStepHook(std::function<void(LockedStep)> hook) { stepHook() = std::move(hook); }

}  // namespace att::db
