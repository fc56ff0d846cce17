// A statement on a server that meets rows another client keeps locked in an open
// transaction (a processing run, another PC's save, any client) says so while it waits: from
// about a second the process's save wait notice is told, with the figure the statement
// waits (the session's innodb_lock_wait_timeout), told again as the wait goes on, and told
// that the wait ended when the statement ends. A hold longer than the figure ends the
// statement there with the server's own lock wait error (the Thai refusal of a save),
// nothing of it written and the transaction it belongs to still open with its earlier
// writes; a shorter hold is waited for, and the statement stores once, whichever kind of
// statement it is. A deadlock is told at once and never run again; a server that undoes a
// whole transaction at a lock wait's end (innodb_rollback_on_timeout) has the statement
// wait its whole figure in one go. A command-line tool's watch says the wait in English.
//
// The other client lets go only once the notice has been told for as long as the figure:
// a statement that waits past its figure would then go through.

#include "shared/db/LockWait.h"
#include "shared/db/LockedSave.h"
#include "tests/support/PrivateMariaDb.h"
#include "tests/support/RecordingSaveWaitNotice.h"
#include "tests/support/RowLockHolder.h"
#include "tests/support/TestDb.h"
#include "tests/support/ThrowawayServers.h"

#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using att::db::Connection;
using att::db::DbError;

const QString& kLockWaitRanOut = att::test::kLockWaitRanOutText;

// Rows 1 to 3 with the value 0; the other client locks them all, and the gaps between.
const QString kHoldAll = "SELECT * FROM rl_t FOR UPDATE";

class RowLockWait : public att::test::DbTest {
protected:
    void SetUp() override
    {
        if (GetParam() != att::test::Backend::MariaDB)
            GTEST_SKIP() << "an SQLite file locks the whole file: its wait is the busy wait (BusyWaitTest)";
        DbTest::SetUp();
        conn().exec("CREATE TABLE rl_t (id INT PRIMARY KEY, v INT NOT NULL)");
    }
    void reset()
    {
        conn().exec("DELETE FROM rl_t");
        conn().exec("INSERT INTO rl_t (id, v) VALUES (1, 0), (2, 0), (3, 0)");
    }
    // "id=v" of every row, in order.
    QStringList stored()
    {
        QStringList out;
        for (const auto& r : conn().rows("SELECT id, v FROM rl_t ORDER BY id"))
            out << r[0].toString() + "=" + r[1].toString();
        return out;
    }
    void figure(int seconds) { conn().exec("SET SESSION innodb_lock_wait_timeout = ?", {seconds}); }

    // The kinds of statement that meet the held rows, each writing into row 1 (and the
    // transaction's earlier write into row 9 where it has one): what each stores once it
    // went through.
    struct Kind {
        const char* name;
        std::function<void(Connection&)> write;
        QStringList done;
    };
    static std::vector<Kind> kinds()
    {
        const QStringList updated = {"1=7", "2=0", "3=0"};
        return {
            {"an update with values", [](Connection& c) { c.exec("UPDATE rl_t SET v = ? WHERE id = ?", {7, 1}); },
             updated},
            {"a delete without values", [](Connection& c) { c.exec("DELETE FROM rl_t WHERE id = 1"); },
             {"2=0", "3=0"}},
            {"an insert of several rows into the locked range",
             [](Connection& c) { c.exec("INSERT INTO rl_t (id, v) VALUES (4, 4), (5, 5)"); },
             {"1=0", "2=0", "3=0", "4=4", "5=5"}},
            {"a prepared statement",
             [](Connection& c) { c.prepare("UPDATE rl_t SET v = ? WHERE id = 1").run({7}); }, updated},
            {"a locked save (its locked read)",
             [](Connection& c) {
                 att::db::runLockedSave(c, [](att::db::LockedSave& save) {
                     const int v = save.lockedScalar("SELECT v FROM rl_t WHERE id = 1").toInt();
                     save.conn().exec("UPDATE rl_t SET v = ? WHERE id = 1", {v + 7});
                     save.commit();
                     return 0;
                 });
             },
             updated},
            {"a write after an earlier write of its transaction",
             [](Connection& c) {
                 att::db::Transaction tx(c);
                 c.exec("UPDATE rl_t SET v = 9 WHERE id = 9");  // no such row: locks nothing held
                 c.exec("UPDATE rl_t SET v = 7 WHERE id = 1");
                 tx.commit();
             },
             updated},
        };
    }

