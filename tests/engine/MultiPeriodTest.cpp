// The multi-period run on worked scenarios, on every backend and with both stores.

#include "tests/engine/EngineFixture.h"

#include "engine/DayKeys.h"
#include "engine/RunLock.h"

#include <QRegularExpression>

using namespace att;
using namespace att::engine;
using att::test::DayRow;
using att::test::readDay;
using att::test::readMarks;
using att::test::readTable;

namespace {

// Day statuses (kWork, kOff) and work statuses (kNormal, kAbsent, kSick), in the text the tables
// store.
const QString kWork = QStringLiteral("ทำงาน");
const QString kOff = QStringLiteral("วันหยุด");
const QString kNormal = QStringLiteral("ปกติ");
const QString kAbsent = QStringLiteral("ขาดงาน");
const QString kSick = QStringLiteral("ลาป่วย");

// Monday 2 January 2023 and the days after it.
const QDate kMonday(2023, 1, 2);
// Day keys carry the Buddhist-era year, 2023 + 543 = 2566, so kMonday's key is 2566/01/02.
const QString kDay1 = QStringLiteral("2566/01/02");
const QString kDay2 = QStringLiteral("2566/01/03");
const QString kDay3 = QStringLiteral("2566/01/04");

// The slot times as the day-record table keeps them: "hh:mm".
QString shortSlots(const QString& expected)
{
    QString s = expected;
    // Drops only the seconds of each hh:mm:ss. "1:07:55:00-12:02:00" becomes "1:07:55-12:02", and
    // the one-digit slot number is too short to match.
    static const QRegularExpression seconds(QStringLiteral(R"((\d\d:\d\d):\d\d)"));
    return s.replace(seconds, QStringLiteral("\\1"));
}

struct Punch {
    const char* stamp;
    const char* stat;
};

// expected is the slotText of wDravoleEmp, which keeps seconds. windows holds the four BetweenTime
// values in windows() order: IN before, IN after, OUT before, OUT after.
struct MatchCase {
    const char* name;
    QStringList schedule;  // IN1, OUT1, IN2, OUT2, ...
    std::vector<Punch> punches;
    const char* expected;  // slots of wDravoleEmp on the first day
    const char* work;
    QStringList windows = {"01:00", "00:30", "01:00", "01:00"};
};

}  // namespace

class Matching : public att::test::RunTest {};

