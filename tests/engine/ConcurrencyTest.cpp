// Two runs on one database at once: each employee's day gets exactly one set of rows,
// the same as one run gives, and both runs report truthfully; a run that gives up waiting
// for another writes nothing.

#include "tests/engine/EngineFixture.h"

#include "bench/engine/BenchData.h"
#include "engine/OnePeriod.h"
#include "engine/RunLock.h"
#include "engine/TwoPeriod.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace att;

namespace {

const QDate kFirst(2023, 1, 1);
const bench::BenchSize kSize{150, 10};
// A bound on one run of that size, far above what it takes even under the sanitizers on a
// machine busy with other builds, so that only runs that wait on each other reach it;
// they then fail the test with their reason instead of at ctest's time-out (on MariaDB a
// run that waited on the other's rows ends earlier, at the server's lock-wait time-out,
// with another message than the one checked below).
constexpr int kRunSeconds = 150;

QStringList results(db::Connection& conn)
{
    return test::readTable(conn, "wDravoleEmp") + QStringList{"--"} + test::readTable(conn, "wDravole") +
           QStringList{"--"} + test::readMarks(conn);
}

// Waits for the runs together, at most `seconds`. Runs still going then are stopped and
// the wait fails with what they said so far: runs that wait on each other's rows instead
// of one after the other (a run lock that no longer serialises them) never end by
// themselves, or only after the server's lock-wait time-outs.
::testing::AssertionResult endWithin(std::initializer_list<QProcess*> runs, int seconds)
{
    const QDeadlineTimer deadline(std::chrono::seconds{seconds});
    bool ended = true;
    for (QProcess* p : runs)
        ended = p->waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 0))) && ended;
    if (ended)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure()
                   << "the runs did not end within " << seconds
                   << " s: they wait on each other instead of one after the other";
    for (QProcess* p : runs) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
            failure << "\n  still running, said: ";
        } else {
            failure << "\n  ended with " << p->exitCode() << ", said: ";
        }
        failure << p->readAllStandardError().trimmed().toStdString();
    }
    return failure;
}

// Day records that more than one row holds.
QStringList duplicates(db::Connection& conn, const QString& table)
{
    QStringList out;
    for (const auto& r : conn.rows(QStringLiteral("SELECT HumanID, wDate, COUNT(*) FROM %1 GROUP BY HumanID, wDate "
                                                  "HAVING COUNT(*) > 1")
                                       .arg(table)))
        out << r[0].toString() + ' ' + r[1].toString() + ' ' + r[2].toString();
    return out;
}

}  // namespace

class TwoRunsAtOnce : public test::DbTest {};

TEST_P(TwoRunsAtOnce, GiveTheRowsOfOneRun)
{
    for (const char* mode : {"multi", "one-ot", "two"}) {
        SCOPED_TRACE(mode);
        test::TestDb once(GetParam());
        test::TestDb twice(GetParam());
        for (test::TestDb* t : {&once, &twice}) {
            bench::fillBenchData(t->conn(), kFirst, kSize);
            // The one-period run replaces only rows that are there: give it some.
            if (QLatin1String(mode) == QLatin1String("one-ot"))
                ASSERT_TRUE(engine::runMultiPeriod(t->conn(), engine::Selection::all(), kFirst,
                                                   kFirst.addDays(kSize.days / 2), engine::Calendar::Christian)
                                .ok);
        }
        auto args = [&](const test::TestDb& t) {
            return QStringList{"--connect-file", t.connectFile(), "--from", "01/01/2023", "--to", "10/01/2023",
                               "--mode", mode, "--all"};
        };
        QProcess single;
        single.start(ATT_ATTPROCESS, args(once));
        ASSERT_TRUE(endWithin({&single}, kRunSeconds));
        ASSERT_EQ(single.exitCode(), 0) << single.readAllStandardError().toStdString();

        // One after the other, the two take about twice as long as the single run.
        QProcess first, second;
        first.start(ATT_ATTPROCESS, args(twice));
        second.start(ATT_ATTPROCESS, args(twice));
        ASSERT_TRUE(endWithin({&first, &second}, 2 * kRunSeconds));
        int done = 0;
        for (QProcess* p : {&first, &second}) {
            const QString err = QString::fromUtf8(p->readAllStandardError());
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            if (p->exitCode() == 0) {
                ++done;
                EXPECT_TRUE(out.contains(": 150 employees, 1500 employee-days written")) << out.toStdString();
            } else {
                // Only a run that waited in vain for the other may give up, and says so.
                EXPECT_TRUE(QRegularExpression("^(attprocess: waiting for [^\n]*\n)?attprocess: gave up after waiting "
                                               "[0-9]+ s for another processing run on the attendance database "
                                               "to end; nothing was written\n$")
                                .match(err)
                                .hasMatch())
                    << err.toStdString();
                EXPECT_TRUE(out.isEmpty());
            }
        }
        EXPECT_GE(done, 1);
        EXPECT_EQ(duplicates(twice.conn(), "wDravoleEmp"), QStringList{});
        EXPECT_EQ(duplicates(twice.conn(), "wDravole"), QStringList{});
        EXPECT_EQ(results(twice.conn()), results(once.conn()));
    }
}

