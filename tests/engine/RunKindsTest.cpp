// What every processing run shares, as one table over the multi-period, the one-period
// with overtime and the two-period run: a second run over the same days gives the same
// rows, time windows that are missing end the runs that need them before any write, a
// failing employee is undone alone and reported, and days without a schedule row are left
// as stored. On every backend with both stores.

#include "tests/engine/PeriodFixture.h"

#include "engine/BulkStore.h"
#include "engine/DayKeys.h"
#include "engine/QueryStore.h"

#include <QThread>

#include <map>
#include <utility>

using namespace att;
using namespace att::engine;
using namespace att::test;

namespace {

struct RunKind {
    const char* name;
    std::function<RunResult(db::Connection&, const QDate&, const QDate&, StoreKind)> run;
    // The run on a store of the caller's (one that sets the marks when setsMarks).
    std::function<RunResult(RunStore&, const QDate&, const QDate&, const RunProgress&)> runOn;
    bool needsTimeWindows;
    bool setsMarks;
    bool keepsHandSetRows;
};

const std::vector<RunKind>& runKinds()
{
    static const std::vector<RunKind> kinds = {
        {"multi-period",
         [](db::Connection& c, const QDate& first, const QDate& last, StoreKind store) {
             return runMultiPeriod(c, Selection::all(), first, last, Calendar::Christian, {}, store);
         },
         [](RunStore& s, const QDate& first, const QDate& last, const RunProgress& progress) {
             return runMultiPeriod(s, Selection::all(), first, last, Calendar::Christian, progress);
         },
         true, true, true},
        {"one period with overtime",
         [](db::Connection& c, const QDate& first, const QDate& last, StoreKind store) {
             return ProcessOnePeriodOT(c, Selection::all(), first, last, {}, store);
         },
         [](RunStore& s, const QDate& first, const QDate& last, const RunProgress& progress) {
             return ProcessOnePeriodOT(s, Selection::all(), first, last, progress);
         },
         true, false, true},
        {"two periods",
         [](db::Connection& c, const QDate& first, const QDate& last, StoreKind store) {
             return ProcessTwoPeriods(c, Selection::all(), first, last, {}, store);
         },
         [](RunStore& s, const QDate& first, const QDate& last, const RunProgress& progress) {
             return ProcessTwoPeriods(s, Selection::all(), first, last, progress);
         },
         false, false, false},
    };
    return kinds;
}

// Marks of the punches whose employee is not `humanId`.
QStringList marksWithout(db::Connection& conn, const QString& humanId)
{
    QStringList out;
    for (const QString& m : readMarks(conn))
        if (!m.startsWith(humanId + ' '))
            out << m;
    return out;
}

}  // namespace

class RunKinds : public PeriodRunTest {
protected:
    RunResult runKind(const RunKind& kind, const QDate& first, const QDate& last)
    {
        return kind.run(conn(), first, last, store());
    }
    // Employees of P1 (E1 is there already) who each punched in and out on the first day,
    // whose day records a run already wrote (09:00-10:00, "old"); returns what the
    // database holds of each (rowsOf).
    std::map<QString, QStringList> employeesWithTheirFirstDay(const QStringList& employees)
    {
        data_->windows("01:00", "00:30", "01:00", "01:00");
        data_->weekSchedule("P1", kWork, {"08:00:00", "17:00:00"});
        std::map<QString, QStringList> held;
        for (const QString& e : employees) {
            if (e != "E1")
                data_->employee(e, "P1");
            data_->punch(e, kDay1 + " 07:55:00", "IN", "1");
            data_->punch(e, kDay1 + " 17:05:00", "OUT", "1");
            data_->dravole(e, kDay1, kNormal, "09:00", "10:00");
            conn().exec("INSERT INTO wDravoleEmp (wID, HumanID, wDate, wRecordIN1) VALUES (1, ?, ?, 'old')",
                        {e, kDay1});
        }
        for (const QString& e : employees)
            held[e] = rowsOf(e);
        return held;
    }
    // The day records of an employee and the marks of its punches.
    QStringList rowsOf(const QString& e)
    {
        return readTable(conn(), "wDravole").filter("|" + e + "|") +
               readTable(conn(), "wDravoleEmp").filter("|" + e + "|") + readMarks(conn()).filter(e + " ");
    }
    // The employees of `stored` have the first day the run wrote; every other is as it was.
    void expectStoredOnly(const QStringList& stored, const std::map<QString, QStringList>& before)
    {
        for (const auto& [e, held] : before) {
            SCOPED_TRACE(e.toStdString());
            if (!stored.contains(e)) {
                EXPECT_EQ(rowsOf(e), held);
                continue;
            }
            const auto emp = readDay(conn(), "wDravoleEmp", e, kDay1);
            ASSERT_EQ(emp.size(), 1u);
            EXPECT_EQ(emp[0].times.value(0), "07:55:00");
        }
    }
};

