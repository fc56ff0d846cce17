// Report types 5 (in and out times summary), 6 (daily work), 11 (daily work summary) and
// 12 (working time summary): rows, remarks and colours, the work-table rows after printing
// and the daily viewer's title.

#include "reports/ReportBuilder.h"
#include "reports/ReportDocument.h"
#include "reports/ReportPrint.h"
#include "tests/reports/ReportsFixture.h"

#include <gtest/gtest.h>

using namespace att;
using namespace att::reports;
using test::request;
using test::tableRows;

namespace {

// 1 January 2024 is a Monday, so a request of 7 days covers Monday to Sunday 7 January.
const QDate kMonday{2024, 1, 1};

// A day record as the engine or the records window left it, saved or not.
void day(db::Connection& c, const QString& human, const QString& key, const QString& status, const QStringList& times,
         const QString& processed = "1")
{
    // The processed flag defaults to "1", a saved record; the tests pass "" for a record that the
    // engine wrote but nobody saved.
    test::storedDay(c, "wDravole", human, key, status, times, processed);
}

}  // namespace

// The fixture supplies conn(), the grid and build(), which fills the grid and returns its rows as
// pipe-joined text.
class DailyReports : public test::ReportTest {};

// Type 5 lists each day record of the chosen employees, unsaved ones included (06/01). The name
// appears only on the first row of a block, and E12's namesake row follows without a name. The day
// status appears in the last column, except for "ปกติ".
TEST_P(DailyReports, InAndOutTimesSummary)
{
    auto& c = conn();
    day(c, "E10", "2567/01/02", "ปกติ", {"08:00", "12:00", "13:00", "17:00"});
    day(c, "E10", "2567/01/03", "ขาดงาน", {});
    day(c, "E10", "2567/01/04", "ลาช่วงเช้า", {"13:00", ""});
    day(c, "E10", "2567/01/05", "ลาช่วงเช้า", {"08:00", "12:00"});
    day(c, "E10", "2567/01/06", "", {}, "");  // a day off the engine wrote, not saved
    day(c, "E12", "2567/01/02", "ปกติ", {"08:00", ""});
    EXPECT_EQ(build(request(5, Tab::Employee, {"สมศรี"}, kMonday, 7)),
              (QStringList{"สมศรี|02/01/2024|08:00|12:00|13:00|17:00|||", "|03/01/2024|||||||ขาดงาน",
                           "|04/01/2024|13:00||||||ลาช่วงเช้า", "|05/01/2024|08:00|12:00|||||", "|06/01/2024|||||||",
                           "|02/01/2024|08:00||||||"}));
    EXPECT_EQ(grid.cellColour(1, 9), kRowGreen);
    EXPECT_EQ(grid.cellColour(6, 1), kRowCream);
    // The work table's rows 3 and 4 show that the half-day leave status is copied when only an IN
    // time exists, but left out when both times are present.
    ASSERT_TRUE(printReport(c, grid, {5, false, -1}).ok);
    EXPECT_EQ(tableRows(c, "SELECT rID, Name, sDate, sTimeIN1, sTimeOUT1, Comment FROM rptSumTimeIN_OUT ORDER BY rID")
                  .mid(2, 2),
              (QStringList{"3|สมศรี|04/01/2024|13:00||ลาช่วงเช้า", "4|สมศรี|05/01/2024|08:00|12:00|"}));
}

// Type 6 takes each day's earliest punch whatever its direction (05/01 shows the 08:15:01 OUT).
// The status changes between 08:15:00, still late within the limit, and 08:15:01, late beyond it.
// A weekday without punches is absent, and Saturday is a day off.
TEST_P(DailyReports, DailyWorkFromTheFirstPunch)
{
    auto& c = conn();
    test::punch(c, "T1", "E10", "2567/01/02 08:00:00", "IN");
    test::punch(c, "T1", "E10", "2567/01/03 08:00:01", "IN");
    test::punch(c, "T1", "E10", "2567/01/04 08:15:00", "IN");
    test::punch(c, "T1", "E10", "2567/01/05 17:00:00", "IN");
    test::punch(c, "T1", "E10", "2567/01/05 08:15:01", "OUT");
    test::punch(c, "T1", "E10", "2567/01/07 09:00:00", "IN");
    BuildRequest r = request(6, Tab::Employee, {"E10"}, kMonday, 7);
    // With itemsAreCodes the item "E10" is matched as an employee code instead of a name.
    r.itemsAreCodes = true;
    EXPECT_EQ(build(r), (QStringList{"สมศรี|01/01/2024||ขาดงาน", "|02/01/2024|08:00:00|ปกติ",
                                     "|03/01/2024|08:00:01|สายในเวลา", "|04/01/2024|08:15:00|สายในเวลา",
                                     "|05/01/2024|08:15:01|สายนอกเวลา", "|06/01/2024||วันหยุด",
                                     "|07/01/2024|09:00:00|สายนอกเวลา"}));
    EXPECT_EQ(grid.cellColour(1, 1), QColor(149, 156, 147));  // absent on a working day
    EXPECT_EQ(grid.cellColour(2, 4), kRowCream);
    EXPECT_EQ(grid.cellColour(6, 2), QColor(180, 227, 234));  // a day off without punches
    // A weekday without a schedule row and without punches: the date alone.
    EXPECT_EQ(build(request(6, Tab::Employee, {"สมชาย"}, QDate(2024, 1, 6), 1)), QStringList{"สมชาย|06/01/2024||"});
    EXPECT_EQ(grid.cellColour(1, 1), kRowGreen);

    // The grid is rebuilt because it still holds the one-day build from just above, and printing
    // copies whatever the grid holds.
    build(r);
    ASSERT_TRUE(printReport(c, grid, {6, false, -1}).ok);
    EXPECT_EQ(tableRows(c, "SELECT rID, rEmpName, rDate, rIN_OUT, rComm FROM rptTimeIN_OUT ORDER BY rID").last(),
              "7|สมศรี|07/01/2024|09:00:00|สายนอกเวลา");
    // The daily viewer takes its first header line from the title in the context and its second
    // from the period dates.
    ViewerContext ctx{kMonday, kMonday.addDays(6), kMonday, {}, dailyTitle(6), engine::Calendar::Christian};
    const ReportDocument doc = loadReportDocument(c, "rptDaily", ctx);
    EXPECT_EQ(doc.caption, "รายงานประจำวัน");
    EXPECT_EQ(doc.headerLines,
              (QStringList{"รายงานการทำงานประจำวัน", "ระหว่างวันที่  01/01/2024  ถึง  07/01/2024"}));
    EXPECT_EQ(dailyTitle(11), "รายงานสรุปการทำงานประจำวัน");
}

