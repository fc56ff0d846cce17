// The builder frame and report type 0 on worked examples: the employees of each tab within
// the scope, the day loop across month and year ends, the counts of one employee's week,
// and a fresh state for every build.

#include "reports/ReportBuilder.h"
#include "reports/ReportPrint.h"
#include "tests/reports/ReportsFixture.h"

#include <gtest/gtest.h>

using namespace att;
using namespace att::reports;
using test::request;
using test::saved;

namespace {

const QDate kMonday{2024, 1, 1};

// Columns in display order: rpt1 rpt2 rpt3 rpt4 rpt5 | rpt6 rpt7 rpt8 rpt20 rpt21 | rpt9
// rpt10 rpt11 rpt12 rpt13 | rpt14 rpt15 rpt16 rpt17 | rpt18 rpt19.
const QString kE10 = "ขาย|สมศรี|7|4||4.5|0|0|0|0.5|1|0|1|1|2|0|0|0|0|04:15|0";
const QString kE11 = "ขาย|สมชาย|7|3||4|1|0|1|0|0|0|1|1|1|1|0|0|0|00:00|0";
const QString kE13 = "ขาย|มานะ|7|4||0|0|0|0|0|0|0|0|0|0|0|0|0|0|00:00|0";

}  // namespace

class WorkSummary : public test::ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        grid.setColumns(reportType(0)->columns);
    }

    // The worked week of E10 and E11 (see the expected rows above).
    void workedWeek()
    {
        auto& c = conn();
        // E10, one period 08:00-17:00, late limit 08:15.
        saved(c, "E10", "2567/01/01", "ปกติ", {"08:00", "17:00"});           // holiday, normal
        saved(c, "E10", "2567/01/02", "ปกติ", {"08:10", "17:00"});           // late within the grace
        saved(c, "E10", "2567/01/03", "ปกติ", {"08:20", "16:30"});           // beyond the grace, early
        saved(c, "E10", "2567/01/04", "ลาช่วงเช้า", {});                     // -0.5
        saved(c, "E10", "2567/01/05", "ลาพักร้อน", {"08:00", ""}, "01:45");  // +1 normal, +0.5 annual, early
        saved(c, "E10", "2567/01/07", "ปกติ", {"09:00", "12:00"}, "02:30");  // Sunday worked
        // A record not yet saved by the records window is not counted.
        test::storedDay(c, "wDravole", "E10", "2567/01/04", "ขาดงาน", {}, "0");
        // E11, two periods, late limit 08:10 (a grace of 10 minutes); no weekend rows.
        saved(c, "E11", "2567/01/01", "ปกติ", {"08:05", "12:00", "13:20", "17:00"});
        saved(c, "E11", "2567/01/02", "เวรหยุด", {});
        saved(c, "E11", "2567/01/03", "ขาดงาน", {});
        saved(c, "E11", "2567/01/04", "", {"08:00", ""});
        saved(c, "E11", "2567/01/05", "ปฎิบัติงาน", {});
        saved(c, "E11", "2567/01/07", "ลาป่วย", {});  // Sunday judged as the Friday before
    }
};

TEST_P(WorkSummary, WorkedWeekOnTheDepartmentTabInBothCalendars)
{
    workedWeek();
    for (const auto cal : {engine::Calendar::Christian, engine::Calendar::Buddhist}) {
        BuildRequest r = request(0, Tab::Department, {"ขาย"}, kMonday, 7);
        r.calendar = cal;
        EXPECT_EQ(build(r), (QStringList{kE10, kE11, kE13}));
    }
    EXPECT_EQ(grid.cellColour(1, 1), QColor(242, 255, 242));
    EXPECT_EQ(grid.cellColour(1, 21), QColor(242, 255, 242));
    EXPECT_EQ(grid.cellColour(2, 5), QColor(255, 255, 244));
    EXPECT_EQ(grid.cellColour(3, 1), QColor(242, 255, 242));
}