TEST_P(RunKinds, RerunGivesIdenticalRowsAndMarks)
{
    for (const RunKind& kind : runKinds()) {
        SCOPED_TRACE(kind.name);
        SetUp();  // a fresh database for each run
        data_->windows("01:00", "01:00", "01:00", "01:00");
        data_->weekSchedule("P1", kWork, {"08:00:00", "12:00:00", "13:00:00", "17:00:00", "22:00:00", "06:00:00"});
        data_->dravole("E1", kDay1, kNormal);
        data_->dravole("E1", kDay2, kSick);
        data_->dravole("E1", kDay3, kNormal);
        int n = 0;
        for (const QString& k : {kDay1, kDay2, kDay3, kDay4})
            for (const auto& [time, stat] : Punches{{"07:58:00", "IN"}, {"12:01:00", "OUT"}, {"12:58:00", "IN"},
                                                    {"17:02:00", "OUT"}, {"21:57:00", "IN"}, {"05:59:00", "OUT"}})
                data_->punch("E1", k + ' ' + time, stat, n++ % 2 ? "1" : "0");
        const QStringList marksBefore = readMarks(conn());

        ASSERT_TRUE(runKind(kind, kMonday, kMonday.addDays(2)).ok);
        const QStringList emp = readTable(conn(), "wDravoleEmp");
        const QStringList day = readTable(conn(), "wDravole");
        const QStringList marks = readMarks(conn());
        ASSERT_EQ(emp.size(), 3);
        EXPECT_EQ(readDay(conn(), "wDravole", "E1", kDay2).at(0).workStatus == kSick, kind.keepsHandSetRows);
        if (kind.setsMarks)
            EXPECT_NE(marks, marksBefore);
        else
            EXPECT_EQ(marks, marksBefore);
        ASSERT_TRUE(runKind(kind, kMonday, kMonday.addDays(2)).ok);
        EXPECT_EQ(readTable(conn(), "wDravoleEmp"), emp);
        EXPECT_EQ(readTable(conn(), "wDravole"), day);
        EXPECT_EQ(readMarks(conn()), marks);
    }
}

TEST_P(RunKinds, MissingTimeWindowsEndTheRunsThatNeedThemBeforeAnyWrite)
{
    for (const RunKind& kind : runKinds()) {
        SCOPED_TRACE(kind.name);
        SetUp();
        data_->windows("01:00", "00:30", "01:00", "01:00");
        conn().exec("DELETE FROM BetweenTime WHERE Time_Type = 'OUT'");
        data_->weekSchedule("P1", kWork, {"08:00:00", "17:00:00"});
        data_->dravole("E1", kDay1, kNormal, "01:00", "02:00");
        data_->punch("E1", kDay1 + " 07:55:00", "IN", "1");
        const QStringList day = readTable(conn(), "wDravole");
        const QStringList marks = readMarks(conn());

        const RunResult r = runKind(kind, kMonday, kMonday);
        if (kind.needsTimeWindows) {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.noTimeWindows);
            EXPECT_EQ(r.failure, "ยังไม่ได้กำหนดช่วงเวลาที่ใช้เปรียบเทียบข้อมูล");
            EXPECT_EQ(readTable(conn(), "wDravole"), day);
            EXPECT_TRUE(readTable(conn(), "wDravoleEmp").isEmpty());
        } else {
            EXPECT_TRUE(r.ok) << r.failure.toStdString();
            EXPECT_EQ(r.daysWritten, 1);
            EXPECT_EQ(readDay(conn(), "wDravole", "E1", kDay1).at(0).slotText(), "1:07:55-");
        }
        EXPECT_EQ(readMarks(conn()), marks);
    }
}