    struct Held : att::test::RowsHeldAction {
        std::optional<DbError> error;
    };
    Held whileHeld(int letGoMs, const std::function<void()>& write, const QString& lockingRead = kHoldAll)
    {
        Held out;
        static_cast<att::test::RowsHeldAction&>(out) =
            att::test::actWhileRowsHeld(*db_, lockingRead, letGoMs, att::test::keepingDbError(write, out.error));
        return out;
    }
};
ATT_INSTANTIATE_DB_TEST(RowLockWait);

TEST_P(RowLockWait, AHoldPastTheFigureIsToldFromASecondAndRefusedThere)
{
    figure(3);
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        reset();
        const QStringList before = stored();
        const Held held = whileHeld(3000, [&] { k.write(conn()); });
        ASSERT_EQ(held.holderFailure, "");
        ASSERT_TRUE(held.error.has_value()) << "stored while the rows were held past the figure";
        EXPECT_EQ(held.error->nativeCode(), "1205") << held.error->text().toStdString();
        EXPECT_TRUE(att::db::lockWaitRanOut(conn(), *held.error));
        EXPECT_EQ(att::db::saveFailureText(conn(), *held.error), kLockWaitRanOut);
        EXPECT_GE(held.tookMs, 3000) << "gave up before the figure";
        EXPECT_EQ(held.told, QStringList({"waits up to 3 s", "wait over"}));
        // Told once the first second of the server's wait ran out, and told again after.
        EXPECT_GE(held.firstToldMs, 900);
        EXPECT_GE(held.stillWaiting, 1);
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(stored(), before);
    }
}

TEST_P(RowLockWait, AHoldShorterThanTheFigureIsWaitedForAndTheStatementStoresOnce)
{
    figure(30);
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        reset();
        // Let go once the wait has been told for a second and a half.
        const Held held = whileHeld(1500, [&] { k.write(conn()); });
        ASSERT_EQ(held.holderFailure, "");
        EXPECT_FALSE(held.error.has_value()) << held.error->text().toStdString();
        EXPECT_EQ(stored(), k.done);
        EXPECT_EQ(held.told, QStringList({"waits up to 30 s", "wait over"}));
        EXPECT_GE(held.stillWaiting, 1);
        EXPECT_GE(held.tookMs, 2400) << "went through while the rows were held";
    }
}

// A statement whose transaction wrote before it, refused at its figure: the transaction is
// still open with its earlier write, which its commit stores; rows nobody holds and plain
// reads tell nothing.
TEST_P(RowLockWait, ARefusedStatementLeavesItsTransactionsEarlierWritesInPlace)
{
    figure(2);
    reset();
    att::test::RecordingSaveWaitNotice quiet;
    std::optional<DbError> error;
    att::test::RowsHeldAction held;
    {
        att::db::Transaction tx(conn());
        {
            const att::db::SaveWaitNoticeScope scope(quiet);
            conn().exec("INSERT INTO rl_t (id, v) VALUES (10, 10)");
            EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM rl_t").toInt(), 4);
        }
        held = att::test::actWhileRowsHeld(*db_, "SELECT * FROM rl_t WHERE id = 1 FOR UPDATE", 2000, [&] {
            try {
                conn().exec("UPDATE rl_t SET v = 7 WHERE id = 1");
            } catch (const DbError& e) {
                error = e;
            }
        });
        ASSERT_EQ(held.holderFailure, "");
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->nativeCode(), "1205");
        EXPECT_TRUE(conn().inTransaction());
        tx.commit();
    }
    EXPECT_EQ(quiet.told(), QStringList());
    EXPECT_EQ(held.told, QStringList({"waits up to 2 s", "wait over"}));
    EXPECT_EQ(stored(), QStringList({"1=0", "2=0", "3=0", "10=10"}));
}

