#pragma once
// Another program that holds an SQLite file's write lock (a process of its own that took
// it with BEGIN IMMEDIATE through SQLite, tests/support/sqlite_hold.cpp), until let go: by
// the test, or from a thread of the holder's own once a sign the test gives says so. Every
// wait is for a sign, and bounded only to end a hang; the process ends with the object (or
// with the test process: it lets go when its input ends).

#include "shared/db/Database.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace att::test {

class SqliteFileHolder {
public:
    // Returns once the other process holds the lock of `file`, or could not (failure()).
    explicit SqliteFileHolder(const QString& file);
    ~SqliteFileHolder();
    SqliteFileHolder(const SqliteFileHolder&) = delete;
    SqliteFileHolder& operator=(const SqliteFileHolder&) = delete;

    // Lets go once `sign` is true (asked from a thread of the holder's own every 10 ms, for
    // at most five minutes), or at letGo(), whichever comes first.
    void letGoWhen(std::function<bool()> sign);
    // Lets go now and returns once the other process has ended: the lock is free.
    void letGo();
    // What went wrong with the hold itself; empty when nothing did.
    QString failure() const { return failure_; }

private:
    void endProcess();

    pid_t pid_ = -1;
    int input_ = -1;  // the other process's standard input: it lets go when this closes
    QString failure_;
    std::thread waiter_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool letGo_ = false;
};

// What an action (a window's save, a run) did while another process held `file`: the holder
// lets go once the process's save wait notice (a recording one, installed meanwhile) has
// told the wait for `figureMs`, so that an action that waits past the figure would then go
// through; or when the action returned.
struct HeldAction {
    qint64 tookMs = 0;     // how long the action took
    QStringList told;      // what the notice was told: "waits up to N s", "wait over"
    int stillWaiting = 0;  // how often it was told that the wait goes on
    QString holderFailure; // empty when the hold itself went right
};
HeldAction actWhileHeld(const QString& file, int figureMs, const std::function<void()>& act);

// What a window says of a save whose lock wait ran out (db::saveFailureText).
inline const QString kLockWaitRanOutText = QStringLiteral(
    "ข้อมูลที่จะบันทึกถูกงานอื่นบนฐานข้อมูล เช่น การประมวลผลหรือโปรแกรมอื่น "
    "ล็อกไว้นานเกินเวลาที่รอได้ จึงยังไม่ได้บันทึกข้อมูลใด ๆ "
    "กรุณาลองบันทึกอีกครั้งเมื่องานนั้นเสร็จแล้ว");

// `write` as an action that keeps the DbError it failed with in `error` instead of throwing.
inline std::function<void()> keepingDbError(const std::function<void()>& write, std::optional<db::DbError>& error)
{
    return [&error, write] {
        try {
            write();
        } catch (const db::DbError& e) {
            error = e;
        }
    };
}

}  // namespace att::test