// A first or last day that the day keys do not hold fails every run before anything is
// written; the last days they hold still run.
TEST_P(RunKinds, DaysTheKeysDoNotHoldFailTheRunBeforeAnyWrite)
{
    struct Range {
        QDate first, last;
        bool runs;
    };
    const Range ranges[] = {
        {QDate(2500, 12, 31), QDate(2500, 12, 31), false},
        {QDate(2499, 12, 31), QDate(2500, 1, 1), false},
        {QDate(1957, 12, 31), QDate(1958, 1, 1), false},
        {QDate(9999, 12, 31), QDate(9999, 12, 31), false},
        {QDate(4000, 1, 1), QDate(4000, 1, 2), false},
        {QDate(2499, 12, 30), QDate(2499, 12, 31), true},
        {QDate(1958, 1, 1), QDate(1958, 1, 1), true},
    };
    for (const RunKind& kind : runKinds()) {
        for (const Range& range : ranges) {
            SCOPED_TRACE(std::string(kind.name) + " " + range.first.toString(Qt::ISODate).toStdString());
            SetUp();
            data_->windows("01:00", "00:30", "01:00", "01:00");
            data_->weekSchedule("P1", kWork, {"08:00:00", "17:00:00"});
            data_->dravole("E1", kDay1, kNormal, "01:00", "02:00");
            data_->punch("E1", kDay1 + " 07:55:00", "IN", "1");
            const QStringList before = readTable(conn(), "wDravole") + readMarks(conn());

            const RunResult r = runKind(kind, range.first, range.last);
            if (range.runs) {
                EXPECT_TRUE(r.ok) << r.failure.toStdString();
                EXPECT_EQ(r.daysWritten, range.first.daysTo(range.last) + 1);
                continue;
            }
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.failure, "วันที่ต้องอยู่ในปี ค.ศ. 1958 ถึง 2499 (พ.ศ. 2501 ถึง 3042)");
            EXPECT_EQ(r.daysWritten, 0);
            EXPECT_EQ(readTable(conn(), "wDravole") + readMarks(conn()), before);
            EXPECT_TRUE(readTable(conn(), "wDravoleEmp").isEmpty());
        }
    }
}

// A statement that fails in the middle of an employee undoes that employee's work (its
// Process marks included); the employees before it stay written and the run ends with
// the failure.
TEST_P(RunKinds, FailingEmployeeIsUndoneAloneAndReported)
{
    for (const RunKind& kind : runKinds()) {
        SCOPED_TRACE(kind.name);
        SetUp();
        data_->windows("01:00", "00:30", "01:00", "01:00");
        data_->weekSchedule("P1", kWork, {"08:00:00", "17:00:00"});
        for (const char* e : {"E1", "E2", "E3"}) {
            if (QLatin1String(e) != QLatin1String("E1"))
                data_->employee(e, "P1");
            data_->punch(e, "2566/01/02 07:55:00", "IN", "1");
            data_->punch(e, "2566/01/02 17:05:00", "OUT", "1");
        }
        data_->dravole("E2", kDay1, kNormal, "09:00", "10:00");
        conn().exec("INSERT INTO wDravoleEmp (wID, HumanID, wDate, wRecordIN1) VALUES (1, 'E2', ?, 'old')", {kDay1});
        data_->punch("E2", "2566/01/01 08:00:00", "IN", "1");
        test::refuseInserts(conn(), "wDravoleEmp", "NEW.HumanID = 'E2'");
        const QStringList marksBefore = marksWithout(conn(), "E1");

        const RunResult r = runKind(kind, kMonday, kMonday);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.noTimeWindows);
        EXPECT_TRUE(r.failure.startsWith("E2: ")) << r.failure.toStdString();
        EXPECT_TRUE(r.failure.contains("refused")) << r.failure.toStdString();
        EXPECT_EQ(r.employees, 1);
        EXPECT_EQ(r.daysWritten, 1);

        EXPECT_EQ(readDay(conn(), "wDravoleEmp", "E1", kDay1).size(), 1u);
        const auto old = readDay(conn(), "wDravole", "E2", kDay1);
        ASSERT_EQ(old.size(), 1u);
        EXPECT_EQ(old[0].slotText(), "1:09:00-10:00");
        const auto oldEmp = readDay(conn(), "wDravoleEmp", "E2", kDay1);
        ASSERT_EQ(oldEmp.size(), 1u);
        EXPECT_EQ(oldEmp[0].times.value(0), "old");
        EXPECT_TRUE(readDay(conn(), "wDravoleEmp", "E3", kDay1).empty());
        // E2's marks are as they were (a reset was undone too); E3 was never reached.
        EXPECT_EQ(marksWithout(conn(), "E1"), marksBefore);
    }
}