// Two transactions that lock each other's rows: the server ends one of them (the lighter,
// here the statement's) at once to break the deadlock. That is no lock wait: the statement
// is not run again (its transaction is gone), nothing is told, and it fails as a deadlock.
TEST_P(RowLockWait, ADeadlockIsNotRunAgain)
{
    figure(30);
    reset();
    att::test::RecordingSaveWaitNotice notice;
    const att::db::SaveWaitNoticeScope scope(notice);
    conn().beginWrite();
    conn().rows("SELECT * FROM rl_t WHERE id = 1 FOR UPDATE");
    std::mutex mutex;
    std::condition_variable changed;
    bool holdsRow2 = false, done = false;
    QString otherFailure;
    qint64 otherId = 0;  // the other's connection on the server
    std::thread other([&] {
        try {
            const auto o = db_->openAnother();
            o->beginWrite();
            // Heavier than the statement's transaction: the server picks the statement's.
            o->exec("INSERT INTO rl_t (id, v) VALUES (20, 0), (21, 0), (22, 0), (23, 0)");
            o->rows("SELECT * FROM rl_t WHERE id = 2 FOR UPDATE");
            const qint64 id = o->scalar("SELECT CONNECTION_ID()").toLongLong();
            {
                std::lock_guard lock(mutex);
                otherId = id;
                holdsRow2 = true;
                changed.notify_all();
            }
            // Waits for the statement's row with the server's whole wait, as a client of its own.
            QSqlQuery waits(o->qt());
            if (!waits.exec("SELECT * FROM rl_t WHERE id = 1 FOR UPDATE"))
                throw o->errorOf(waits, "The other's locking read failed");
            o->rollback();
        } catch (const DbError& e) {
            std::lock_guard lock(mutex);
            otherFailure = e.text();
        }
        std::lock_guard lock(mutex);
        done = true;
        changed.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holdsRow2 || done; });
    }
    // Once the other waits for row 1, the statement asks for row 2 (bounded only to end a
    // hang). Other tests may share the server: only the other's own connection counts.
    const auto check = db_->openAnother();
    bool otherWaits = false;
    for (int i = 0; i < 6000 && !otherWaits; ++i) {
        otherWaits = check->scalar("SELECT COUNT(*) FROM information_schema.INNODB_TRX "
                                   "WHERE trx_state = 'LOCK WAIT' AND trx_mysql_thread_id = ?",
                                   {otherId})
                         .toInt() == 1;
        if (!otherWaits)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::optional<DbError> error;
    try {
        conn().rows("SELECT * FROM rl_t WHERE id = 2 FOR UPDATE");
    } catch (const DbError& e) {
        error = e;
    }
    if (conn().inTransaction())
        conn().rollback();
    other.join();
    ASSERT_TRUE(otherWaits);
    EXPECT_EQ(otherFailure, "");
    ASSERT_TRUE(error.has_value()) << "the statement went on after its transaction was ended";
    EXPECT_EQ(error->nativeCode(), "1213") << error->text().toStdString();
    EXPECT_TRUE(att::db::endedByDeadlock(conn(), *error));
    EXPECT_EQ(notice.told(), QStringList());
    EXPECT_EQ(stored(), QStringList({"1=0", "2=0", "3=0"}));
}

// Statements that never wait cost no round trip more than the statement itself: as many
// statements reach the server for writes of free rows as for plain reads.
TEST_P(RowLockWait, AStatementThatDoesNotWaitIsOneRoundTrip)
{
    reset();
    conn().exec("UPDATE rl_t SET v = 0 WHERE id = 1");  // the connection's first such statement
    const auto questions = [&] {
        return conn().rows("SHOW SESSION STATUS LIKE 'Questions'").at(0).at(1).toLongLong();
    };
    const auto cost = [&](const std::function<void()>& statements) {
        const qint64 before = questions();
        statements();
        return questions() - before;
    };
    const qint64 nothing = cost([] {});
    const qint64 reads = cost([&] {
        for (int i = 0; i < 10; ++i)
            conn().scalar("SELECT v FROM rl_t WHERE id = ?", {1});
    });
    const qint64 writes = cost([&] {
        for (int i = 0; i < 10; ++i)
            conn().exec("UPDATE rl_t SET v = ? WHERE id = 1", {i});
    });
    const qint64 lockedReads = cost([&] {
        att::db::Transaction tx(conn());
        for (int i = 0; i < 10; ++i)
            conn().scalar("SELECT v FROM rl_t WHERE id = ? FOR UPDATE", {1});
        tx.commit();
    });
    const qint64 transaction = cost([&] {
        att::db::Transaction tx(conn());
        tx.commit();
    });
    EXPECT_EQ(writes, reads);
    EXPECT_EQ(lockedReads - transaction, reads - nothing);
}

