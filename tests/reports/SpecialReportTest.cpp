// The special reports: special 0 lists the processing runs' day records (wDravoleEmp) with
// the short weekday and the day key's own year, across a year end and in both calendars;
// printing creates its work table once when missing and fills it without nulls; special 1
// adds no row, copies nothing and opens no viewer; the viewer shows the period only.

#include "reports/CompanyHeader.h"
#include "reports/ReportBuilder.h"
#include "reports/ReportDocument.h"
#include "reports/ReportPrint.h"
#include "tests/reports/ReportsFixture.h"

#include <gtest/gtest.h>

using namespace att;
using namespace att::reports;
using test::tableRows;

namespace {

// Sunday 31 December 2023 to Tuesday 2 January 2024.
const QDate kSunday{2023, 12, 31};

// A day record of the processing runs, times "hh:mm:ss".
void runDay(db::Connection& c, const QString& human, const QString& key, const QStringList& times)
{
    test::storedDay(c, "wDravoleEmp", human, key, "ปกติ", times, "");
}

BuildRequest special(int number, Tab tab, const QStringList& items, QDate first, int days,
                     engine::Calendar calendar = engine::Calendar::Christian)
{
    BuildRequest r = test::request(-1, tab, items, first, days);
    r.special = true;
    r.specialType = number;
    r.calendar = calendar;
    return r;
}

const QString kSpecialColumns = "Name, tDate, sDate, sTimeIN1, sTimeOUT1, sTimeIN2, sTimeOUT2, sTimeIN3, sTimeOUT3";

}  // namespace

class SpecialReport : public test::ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        auto& c = conn();
        runDay(c, "E10", "2566/12/31", {"08:02:41", "17:05:09"});
        runDay(c, "E10", "2567/01/01", {"08:00:00", "12:00:00", "13:00:00", "17:00:00", "18:00:00", "20:30:00"});
        runDay(c, "E10", " 2567/01/02", {"07:00:00", "16:00:00"});  // not the day key of 2 January
        runDay(c, "E10", "2567/01/03", {"08:00:00", "17:00:00"});   // after the period
        runDay(c, "E12", "2567/01/02", {"07:55:00", ""});
        test::saved(c, "E13", "2567/01/01", "ปกติ", {"08:00", "17:00"});  // a saved record is not read
        grid.setColumns(reportType(0, true)->columns);
    }
};

TEST_P(SpecialReport, RunDaysWithTheWeekdayAndTheDayKeysYear)
{
    // Both สมศรี (E10 and E12) form one block; the year stays Buddhist in either calendar.
    const QStringList expected{"สมศรี|อา.|31/12/2566|08:02|17:05||||", "|จ.|01/01/2567|08:00|12:00|13:00|17:00|18:00|20:30",
                               "|อ.|02/01/2567|07:55|||||"};
    EXPECT_EQ(build(special(0, Tab::Employee, {"สมศรี"}, kSunday, 3)), expected);
    EXPECT_EQ(grid.cellColour(1, 9), kRowGreen);
    EXPECT_EQ(grid.cellColour(2, 1), kRowCream);
    EXPECT_EQ(grid.cellColour(3, 1), kRowCream);
    EXPECT_EQ(build(special(0, Tab::Employee, {"สมศรี"}, kSunday, 3, engine::Calendar::Buddhist)), expected);

    // The department tab: สมชาย and มานะ have no run days; the first listed day carries the
    // name even when it is not the first day of the period.
    EXPECT_EQ(build(special(0, Tab::Department, {"ขาย"}, QDate(2024, 1, 1), 2)),
              QStringList{"สมศรี|จ.|01/01/2567|08:00|12:00|13:00|17:00|18:00|20:30"});

    // Special 1, or no special report chosen: no rows and no failure.
    EXPECT_TRUE(build(special(1, Tab::Department, {"ขาย"}, kSunday, 3)).isEmpty());
    EXPECT_TRUE(build(special(-1, Tab::Department, {"ขาย"}, kSunday, 3)).isEmpty());
}