// A run that fails in the middle of a block of the bulk store (four employees a block
// here: E1-E4, E5-E8) at E7, in two ways: a statement refused (the database undoes the
// statement alone: E5 and E6 are committed after it) and a transaction the database ended
// (SQLite: a trigger that rolls the transaction back; MariaDB: the run's connection killed
// after E6: E5 and E6 go with E7). The result counts what the database holds and names
// whose work was undone; those employees' rows and marks are as before the run, and so
// are E8's, which the run did not reach. The query store commits each employee alone.
TEST_P(RunKinds, AFailureInABlockNamesEveryEmployeeWhoseWorkWasUndone)
{
    enum class Failure { StatementRefused, TransactionEnded };
    const QStringList everybody{"E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8"};
    for (const RunKind& kind : runKinds()) {
        for (const Failure failure : {Failure::StatementRefused, Failure::TransactionEnded}) {
            const bool ended = failure == Failure::TransactionEnded;
            SCOPED_TRACE(std::string(kind.name) + (ended ? ", transaction ended" : ", statement refused"));
            SetUp();
            const std::map<QString, QStringList> before = employeesWithTheirFirstDay(everybody);
            const bool bulk = store() == StoreKind::Bulk;

            // The run on a connection of its own, which the test may kill.
            std::unique_ptr<db::Connection> runConn = db_->openAnother();
            RunProgress progress;
            if (ended && std::get<0>(GetParam()) == Backend::MariaDB) {
                const qlonglong id = runConn->scalar("SELECT CONNECTION_ID()").toLongLong();
                progress = [&, id](int done, int) {
                    if (done == 6)
                        conn().exec(QString("KILL CONNECTION %1").arg(id));
                };
            } else if (ended) {
                conn().exec("CREATE TRIGGER att_rollback BEFORE INSERT ON wDravoleEmp WHEN NEW.HumanID = 'E7' "
                            "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END");
            } else {
                refuseInserts(conn(), "wDravoleEmp", "NEW.HumanID = 'E7'");
            }
            const Marks marks = kind.setsMarks ? Marks::Set : Marks::Keep;
            RunResult r;
            if (bulk) {
                BulkStore s(*runConn, marks, 4);
                r = kind.runOn(s, kMonday, kMonday, progress);
            } else {
                QueryStore s(*runConn, marks);
                r = kind.runOn(s, kMonday, kMonday, progress);
            }

            const QStringList undone = bulk && ended ? QStringList{"E5", "E6", "E7"} : QStringList{"E7"};
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.failure.startsWith("E7: ")) << r.failure.toStdString();
            EXPECT_EQ(r.undone, undone);
            EXPECT_EQ(r.employeesNotReached, 1);
            EXPECT_EQ(r.employeesChosen, 8);
            EXPECT_EQ(r.employees, 7 - int(undone.size()));
            EXPECT_EQ(r.daysWritten, r.employees);
            QStringList stored = everybody.mid(0, 7);
            for (const QString& e : undone)
                stored.removeAll(e);
            expectStoredOnly(stored, before);
        }
    }
}