// One day of one employee: which punch lands in which slot.
TEST_P(Matching, SlotsOfTheFirstDay)
{
    // With the default windows, an 08:00 IN accepts 07:00 to 08:30 and a 17:00 OUT accepts 16:00
    // to 18:00, both ends included. In the six-slot case the windows shrink to ten minutes, or
    // twenty after an OUT. 06:55 then falls inside the window of OUT1 at 07:00, 11:50 inside that
    // of IN4 at 12:00, and 17:15 inside that of OUT6 at 17:00; the other slots stay empty.
    const std::vector<MatchCase> cases = {
        {"two periods", {"08:00:00", "12:00:00", "13:00:00", "17:00:00"},
         {{"2566/01/02 07:55:00", "IN"}, {"2566/01/02 12:02:00", "OUT"}, {"2566/01/02 12:58:00", "IN"},
          {"2566/01/02 17:05:00", "OUT"}},
         "1:07:55:00-12:02:00 2:12:58:00-17:05:00", "ปกติ"},
        {"earliest IN and latest OUT of a slot", {"08:00:00", "17:00:00"},
         {{"2566/01/02 07:40:00", "IN"}, {"2566/01/02 07:10:00", "IN"}, {"2566/01/02 17:02:00", "OUT"},
          {"2566/01/02 17:20:00", "OUT"}},
         "1:07:10:00-17:20:00", "ปกติ"},
        {"IN window bounds are included", {"08:00:00", "17:00:00"},
         {{"2566/01/02 07:00:00", "IN"}, {"2566/01/02 08:30:00", "IN"}},
         "1:07:00:00-", "ปกติ"},
        {"OUT window bounds are included: the early one", {"08:00:00", "17:00:00"},
         {{"2566/01/02 07:55:00", "IN"}, {"2566/01/02 16:00:00", "OUT"}}, "1:07:55:00-16:00:00", "ปกติ"},
        {"OUT window bounds are included: the late one", {"08:00:00", "17:00:00"},
         {{"2566/01/02 07:55:00", "IN"}, {"2566/01/02 18:00:00", "OUT"}}, "1:07:55:00-18:00:00", "ปกติ"},
        {"an OUT a second after the window is not recorded", {"08:00:00", "17:00:00"},
         {{"2566/01/02 07:55:00", "IN"}, {"2566/01/02 18:00:01", "OUT"}}, "1:07:55:00-", "ปกติ"},
        {"a punch outside every window is not recorded", {"08:00:00", "17:00:00"},
         {{"2566/01/02 08:31:00", "IN"}, {"2566/01/02 14:00:00", "OUT"}}, "", "ขาดงาน"},
        {"first OUT within two minutes of the first IN is discarded", {"08:00:00", "17:00:00"},
         {{"2566/01/02 16:59:00", "IN"}, {"2566/01/02 17:00:00", "OUT"}}, "", "ขาดงาน"},
        {"an IN and an OUT exactly two minutes apart: the OUT is discarded", {"08:00:00", "17:00:00"},
         {{"2566/01/02 16:58:00", "IN"}, {"2566/01/02 17:00:00", "OUT"}}, "", "ขาดงาน"},
        {"three minutes apart: the OUT is kept", {"08:00:00", "17:00:00"},
         {{"2566/01/02 16:57:00", "IN"}, {"2566/01/02 17:00:00", "OUT"}}, "1:-17:00:00", "ปกติ"},
        {"a later OUT of that day is kept", {"08:00:00", "17:00:00"},
         {{"2566/01/02 16:59:00", "IN"}, {"2566/01/02 17:00:00", "OUT"}, {"2566/01/02 17:30:00", "OUT"}},
         "1:-17:30:00", "ปกติ"},
        {"overnight slot takes its OUT from the next morning", {"22:00:00", "06:00:00"},
         {{"2566/01/02 21:55:00", "IN"}, {"2566/01/03 06:03:00", "OUT"}}, "1:21:55:00-06:03:00", "ปกติ"},
        {"overnight slot left the same evening", {"22:00:00", "06:00:00"},
         {{"2566/01/02 21:55:00", "IN"}, {"2566/01/02 23:10:00", "OUT"}}, "1:21:55:00-23:10:00", "ปกติ"},
        {"overnight slot: the next morning's OUT comes after a break taken the same evening",
         {"22:00:00", "06:00:00"},
         {{"2566/01/02 21:55:00", "IN"}, {"2566/01/02 23:10:00", "OUT"}, {"2566/01/03 06:03:00", "OUT"}},
         "1:21:55:00-06:03:00", "ปกติ"},
        {"overnight slot: a morning OUT of the night before is replaced by the next morning's",
         {"22:00:00", "06:00:00"},
         {{"2566/01/02 06:02:00", "OUT"}, {"2566/01/02 21:58:00", "IN"}, {"2566/01/03 06:05:00", "OUT"}},
         "1:21:58:00-06:05:00", "ปกติ"},
        {"scheduled OUT before the OUT tolerance: the next-day range holds no punch",
         {"16:30:00", "00:30:00"},
         {{"2566/01/02 16:25:00", "IN"}, {"2566/01/03 00:40:00", "OUT"}}, "1:16:25:00-", "ปกติ"},
        {"an empty slot 3 ends the slots", {"08:00:00", "10:00:00", "10:30:00", "12:00:00", "", "", "13:00:00",
                                            "15:00:00"},
         {{"2566/01/02 07:58:00", "IN"}, {"2566/01/02 10:01:00", "OUT"}, {"2566/01/02 10:29:00", "IN"},
          {"2566/01/02 12:00:00", "OUT"}, {"2566/01/02 13:00:00", "IN"}, {"2566/01/02 15:00:00", "OUT"}},
         "1:07:58:00-10:01:00 2:10:29:00-12:00:00", "ปกติ"},
        {"six slots", {"06:00:00", "07:00:00", "08:00:00", "09:00:00", "10:00:00", "11:00:00", "12:00:00",
                       "13:00:00", "14:00:00", "15:00:00", "16:00:00", "17:00:00"},
         {{"2566/01/02 06:00:00", "IN"}, {"2566/01/02 06:55:00", "OUT"}, {"2566/01/02 11:50:00", "IN"},
          {"2566/01/02 13:05:00", "OUT"}, {"2566/01/02 16:00:00", "IN"}, {"2566/01/02 17:15:00", "OUT"}},
         "1:06:00:00-06:55:00 4:11:50:00-13:05:00 6:16:00:00-17:15:00", "ปกติ", {"00:10", "00:10", "00:10", "00:20"}},
        {"a punch time may be written with spaces around the stamp", {"08:00:00", "17:00:00"},
         {{"2566/01/02 07:58:00  ", "IN"}}, "1:07:58:00-", "ปกติ"},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new database, because the cases share one test body and would otherwise
        // see each other's rows.
        SetUp();  // a fresh database for each case
        data_->windows(c.windows[0], c.windows[1], c.windows[2], c.windows[3]);
        data_->position("P1", "D1");
        data_->employee("E1", "P1");
        data_->weekSchedule("P1", kWork, c.schedule);
        for (const Punch& p : c.punches)
            data_->punch("E1", p.stamp, p.stat);
        // A one-day range, first equal to last, so exactly one day is written.
        const RunResult r = run(Selection::all(), kMonday, kMonday);
        ASSERT_TRUE(r.ok) << r.failure.toStdString();
        EXPECT_EQ(r.daysWritten, 1);
        const auto emp = readDay(conn(), "wDravoleEmp", "E1", kDay1);
        // The same day is read from both tables: wDravoleEmp keeps seconds, while wDravole keeps
        // hh:mm, compared through shortSlots.
        const auto day = readDay(conn(), "wDravole", "E1", kDay1);
        ASSERT_EQ(emp.size(), 1u);
        ASSERT_EQ(day.size(), 1u);
        EXPECT_EQ(emp[0].slotText(), c.expected);
        EXPECT_EQ(day[0].slotText(), shortSlots(c.expected));
        EXPECT_EQ(day[0].workStatus, c.work);
        EXPECT_EQ(day[0].dayStatus, kWork);
        EXPECT_EQ(day[0].dayName, "วันจันทร์");
        EXPECT_EQ(day[0].processed, "1");
        // The per-employee record leaves the day status and the processed mark empty; only
        // wDravole carries them.
        EXPECT_EQ(emp[0].dayStatus, "");
        EXPECT_EQ(emp[0].processed, "");
    }
}

