/*
 * Runs a test action while another connection, on a thread of its own, keeps rows locked in an
 * open write transaction, and reports how long the action took and what the save wait notice was
 * told. The holder thread and the caller share one mutex and condition variable: the holder
 * signals `held` (or `ended` on failure), and the caller signals `letGo` once the action has
 * returned.
 */
#include "tests/support/RowLockHolder.h"

#include "tests/support/RecordingSaveWaitNotice.h"

#include <QElapsedTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace att::test {

namespace {

// Records what it is told and when it was first told, and tells `next` the same.
class Forwarding : public RecordingSaveWaitNotice {
public:
    Forwarding(db::SaveWaitNotice* next, const QElapsedTimer& since) : next_(next), since_(since) {}
    void waitBegins(int upToSeconds) override
    {
        // `since_` is started only once the rows are held, so the first wait begun after that is
        // timed from the action's start and `firstMs_` stays -1 until then.
        if (firstMs_.load() < 0 && since_.isValid())
            firstMs_.store(since_.elapsed());
        RecordingSaveWaitNotice::waitBegins(upToSeconds);
        if (next_)
            next_->waitBegins(upToSeconds);
    }
    void stillWaiting() override
    {
        RecordingSaveWaitNotice::stillWaiting();
        if (next_)
            next_->stillWaiting();
    }
    void waitEnded() override
    {
        RecordingSaveWaitNotice::waitEnded();
        if (next_)
            next_->waitEnded();
    }
    qint64 firstMs() const { return firstMs_.load(); }

private:
    db::SaveWaitNotice* next_;
    const QElapsedTimer& since_;
    std::atomic<qint64> firstMs_{-1};
};

}  // namespace

RowsHeldAction actWhileRowsHeld(const TestDb& db, const QString& lockingRead, int letGoMs,
                                const std::function<void()>& act, db::SaveWaitNotice* shown)
{
    RowsHeldAction out;
    QElapsedTimer took;
    // Installed for the whole call, so any save inside `act` tells this notice and, through it,
    // `shown`.
    Forwarding notice(shown, took);
    const db::SaveWaitNoticeScope scope(notice);
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, ended = false, letGo = false;
    QString failure;
    std::thread holder([&] {
        try {
            const auto c = db.openAnother();
            c->beginWrite();
            c->rows(lockingRead);
            {
                std::lock_guard lock(mutex);
                held = true;
                changed.notify_all();
            }
            // Bounded only to end a hang: five minutes.
            std::unique_lock lock(mutex);
            for (int i = 0; i < 30000 && !letGo; ++i) {
                // Lets go once the notice has told a wait lasting `letGoMs` (e.g. 2000 ms), so an
                // action willing to wait longer then gets the rows.
                if (notice.toldWaitingFor(std::chrono::milliseconds(letGoMs)))
                    break;
                changed.wait_for(lock, std::chrono::milliseconds(10), [&] { return letGo; });
            }
            lock.unlock();
            c->rollback();
        } catch (const db::DbError& e) {
            std::lock_guard lock(mutex);
            failure = e.text();
        }
        std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held || ended; });
    }
    // When the holder failed before holding, `act` never runs and `tookMs` keeps its default.
    if (held) {
        took.start();
        act();
        out.tookMs = took.elapsed();
    }
    {
        std::lock_guard lock(mutex);
        // Also ends the holder's loop when `act` returned without waiting; the join must follow,
        // since the thread uses these locals by reference.
        letGo = true;
        changed.notify_all();
    }
    holder.join();
    // With no failure text but no hold either, the result still reports a failure, so a caller
    // never mistakes that case for success.
    out.holderFailure = held ? failure : (failure.isEmpty() ? QStringLiteral("the rows were never held") : failure);
    out.told = notice.told();
    out.stillWaiting = notice.stillWaitingCount();
    out.firstToldMs = notice.firstMs();
    return out;
}

}  // namespace att::test