// A store whose commit fails once: `breakCommit` runs right before the commit of the
// block that holds E3 (the bulk store, two employees a block: E3 and E4) or of E3's own
// transaction (the query store).
class BulkStoreCommitFails : public BulkStore {
public:
    BulkStoreCommitFails(db::Connection& conn, Marks marks, std::function<void()> breakCommit)
        : BulkStore(conn, marks, 2), breakCommit_(std::move(breakCommit))
    {
    }
    void beginEmployee(const EmployeeRow& employee, const QString& firstKey, const QString& lastKey) override
    {
        armed_ = armed_ || employee.humanId == "E3";
        BulkStore::beginEmployee(employee, firstKey, lastKey);
    }
    void commitRun() override
    {
        if (std::exchange(armed_, false))
            breakCommit_();
        BulkStore::commitRun();
    }

private:
    std::function<void()> breakCommit_;
    bool armed_ = false;
};

class QueryStoreCommitFails : public QueryStore {
public:
    QueryStoreCommitFails(db::Connection& conn, Marks marks, std::function<void()> breakCommit)
        : QueryStore(conn, marks), breakCommit_(std::move(breakCommit))
    {
    }
    void beginEmployee(const EmployeeRow& employee, const QString& firstKey, const QString& lastKey) override
    {
        armed_ = employee.humanId == "E3";
        QueryStore::beginEmployee(employee, firstKey, lastKey);
    }
    bool commitEmployee() override
    {
        if (std::exchange(armed_, false))
            breakCommit_();
        return QueryStore::commitEmployee();
    }

private:
    std::function<void()> breakCommit_;
    bool armed_ = false;
};

// The COMMIT of a block fails (on an SQLite file a deferred foreign key that the block
// broke; on a server the run's connection ended just before it): the block's employees
// are named as undone and not counted as stored, their rows and marks are as before the
// run, the blocks before it stay stored, and the run ends there.
TEST_P(RunKinds, ABlockWhoseCommitFailsIsNamedUndone)
{
    const QStringList everybody{"E1", "E2", "E3", "E4", "E5", "E6"};
    const bool bulk = store() == StoreKind::Bulk;
    const bool server = std::get<0>(GetParam()) == Backend::MariaDB;
    for (const RunKind& kind : runKinds()) {
        SCOPED_TRACE(kind.name);
        SetUp();
        const std::map<QString, QStringList> before = employeesWithTheirFirstDay(everybody);

        std::unique_ptr<db::Connection> runConn = db_->openAnother();
        std::function<void()> breakCommit;
        if (server) {
            const qlonglong id = runConn->scalar("SELECT CONNECTION_ID()").toLongLong();
            breakCommit = [this, id] {
                conn().exec(QString("KILL CONNECTION %1").arg(id));
                const QString left = QString("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id);
                for (int i = 0; i < 1000 && conn().scalar(left).toInt() > 0; ++i)
                    QThread::msleep(10);
                ASSERT_EQ(conn().scalar(left).toInt(), 0) << "the server did not end the run's connection";
            };
        } else {
            // Checked only when the transaction commits, and only on the run's connection.
            conn().exec("CREATE TABLE att_parent (id INTEGER PRIMARY KEY)");
            conn().exec("CREATE TABLE att_child (ref INTEGER REFERENCES att_parent (id) DEFERRABLE INITIALLY DEFERRED)");
            runConn->exec("PRAGMA foreign_keys = ON");
            breakCommit = [&runConn] { runConn->exec("INSERT INTO att_child (ref) VALUES (1)"); };
        }
        const Marks marks = kind.setsMarks ? Marks::Set : Marks::Keep;
        RunResult r;
        if (bulk) {
            BulkStoreCommitFails s(*runConn, marks, breakCommit);
            r = kind.runOn(s, kMonday, kMonday, {});
        } else {
            QueryStoreCommitFails s(*runConn, marks, breakCommit);
            r = kind.runOn(s, kMonday, kMonday, {});
        }

        const QStringList undone = bulk ? QStringList{"E3", "E4"} : QStringList{"E3"};
        const QString last = undone.last();
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.failure.startsWith(last + ": Cannot commit the changes: ")) << r.failure.toStdString();
        EXPECT_EQ(r.undone, undone);
        EXPECT_EQ(r.employees, 2);
        EXPECT_EQ(r.daysWritten, 2);
        EXPECT_EQ(r.employeesNotReached, 6 - 2 - int(undone.size()));
        EXPECT_EQ(r.employeesChosen, 6);
        // A server's connection lost at the commit: the run cannot know whether the server
        // stored the block, and says so; a commit the file refused undid the block.
        const QString blockLine =
            server ? QString("ไม่ทราบว่าฐานข้อมูลเก็บผลการประมวลผลของพนักงาน %1 คน (รหัส %2) ไว้หรือไม่ "
                             "เพราะการเชื่อมต่อขาดไปก่อนเซิร์ฟเวอร์ตอบ กรุณาประมวลผลพนักงานเหล่านี้อีกครั้ง")
                   : QString("ยกเลิกการประมวลผลของพนักงาน %1 คน (รหัส %2) ข้อมูลของพนักงานเหล่านี้ยังเป็นข้อมูลเดิม");
        EXPECT_EQ(runFailureAccount(r),
                  (QStringList{"บันทึกผลการประมวลผลแล้ว พนักงาน 2 คน 2 วัน",
                               blockLine.arg(undone.size()).arg(undone.join(", ")),
                               QString("ยังไม่ได้ประมวลผลพนักงานอีก %1 คน").arg(r.employeesNotReached)}));
        expectStoredOnly({"E1", "E2"}, before);
    }
}