class MultiPeriodRun : public att::test::RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        // IN window one hour before and half an hour after the scheduled IN; OUT window one hour
        // on either side. Tests then add schedules and punches to E1 in P1.
        data_->windows("01:00", "00:30", "01:00", "01:00");
        data_->position("P1", "D1");
        data_->employee("E1", "P1");
    }
};

TEST_P(MultiPeriodRun, WorkingDayWithoutPunchesIsAbsent)
{
    data_->weekSchedule("P1", kWork, {"08:00:00", "17:00:00"});
    ASSERT_TRUE(run(Selection::all(), kMonday, kMonday).ok);
    const auto day = readDay(conn(), "wDravole", "E1", kDay1);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].dayStatus, kWork);
    EXPECT_EQ(day[0].workStatus, kAbsent);
    EXPECT_EQ(day[0].slotText(), "");
    // The per-employee row is still written for an absent day, with no slots and an empty work
    // status.
    const auto emp = readDay(conn(), "wDravoleEmp", "E1", kDay1);
    ASSERT_EQ(emp.size(), 1u);
    EXPECT_EQ(emp[0].slotText(), "");
    EXPECT_EQ(emp[0].workStatus, "");
}

TEST_P(MultiPeriodRun, HolidaysAndDaysOff)
{
    data_->weekSchedule("P1", kWork, {"08:00:00", "17:00:00"});
    data_->holiday(kDay1);
    data_->punch("E1", "2566/01/02 07:55:00", "IN");
    data_->punch("E1", "2566/01/02 17:05:00", "OUT");
    // A second position whose Tuesday is a scheduled day off.
    data_->position("P2", "D1");
    data_->employee("E2", "P2");
    data_->weekSchedule("P2", kWork, {"08:00:00", "17:00:00"});
    // Turns only P2's Tuesday (weekdayName(3)) into a scheduled day off; P1 keeps working on
    // Tuesday.
    conn().exec("UPDATE wSetTimeEmp SET wDateStatus = ? WHERE PosID = 'P2' AND wDateType = ?",
                {kOff, weekdayName(3)});
    // Runs Monday and Tuesday, so each employee's day off can be checked against a working day.
    ASSERT_TRUE(run(Selection::all(), kMonday, kMonday.addDays(1)).ok);

    auto day = readDay(conn(), "wDravole", "E1", kDay1);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].dayStatus, kOff);  // the holiday wins over the schedule
    EXPECT_EQ(day[0].workStatus, "");
    EXPECT_EQ(day[0].slotText(), "1:07:55-17:05");  // the times are still written
    day = readDay(conn(), "wDravole", "E2", kDay2);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].dayStatus, kOff);
    EXPECT_EQ(day[0].workStatus, "");
    day = readDay(conn(), "wDravole", "E1", kDay2);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].workStatus, kAbsent);
}

TEST_P(MultiPeriodRun, WeekdayWithoutScheduleRowKeepsItsRows)
{
    data_->schedule("P1", weekdayName(2), kWork, {"08:00:00", "17:00:00"});  // Monday only
    // A Tuesday row already in wDravole with no schedule row for Tuesday. The run keeps it, writes
    // no per-employee row, and leaves that day's punch open.
    data_->dravole("E1", kDay2, kNormal, "09:00", "18:00");
    data_->punch("E1", "2566/01/03 07:55:00", "IN");
    const RunResult r = run(Selection::all(), kMonday, kMonday.addDays(1));
    ASSERT_TRUE(r.ok);
    // Only Monday is written, and the day without a schedule is counted rather than failing the
    // run.
    EXPECT_EQ(r.daysWritten, 1);
    EXPECT_EQ(r.daysWithoutSchedule, 1);
    EXPECT_EQ(r.employeesWithoutSchedule, 1);
    const auto day = readDay(conn(), "wDravole", "E1", kDay2);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].slotText(), "1:09:00-18:00");
    EXPECT_TRUE(readDay(conn(), "wDravoleEmp", "E1", kDay2).empty());
    EXPECT_EQ(readMarks(conn()), QStringList{"E1 2566/01/03 07:55:00 IN=0"});
}

