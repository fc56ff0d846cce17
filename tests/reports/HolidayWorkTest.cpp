// Report type 7 (holiday work summary) on worked examples: the days off by the schedule,
// the worked days by the record's day status, their lateness against the day's own
// schedule row (a worked public holiday on a working weekday included), the rows across
// a year end, the work-table rows after printing and the viewer's header and PDF text.

#include "reports/CompanyHeader.h"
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

// Saturday 30 December 2023 to Tuesday 2 January 2024 (2566/12/30 .. 2567/01/02).
const QDate kSaturday{2023, 12, 30};

// A day record whose day status is a day off (as every run writes it for scheduled days
// off and holidays).
void offDay(db::Connection& c, const QString& human, const QString& key, const QStringList& times,
            const QString& processed = "1")
{
    test::storedDay(c, "wDravole", human, key, "ปกติ", times, processed);
    c.exec("UPDATE wDravole SET wDateStatus = ? WHERE HumanID = ? AND wDate = ?", {"วันหยุด", human, key});
}

}  // namespace

class HolidayWork : public test::ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        auto& c = conn();
        // P13 ยาม / บริการ: weekend days off whose rows carry the times a day-off shift is
        // judged against (09:00-12:00, late limit 09:30); working days 08:00-17:00 (08:15).
        test::position(c, "P13", "ยาม", "บริการ");
        for (int d = 0; d < 7; ++d) {
            const bool weekend = d == 0 || d == 6;
            test::schedule(c, "P13", test::kWeekdays[d], weekend ? test::kOff : test::kWork,
                           weekend ? QStringList{"09:00:00", "12:00:00"} : QStringList{"08:00:00", "17:00:00"},
                           weekend ? "09:30:00" : "08:15:00");
        }
        test::employee(c, "E20", "ปรีชา", "Preecha", "P13");
        test::employee(c, "E21", "วิไล", "Wilai", "P13");
    }
};

TEST_P(HolidayWork, DaysOffByTheScheduleWorkedDaysByTheRecord)
{
    auto& c = conn();
    offDay(c, "E20", "2566/12/30", {"09:20", "12:00"});  // Saturday: late within the grace
    offDay(c, "E20", "2566/12/31", {"09:00", "11:00"});  // Sunday: left early
    // New Year's Day, a Monday: a worked public holiday judged against Monday's own row
    // (08:20 is beyond 08:15), not against Sunday's times (where it would not be late).
    offDay(c, "E20", "2567/01/01", {"08:20", "17:00"});
    test::saved(c, "E20", "2567/01/02", "ปกติ", {"08:30", "17:00"});  // a working day: not counted
    offDay(c, "E21", "2566/12/30", {"09:00", ""});        // one time only: not worked
    offDay(c, "E21", "2566/12/31", {"09:00", "12:00"}, "");  // not saved: not read

    const QStringList expected{"ยาม|ปรีชา|2|3|1|1|1|", "ยาม|วิไล|2|0|0|0|0|"};
    EXPECT_EQ(build(request(7, Tab::Department, {"บริการ"}, kSaturday, 4)), expected);
    EXPECT_EQ(grid.cellColour(1, 8), kRowGreen);
    EXPECT_EQ(grid.cellColour(2, 1), kRowCream);
    // The same on the other tabs, and in the other calendar.
    BuildRequest byPosition = request(7, Tab::Position, {"ยาม"}, kSaturday, 4);
    byPosition.calendar = engine::Calendar::Buddhist;
    EXPECT_EQ(build(byPosition), expected);
    EXPECT_EQ(build(request(7, Tab::Employee, {"วิไล", "ปรีชา"}, kSaturday, 4)),
              (QStringList{"ยาม|วิไล|2|0|0|0|0|", "ยาม|ปรีชา|2|3|1|1|1|"}));

    // The holiday alone, with no day off met before it in the build: still Monday's row.
    EXPECT_EQ(build(request(7, Tab::Employee, {"ปรีชา"}, QDate(2024, 1, 1), 1)), QStringList{"ยาม|ปรีชา|0|1|0|1|0|"});
    // No day in the period: a row of zeros for everyone.
    EXPECT_EQ(build(request(7, Tab::Department, {"บริการ"}, kSaturday, 0)),
              (QStringList{"ยาม|ปรีชา|0|0|0|0|0|", "ยาม|วิไล|0|0|0|0|0|"}));
}