// Days whose weekday has no schedule row for the employee's position (here a position
// whose week was deleted after its days were processed) are left as stored, their
// punches unread, and counted; the other employees' days are written.
// A code that a table's collation takes as the run's employee's ("e1" beside "E1"; a
// server's tables made before the suite) is not the employee's: the run writes E1's days
// and marks and leaves the rows of "e1", which no employee has any more, as stored.
TEST_P(RunKinds, ARunLeavesTheRowsOfACodeTheTablesCollationTakesAsItsEmployees)
{
    for (const RunKind& kind : runKinds()) {
        SCOPED_TRACE(kind.name);
        SetUp();  // a fresh database for each run
        for (const char* table : {"tblTransaction", "wDravole", "wDravoleEmp"})
            recollate(conn(), table, "utf8mb4_general_ci");
        const std::map<QString, QStringList> before = employeesWithTheirFirstDay({"E1", "e1"});
        conn().exec("DELETE FROM Employee WHERE HumanID = 'e1'");
        ASSERT_TRUE(runKind(kind, kMonday, kMonday).ok);
        expectStoredOnly({"E1"}, before);
    }
}

// Two employees whose codes the punch and day tables' collation takes as one ("e1" and
// "E1", "E1 " and "E1"), E1 punching on the first day and the other on the second: the
// run writes each its own days from its own punches only.
TEST_P(RunKinds, EachOfTwoCodesTheTablesCollationTakesAsOneHasItsOwnPunches)
{
    for (const RunKind& kind : runKinds()) {
        for (const auto& [collation, other] : {std::pair{"utf8mb4_general_ci", "e1"}, std::pair{"tis620_thai_ci", "E1 "}}) {
            SCOPED_TRACE(std::string(kind.name) + " " + collation + " [" + other + "]");
            SetUp();  // a fresh database for each run
            for (const char* table : {"tblTransaction", "wDravole", "wDravoleEmp"})
                recollate(conn(), table, collation);
            data_->windows("01:00", "00:30", "01:00", "01:00");
            data_->weekSchedule("P1", kWork, {"08:00:00", "17:00:00"});
            data_->employee(other, "P1");
            data_->punch("E1", kDay1 + " 07:55:00", "IN");
            data_->punch("E1", kDay1 + " 17:05:00", "OUT");
            data_->punch(other, kDay2 + " 07:40:00", "IN");
            data_->punch(other, kDay2 + " 17:20:00", "OUT");
            const RunResult r = runKind(kind, kMonday, kMonday.addDays(1));
            ASSERT_TRUE(r.ok) << r.failure.toStdString();
            // The first time of the day each code's record holds; empty when none.
            const auto firstTime = [&](const QString& code, const QString& day) {
                const auto emp = readDay(conn(), "wDravoleEmp", code, day);
                return emp.empty() ? QString() : emp[0].times.value(0);
            };
            EXPECT_EQ(firstTime("E1", kDay1), "07:55:00");
            EXPECT_EQ(firstTime("E1", kDay2), "");
            EXPECT_EQ(firstTime(other, kDay1), "");
            EXPECT_EQ(firstTime(other, kDay2), "07:40:00");
        }
    }
}