TEST_P(WorkSummary, TabsDifferInTheFirstColumnAndTheUnspecifiedCount)
{
    // E12 has a normal day with only its IN: counted as unspecified on the employee tab,
    // nowhere on the other tabs.
    saved(conn(), "E12", "2567/01/02", "ปกติ", {"08:00", ""});
    const QString onDepartment = "ผลิต|สมศรี|7|4||0|0|0|0|0|0|0|0|0|0|0|0|0|0|00:00|0";
    EXPECT_EQ(build(request(0, Tab::Department, {"ผลิต"}, kMonday, 7)), QStringList{onDepartment});
    // The position tab takes the position of that name in every department.
    const QString onPosition = "พนักงานขาย|สมศรี|7|4||0|0|0|0|0|0|0|0|0|0|0|0|0|0|00:00|0";
    EXPECT_EQ(build(request(0, Tab::Position, {"พนักงานขาย"}, kMonday, 7)),
              (QStringList{onPosition, onPosition, QString(onPosition).replace("สมศรี", "มานะ")}));
    // Two employees share the name: both get a row, E12 with its unspecified day.
    EXPECT_EQ(build(request(0, Tab::Employee, {"สมศรี"}, kMonday, 7)),
              (QStringList{"พนักงานขาย|สมศรี|7|4||0|0|0|0|0|0|0|0|0|0|0|0|0|0|00:00|0",
                           "พนักงานขาย|สมศรี|7|4||0|0|0|0|0|0|0|0|0|0|0|0|0|0|00:00|1"}));
}

TEST_P(WorkSummary, ItemsWithoutEmployeesAndEmptyRuns)
{
    EXPECT_TRUE(build(request(0, Tab::Department, {}, kMonday, 7)).isEmpty());
    // An item that finds nobody adds no row; the next item still does.
    const QStringList rows = build(request(0, Tab::Department, {"ไม่มี", "ขาย"}, kMonday, 7));
    EXPECT_EQ(rows.size(), 3);
    EXPECT_TRUE(build(request(0, Tab::Employee, {"ไม่พบข้อมูลพนักงาน"}, kMonday, 7)).isEmpty());
    // A day count of 0: one row per employee, every count 0.
    EXPECT_EQ(build(request(0, Tab::Employee, {"มานะ"}, kMonday, 0)),
              QStringList{"พนักงานขาย|มานะ|0|0||0|0|0|0|0|0|0|0|0|0|0|0|0|0|00:00|0"});
    // Type 3 and no type: the grid is cleared and stays empty.
    grid.addRow();
    EXPECT_TRUE(build(request(3, Tab::Department, {"ขาย"}, kMonday, 7)).isEmpty());
    grid.addRow();
    EXPECT_TRUE(build(request(-1, Tab::Department, {"ขาย"}, kMonday, 7)).isEmpty());
}

TEST_P(WorkSummary, DayLoopCrossesMonthYearAndLeapDays)
{
    // E10: Sunday 2566/12/31 worked (a day off), New Year's Day a holiday worked; the
    // leap day 2567/02/29 and the days around it, each with an hour of overtime; a key
    // 2566/02/29 names no day and is never reached.
    saved(conn(), "E10", "2566/12/31", "ปกติ", {"09:00", "10:00"});
    saved(conn(), "E10", "2567/01/01", "ปกติ", {"08:00", "17:00"});
    for (const char* key : {"2567/02/28", "2567/02/29", "2567/03/01", "2566/02/28", "2566/02/29", "2566/03/01"})
        saved(conn(), "E10", key, "ปกติ", {"08:00", "17:00"}, "01:00");

    struct Case {
        QDate first;
        int days;
        const char* row;
    };
    const Case cases[] = {
        {QDate(2023, 12, 31), 2, "พนักงานขาย|สมศรี|2|2||2|0|0|0|0|0|0|0|0|0|0|0|0|0|00:00|0"},
        {QDate(2024, 2, 28), 3, "พนักงานขาย|สมศรี|3|0||3|0|0|0|0|0|0|0|0|0|0|0|0|0|03:00|0"},
        {QDate(2023, 2, 28), 2, "พนักงานขาย|สมศรี|2|0||2|0|0|0|0|0|0|0|0|0|0|0|0|0|02:00|0"},
    };
    for (const Case& c : cases) {
        BuildRequest r = request(0, Tab::Employee, {"E10"}, c.first, c.days);
        r.itemsAreCodes = true;
        EXPECT_EQ(build(r), QStringList{c.row}) << c.first.toString().toStdString();
    }
}

