// Report types 4 (late arrival and early leave), 8 (overtime), 9 (daily late and absence)
// and 10 (lateness in minutes) on worked examples: their rows and colours on the tabs and
// in both calendars, the work-table rows after printing and the viewers' headers.

#include "reports/ReportBuilder.h"
#include "reports/ReportDocument.h"
#include "reports/ReportPrint.h"
#include "tests/reports/ReportsFixture.h"

#include <gtest/gtest.h>

using namespace att;
using namespace att::reports;
using test::tableRows;
using test::request;
using test::saved;

namespace {

const QDate kMonday{2024, 1, 1};

}  // namespace

class LateReports : public test::ReportTest {
protected:
    PrintResult print(int type)
    {
        const PrintResult r = printReport(conn(), grid, {type, false, -1});
        EXPECT_TRUE(r.ok) << r.failure.toStdString();
        return r;
    }
};

TEST_P(LateReports, LateArrivalAndEarlyLeave)
{
    auto& c = conn();
    saved(c, "E10", "2567/01/02", "ปกติ", {"08:10", "17:00"});       // late within the grace
    saved(c, "E10", "2567/01/03", "ปกติ", {"08:20", "16:30"});       // beyond the grace, early
    saved(c, "E10", "2567/01/04", "ปกติ", {"08:00", ""});            // no OUT: early, no time shown
    saved(c, "E10", "2567/01/05", "ลาพักร้อน", {"08:30", "17:00"});  // judged on the employee tab only
    saved(c, "E10", "2567/01/07", "ปกติ", {"09:00", "10:00"});       // a day off: never judged
    saved(c, "E11", "2567/01/06", "ปกติ", {"09:00", "17:00"});       // no Saturday row: Friday's times
    saved(c, "E12", "2567/01/02", "ปกติ", {"08:20", "17:00"});

    EXPECT_EQ(build(request(4, Tab::Department, {"ขาย"}, kMonday, 7)),
              (QStringList{"สมศรี|02/01/2024|08:10|||", "|03/01/2024||08:20|16:30|", "|04/01/2024||||",
                           "สมชาย|06/01/2024||09:00||"}));
    EXPECT_FALSE(grid.cellColour(1, 1).isValid());  // no colours of its own

    // The employee tab judges any status; a second employee of the same name continues
    // the block without a name. The Buddhist calendar shows its years.
    BuildRequest r = request(4, Tab::Employee, {"สมศรี"}, kMonday, 7);
    r.calendar = engine::Calendar::Buddhist;
    EXPECT_EQ(build(r), (QStringList{"สมศรี|02/01/2567|08:10|||", "|03/01/2567||08:20|16:30|", "|04/01/2567||||",
                                     "|05/01/2567||08:30||", "|02/01/2567||08:20||"}));

    // Printing carries the name into every row.
    print(4);
    EXPECT_EQ(tableRows(c, "SELECT rID, Late_Emp, Late_Date, Late_IN, Late_Over, Late_OUT, Late_Comm FROM rptLateIN_OUT "
                           "ORDER BY rID"),
              (QStringList{"1|สมศรี|02/01/2567|08:10|||", "2|สมศรี|03/01/2567||08:20|16:30|",
                           "3|สมศรี|04/01/2567||||", "4|สมศรี|05/01/2567||08:30||", "5|สมศรี|02/01/2567||08:20||"}));
    ViewerContext ctx{kMonday, kMonday.addDays(6), kMonday, {}, {}, engine::Calendar::Buddhist};
    const ReportDocument doc = loadReportDocument(c, "rptLateIn_Out", ctx);
    EXPECT_EQ(doc.caption, "รายงานแสดงเวลาเข้าเวลาออก");
    EXPECT_EQ(doc.headerLines, QStringList{"ระหว่างวันที่  01/01/2567  ถึง  07/01/2567"});
    EXPECT_EQ(doc.rows.size(), 5u);
}