TEST_P(RunKinds, DaysWithoutScheduleAreLeftAsStoredAndCounted)
{
    for (const RunKind& kind : runKinds()) {
        SCOPED_TRACE(kind.name);
        SetUp();
        data_->windows("01:00", "01:00", "01:00", "01:00");
        data_->weekSchedule("P1", kWork, {"08:00:00", "17:00:00"});
        data_->punch("E1", kDay1 + " 07:55:00", "IN");
        data_->punch("E1", kDay1 + " 17:05:00", "OUT");
        data_->position("P7", "D1");
        data_->employee("E7", "P7");
        data_->weekSchedule("P7", kWork, {"06:45:00", "19:00:00"});
        conn().exec("DELETE FROM wSetTimeEmp WHERE PosID = 'P7'");
        data_->dravole("E7", kDay2, kNormal, "06:48", "19:13");
        conn().exec("INSERT INTO wDravoleEmp (wID, HumanID, wDateType, wDate, wDateStatus, wWorkStatus, wRecordIN1, "
                    "wRecordOUT1) VALUES (1, 'E7', ?, ?, '', '', '06:48:51', '19:13:27')",
                    {weekdayName(3), kDay2});
        data_->punch("E7", kDay2 + " 06:48:51", "IN", "1");
        data_->punch("E7", kDay2 + " 19:13:27", "OUT", "1");
        const auto rowsOfE7 = [&] {
            return QStringList{readTable(conn(), "wDravole").filter("|E7|").join('\n'),
                               readTable(conn(), "wDravoleEmp").filter("|E7|").join('\n')};
        };
        const QStringList stored = rowsOfE7();
        ASSERT_TRUE(stored[0].contains("|ทำงาน|ปกติ|06:48|19:13|")) << stored[0].toStdString();
        ASSERT_TRUE(stored[1].contains("|06:48:51|19:13:27|")) << stored[1].toStdString();
        const QStringList marks = readMarks(conn()).filter("E7 ");

        const RunResult r = runKind(kind, kMonday, kMonday.addDays(2));
        ASSERT_TRUE(r.ok) << r.failure.toStdString();
        EXPECT_EQ(r.employees, 2);
        EXPECT_EQ(r.daysWritten, 3);
        EXPECT_EQ(r.employeesWithoutSchedule, 1);
        EXPECT_EQ(r.daysWithoutSchedule, 3);
        EXPECT_EQ(rowsOfE7(), stored);
        if (kind.setsMarks)  // every mark of the employee is reset; none of these days reads one
            EXPECT_EQ(readMarks(conn()).filter("E7 "),
                      (QStringList{"E7 2566/01/03 06:48:51 IN=0", "E7 2566/01/03 19:13:27 OUT=0"}));
        else
            EXPECT_EQ(readMarks(conn()).filter("E7 "), marks);
        EXPECT_EQ(readDay(conn(), "wDravoleEmp", "E1", kDay1).size(), 1u);
    }
}

ATT_INSTANTIATE_RUN_TEST(RunKinds);