TEST_P(MultiPeriodRun, PositionWithoutPositionRow)
{
    // The schedule exists, the nPosition row does not: no day status, so "normal".
    data_->employee("E2", "P9");
    // E2's position P9 has a schedule but no nPosition row.
    data_->weekSchedule("P9", kWork, {"08:00:00", "17:00:00"});
    // No PosID at all: no schedule, no rows.
    data_->employee("E3", QString());
    ASSERT_TRUE(run(Selection::all(), kMonday, kMonday).ok);
    const auto day = readDay(conn(), "wDravole", "E2", kDay1);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].dayStatus, "");
    EXPECT_EQ(day[0].workStatus, kNormal);
    EXPECT_TRUE(readDay(conn(), "wDravole", "E3", kDay1).empty());
    EXPECT_TRUE(readDay(conn(), "wDravoleEmp", "E3", kDay1).empty());
}

TEST_P(MultiPeriodRun, HandSetRowsAreNeverReplacedOrDeleted)
{
    data_->weekSchedule("P1", kWork, {"08:00:00", "17:00:00"});
    data_->dravole("E1", kDay1, kSick);                   // set by hand
    data_->dravole("E1", kDay2, kNormal, "01:00", "02:00");  // the engine's own
    data_->dravole("E1", kDay3, kNormal, "01:00", "02:00");  // the engine's own beside...
    data_->dravole("E1", kDay3, kSick);                      // ...one set by hand
    for (const QString& k : {kDay1, kDay2, kDay3}) {
        data_->punch("E1", k + " 07:55:00", "IN");
        data_->punch("E1", k + " 17:05:00", "OUT");
    }
    // Three days, so one run covers a hand-set day, an engine-written day, and a day with both.
    ASSERT_TRUE(run(Selection::all(), kMonday, kMonday.addDays(2)).ok);

    auto day = readDay(conn(), "wDravole", "E1", kDay1);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].workStatus, kSick);
    EXPECT_EQ(day[0].slotText(), "");
    day = readDay(conn(), "wDravole", "E1", kDay2);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].workStatus, kNormal);
    EXPECT_EQ(day[0].slotText(), "1:07:55-17:05");
    day = readDay(conn(), "wDravole", "E1", kDay3);
    // Day 3 ends with two rows: the hand-set one is kept beside the engine's row.
    ASSERT_EQ(day.size(), 2u);
    QStringList statuses{day[0].workStatus, day[1].workStatus};
    statuses.sort();
    EXPECT_EQ(statuses, (QStringList{kNormal, kSick}));
    // The per-employee record and the marks are written on every day.
    for (const QString& k : {kDay1, kDay2, kDay3}) {
        const auto emp = readDay(conn(), "wDravoleEmp", "E1", k);
        ASSERT_EQ(emp.size(), 1u);
        EXPECT_EQ(emp[0].slotText(), "1:07:55:00-17:05:00");
    }
    // Every punch is marked taken, even on days whose wDravole row was left alone.
    for (const QString& m : readMarks(conn()))
        EXPECT_TRUE(m.endsWith("=1")) << m.toStdString();
}

TEST_P(MultiPeriodRun, OvernightAcrossMonthEndAndOutsideTheRange)
{
    data_->weekSchedule("P1", kWork, {"22:00:00", "06:00:00"});
    data_->punch("E1", "2566/01/31 21:55:00", "IN");
    data_->punch("E1", "2566/02/01 06:03:00", "OUT");
    data_->punch("E1", "2566/02/01 06:03:00", "OUT");  // a duplicate is marked with it
    data_->punch("E1", "2566/02/01 22:01:00", "IN");
    data_->punch("E1", "2566/02/02 05:58:00", "OUT");  // after the range: taken by its last day
    data_->punch("E1", "2566/02/02 21:59:00", "IN");   // after the range: reset and left open
    data_->punch("E1", "2566/01/30 06:00:00", "OUT", "1");  // before the range: reset
    // A two-day range whose overnight slots reach into 2566/02/02, a day outside the range.
    const RunResult r = run(Selection::all(), QDate(2023, 1, 31), QDate(2023, 2, 1));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.daysWritten, 2);
    auto emp = readDay(conn(), "wDravoleEmp", "E1", "2566/01/31");
    ASSERT_EQ(emp.size(), 1u);
    EXPECT_EQ(emp[0].slotText(), "1:21:55:00-06:03:00");
    EXPECT_EQ(emp[0].dayName, "วันอังคาร");
    emp = readDay(conn(), "wDravoleEmp", "E1", "2566/02/01");
    ASSERT_EQ(emp.size(), 1u);
    // Feb 1's overnight slot takes the 05:58 OUT of Feb 2, though Feb 2 is outside the range.
    EXPECT_EQ(emp[0].slotText(), "1:22:01:00-05:58:00");
    // The OUT of 01/30 had process '1' and is reset to 0; the IN of 02/02 21:59 belongs to no
    // processed slot and stays 0.
    EXPECT_EQ(readMarks(conn()), (QStringList{
                                     "E1 2566/01/30 06:00:00 OUT=0",
                                     "E1 2566/01/31 21:55:00 IN=1",
                                     "E1 2566/02/01 06:03:00 OUT=1",
                                     "E1 2566/02/01 06:03:00 OUT=1",
                                     "E1 2566/02/01 22:01:00 IN=1",
                                     "E1 2566/02/02 05:58:00 OUT=1",
                                     "E1 2566/02/02 21:59:00 IN=0",
                                 }));
}

