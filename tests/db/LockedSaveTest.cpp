// A locked unit that the server ended to break a deadlock runs again from its start, at
// most three times in all, and is judged afresh each time (what an ended run wrote is
// gone); any other failure ends it after one run. Only a server ends a unit for a
// deadlock: on an SQLite file an error with the same codes is thrown at once.

#include "shared/db/LockedSave.h"
#include "tests/support/TestDb.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <functional>
#include <optional>

// Texts in failure messages as text.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using att::db::DbError;
using att::db::LockedSave;

class LockedSaveRuns : public att::test::DbTest {};
ATT_INSTANTIATE_DB_TEST(LockedSaveRuns);

TEST_P(LockedSaveRuns, OnlyADeadlockRunsTheUnitAgainAtMostThreeTimes)
{
    conn().exec("CREATE TABLE save_t (id INT PRIMARY KEY, run INT)");
    const bool server = GetParam() == att::test::Backend::MariaDB;
    const DbError deadlock("Statement failed: Deadlock found when trying to get lock", "40001", "1213");
    struct Case {
        const char* name;
        std::optional<DbError> error;  // what a run that fails throws
        int failingRuns;               // the runs that fail before one succeeds
        int runsOnServer;              // the runs on a server (an SQLite file runs once)
    };
    const std::vector<Case> cases = {
        {"a deadlock each time", deadlock, 99, 3},
        {"a deadlock named only by its state", DbError("Statement failed: serialization failure", "40001"), 99, 3},
        {"a deadlock named only by the server's code", DbError("Statement failed: deadlock", "HY000", "1213"), 99, 3},
        {"a deadlock, then a run that succeeds", deadlock, 1, 2},
        {"two deadlocks, then a run that succeeds", deadlock, 2, 3},
        {"a key taken", DbError("Statement failed: Duplicate entry", "23000", "1062"), 99, 1},
        {"a lock wait that ran out", DbError("Statement failed: Lock wait timeout exceeded", "HY000", "1205"), 99, 1},
        {"a lost connection", DbError("Statement failed: the connection to the server was lost", "08S01", "2013"), 99, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn().exec("DELETE FROM save_t");
        const int runs = server ? c.runsOnServer : 1;
        int ran = 0;
        std::optional<int> returned;
        std::optional<QString> thrown;
        try {
            returned = att::db::runLockedSave(conn(), [&](LockedSave& save) {
                ++ran;
                EXPECT_TRUE(conn().inTransaction());
                // Each run finds what an ended run wrote undone.
                EXPECT_EQ(save.lockedScalar("SELECT COUNT(*) FROM save_t").toInt(), 0);
                save.conn().exec("INSERT INTO save_t (id, run) VALUES (1, ?)", {ran});
                if (ran <= c.failingRuns)
                    throw *c.error;
                save.commit();
                return 40 + ran;
            });
        } catch (const DbError& e) {
            thrown = e.text();
        }
        EXPECT_EQ(ran, runs);
        EXPECT_FALSE(conn().inTransaction());
        const bool succeeds = runs > c.failingRuns;
        if (succeeds) {
            EXPECT_EQ(returned, 40 + runs);
            EXPECT_FALSE(thrown);
            EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM save_t").toInt(), 1);
            EXPECT_EQ(conn().scalar("SELECT run FROM save_t WHERE id = 1").toInt(), runs);
        } else {
            EXPECT_FALSE(returned);
            EXPECT_EQ(thrown, c.error->text());
            EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM save_t").toInt(), 0);
        }
    }
}

// On a server the units of one database run one at a time: a unit takes the database's
// save lock before its transaction and gives it back however it ended (committed, refused,
// failed); one that finds the lock held waits as long as the server waits for a row lock,
// and then fails in Thai without running.
TEST_P(LockedSaveRuns, OnAServerAUnitHoldsTheSaveLockOfItsDatabaseWhileItRuns)
{
    if (GetParam() != att::test::Backend::MariaDB)
        GTEST_SKIP() << "an SQLite file's write lock does the same";
    conn().exec("CREATE TABLE save_t (id INT PRIMARY KEY, run INT)");
    const auto other = testDb().openAnother();
    const QString name = "CONCAT('att_save_', MD5(COALESCE(DATABASE(), '')))";
    const auto heldByAUnit = [&] { return !other->scalar("SELECT IS_USED_LOCK(" + name + ")").isNull(); };
    struct Case {
        const char* name;
        bool commits;
        bool throws;
    };
    for (const Case& c : {Case{"committed", true, false}, Case{"refused", false, false}, Case{"failed", false, true}}) {
        SCOPED_TRACE(c.name);
        bool heldWhileRunning = false;
        try {
            att::db::runLockedSave(conn(), [&](LockedSave& save) {
                heldWhileRunning = heldByAUnit();
                if (c.throws)
                    throw DbError("Statement failed: no room", "HY000", "1114");
                if (c.commits)
                    save.commit();
                return 0;
            });
        } catch (const DbError&) {
        }
        EXPECT_TRUE(heldWhileRunning);
        EXPECT_FALSE(heldByAUnit());
    }

    // Held by another connection: the unit waits the server's row-lock wait (1 s here),
    // then fails without running.
    ASSERT_EQ(other->scalar("SELECT GET_LOCK(" + name + ", 0)").toInt(), 1);
    conn().exec("SET SESSION innodb_lock_wait_timeout = 1");
    int ran = 0;
    QString thrown;
    try {
        att::db::runLockedSave(conn(), [&](LockedSave&) { return ++ran; });
    } catch (const DbError& e) {
        thrown = e.text();
    }
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(thrown, "การบันทึกอื่นบนฐานข้อมูลนี้ยังไม่เสร็จภายใน 1 วินาที จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาลองบันทึกอีกครั้ง");
    EXPECT_FALSE(conn().inTransaction());
    other->scalar("SELECT RELEASE_LOCK(" + name + ")");
    EXPECT_EQ(att::db::runLockedSave(conn(), [&](LockedSave&) { return ++ran; }), 1);
}

// Each database of a server has a save lock of its own: a save held on one database, inside
// its unit or by another connection's hold on that database's lock, does not hold up a save
// on another database of the same server, which runs at once and commits while the first
// is still held.
TEST_P(LockedSaveRuns, OnAServerASaveHeldOnOneDatabaseDoesNotHoldUpASaveOnAnother)
{
    if (GetParam() != att::test::Backend::MariaDB)
        GTEST_SKIP() << "an SQLite file has no save lock";
    att::test::TestDb second(att::test::Backend::MariaDB, false);
    second.conn().exec("CREATE TABLE save_t (id INT PRIMARY KEY)");
    // A save on the second database that waited would be told, and would fail in a second.
    second.conn().exec("SET SESSION innodb_lock_wait_timeout = 1");
    struct CountingNotice : att::db::SaveWaitNotice {
        int waits = 0;
        void waitBegins(int) override { ++waits; }
        void waitEnded() override {}
    } notice;
    const att::db::SaveWaitNoticeScope scope(notice);
    const auto firstsLock = testDb().openAnother();
    const auto secondsReader = second.openAnother();
    const QString name = "CONCAT('att_save_', MD5(COALESCE(DATABASE(), '')))";
    const auto firstHeld = [&] { return !firstsLock->scalar("SELECT IS_USED_LOCK(" + name + ")").isNull(); };

    struct Case {
        const char* name;
        std::function<void(const std::function<void()>&)> whileFirstHeld;
    };
    const std::vector<Case> cases = {
        {"a unit held inside",
         [&](const std::function<void()>& inside) {
             att::db::runLockedSave(conn(), [&](LockedSave&) {
                 inside();
                 return 0;
             });
         }},
        {"another connection holding the first database's lock",
         [&](const std::function<void()>& inside) {
             ASSERT_EQ(firstsLock->scalar("SELECT GET_LOCK(" + name + ", 0)").toInt(), 1);
             inside();
             firstsLock->scalar("SELECT RELEASE_LOCK(" + name + ")");
         }},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        bool heldBefore = false, heldAfter = false;
        QString failure = "the second database's save never ran";
        int committed = -1;
        c.whileFirstHeld([&] {
            heldBefore = firstHeld();
            try {
                att::db::runLockedSave(second.conn(), [&](LockedSave& save) {
                    save.conn().exec("INSERT INTO save_t (id) VALUES (?)", {id});
                    save.commit();
                    return 0;
                });
                failure.clear();
            } catch (const DbError& e) {
                failure = e.text();
            }
            committed = secondsReader->scalar("SELECT COUNT(*) FROM save_t WHERE id = ?", {id}).toInt();
            heldAfter = firstHeld();
        });
        EXPECT_TRUE(heldBefore);
        EXPECT_EQ(failure, "");
        EXPECT_EQ(committed, 1);
        EXPECT_TRUE(heldAfter);
        EXPECT_EQ(notice.waits, 0);
        EXPECT_FALSE(firstHeld());
    }
}

// A real deadlock on a server: the unit holds row 1 and asks for row 2, while another
// transaction holds row 2 and asks for row 1. The other one has changed many rows, so the
// server ends the unit, the lighter of the two; the unit runs again once the other has
// committed, and is judged against what the other stored.
TEST_P(LockedSaveRuns, AUnitTheServerEndedForADeadlockRunsAgainAndSeesTheOtherSave)
{
    if (GetParam() != att::test::Backend::MariaDB)
        GTEST_SKIP() << "only a server ends a transaction for a deadlock";
    conn().exec("CREATE TABLE save_t (id INT PRIMARY KEY, run INT)");
    conn().exec("INSERT INTO save_t (id, run) VALUES (1, 0), (2, 0)");
    conn().exec("CREATE TABLE heavy_t (id INT PRIMARY KEY, n INT)");
    for (int i = 1; i <= 50; ++i)
        conn().exec("INSERT INTO heavy_t (id, n) VALUES (?, 0)", {i});
    // Bounded waits for a sign.
    const auto waitFor = [](const std::function<bool()>& sign) {
        for (int i = 0; i < 3000 && !sign(); ++i)
            QThread::msleep(10);
        return sign();
    };

    std::atomic<bool> unitHoldsRow1{false};
    std::atomic<bool> otherHoldsRow2{false};
    std::atomic<bool> otherDone{false};
    QString otherFailure;
    std::thread other([&] {
        try {
            // A connection belongs to the thread that opens it.
            const auto c = testDb().openAnother();
            c->begin();
            c->exec("UPDATE heavy_t SET n = n + 1");
            c->rows("SELECT id FROM save_t WHERE id = 2 FOR UPDATE");
            otherHoldsRow2 = true;
            if (!waitFor([&] { return unitHoldsRow1.load(); }))
                otherFailure = "the unit never held row 1";
            c->rows("SELECT id FROM save_t WHERE id = 1 FOR UPDATE");
            c->exec("UPDATE save_t SET run = 100 WHERE id = 1");
            c->commit();
        } catch (const DbError& e) {
            otherFailure = e.text();
        }
        otherDone = true;
    });

    const auto unit = testDb().openAnother();
    int ran = 0;
    std::vector<int> seen;
    std::optional<QString> thrown;
    try {
        const int returned = att::db::runLockedSave(*unit, [&](LockedSave& save) {
            ++ran;
            seen.push_back(save.lockedScalar("SELECT run FROM save_t WHERE id = 1").toInt());
            if (ran == 1) {
                unitHoldsRow1 = true;
                EXPECT_TRUE(waitFor([&] { return otherHoldsRow2.load(); })) << "the other never held row 2";
            }
            save.lockedRows("SELECT id FROM save_t WHERE id = 2");
            save.conn().exec("UPDATE save_t SET run = run + ? WHERE id = 1", {ran});
            save.commit();
            return ran;
        });
        EXPECT_EQ(returned, 2);
    } catch (const DbError& e) {
        thrown = e.text();
    }
    unitHoldsRow1 = true;  // the other goes on if the unit failed before
    EXPECT_TRUE(waitFor([&] { return otherDone.load(); }));
    other.join();
    EXPECT_FALSE(thrown) << thrown.value_or("").toStdString();
    EXPECT_EQ(otherFailure, "");
    EXPECT_EQ(ran, 2);
    // The second run read what the other transaction stored.
    EXPECT_EQ(seen, (std::vector<int>{0, 100}));
    EXPECT_EQ(conn().scalar("SELECT run FROM save_t WHERE id = 1").toInt(), 102);
}

}  // namespace