TEST_P(HolidayWork, AHolidayOnADayOffCountsOnceAndPrintsTheRowNumber)
{
    auto& c = conn();
    // สมศรี (P10) works Saturday 6 January, a holiday on a day off whose row has no times:
    // times that cannot be read make the late test hold.
    offDay(c, "E10", "2567/01/06", {"09:00", "12:00"});
    offDay(c, "E13", "2567/01/01", {"08:00", "16:00"});  // Monday holiday: left early
    EXPECT_EQ(build(request(7, Tab::Department, {"ขาย"}, QDate(2024, 1, 1), 7)),
              (QStringList{"พนักงานขาย|สมศรี|2|1|1|0|0|", "หัวหน้า|สมชาย|0|0|0|0|0|", "พนักงานขาย|มานะ|2|1|0|0|1|"}));
    EXPECT_EQ(grid.cellColour(3, 1), kRowGreen);

    // Printing writes the grid row number (type 0 writes "1") and leaves the other counts.
    conn().exec("INSERT INTO rptSumRecord (rID, rName) VALUES (9, 'an earlier report')");
    const PrintResult printed = printReport(c, grid, {7, false, -1});
    ASSERT_TRUE(printed.ok) << printed.failure.toStdString();
    EXPECT_EQ(printed.viewer, "rptSumWorkHoliday");
    EXPECT_EQ(tableRows(c, "SELECT rID, rDep_Pos, rName, rHoliday, rUsual, rLateIn, rLateOver, rLateOut, rTotalDate, "
                           "rLose FROM rptSumRecord ORDER BY rID"),
              (QStringList{"1|พนักงานขาย|สมศรี|2|1|1|0|0||", "2|หัวหน้า|สมชาย|0|0|0|0|0||",
                           "3|พนักงานขาย|มานะ|2|1|0|0|1||"}));

    test::storeCompanyHeader(c, {"บริษัท ทดสอบ จำกัด", "1 ถนนสีลม", "02-111-2222"});
    ViewerContext ctx{QDate(2024, 1, 1), QDate(2024, 1, 7), {}, {}, {}, engine::Calendar::Buddhist};
    const ReportDocument doc = loadReportDocument(c, "rptSumWorkHoliday", ctx);
    EXPECT_EQ(doc.caption, "รายงานสรุปการทำงานในวันหยุด");
    EXPECT_EQ(doc.companyAddressLine, "1 ถนนสีลม\nโทร 02-111-2222");
    EXPECT_EQ(doc.headerLines, QStringList{"ระหว่างวันที่  01/01/2567  ถึง  07/01/2567"});
    ASSERT_EQ(doc.rows.size(), 3u);
    EXPECT_EQ(doc.rows[2].join('|'), "พนักงานขาย|มานะ|2|1|0|0|1");

    const QString pdf = testDb().dir() + "/holidaywork.pdf";
    ASSERT_TRUE(writeReportPdf(doc, pdf).ok);
    const QString text = test::pdfText(pdf);
    for (const QString& s : {QString("บริษัท ทดสอบ จำกัด"), QString("รายงานสรุปการทำงานในวันหยุด"),
                             QString("ระหว่างวันที่ 01/01/2567 ถึง 07/01/2567"), QString("มาสายนอกเวลา"),
                             QString("พนักงานขาย มานะ 2 1 0 0 1")})
        EXPECT_TRUE(text.contains(test::foldThai(s))) << s.toStdString() << "\n" << text.toStdString();
}

ATT_INSTANTIATE_DB_TEST(HolidayWork);