TEST_P(MultiPeriodRun, EveryOtherMarkOfTheEmployeeOutsideTheRangeGoesBackToZero)
{
    // Marks a run or another program may have left: NULL, empty, '1', '2', '00', ' 0',
    // '0 ', 'x' and '0' itself, before and after the range; another employee's stay.
    data_->weekSchedule("P1", kWork, {"08:00:00", "17:00:00"});
    data_->punch("E1", "2566/01/02 07:55:00", "IN");
    data_->punch("E1", "2566/01/02 17:05:00", "OUT", "1");
    const QStringList odd = {"", "1", "2", "00", " 0", "0 ", "x", "0"};
    for (int i = 0; i < odd.size(); ++i) {
        // Each odd mark gets its own date, the 10th to the 17th, in December 2565 and February
        // 2566. The Monday run covers neither month.
        data_->punch("E1", QStringLiteral("2565/12/%1 08:00:00").arg(10 + i), "IN", odd[i]);
        data_->punch("E1", QStringLiteral("2566/02/%1 08:00:00").arg(10 + i), "IN", odd[i]);
        data_->punch("E2", QStringLiteral("2565/12/%1 08:00:00").arg(10 + i), "IN", odd[i]);
    }
    // A NULL mark cannot be set through punch(), which binds text, so these rows are inserted
    // directly.
    for (const char* who : {"E1", "E2"})
        conn().exec("INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, StampStat, Process) "
                    "VALUES ('1', ?, '2565/11/30 08:00:00', 'IN', NULL)",
                    {QString::fromLatin1(who)});
    const auto marks = [&] {
        QStringList out;
        // COALESCE shows a NULL mark as <null>, so a NULL that stays NULL would fail the
        // comparison.
        for (const auto& r : conn().rows("SELECT HumanID, StampDateTime, COALESCE(Process, '<null>') "
                                         "FROM tblTransaction"))
            out << QStringLiteral("%1 %2=[%3]").arg(r[0].toString(), r[1].toString(), r[2].toString());
        out.sort();
        return out;
    };
    QStringList expected;
    // The expectation is derived from the marks before the run. E2's rows stay as they are, E1's
    // Monday punches become 1, and every other E1 mark, NULL included, becomes 0.
    for (const QString& m : marks()) {
        if (m.startsWith("E2"))
            expected << m;
        else if (m.startsWith("E1 2566/01/02"))
            expected << m.left(m.indexOf('=')) + "=[1]";
        else
            expected << m.left(m.indexOf('=')) + "=[0]";
    }
    ASSERT_TRUE(run(Selection::all(), kMonday, kMonday).ok);
    EXPECT_EQ(marks(), expected);
    // The second run must give the same marks, so resetting and marking is idempotent.
    ASSERT_TRUE(run(Selection::all(), kMonday, kMonday).ok);  // a rerun changes nothing
    EXPECT_EQ(marks(), expected);
}

TEST_P(MultiPeriodRun, RunOnAnOlderDatabaseWithoutTheMarkIndexLeavesTheTableAsItIs)
{
    // Making the index would wait for every transaction on the punches; a run never does
    // (the database is brought up to date at a program's start or by attdb init).
    const auto hasIndex = [&] {
        // The index is looked up in each dialect's own catalogue.
        const QString sql = conn().dialect() == db::Dialect::MariaDB
                                ? "SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = DATABASE() "
                                  "AND table_name = 'tblTransaction' AND index_name = 'ix_tblTransaction_HumanID_Process'"
                                : "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' "
                                  "AND name = 'ix_tblTransaction_HumanID_Process'";
        return conn().scalar(sql).toInt() > 0;
    };
    ASSERT_TRUE(hasIndex());  // the delivered schema has it
    // The two dialects differ in syntax: MariaDB needs the table name in DROP INDEX.
    conn().exec(conn().dialect() == db::Dialect::MariaDB
                    ? "DROP INDEX ix_tblTransaction_HumanID_Process ON tblTransaction"
                    : "DROP INDEX ix_tblTransaction_HumanID_Process");
    data_->weekSchedule("P1", kWork, {"08:00:00", "17:00:00"});
    data_->punch("E1", "2566/01/02 07:55:00", "IN");
    data_->punch("E1", "2566/01/01 07:55:00", "IN", "1");
    const RunResult r = run(Selection::all(), kMonday, kMonday);
    ASSERT_TRUE(r.ok) << r.failure.toStdString();
    EXPECT_EQ(r.daysWritten, 1);
    // Without the index, the run still marks the Monday punch and resets the earlier one from 1 to
    // 0.
    EXPECT_EQ(readMarks(conn()), (QStringList{"E1 2566/01/01 07:55:00 IN=0", "E1 2566/01/02 07:55:00 IN=1"}));
    // The run must not re-create the index.
    EXPECT_FALSE(hasIndex());
}