ATT_INSTANTIATE_DB_TEST(TwoRunsAtOnce);

// A run that finds the database busy with another writer for longer than it waits ends
// with that said and nothing written, whichever run it is.
class BusyDatabase : public test::DbTest {};

TEST_P(BusyDatabase, RunGivesUpWithoutWriting)
{
    test::EngineData data(conn());
    data.windows("01:00", "00:30", "01:00", "01:00");
    data.position("P1", "D1");
    data.employee("E1", "P1");
    data.weekSchedule("P1", "ทำงาน", {"08:00:00", "17:00:00"});
    data.dravole("E1", "2566/01/02", "ปกติ", "01:00", "02:00");
    data.punch("E1", "2566/01/02 07:55:00", "IN");
    const QStringList before = results(conn());

    // The other writer: on a server database another run's lock, on an SQLite file an
    // open write transaction (the run's connection then waits a second for it).
    std::unique_ptr<db::Connection> other = testDb().openAnother();
    std::unique_ptr<db::Connection> runConn;
    if (GetParam() == test::Backend::MariaDB) {
        ASSERT_EQ(other->scalar("SELECT GET_LOCK(CONCAT('att_run_', MD5(DATABASE())), 0)").toInt(), 1);
        runConn = testDb().openAnother();
    } else {
        other->exec("BEGIN IMMEDIATE");
        runConn = db::Connection::open(testDb().connectionString() + ";Timeout=1000");
    }
    const int wait = engine::runLockWaitSeconds();
    engine::setRunLockWaitSeconds(1);
    using Run = std::function<engine::RunResult()>;
    const std::pair<const char*, Run> runs[] = {
        {"multi", [&] {
             return engine::runMultiPeriod(*runConn, engine::Selection::all(), QDate(2023, 1, 2), QDate(2023, 1, 2),
                                           engine::Calendar::Christian);
         }},
        {"one-ot", [&] { return engine::ProcessOnePeriodOT(*runConn, engine::Selection::all(), QDate(2023, 1, 2),
                                                            QDate(2023, 1, 2)); }},
        {"two", [&] { return engine::ProcessTwoPeriods(*runConn, engine::Selection::all(), QDate(2023, 1, 2),
                                                       QDate(2023, 1, 2)); }},
    };
    for (const auto& [name, run] : runs) {
        SCOPED_TRACE(name);
        const engine::RunResult r = run();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.employees, 0);
        EXPECT_EQ(r.daysWritten, 0);
        if (GetParam() == test::Backend::MariaDB) {
            EXPECT_TRUE(r.otherRun);
            EXPECT_EQ(r.failure, engine::otherRunMessage());
        } else {
            EXPECT_TRUE(r.failure.startsWith("E1: ")) << r.failure.toStdString();
        }
    }
    engine::setRunLockWaitSeconds(wait);
    if (GetParam() == test::Backend::MariaDB)
        other->scalar("SELECT RELEASE_LOCK(CONCAT('att_run_', MD5(DATABASE())))");
    else
        other->exec("ROLLBACK");
    EXPECT_EQ(results(conn()), before);
    // Once the other writer is done, the run goes ahead.
    EXPECT_TRUE(engine::runMultiPeriod(*runConn, engine::Selection::all(), QDate(2023, 1, 2), QDate(2023, 1, 2),
                                       engine::Calendar::Christian)
                    .ok);
    EXPECT_EQ(test::readDay(conn(), "wDravole", "E1", "2566/01/02").at(0).slotText(), "1:07:55-");
}