TEST_P(LateReports, OvertimeWithItsRunningTotal)
{
    auto& c = conn();
    saved(c, "E10", "2567/01/05", "ปกติ", {"08:00", "17:00"}, "01:45");
    saved(c, "E10", "2567/01/07", "ปกติ", {"09:00", "12:00"}, "02:30");
    saved(c, "E11", "2567/01/02", "ปกติ", {}, "10:00");
    saved(c, "E11", "2567/01/03", "ปกติ", {}, "15:30");
    saved(c, "E11", "2567/01/04", "ปกติ", {}, "00:00");  // listed: only an empty total is left out
    saved(c, "E11", "2567/01/05", "ปกติ", {}, "");
    EXPECT_EQ(build(request(8, Tab::Department, {"ขาย"}, kMonday, 7)),
              (QStringList{"พนักงานขาย|สมศรี|05/01/2024|01:45", "พนักงานขาย|สมศรี|07/01/2024|02:30",
                           "หัวหน้า|สมชาย|02/01/2024|10:00", "หัวหน้า|สมชาย|03/01/2024|15:30",
                           "หัวหน้า|สมชาย|04/01/2024|00:00"}));
    EXPECT_EQ(grid.cellColour(1, 4), kRowGreen);
    EXPECT_EQ(grid.cellColour(4, 1), kRowCream);
    EXPECT_EQ(grid.cellColour(5, 1), kRowGreen);

    // The total restarts with each employee and does not wrap at 24 hours.
    EXPECT_EQ(print(8).viewer, "rptOT");
    EXPECT_EQ(tableRows(c, "SELECT rID, rComm, rEmpName, rDate, rIN_OUT, rProcess FROM rptTimeIN_OUT ORDER BY rID"),
              (QStringList{"1|พนักงานขาย|สมศรี|05/01/2024|01:45|01:45", "2|พนักงานขาย|สมศรี|07/01/2024|02:30|04:15",
                           "3|หัวหน้า|สมชาย|02/01/2024|10:00|10:00", "4|หัวหน้า|สมชาย|03/01/2024|15:30|25:30",
                           "5|หัวหน้า|สมชาย|04/01/2024|00:00|25:30"}));
}

TEST_P(LateReports, DailyLateAndAbsenceFromThePunches)
{
    auto& c = conn();
    test::punch(c, "T1", "E10", "2567/01/02 08:00:00", "IN");
    test::punch(c, "T1", "E10", "2567/01/03 08:00:01", "IN");
    test::punch(c, "T1", "E10", " 2567/01/03 07:00:00", "IN");  // not a stamp of that day
    test::punch(c, "T1", "E10", "2567/01/04 08:15:00", "IN");
    test::punch(c, "T1", "E10", "2567/01/05 17:00:00", "IN");
    test::punch(c, "T1", "E10", "2567/01/05 08:15:01", "OUT");  // the earliest punch, an OUT
    test::punch(c, "T1", "E10", "2567/01/07 09:00:00", "IN");   // Sunday: no usable schedule
    BuildRequest r = request(9, Tab::Employee, {"E10"}, kMonday, 7);
    r.itemsAreCodes = true;
    // Display order: rpt5 rpt6 rpt1 rpt2 rpt3 rpt4.
    EXPECT_EQ(build(r), (QStringList{"ขาย|พนักงานขาย|สมศรี|||", "|||01/01/2024||ขาดงาน",
                                     "|||03/01/2024|08:00|สายในเวลา", "|||04/01/2024|08:15|สายในเวลา",
                                     "|||05/01/2024|08:15|สายนอกเวลา", "|||06/01/2024||ขาดงาน",
                                     "|||07/01/2024|09:00|สายนอกเวลา"}));

    // The heading rows are not copied, their name is carried.
    EXPECT_EQ(print(9).viewer, "rptLoseLate");
    EXPECT_EQ(tableRows(c, "SELECT rID, rEmpName, rDate, rIN_OUT, rComm FROM rptTimeIN_OUT1 ORDER BY rID"),
              (QStringList{"2|สมศรี|01/01/2024||ขาดงาน", "3|สมศรี|03/01/2024|08:00|สายในเวลา",
                           "4|สมศรี|04/01/2024|08:15|สายในเวลา", "5|สมศรี|05/01/2024|08:15|สายนอกเวลา",
                           "6|สมศรี|06/01/2024||ขาดงาน", "7|สมศรี|07/01/2024|09:00|สายนอกเวลา"}));
    const ReportDocument doc = loadReportDocument(c, "rptLoseLate", ViewerContext{});
    EXPECT_EQ(doc.headerLines, (QStringList{"มาสาย  4  ครั้ง", "ขาดงาน  2  ครั้ง", "รวม  6  ครั้ง"}));

    // An employee without punches: the heading and every day absent.
    EXPECT_EQ(build(request(9, Tab::Employee, {"มานะ"}, kMonday, 2)),
              (QStringList{"ขาย|พนักงานขาย|มานะ|||", "|||01/01/2024||ขาดงาน", "|||02/01/2024||ขาดงาน"}));
}