TEST_P(MultiPeriodRun, RangeAcrossTheYearEnd)
{
    data_->weekSchedule("P1", kWork, {"08:00:00", "17:00:00"});
    // Sunday 2023-12-31 and Monday 2024-01-01 become keys 2566/12/31 and 2567/01/01, so the year
    // in the key rolls over too.
    const RunResult r = run(Selection::all(), QDate(2023, 12, 31), QDate(2024, 1, 1));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.daysWritten, 2);
    auto day = readDay(conn(), "wDravole", "E1", "2566/12/31");
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].dayName, "วันอาทิตย์");
    day = readDay(conn(), "wDravole", "E1", "2567/01/01");
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].dayName, "วันจันทร์");
}

TEST_P(MultiPeriodRun, ReversedRangeChangesNothing)
{
    data_->weekSchedule("P1", kWork, {"08:00:00", "17:00:00"});
    data_->punch("E1", "2566/01/02 07:55:00", "IN", "1");
    data_->dravole("E1", kDay1, kNormal, "07:55", "");
    const QStringList before = readTable(conn(), "wDravole") + readMarks(conn());
    // first is after last.
    const RunResult r = run(Selection::all(), kMonday.addDays(1), kMonday);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.daysWritten, 0);
    // Day records and marks are compared as sorted text before and after the run; they must be
    // unchanged.
    EXPECT_EQ(readTable(conn(), "wDravole") + readMarks(conn()), before);
    // No per-employee record is written either.
    EXPECT_TRUE(readTable(conn(), "wDravoleEmp").isEmpty());
}

// The run's days: each key with its weekday and the key after it; ends that are reversed,
// malformed or outside the days the keys hold give no day instead of a walk that never
// ends (from 3043/12/31, the key after is "2501/01/01").
TEST(RunDays, EndWhateverTheirEnds)
{
    struct Case {
        const char* first;
        const char* last;
        std::vector<RunDay> days;
    };
    // A range whose end lies past the last key with a readable next key, such as 3042/12/31 to
    // 9999/12/31, gives no days at all, not the days up to the limit.
    const Case cases[] = {
        {"2566/01/01", "2566/01/02",
         {{"2566/01/01", "วันอาทิตย์", "2566/01/02"}, {"2566/01/02", "วันจันทร์", "2566/01/03"}}},
        {"2566/12/31", "2566/12/31", {{"2566/12/31", "วันอาทิตย์", "2567/01/01"}}},
        {"3042/12/31", "3042/12/31", {{"3042/12/31", "วันพฤหัสบดี", "3043/01/01"}}},
        {"2566/01/02", "2566/01/01", {}},
        {"3043/12/31", "3043/12/31", {}},
        {"3042/12/31", "9999/12/31", {}},
        {"2500/12/30", "2501/01/02", {}},
        {"", "2566/01/01", {}},
        {"2566/01/01", "junk", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " .. " + c.last);
        const std::vector<RunDay> days = runDays(c.first, c.last);
        ASSERT_EQ(days.size(), c.days.size());
        for (size_t i = 0; i < days.size(); ++i) {
            EXPECT_EQ(days[i].key, c.days[i].key);
            EXPECT_EQ(days[i].name, c.days[i].name);
            EXPECT_EQ(days[i].next, c.days[i].next);
        }
    }
}

TEST_P(MultiPeriodRun, MissingOrInvalidTimeWindowsEndTheRunBeforeAnyWrite)
{
    data_->weekSchedule("P1", kWork, {"08:00:00", "17:00:00"});
    data_->punch("E1", "2566/01/02 07:55:00", "IN", "1");
    const QStringList marks = readMarks(conn());
    struct WindowCase {
        const char* name;
        std::function<void()> set;
    };
    // The last case adds a second IN row after two valid rows; its one-digit hour "1:00" alone
    // makes the run fail.
    const std::vector<WindowCase> cases = {
        {"no rows", [&] { conn().exec("DELETE FROM BetweenTime"); }},
        {"only IN", [&] { conn().exec("DELETE FROM BetweenTime WHERE Time_Type = 'OUT'"); }},
        {"99:99", [&] { data_->windows("99:99", "00:30", "01:00", "01:00"); }},
        {"unfilled mask", [&] { data_->windows("01:00", "00:30", "__:__", "01:00"); }},
        {"empty", [&] { data_->windows("01:00", "", "01:00", "01:00"); }},
        {"later row overwrites", [&] {
             data_->windows("01:00", "00:30", "01:00", "01:00");
             conn().exec("INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES ('IN', '1:00', '00:30')");
         }},
    };
    // The cases share one database in turn; each windows() call replaces both rows left by the
    // case before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        const RunResult r = run(Selection::all(), kMonday, kMonday);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.noTimeWindows);
        // Every invalid window gives the same fixed failure text, and noTimeWindows tells it apart
        // from other failures.
        EXPECT_EQ(r.failure, "ยังไม่ได้กำหนดช่วงเวลาที่ใช้เปรียบเทียบข้อมูล");
        // Marks and per-employee records are unchanged, so the check comes before any write.
        EXPECT_EQ(readMarks(conn()), marks);
        EXPECT_TRUE(readTable(conn(), "wDravoleEmp").isEmpty());
    }
    // A row of another type is passed over.
    data_->windows("01:00", "00:30", "01:00", "01:00");
    // A row typed neither IN nor OUT is not read, so its unreadable values do not end the run.
    conn().exec("INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES ('LUNCH', 'x', 'y')");
    EXPECT_TRUE(run(Selection::all(), kMonday, kMonday).ok);
}

