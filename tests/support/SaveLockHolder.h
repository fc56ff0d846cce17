#pragma once
// Another connection of a test database on a server that holds the database's save lock,
// from a thread of its own. Once the save waits for it (the saving connection blocked in
// the server's lock wait and `waitSeen` true) it gives the lock back, or ends the save's
// wait as an administrator would (KILL QUERY, which makes GET_LOCK answer NULL); or it keeps
// the lock until let go. Every wait is for a sign, and bounded only to end a hang.

#include "tests/support/TestDb.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace att::test {

class SaveLockHolder {
public:
    enum class Then { GiveBack, EndTheWait, Keep };

    // Returns once the lock is held (or holding it failed: see failure()). `saver` is the
    // server's id of the saving connection (SELECT CONNECTION_ID()). `GiveBack` after
    // `keepFor` more once the save is seen waiting (or when let go before).
    SaveLockHolder(const TestDb& db, qint64 saver, Then then, std::function<bool()> waitSeen,
                   std::chrono::milliseconds keepFor = {});
    ~SaveLockHolder();
    SaveLockHolder(const SaveLockHolder&) = delete;
    SaveLockHolder& operator=(const SaveLockHolder&) = delete;

    // Ends the holder's wait for the save and its hold on the lock.
    void letGo();
    // What went wrong with the hold itself; empty when nothing did.
    QString failure();

private:
    void hold(const TestDb& db, qint64 saver, Then then, const std::function<bool()>& waitSeen,
              std::chrono::milliseconds keepFor);
    bool letGoIn(std::chrono::milliseconds bound);
    void fail(const QString& why);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false, ended_ = false, letGo_ = false;
    QString failure_;
};

}  // namespace att::test
