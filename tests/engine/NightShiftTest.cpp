// A night shift split by a break after midnight: the second period starts on the
// following calendar day, and its punches belong to the night that began the evening
// before. On every backend with both stores.

#include "tests/engine/EngineFixture.h"

#include "engine/DayKeys.h"
#include "records/DayRecordModel.h"

using namespace att;
using namespace att::engine;

class NightShift : public test::RunTest {};

TEST_P(NightShift, SecondPeriodAfterMidnightBelongsToTheNightBefore)
{
    data_->windows("01:00", "00:30", "01:00", "01:00");
    data_->position("P1", "D1");
    data_->employee("E1", "P1");
    // Three nights, Monday to Wednesday; Thursday is a day off with the same times.
    data_->weekSchedule("P1", "ทำงาน", {"22:00:00", "02:00:00", "02:30:00", "06:30:00"});
    conn().exec("UPDATE wSetTimeEmp SET wDateStatus = ? WHERE wDateType = ?", {"วันหยุด", weekdayName(5)});
    const QStringList nights = {"2566/01/02", "2566/01/03", "2566/01/04"};
    for (const QString& night : nights) {
        const QString morning = nextDayKey(night);
        data_->punch("E1", night + " 21:58:00", "IN");
        data_->punch("E1", morning + " 02:01:00", "OUT");
        data_->punch("E1", morning + " 02:29:00", "IN");
        data_->punch("E1", morning + " 06:37:00", "OUT");
    }
    const RunResult r = run(Selection::all(), QDate(2023, 1, 2), QDate(2023, 1, 5));
    ASSERT_TRUE(r.ok) << r.failure.toStdString();
    EXPECT_EQ(r.daysWritten, 4);
    for (const QString& night : nights) {
        SCOPED_TRACE(night.toStdString());
        const auto emp = test::readDay(conn(), "wDravoleEmp", "E1", night);
        const auto day = test::readDay(conn(), "wDravole", "E1", night);
        ASSERT_EQ(emp.size(), 1u);
        ASSERT_EQ(day.size(), 1u);
        EXPECT_EQ(emp[0].slotText(), "1:21:58:00-02:01:00 2:02:29:00-06:37:00");
        EXPECT_EQ(day[0].slotText(), "1:21:58-02:01 2:02:29-06:37");
        EXPECT_EQ(day[0].workStatus, "ปกติ");
    }
    const auto dayOff = test::readDay(conn(), "wDravole", "E1", "2566/01/05");
    ASSERT_EQ(dayOff.size(), 1u);
    EXPECT_EQ(dayOff[0].slotText(), "");
    EXPECT_EQ(dayOff[0].dayStatus, "วันหยุด");
    EXPECT_EQ(dayOff[0].workStatus, "");
    EXPECT_EQ(test::readMarks(conn()).filter("=0"), QStringList{});

    // The day-record grid sums each night to 8 hours 11 minutes.
    records::DayRecordModel grid(conn());
    records::DayLoadRequest request;
    request.processed = true;
    request.humanId = "E1";
    request.begin = QDate(2023, 1, 2);
    request.end = QDate(2023, 1, 5);
    ASSERT_TRUE(grid.load(request));
    ASSERT_EQ(grid.rowCountOf(), 4);
    grid.summarise();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(grid.value(row, "info18"), "08:11") << row;
    EXPECT_EQ(grid.value(3, "info18"), "00:00");
}

ATT_INSTANTIATE_RUN_TEST(NightShift);

// The next morning's windows of the same night, exactly on their bounds and a second
// outside them. Tolerances: IN 01:00 before and 00:30 after, OUT 01:00 either side, so
// period 2 takes its IN from 01:30:00 to 03:00:00 and its OUT from 05:30:00 to 07:30:00,
// and period 1 looks for its OUT on the next morning up to 03:00:00. Only the night is
// run: a punch that belongs to it is placed and consumed, any other is left open for the
// morning's own day.
TEST_P(NightShift, NextMorningWindowsEndAtTheirBounds)
{
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> morning;  // time, stat
        QString night;                                            // the night's wDravoleEmp slots
        QStringList open;                                         // the morning's punches left open
    } cases[] = {
        {"period 2 on its late bounds", {{"02:01:00", "OUT"}, {"03:00:00", "IN"}, {"07:30:00", "OUT"}},
         "1:21:58:00-02:01:00 2:03:00:00-07:30:00", {}},
        {"period 2 a second after its late bounds", {{"02:01:00", "OUT"}, {"03:00:01", "IN"}, {"07:30:01", "OUT"}},
         "1:21:58:00-02:01:00", {"03:00:01 IN", "07:30:01 OUT"}},
        {"period 2 on its early bounds", {{"01:20:00", "OUT"}, {"01:30:00", "IN"}, {"05:30:00", "OUT"}},
         "1:21:58:00-01:20:00 2:01:30:00-05:30:00", {}},
        {"period 2 a second before its early bounds", {{"01:20:00", "OUT"}, {"01:29:59", "IN"}, {"05:29:59", "OUT"}},
         "1:21:58:00-01:20:00", {"01:29:59 IN", "05:29:59 OUT"}},
        {"period 1 takes its OUT at the end of its window", {{"03:00:00", "OUT"}}, "1:21:58:00-03:00:00", {}},
        {"period 1 a second after the end of its window", {{"03:00:01", "OUT"}}, "1:21:58:00-", {"03:00:01 OUT"}},
    };
    const QString night = QStringLiteral("2566/01/02");  // a Monday
    const QString morning = nextDayKey(night);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();  // a fresh database for each case
        data_->windows("01:00", "00:30", "01:00", "01:00");
        data_->position("P1", "D1");
        data_->employee("E1", "P1");
        data_->weekSchedule("P1", "ทำงาน", {"22:00:00", "02:00:00", "02:30:00", "06:30:00"});
        data_->punch("E1", night + " 21:58:00", "IN");
        for (const auto& [time, stat] : c.morning)
            data_->punch("E1", morning + ' ' + time, stat);
        const RunResult r = run(Selection::all(), QDate(2023, 1, 2), QDate(2023, 1, 2));
        ASSERT_TRUE(r.ok) << r.failure.toStdString();
        const auto emp = test::readDay(conn(), "wDravoleEmp", "E1", night);
        const auto day = test::readDay(conn(), "wDravole", "E1", night);
        ASSERT_EQ(emp.size(), 1u);
        ASSERT_EQ(day.size(), 1u);
        EXPECT_EQ(emp[0].slotText(), c.night);
        EXPECT_EQ(day[0].workStatus, "ปกติ");
        QStringList open;
        for (const QString& m : test::readMarks(conn()).filter("=0"))
            open << m.section(' ', 2, 3).chopped(2);  // "E1 <day> <time> <stat>=0" -> "<time> <stat>"
        EXPECT_EQ(open, c.open);
        EXPECT_TRUE(test::readDay(conn(), "wDravoleEmp", "E1", morning).empty());
    }
}
