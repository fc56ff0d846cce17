/*
 * Holds the database's named save lock on another connection from a thread of its own and, as
 * `Then` says, gives it back or kills the saver's query once the saver is seen blocked on it. The
 * constructor returns once `held_` or `ended_` is set; `letGo` and the destructor end each wait in
 * `hold`.
 */
#include "tests/support/SaveLockHolder.h"

namespace att::test {

namespace {

// Derived from the current database's name, so holders of different databases use different locks;
// COALESCE keeps the name defined when none is selected.
const QString kSaveLockName = QStringLiteral("CONCAT('att_save_', MD5(COALESCE(DATABASE(), '')))");

}  // namespace

SaveLockHolder::SaveLockHolder(const TestDb& db, qint64 saver, Then then, std::function<bool()> waitSeen,
                               std::chrono::milliseconds keepFor)
{
    // `db` is captured by reference, so it must outlive the holder; the destructor joins.
    thread_ = std::thread([this, &db, saver, then, waitSeen = std::move(waitSeen), keepFor] {
        try {
            hold(db, saver, then, waitSeen, keepFor);
        } catch (const db::DbError& e) {
            fail(e.text());
        }
        std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_ || ended_; });
}

SaveLockHolder::~SaveLockHolder()
{
    // Set before the join, so the five-minute wait in `hold` ends at once.
    letGo();
    thread_.join();
}

void SaveLockHolder::letGo()
{
    std::lock_guard lock(mutex_);
    letGo_ = true;
    changed_.notify_all();
}

QString SaveLockHolder::failure()
{
    std::lock_guard lock(mutex_);
    return failure_;
}

void SaveLockHolder::hold(const TestDb& db, qint64 saver, Then then, const std::function<bool()>& waitSeen,
                          std::chrono::milliseconds keepFor)
{
    const auto c = db.openAnother();
    // A timeout of 0 makes GET_LOCK answer 1 only when the lock is free now; otherwise the hold
    // fails without waiting.
    if (c->scalar(QStringLiteral("SELECT GET_LOCK(%1, 0)").arg(kSaveLockName)).toInt() != 1)
        return fail(QStringLiteral("the save lock was not free"));
    {
        std::lock_guard lock(mutex_);
        held_ = true;
        changed_.notify_all();
    }
    if (then != Then::Keep) {
        const auto saverWaits = [&] {
            return waitSeen() &&
                   c->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ? AND STATE = ?"),
                             {saver, QStringLiteral("User lock")})
                           .toInt() == 1;
        };
        // Bounded only to end a hang: the save gives up at its own lock wait, and is then
        // let go.
        bool seen = false;
        // At most 6000 × 10 ms, about 60 s; `seen` keeps the last look's answer, since a `letGo`
        // may end the loop first.
        for (int i = 0; i < 6000 && !(seen = saverWaits()) && !letGoIn(std::chrono::milliseconds(10)); ++i) {
        }
        if (!seen)
            return fail(QStringLiteral("the save was never seen waiting"));
        if (then == Then::GiveBack && keepFor.count() > 0)
            letGoIn(keepFor);
        if (then == Then::GiveBack)
            c->scalar(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(kSaveLockName));
        else
            c->exec(QStringLiteral("KILL QUERY ?"), {saver});
    }
    // With `Keep` this is the only hold; after a give-back the release below finds the lock
    // already released.
    letGoIn(std::chrono::minutes(5));
    // Given back by a statement: the server may end a closed connection's session later.
    c->scalar(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(kSaveLockName));
}

bool SaveLockHolder::letGoIn(std::chrono::milliseconds bound)
{
    std::unique_lock lock(mutex_);
    // True when let go, false when `bound` passed first.
    return changed_.wait_for(lock, bound, [this] { return letGo_; });
}

void SaveLockHolder::fail(const QString& why)
{
    std::lock_guard lock(mutex_);
    failure_ = why;
}

}  // namespace att::test