// A period that reaches a day the day keys do not hold fails without a row; one that
// ends on the last day they hold is built (its day count is its own).
TEST_P(WorkSummary, PeriodsBeyondTheDaysTheKeysHoldFail)
{
    struct Case {
        QDate first;
        int days;
        bool built;
    };
    const Case cases[] = {
        {QDate(2500, 12, 31), 1, false}, {QDate(2499, 12, 31), 2, false}, {QDate(1957, 12, 31), 2, false},
        {QDate(9999, 12, 31), 1, false}, {QDate(), 1, false},             {QDate(2499, 12, 30), 2, true},
        {QDate(1958, 1, 1), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.toString(Qt::ISODate).toStdString());
        BuildRequest r = request(0, Tab::Employee, {"E10"}, c.first, c.days);
        r.itemsAreCodes = true;
        ReportBuilder b(conn(), grid);
        const BuildResult result = b.build(r);
        EXPECT_EQ(result.ok, c.built) << result.failure.toStdString();
        if (c.built) {
            ASSERT_EQ(test::gridRows(grid).size(), 1);
            EXPECT_EQ(test::gridRows(grid)[0].section('|', 2, 2), QString::number(c.days));
        } else {
            EXPECT_EQ(result.failure, "วันที่ต้องอยู่ในปี ค.ศ. 1958 ถึง 2499 (พ.ศ. 2501 ถึง 3042)");
            EXPECT_TRUE(test::gridRows(grid).isEmpty());
            EXPECT_EQ(result.statements, 0);
        }
    }
}

TEST_P(WorkSummary, EachBuildStartsFromAnEmptyState)
{
    workedWeek();
    // Within a build, E11's weekend without schedule rows is judged as its Friday was.
    EXPECT_EQ(build(request(0, Tab::Employee, {"สมชาย"}, kMonday, 7)),
              QStringList{QString(kE11).replace(0, 3, "หัวหน้า")});
    // A build that begins on such a weekend judges it as a day off, whatever the build
    // before it ended with: Saturday counts twice (holiday, day off), the Sunday sick
    // leave once as a day off.
    EXPECT_EQ(build(request(0, Tab::Employee, {"สมชาย"}, QDate(2024, 1, 6), 2)),
              QStringList{"หัวหน้า|สมชาย|2|3||0|0|0|0|0|0|0|0|0|0|0|0|0|0|00:00|0"});
}

TEST_P(WorkSummary, TheLoginScopeLimitsEveryTab)
{
    records::UserScope both;
    both.department = "ขาย";
    both.position = "หัวหน้า";
    records::UserScope department;
    department.department = "ขาย";

    struct Case {
        Tab tab;
        QStringList items;
        records::UserScope scope;
        QStringList names;
    };
    const Case cases[] = {
        {Tab::Department, {"ขาย"}, both, {"สมชาย"}},
        {Tab::Department, {"ขาย", "ผลิต"}, department, {"สมศรี", "สมชาย", "มานะ"}},
        {Tab::Position, {"พนักงานขาย"}, department, {"สมศรี", "มานะ"}},
        {Tab::Position, {"พนักงานขาย"}, both, {}},
        {Tab::Employee, {"สมศรี"}, department, {"สมศรี"}},
        {Tab::Employee, {"สมศรี"}, records::UserScope{}, {"สมศรี", "สมศรี"}},
    };
    for (const Case& c : cases) {
        BuildRequest r = request(0, c.tab, c.items, kMonday, 1);
        r.scope = c.scope;
        build(r);
        QStringList names;
        for (int row = 1; row <= grid.rowCountOf(); ++row)
            names << grid.value(row, "rpt2");
        EXPECT_EQ(names, c.names) << int(c.tab) << " " << c.items.join(',').toStdString();
    }
}