TEST_P(SpecialReport, PrintingCreatesTheTableOnceAndSpecialOneCopiesNothing)
{
    auto& c = conn();
    c.exec("DROP TABLE rptRewTimeIN_OUT");  // a database made before it
    // Special 1 makes the table but adds no row and names no viewer.
    PrintResult r = printReport(c, grid, {-1, true, 1});
    ASSERT_TRUE(r.ok) << r.failure.toStdString();
    EXPECT_TRUE(r.viewer.isEmpty());
    EXPECT_TRUE(c.tableExists("rptRewTimeIN_OUT"));
    EXPECT_TRUE(tableRows(c, "SELECT Name FROM rptRewTimeIN_OUT").isEmpty());
    if (c.dialect() == db::Dialect::MariaDB) {
        EXPECT_EQ(c.scalar("SELECT TABLE_COLLATION FROM information_schema.tables WHERE table_schema = DATABASE() "
                           "AND table_name = 'rptRewTimeIN_OUT'")
                      .toString(),
                  c.scalar("SELECT TABLE_COLLATION FROM information_schema.tables WHERE table_schema = DATABASE() "
                           "AND table_name = 'rptTimeIN_OUT'")
                      .toString());
    }

    build(special(0, Tab::Employee, {"สมศรี"}, kSunday, 3));
    const QStringList rows{"สมศรี|อา.|31/12/2566|08:02|17:05||||", "สมศรี|จ.|01/01/2567|08:00|12:00|13:00|17:00|18:00|20:30",
                           "สมศรี|อ.|02/01/2567|07:55|||||"};
    for (int round = 0; round < 2; ++round) {
        r = printReport(c, grid, {-1, true, 0});
        ASSERT_TRUE(r.ok) << r.failure.toStdString();
        EXPECT_EQ(r.viewer, "rptRewTime_IN_OUT");
        EXPECT_EQ(r.rows, 3);
        EXPECT_EQ(tableRows(c, "SELECT " + kSpecialColumns + " FROM rptRewTimeIN_OUT ORDER BY sDate"),
                  (QStringList{rows[1], rows[2], rows[0]}));
    }
    // Special 1 leaves the rows of the last special 0 print.
    ASSERT_TRUE(printReport(c, grid, {-1, true, 1}).ok);
    EXPECT_EQ(tableRows(c, "SELECT Name FROM rptRewTimeIN_OUT").size(), 3);

    // Whatever the grid holds goes in: an empty first name as an empty text (the name
    // columns refuse null) and a name of 254 characters whole.
    const QString longName = QString("สมศรี").repeated(50) + "ทดสอ";
    ASSERT_EQ(longName.size(), 254);
    ReportGrid hand;
    hand.setColumns(reportType(0, true)->columns);
    hand.addRow();
    hand.setValue(1, "rpt2", "จ.");
    hand.addRow();
    hand.setValue(2, "rpt1", longName);
    r = printReport(c, hand, {-1, true, 0});
    ASSERT_TRUE(r.ok) << r.failure.toStdString();
    EXPECT_EQ(tableRows(c, "SELECT " + kSpecialColumns + " FROM rptRewTimeIN_OUT ORDER BY tDate"),
              (QStringList{longName + "||||||||", "|จ.|||||||"}));
}

TEST_P(SpecialReport, TheViewerShowsThePeriodOnly)
{
    auto& c = conn();
    test::storeCompanyHeader(c, {"บริษัท ทดสอบ จำกัด", "1 ถนนสีลม", "02-111-2222"});
    build(special(0, Tab::Employee, {"สมศรี"}, kSunday, 3));
    ASSERT_TRUE(printReport(c, grid, {-1, true, 0}).ok);
    ViewerContext ctx{kSunday, kSunday.addDays(2), {}, {}, {}, engine::Calendar::Christian};
    const ReportDocument doc = loadReportDocument(c, "rptRewTime_IN_OUT", ctx);
    EXPECT_EQ(doc.caption, "แสดงเวลาเข้าออก");
    EXPECT_FALSE(doc.company.has_value());
    EXPECT_EQ(doc.headerLines, QStringList{"ระหว่างวันที่  31/12/2023  ถึง  02/01/2024"});
    ASSERT_EQ(doc.rows.size(), 3u);

    const QString pdf = testDb().dir() + "/special.pdf";
    ASSERT_TRUE(writeReportPdf(doc, pdf).ok);
    const QString text = test::pdfText(pdf);
    for (const QString& s : {QString("แสดงเวลาเข้าออก"), QString("ระหว่างวันที่ 31/12/2023 ถึง 02/01/2024"),
                             QString("สมศรี อา. 31/12/2566 08:02 17:05"), QString("เวลาออก3")})
        EXPECT_TRUE(text.contains(test::foldThai(s))) << s.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(test::foldThai("บริษัท ทดสอบ จำกัด")));
}

ATT_INSTANTIATE_DB_TEST(SpecialReport);