TEST_P(LateReports, LatenessInMinutes)
{
    auto& c = conn();
    saved(c, "E10", "2567/01/02", "ปกติ", {"08:20", "17:00"});  // 20 minutes
    saved(c, "E10", "2567/01/03", "ปกติ", {"08:15", "17:00"});  // within the limit: no row
    saved(c, "E10", "2567/01/04", "ปกติ", {"08:35", "17:00"});  // 35 minutes
    // E11, two periods with a grace of 10 minutes: slot 2 is late after 13:10.
    saved(c, "E11", "2567/01/02", "ปกติ", {"08:05", "12:00", "13:15", "17:00"});
    saved(c, "E11", "2567/01/03", "ปกติ", {"08:00", "12:00", "13:05", "17:00"});
    test::storedDay(c, "wDravole", "E13", "2567/01/02", "ปกติ", {"09:00", "17:00"}, "0");  // not saved: not read
    EXPECT_EQ(build(request(10, Tab::Department, {"ขาย"}, kMonday, 7)),
              (QStringList{"E10|สมศรี|02/01/2024|20|0|0|20", "||04/01/2024|35|0|0|35", "||----รวม-----|55|0|0|55",
                           "E11|สมชาย|02/01/2024|0|15|0|15", "||----รวม-----|0|15|0|15"}));
    EXPECT_EQ(grid.cellColour(1, 7), kRowGreen);
    EXPECT_EQ(grid.cellColour(2, 1), kRowCream);
    EXPECT_EQ(grid.cellColour(3, 1), kRowCream);  // the totals take the last day's colour
    EXPECT_EQ(grid.cellColour(5, 1), kRowGreen);

    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(print(10).viewer, "rptLateTimeMin");
        EXPECT_EQ(tableRows(c, "SELECT rID, HumanID, rEmpName, rDate, rLate1, rLate2, rLate3, rSumLate FROM "
                               "rptTimeIN_OUT ORDER BY rID"),
                  (QStringList{"1|E10|สมศรี|02/01/2024|20|0|0|20", "2|E10|สมศรี|04/01/2024|35|0|0|35",
                               "3|E10|สมศรี|----รวม-----|55|0|0|55", "4|E11|สมชาย|02/01/2024|0|15|0|15",
                               "5|E11|สมชาย|----รวม-----|0|15|0|15"}));
    }
    const QString pdf = testDb().dir() + "/late.pdf";
    ViewerContext ctx{kMonday, kMonday.addDays(6), kMonday, {}, {}, engine::Calendar::Christian};
    ASSERT_TRUE(writeReportPdf(loadReportDocument(c, "rptLateTimeMin", ctx), pdf).ok);
    const QString text = test::pdfText(pdf);
    for (const QString& s : {QString("รายงานสรุปมาสายเป็นนาที"), QString("ระหว่างวันที่ 01/01/2024 ถึง 07/01/2024"),
                             QString("E10 สมศรี 02/01/2024 20 0 0 20"), QString("----รวม----- 55 0 0 55")})
        EXPECT_TRUE(text.contains(test::foldThai(s))) << s.toStdString();
}

// A database made before the lateness columns: printing type 10 changes no table (that
// would wait for every transaction on it); it says what is missing and what to run, in
// Thai for a window and in English for the tool, and writes nothing.
TEST_P(LateReports, TypeTenOnADatabaseWithoutItsColumnsSaysWhatToRunAndWritesNothing)
{
    auto& c = conn();
    for (const char* column : {"HumanID", "rLate1", "rLate2", "rLate3", "rSumLate"})
        c.exec(QString("ALTER TABLE rptTimeIN_OUT DROP COLUMN %1").arg(column));
    c.exec("INSERT INTO rptTimeIN_OUT (rID, rEmpName) VALUES (9, 'an earlier report')");
    grid.setColumns(reportType(10)->columns);
    grid.addRow();
    grid.setValue(1, "rpt1", "E10");
    for (const bool window : {true, false}) {
        const PrintResult r = printReport(c, grid, {10, false, -1},
                                          window ? std::function<QString(const db::DbError&)>(
                                                       [](const db::DbError& e) { return e.text(); })
                                                 : nullptr);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.failure.contains("rptTimeIN_OUT.rLate1")) << r.failure.toStdString();
        EXPECT_TRUE(r.failure.contains("attdb init")) << r.failure.toStdString();
        EXPECT_EQ(r.failure.contains("ฐานข้อมูลนี้ยังไม่มี"), window) << r.failure.toStdString();
    }
    EXPECT_FALSE(c.columnExists("rptTimeIN_OUT", "rLate1"));
    EXPECT_EQ(tableRows(c, "SELECT rEmpName FROM rptTimeIN_OUT"), QStringList{"an earlier report"});
}

ATT_INSTANTIATE_DB_TEST(LateReports);
