#include "shared/db/LockedSave.h"

#include "shared/db/FailureText.h"
#include "shared/db/LockWait.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>

namespace att::db {

namespace {

std::atomic<SaveWaitNotice*> installedNotice{nullptr};

// A notice told of one wait, from its start to its end however it ends.
class WaitTold {
public:
    WaitTold(SaveWaitNotice* notice, int upToSeconds) : notice_(notice)
    {
        if (notice_)
            notice_->waitBegins(upToSeconds);
    }
    ~WaitTold()
    {
        if (notice_)
            notice_->waitEnded();
    }
    void stillWaiting() const
    {
        if (notice_)
            notice_->stillWaiting();
    }
    WaitTold(const WaitTold&) = delete;
    WaitTold& operator=(const WaitTold&) = delete;

private:
    SaveWaitNotice* notice_;
};

// GET_LOCK's answer: 1 taken, 0 waited out; NULL (the server failed, or the wait was ended
// on the server) or no row at all: not given.
NamedLockTaken answerOf(const QVariant& got)
{
    if (!got.isValid() || got.isNull())
        return NamedLockTaken::NotGiven;
    return got.toInt() == 1 ? NamedLockTaken::Taken : NamedLockTaken::HeldPastWait;
}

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

NamedLockTaken takeNamedLock(Connection& conn, const QString& name, const std::function<int()>& seconds,
                             const QString& waitingFor, SaveWaitNotice* notice)
{
    // Free at once, as it mostly is.
    NamedLockTaken taken = answerOf(conn.scalar(QStringLiteral("SELECT GET_LOCK(%1, 0)").arg(name)));
    if (taken != NamedLockTaken::HeldPastWait)
        return taken;
    const int wait = seconds();
    if (wait <= 0)
        return taken;
    const WaitTold told(notice, wait);
    const NamedLockWait marked(waitingFor, wait);
    // A second at a time, so that the notice can be kept on the screen in between.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const qint64 left = qint64(wait) * 1000 - waited.elapsed();
        const int step = int(std::clamp<qint64>((left + 999) / 1000, 0, 1));
        taken = answerOf(conn.scalar(QStringLiteral("SELECT GET_LOCK(%1, %2)").arg(name).arg(step)));
        if (taken != NamedLockTaken::HeldPastWait)
            return taken;
        told.stillWaiting();
        if (waited.elapsed() >= qint64(wait) * 1000)
            return taken;
    }
}

SaveLock::SaveLock(Connection& conn) : conn_(conn)
{
    if (conn.dialect() != Dialect::MariaDB)
        return;
    // Waited for as long as a row lock would be.
    int seconds = 0;
    const NamedLockTaken taken = takeNamedLock(
        conn, kSaveLockName,
        [&] { return seconds = conn.scalar(QStringLiteral("SELECT @@innodb_lock_wait_timeout")).toInt(); },
        QStringLiteral("another save on the attendance database to end"), installedNotice.load());
    if (taken == NamedLockTaken::HeldPastWait)
        throw DbError(QStringLiteral("การบันทึกอื่นบนฐานข้อมูลนี้ยังไม่เสร็จภายใน %1 วินาที "
                                     "จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาลองบันทึกอีกครั้ง")
                          .arg(seconds));
    if (taken != NamedLockTaken::Taken)
        throw DbError(QStringLiteral("ล็อกฐานข้อมูลเพื่อการบันทึกไม่ได้ จึงยังไม่ได้บันทึกข้อมูลใด ๆ"));
    keep_.emplace(conn);
}

void releaseNamedLock(Connection& conn, const QString& name) noexcept
{
    try {
        conn.scalar(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(name));
    } catch (...) {
        // The server gives the lock back when the connection ends.
    }
}

SaveLock::~SaveLock()
{
    if (keep_)
        releaseNamedLock(conn_, kSaveLockName);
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

bool lockWaitRanOut(const Connection& conn, const DbError& error)
{
    if (error.busyWaitRanOut())
        return true;
    switch (conn.dialect()) {
    // MariaDB's ER_LOCK_WAIT_TIMEOUT.
    case Dialect::MariaDB: return error.nativeCode() == QLatin1String("1205");
    // SQLITE_BUSY, from a driver that waits by itself.
    case Dialect::SQLite: return error.nativeCode() == QLatin1String("5");
    default: return false;
    }
}

QString saveFailureText(const Connection& conn, const DbError& error)
{
    if (endedByDeadlock(conn, error))
        return QStringLiteral("ฐานข้อมูลยกเลิกการบันทึก เพราะมีงานอื่น เช่น การประมวลผล เขียนข้อมูลเดียวกันอยู่ในเวลาเดียวกัน "
                              "จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาลองบันทึกอีกครั้ง");
    if (lockWaitRanOut(conn, error))
        return QStringLiteral("ข้อมูลที่จะบันทึกถูกงานอื่นบนฐานข้อมูล เช่น การประมวลผลหรือโปรแกรมอื่น ล็อกไว้นานเกินเวลาที่รอได้ "
                              "จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาลองบันทึกอีกครั้งเมื่องานนั้นเสร็จแล้ว");
    // MariaDB's ER_DATA_TOO_LONG: the forms check their texts' widths first; this is a text
    // they did not know of.
    if (conn.dialect() == Dialect::MariaDB && error.nativeCode() == QLatin1String("1406"))
        return QStringLiteral("ข้อความที่จะบันทึกยาวเกินกว่าที่ฐานข้อมูลเก็บได้ จึงยังไม่ได้บันทึกข้อมูลใด ๆ "
                              "กรุณาแก้ไขให้สั้นลงแล้วบันทึกอีกครั้ง");
    return failureReason(conn, error, FailedWork::Save);
}

SaveWaitNotice* setSaveWaitNotice(SaveWaitNotice* notice) { return installedNotice.exchange(notice); }

SaveWaitNotice* saveWaitNotice() { return installedNotice.load(); }

void setLockedStepHook(std::function<void(LockedStep)> hook) { stepHook() = std::move(hook); }

}  // namespace att::db
