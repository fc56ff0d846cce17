#include "engine/RunLock.h"

#include "shared/db/LockWait.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>

namespace att::engine {

namespace {

int lockWait = 60;

std::atomic<OtherWorkWaitNotice*> installedNotice{nullptr};

// The process's notice told of one wait, from its start to its end however it ends.
class WaitTold {
public:
    explicit WaitTold(int upToSeconds) : notice_(installedNotice.load())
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
    OtherWorkWaitNotice* notice_;
};

// GET_LOCK's answer: 1 taken, 0 waited out; NULL (the server failed, or the wait was ended
// on the server) or no row: not given.
NamedLockTaken answerOf(const QVariant& got)
{
    if (!got.isValid() || got.isNull())
        return NamedLockTaken::NotGiven;
    return got.toInt() == 1 ? NamedLockTaken::Taken : NamedLockTaken::HeldPastWait;
}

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

OtherWorkWaitNotice* setOtherWorkWaitNotice(OtherWorkWaitNotice* notice)
{
    return installedNotice.exchange(notice);
}

NamedLockTaken takeNamedLock(db::Connection& conn, const QString& name, int seconds, const QString& waitingFor)
{
    // Free at once, as it mostly is.
    NamedLockTaken taken = answerOf(conn.scalar(QStringLiteral("SELECT GET_LOCK(%1, 0)").arg(name)));
    if (taken != NamedLockTaken::HeldPastWait || seconds <= 0)
        return taken;
    const WaitTold told(seconds);
    const db::NamedLockWait wait(waitingFor, seconds);
    // A second at a time, so that the notice can be kept on the screen in between.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const qint64 left = qint64(seconds) * 1000 - waited.elapsed();
        const int step = int(std::clamp<qint64>((left + 999) / 1000, 0, 1));
        taken = answerOf(conn.scalar(QStringLiteral("SELECT GET_LOCK(%1, %2)").arg(name).arg(step)));
        if (taken != NamedLockTaken::HeldPastWait || waited.elapsed() >= qint64(seconds) * 1000)
            return taken;
        told.stillWaiting();
    }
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
    held_ = taken_ = taken == NamedLockTaken::Taken;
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