// A command-line tool's watch says the wait for locked rows once, in English, with the
// figure.
TEST_P(RowLockWait, AToolSaysTheWaitForLockedRows)
{
    figure(3);
    reset();
    std::mutex mutex;
    QStringList said;
    Held held;
    {
        att::db::LockWaitWatch watch(
            "the attendance database",
            [&](const QString& waitingFor, int upTo) {
                std::lock_guard lock(mutex);
                said << QString("waiting for %1 (up to %2 s)").arg(waitingFor).arg(upTo);
            },
            std::chrono::milliseconds(0));
        held = whileHeld(3000, [&] { conn().exec("UPDATE rl_t SET v = 7 WHERE id = 1"); });
    }
    ASSERT_EQ(held.holderFailure, "");
    ASSERT_TRUE(held.error.has_value());
    std::lock_guard lock(mutex);
    EXPECT_EQ(said, QStringList({"waiting for rows of the attendance database that another program keeps locked "
                                 "(up to 3 s)"}));
}

// A server that undoes the whole transaction when a lock wait runs out: a statement never
// runs again there, it waits its whole figure in one go (nothing is told), so that the
// transaction's earlier writes are not lost to a short wait.
TEST(RowLockWaitOnAServerThatUndoesTransactions, TheStatementWaitsItsWholeFigureInOneGo)
{
    if (const QString why = att::test::PrivateMariaDb::skipReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString mariadbd = QStandardPaths::findExecutable(
        "mariadbd", {"/usr/sbin", "/usr/local/sbin", "/usr/bin", "/usr/local/bin"});
    ASSERT_FALSE(mariadbd.isEmpty());
    QTemporaryDir programs;
    ASSERT_TRUE(programs.isValid());
    const QString wrapper = att::test::writeProgram(
        programs.path(), "mariadbd", "exec '" + mariadbd.toUtf8() + "' \"$@\" --innodb-rollback-on-timeout=ON\n");
    ASSERT_FALSE(wrapper.isEmpty());
    att::test::PrivateMariaDb server({0, wrapper});
    ASSERT_EQ(server.error(), "");
    const QString cs = server.createAttendanceDatabase();
    const auto conn = Connection::open(cs);
    ASSERT_EQ(conn->scalar("SELECT @@innodb_rollback_on_timeout").toInt(), 1);
    conn->exec("CREATE TABLE rl_t (id INT PRIMARY KEY, v INT NOT NULL)");
    conn->exec("INSERT INTO rl_t (id, v) VALUES (1, 0)");
    conn->exec("SET SESSION innodb_lock_wait_timeout = 30");
    const qint64 self = conn->scalar("SELECT CONNECTION_ID()").toLongLong();

    att::test::RecordingSaveWaitNotice notice;
    const att::db::SaveWaitNoticeScope scope(notice);
    std::atomic<bool> finished{false};
    QString holderFailure;
    // The other client keeps row 1 for two seconds once the statement waits for it.
    std::thread holder([&] {
        try {
            const auto o = Connection::open(cs);
            o->beginWrite();
            o->rows("SELECT * FROM rl_t WHERE id = 1 FOR UPDATE");
            bool waits = false;
            for (int i = 0; i < 6000 && !waits && !finished; ++i) {
                waits = o->scalar("SELECT COUNT(*) FROM information_schema.INNODB_TRX "
                                  "WHERE trx_state = 'LOCK WAIT' AND trx_mysql_thread_id = ?",
                                  {self})
                            .toInt() == 1;
                if (!waits)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            for (int i = 0; i < 200 && !finished; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            o->rollback();
        } catch (const DbError& e) {
            holderFailure = e.text();
        }
    });
    // Until the holder holds the row (bounded only to end a hang).
    for (int i = 0; i < 6000; ++i) {
        if (conn->scalar("SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE trx_mysql_thread_id <> ?", {self})
                .toInt() == 1)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    QString failure;
    try {
        att::db::Transaction tx(*conn);
        conn->exec("INSERT INTO rl_t (id, v) VALUES (10, 10)");
        conn->exec("UPDATE rl_t SET v = 7 WHERE id = 1");
        tx.commit();
    } catch (const DbError& e) {
        failure = e.text();
    }
    finished = true;
    holder.join();
    EXPECT_EQ(holderFailure, "");
    EXPECT_EQ(failure, "");
    EXPECT_EQ(notice.told(), QStringList());
    QStringList stored;
    for (const auto& r : conn->rows("SELECT id, v FROM rl_t ORDER BY id"))
        stored << r[0].toString() + "=" + r[1].toString();
    EXPECT_EQ(stored, QStringList({"1=7", "10=10"}));
}

}  // namespace