// Type 11 reads the day records instead of the punches, so the unsaved 04/01 still appears and
// 08/01, which lies after the period, does not. E13, a normal day with no IN time, is reported as
// late beyond the limit.
TEST_P(DailyReports, DailyWorkSummaryFromTheRecords)
{
    auto& c = conn();
    day(c, "E10", "2567/01/02", "ปกติ", {"08:00", "17:00"});
    day(c, "E10", "2567/01/03", "ปกติ", {"08:01", ""});
    day(c, "E10", "2567/01/04", "ปกติ", {"08:16", "17:00"}, "");  // listed although not saved
    day(c, "E10", "2567/01/05", "ลาพักร้อน", {});
    day(c, "E10", "2567/01/06", "", {"09:00", "12:00"});  // Saturday, a day off
    day(c, "E10", "2567/01/07", "", {});
    day(c, "E10", "2567/01/08", "ปกติ", {"08:00", "17:00"});  // after the period
    day(c, "E13", "2567/01/02", "ปกติ", {});                  // normal without an IN
    BuildRequest r = request(11, Tab::Department, {"ขาย"}, kMonday, 7);
    // The Buddhist calendar changes only how the dates are shown: 2024 appears as 2567.
    r.calendar = engine::Calendar::Buddhist;
    EXPECT_EQ(build(r), (QStringList{"สมศรี|02/01/2567|08:00|ปกติ", "|03/01/2567|08:01|สายในเวลา",
                                     "|04/01/2567|08:16|สายนอกเวลา", "|05/01/2567||ลาพักร้อน", "|06/01/2567|09:00|วันหยุด",
                                     "|07/01/2567||", "มานะ|02/01/2567||สายนอกเวลา"}));
    EXPECT_EQ(grid.cellColour(7, 1), kRowGreen);
}

// Type 12 reports one date for every employee, with times only where they exist and the status
// only for non-normal days.
TEST_P(DailyReports, WorkingTimeOfOneDay)
{
    auto& c = conn();
    day(c, "E10", "2567/01/03", "ขาดงาน", {});
    day(c, "E11", "2567/01/03", "ปกติ", {"08:00", "17:00"});
    day(c, "E11", "2567/01/04", "ปกติ", {"08:00", "17:00"});
    // Ten days in the period change nothing: the one day is the first.
    EXPECT_EQ(build(request(12, Tab::Department, {"ขาย"}, QDate(2024, 1, 3), 10)),
              (QStringList{"สมศรี|03/01/2024|||ขาดงาน", "สมชาย|03/01/2024|08:00|17:00|"}));
    ASSERT_TRUE(printReport(c, grid, {12, false, -1}).ok);
    EXPECT_EQ(tableRows(c, "SELECT rID, Name, sDate, sTimeIN1, sTimeOUT1, Comment FROM rptSumTimeIN_OUT ORDER BY rID"),
              (QStringList{"1|สมศรี|03/01/2024|||ขาดงาน", "2|สมชาย|03/01/2024|08:00|17:00|"}));
    // The header shows the context's third date, not the period.
    ViewerContext ctx{kMonday, kMonday, QDate(2024, 1, 3), {}, {}, engine::Calendar::Christian};
    EXPECT_EQ(loadReportDocument(c, "rptSumINOUT_NEW", ctx).headerLines, QStringList{"ประจำวันที่ 03/01/2024"});
    // A date with no day records gives no rows at all.
    EXPECT_TRUE(build(request(12, Tab::Department, {"ขาย"}, QDate(2024, 1, 9), 1)).isEmpty());
}

ATT_INSTANTIATE_DB_TEST(DailyReports);