ATT_INSTANTIATE_DB_TEST(BusyDatabase);

// A run whose run lock the server does not give (GET_LOCK answers NULL, as when an
// administrator's KILL QUERY ends its wait) ends with nothing written: in Thai in the
// program, in English as the command-line tool prints it.
class RunLockNotGiven : public test::DbTest {};

TEST_P(RunLockNotGiven, TheRunEndsInThaiWithoutWriting)
{
    if (GetParam() != test::Backend::MariaDB)
        GTEST_SKIP() << "an SQLite file has no run lock";
    test::EngineData data(conn());
    data.windows("01:00", "00:30", "01:00", "01:00");
    data.position("P1", "D1");
    data.employee("E1", "P1");
    data.weekSchedule("P1", "ทำงาน", {"08:00:00", "17:00:00"});
    data.punch("E1", "2566/01/02 07:55:00", "IN");
    const QStringList before = results(conn());
    const QString notGiven = "ล็อกฐานข้อมูลเพื่อการประมวลผลไม่ได้ จึงยังไม่ได้ประมวลผลหรือบันทึกข้อมูลใด ๆ";

    // Another run holds the lock; the run's wait is ended on the server once it is seen
    // waiting for it (bounded only to end a hang: the run gives up at its own wait). Only
    // a wait on this test's database is ended: the server also runs other tests' runs.
    std::unique_ptr<db::Connection> other = testDb().openAnother();
    ASSERT_EQ(other->scalar("SELECT GET_LOCK(CONCAT('att_run_', MD5(DATABASE())), 0)").toInt(), 1);
    const auto endTheWait = [&](std::atomic<bool>& runEnded, QString& failure) {
        return std::thread([&] {
            try {
                const auto c = testDb().openAnother();
                for (int i = 0; i < 6000 && !runEnded; ++i) {
                    const QVariant waiting =
                        c->scalar("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                                  "AND STATE = 'User lock' AND INFO LIKE '%att_run_%' AND ID <> CONNECTION_ID()");
                    if (waiting.isValid() && !waiting.isNull()) {
                        c->exec("KILL QUERY ?", {waiting});
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                failure = "the run was never seen waiting";
            } catch (const db::DbError& e) {
                failure = e.text();
            }
        });
    };
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"in the program",
         [&] {
             std::unique_ptr<db::Connection> runConn = testDb().openAnother();
             const engine::RunResult r = engine::runMultiPeriod(*runConn, engine::Selection::all(), QDate(2023, 1, 2),
                                                                QDate(2023, 1, 2), engine::Calendar::Christian);
             EXPECT_FALSE(r.ok);
             EXPECT_FALSE(r.otherRun);
             EXPECT_EQ(r.failure, notGiven);
             EXPECT_EQ(r.employees, 0);
         }},
        {"attprocess",
         [&] {
             QProcess tool;
             tool.start(ATT_ATTPROCESS, {"--connect-file", testDb().connectFile(), "--from", "02/01/2023", "--to",
                                         "02/01/2023", "--mode", "multi", "--all"});
             ASSERT_TRUE(endWithin({&tool}, kRunSeconds));
             EXPECT_NE(tool.exitCode(), 0);
             // What it prints may begin with the wait it announced.
             const QString said = QString::fromUtf8(tool.readAllStandardError());
             EXPECT_TRUE(said.endsWith("attprocess: the server did not give the processing run its lock on the "
                                       "attendance database (the wait for it was ended there); nothing was "
                                       "processed or written\n"))
                 << said.toStdString();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> runEnded{false};
        QString failure;
        std::thread ender = endTheWait(runEnded, failure);
        c.run();
        runEnded = true;
        ender.join();
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(results(conn()), before);
    }
    other->scalar("SELECT RELEASE_LOCK(CONCAT('att_run_', MD5(DATABASE())))");
}

ATT_INSTANTIATE_DB_TEST(RunLockNotGiven);