TEST_P(MultiPeriodRun, DaysWithUnreadableTimesAreSkippedAndCounted)
{
    // Monday: a stamp that is not "yyyy/mm/dd hh:mm:ss". Tuesday: fine. Wednesday: the
    // schedule's OUT can't be read. Thursday: an overnight OUT found on Friday can't be read.
    // And for another employee, on Friday: a scheduled OUT without its IN (whether the slot
    // ends the next day can't be told).
    data_->schedule("P1", weekdayName(2), kWork, {"08:00:00", "17:00:00"});
    data_->schedule("P1", weekdayName(3), kWork, {"08:00:00", "17:00:00"});
    data_->schedule("P1", weekdayName(4), kWork, {"08:00:00", "17h00"});
    data_->schedule("P1", weekdayName(5), kWork, {"22:00:00", "06:00:00"});
    data_->position("P2", "D1");
    data_->employee("E2", "P2");
    data_->schedule("P2", weekdayName(6), kWork, {"", "17:00:00"});
    data_->dravole("E1", kDay1, kNormal, "01:00", "02:00");
    // "7:55:00" has a one-digit hour, which makes Monday unreadable.
    data_->punch("E1", "2566/01/02 7:55:00", "IN");
    data_->punch("E1", "2566/01/02 17:05:00", "OUT");
    data_->punch("E1", "2566/01/03 07:55:00", "IN");
    data_->punch("E1", "2566/01/03 17:05:00", "OUT");
    data_->punch("E1", "2566/01/04 07:55:00", "IN");
    data_->punch("E1", "2566/01/05 21:55:00", "IN");
    // An OUT whose minutes can't be read, found on Friday for Thursday's overnight slot.
    data_->punch("E1", "2566/01/06 05:5x:00", "OUT");
    // The Buddhist calendar shows the skipped days as dd/mm/yyyy with the Buddhist year.
    const RunResult r = run(Selection::all(), kMonday, kMonday.addDays(4), Calendar::Buddhist);
    ASSERT_TRUE(r.ok) << r.failure.toStdString();
    EXPECT_EQ(r.daysWritten, 1);
    EXPECT_EQ(r.daysSkipped, 4);
    ASSERT_EQ(r.skipped.size(), 4);
    // E2's day comes after E1's three. The message quotes the unreadable text: the empty scheduled
    // IN as "", and for Monday the time part " 7:55:00" of the stamp, leading space included.
    EXPECT_EQ(r.skipped[3], "E2 06/01/2566: \"\"");
    EXPECT_EQ(r.skipped[0], "E1 02/01/2566: \" 7:55:00\"");
    EXPECT_TRUE(r.skipped[1].startsWith("E1 04/01/2566")) << r.skipped[1].toStdString();
    EXPECT_TRUE(r.skipped[2].startsWith("E1 05/01/2566")) << r.skipped[2].toStdString();
    // Skipped days keep their rows; their punches stay open.
    auto day = readDay(conn(), "wDravole", "E1", kDay1);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].slotText(), "1:01:00-02:00");
    EXPECT_TRUE(readDay(conn(), "wDravoleEmp", "E1", kDay1).empty());
    EXPECT_TRUE(readDay(conn(), "wDravoleEmp", "E1", kDay3).empty());
    EXPECT_TRUE(readDay(conn(), "wDravoleEmp", "E1", "2566/01/05").empty());
    EXPECT_TRUE(readDay(conn(), "wDravoleEmp", "E2", "2566/01/06").empty());
    EXPECT_EQ(readDay(conn(), "wDravoleEmp", "E1", kDay2).at(0).slotText(), "1:07:55:00-17:05:00");
    // Punches of skipped days stay 0; only Tuesday's are marked 1.
    EXPECT_EQ(readMarks(conn()), (QStringList{
                                     "E1 2566/01/02 17:05:00 OUT=0",
                                     "E1 2566/01/02 7:55:00 IN=0",
                                     "E1 2566/01/03 07:55:00 IN=1",
                                     "E1 2566/01/03 17:05:00 OUT=1",
                                     "E1 2566/01/04 07:55:00 IN=0",
                                     "E1 2566/01/05 21:55:00 IN=0",
                                     "E1 2566/01/06 05:5x:00 OUT=0",
                                 }));
}