TEST_P(WorkSummary, AFailureIsReportedAndLeavesNoRows)
{
    workedWeek();
    conn().exec("DROP TABLE wDravole");
    ReportBuilder b(conn(), grid);
    const BuildResult r = b.build(request(0, Tab::Department, {"ขาย"}, kMonday, 7));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.failure.isEmpty());
    EXPECT_EQ(grid.rowCountOf(), 0);
    // A type number outside the list says so.
    const BuildResult other = b.build(request(13, Tab::Department, {"ขาย"}, kMonday, 7));
    EXPECT_FALSE(other.ok);
    EXPECT_EQ(other.failure, typeNotAvailableMessage());
}

TEST_P(WorkSummary, NoTypeReadsPerEmployeeAndDay)
{
    // The statements of a build do not grow with the days of the period: the day records
    // and punches are read in blocks, every lookup after that by key.
    workedWeek();
    test::punch(conn(), "T1", "E10", "2567/01/02 08:00:00", "IN");
    std::vector<std::pair<int, bool>> all;
    for (int type = 0; type < kReportTypes; ++type)
        if (type != 3)
            all.push_back({type, false});
    all.push_back({0, true});
    for (const auto& [type, special] : all) {
        BuildRequest r = request(type, Tab::Department, {"ขาย", "ผลิต"}, kMonday, 7);
        r.special = special;
        r.specialType = special ? type : -1;
        ReportBuilder b(conn(), grid);
        grid.setColumns(reportType(type, special)->columns);
        const BuildResult week = b.build(r);
        r.dayCount = 60;
        const BuildResult months = b.build(r);
        ASSERT_TRUE(week.ok && months.ok) << type << special;
        EXPECT_EQ(week.employees, 4) << type << special;
        EXPECT_EQ(months.statements, week.statements) << type << special;
        // Holidays and schedules, then per department its employees, their day records
        // and (types 2, 6, 9) their punches.
        EXPECT_LE(week.statements, 8) << type << special;
    }
}

// Overtime minutes that add up to exactly an hour carry into the hours, in the type 0 sum
// and in the overtime report's running total that printing writes.
TEST_P(WorkSummary, OvertimeMinutesMakingAnHourCarry)
{
    const struct {
        QStringList overtime;  // wTotalOT of consecutive working days
        const char* sum;
    } cases[] = {
        {{"00:30", "00:30"}, "01:00"},
        {{"01:30", "00:30"}, "02:00"},
        {{"00:59", "00:01"}, "01:00"},
        {{"00:45", "00:15", "00:30"}, "01:30"},
        {{"23:30", "00:30"}, "24:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overtime.join(" + ").toStdString());
        conn().exec("DELETE FROM wDravole");
        for (int d = 0; d < c.overtime.size(); ++d)
            saved(conn(), "E10", QStringLiteral("2567/01/0%1").arg(d + 2), "ปกติ", {"08:00", "17:00"}, c.overtime[d]);
        build(request(0, Tab::Department, {"ขาย"}, kMonday, 7));
        ASSERT_EQ(grid.rowCountOf(), 3);
        EXPECT_EQ(grid.value(1, "rpt18"), c.sum);  // E10

        build(request(8, Tab::Department, {"ขาย"}, kMonday, 7));
        ASSERT_TRUE(printReport(conn(), grid, {8, false, -1}).ok);
        EXPECT_EQ(conn().scalar("SELECT rProcess FROM rptTimeIN_OUT ORDER BY rID DESC").toString(), c.sum);
    }
}

TEST(TimeSums, CarryAndHalfDays)
{
    TimeSum s;
    EXPECT_EQ(s.text(), "");
    s.add("01:45");
    s.add("");
    s.add("02:30");
    EXPECT_EQ(s.text(), "04:15");
    TimeSum big;
    for (int i = 0; i < 25; ++i)
        big.add("05:00");
    big.add("00:05");
    EXPECT_EQ(big.text(), "125:05");
    TimeSum zero;
    zero.zeroWhenEmpty();
    EXPECT_EQ(zero.text(), "00:00");

    HalfCount n;
    for (int i = 0; i < 3; ++i)
        n.addOne();
    n.takeHalf();
    EXPECT_EQ(n.text(), "2.5");
    n.takeHalf();
    EXPECT_EQ(n.text(), "2");
    HalfCount negative;
    negative.takeHalf();
    EXPECT_EQ(negative.text(), "-0.5");
}

ATT_INSTANTIATE_DB_TEST(WorkSummary);