namespace {

// A save that waits for a lock another connection keeps past the wait (a row of the
// server past its row-lock wait, an SQLite file past the busy wait) fails having written
// nothing, and a window says so in Thai, never with the server's or the driver's English.
// A deadlock is told in Thai too; any other failure keeps its own text.
TEST_P(LockedSaveRuns, ASaveWhoseLockWaitRunsOutIsToldInThai)
{
    const bool server = GetParam() == att::test::Backend::MariaDB;
    conn().exec("CREATE TABLE save_t (id INT PRIMARY KEY, run INT)");
    conn().exec("INSERT INTO save_t (id, run) VALUES (1, 0)");
    const auto holder = testDb().openAnother();
    // The saving connection waits a second at most.
    std::unique_ptr<att::db::Connection> saver;
    if (server) {
        saver = testDb().openAnother();
        saver->exec("SET SESSION innodb_lock_wait_timeout = 1");
    } else {
        saver = att::db::Connection::open(testDb().connectionString() + ";Timeout=1000");
    }
    // The holder keeps the row (the file) locked in a transaction of its own.
    holder->beginWrite();
    holder->exec("UPDATE save_t SET run = 7 WHERE id = 1");
    std::optional<DbError> failure;
    try {
        att::db::runLockedSave(*saver, [&](LockedSave& save) {
            save.lockedRows("SELECT run FROM save_t WHERE id = 1");
            save.conn().exec("UPDATE save_t SET run = 1 WHERE id = 1");
            save.commit();
            return 0;
        });
    } catch (const DbError& e) {
        failure = e;
    }
    holder->rollback();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(att::db::lockWaitRanOut(*saver, *failure)) << failure->text().toStdString();
    EXPECT_FALSE(att::db::endedByDeadlock(*saver, *failure));
    EXPECT_EQ(att::db::saveFailureText(*saver, *failure),
              "ข้อมูลที่จะบันทึกถูกงานอื่นบนฐานข้อมูล เช่น การประมวลผลหรือโปรแกรมอื่น ล็อกไว้นานเกินเวลาที่รอได้ "
              "จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาลองบันทึกอีกครั้งเมื่องานนั้นเสร็จแล้ว");
    EXPECT_FALSE(saver->inTransaction());
    EXPECT_EQ(conn().scalar("SELECT run FROM save_t WHERE id = 1").toInt(), 0);
    // Once the other let go, the same save goes through.
    EXPECT_EQ(att::db::runLockedSave(*saver, [&](LockedSave& save) {
                  save.conn().exec("UPDATE save_t SET run = 1 WHERE id = 1");
                  save.commit();
                  return 1;
              }),
              1);
    EXPECT_EQ(conn().scalar("SELECT run FROM save_t WHERE id = 1").toInt(), 1);

    struct Case {
        const char* name;
        DbError error;
        bool thaiOnServer;  // told in Thai on a server (an SQLite file knows no such codes)
    };
    const std::vector<Case> cases = {
        {"a deadlock", DbError("Statement failed: Deadlock found when trying to get lock", "40001", "1213"), true},
        {"a lock wait by the server's code", DbError("Statement failed: Lock wait timeout exceeded", "HY000", "1205"),
         true},
        {"a text too long for its column", DbError("Statement failed: Data too long for column", "22001", "1406"),
         true},
        {"a key taken", DbError("Statement failed: Duplicate entry", "23000", "1062"), false},
        {"a lost connection", DbError("Statement failed: the connection to the server was lost", "08S01", "2013"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = att::db::saveFailureText(*saver, c.error);
        if (server && c.thaiOnServer)
            EXPECT_FALSE(shown.contains("Statement failed")) << shown.toStdString();
        else  // in Thai all the same, the error's own text on a last line
            EXPECT_TRUE(shown.startsWith("ฐานข้อมูลแจ้งข้อผิดพลาด จึงยังไม่ได้บันทึกข้อมูลใด ๆ\nรายละเอียด: Statement failed"))
                << shown.toStdString();
    }
}

}  // namespace