TEST_P(MultiPeriodRun, SelectionByDepartmentPositionAndEmployee)
{
    // Two employees in D2 and one in D1, so department, position and employee selections each pick
    // a different set.
    data_->position("P2", "D2");
    data_->employee("E2", "P2");
    data_->employee("E3", "P2");
    data_->weekSchedule("P1", kWork, {"08:00:00", "17:00:00"});
    data_->weekSchedule("P2", kWork, {"08:00:00", "17:00:00"});
    struct SelCase {
        Selection selection;
        QStringList written;
    };
    const std::vector<SelCase> cases = {
        {Selection::departments({"D2"}), {"E2", "E3"}},
        {Selection::positions({"P1"}), {"E1"}},
        {Selection::employees({"E3", "E1"}), {"E1", "E3"}},
        {Selection::employees({}), {}},
        {selectionFromHandOver({"2", "1", {}, {}, {"E2", "E3"}}), {"E2"}},
        {selectionFromHandOver({"7", "1", {}, {}, {"E2"}}), {}},
        {Selection::all(), {"E1", "E2", "E3"}},
    };
    for (const auto& c : cases) {
        // Cleared before each case, so the HumanIDs read back are only those this run wrote.
        conn().exec("DELETE FROM wDravoleEmp");
        const RunResult r = run(c.selection, kMonday, kMonday);
        ASSERT_TRUE(r.ok);
        QStringList written;
        for (const auto& row : conn().rows("SELECT HumanID FROM wDravoleEmp ORDER BY HumanID"))
            written << row[0].toString();
        EXPECT_EQ(written, c.written);
        // r.employees counts the same employees the run wrote.
        EXPECT_EQ(r.employees, c.written.size());
    }
}

// A run of departments or positions takes the employees of those names and codes as
// stored: on a server's tables that compare without trailing spaces or case (made before
// the suite), the department "D2 " and the position "p2" are others, not chosen.
TEST_P(MultiPeriodRun, SelectionTakesItsItemsAsStored)
{
    const auto convert = [&](const char* table, const char* collation) {
        // Only MariaDB tables are converted; SQLite keeps its default comparison, which already
        // sets "D2 " and "p2" apart.
        if (conn().dialect() == db::Dialect::MariaDB)
            conn().exec(QString("ALTER TABLE %1 CONVERT TO CHARACTER SET utf8mb4 COLLATE %2").arg(table, collation));
    };
    const auto written = [&](const Selection& selection) {
        conn().exec("DELETE FROM wDravoleEmp");
        EXPECT_TRUE(run(selection, kMonday, kMonday).ok);
        QStringList out;
        for (const auto& row : conn().rows("SELECT HumanID FROM wDravoleEmp ORDER BY HumanID"))
            out << row[0].toString();
        return out;
    };
    for (const char* table : {"Employee", "nPosition"})
        convert(table, "utf8mb4_general_ci");
    data_->position("P2", "D2");
    data_->position("P3", "D2 ");
    data_->employee("E2", "P2");
    data_->employee("E3", "P3");
    for (const char* position : {"P2", "P3"})
        data_->weekSchedule(position, kWork, {"08:00:00", "17:00:00"});
    // Under the case- and space-insensitive collation, "D2" still chooses only P2's employee, not
    // P3's with "D2 ".
    EXPECT_EQ(written(Selection::departments({"D2"})), QStringList{"E2"});
    EXPECT_EQ(written(Selection::departments({"D2 "})), QStringList{"E3"});

    // Positions "P2" and "p2": the employees' table takes one for the other.
    convert("nPosition", "utf8mb4_nopad_bin");
    data_->position("p2", "D4");
    data_->employee("E4", "p2");
    data_->weekSchedule("p2", kWork, {"08:00:00", "17:00:00"});
    EXPECT_EQ(written(Selection::positions({"p2"})), QStringList{"E4"});
    EXPECT_EQ(written(Selection::positions({"P2"})), QStringList{"E2"});
}

TEST_P(MultiPeriodRun, BothCalendarsGiveTheSameRows)
{
    // A day slot and an overnight slot whose OUT falls on Tuesday, so both calendars must also
    // agree across days.
    data_->weekSchedule("P1", kWork, {"08:00:00", "17:00:00", "22:00:00", "06:00:00"});
    data_->punch("E1", "2566/01/02 07:55:00", "IN");
    data_->punch("E1", "2566/01/02 21:55:00", "IN");
    data_->punch("E1", "2566/01/03 06:10:00", "OUT");
    ASSERT_TRUE(run(Selection::all(), kMonday, kMonday.addDays(1), Calendar::Christian).ok);
    const QStringList christian = readTable(conn(), "wDravole") + readTable(conn(), "wDravoleEmp");
    // Both tables are emptied so the second run writes its rows from scratch.
    conn().exec("DELETE FROM wDravole");
    conn().exec("DELETE FROM wDravoleEmp");
    // A date carrying a Buddhist year is read by the era rule as the same day.
    ASSERT_TRUE(run(Selection::all(), QDate(2566, 1, 2), QDate(2566, 1, 3), Calendar::Buddhist).ok);
    // Sorted rows of both tables must match what the Christian run wrote.
    EXPECT_EQ(readTable(conn(), "wDravole") + readTable(conn(), "wDravoleEmp"), christian);
}

// Each test runs once for every backend with the Bulk store and once with the Query store.
ATT_INSTANTIATE_RUN_TEST(Matching);
ATT_INSTANTIATE_RUN_TEST(MultiPeriodRun);
