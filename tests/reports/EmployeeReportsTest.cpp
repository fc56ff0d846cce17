// Report types 1 (employee data) and 2 (employee in and out times): rows, colours and the
// work-table rows after printing.

#include "reports/ReportBuilder.h"
#include "reports/ReportDocument.h"
#include "reports/ReportPrint.h"
#include "tests/reports/ReportsFixture.h"

#include <gtest/gtest.h>

using namespace att;
using namespace att::reports;
using test::request;

// The helper returns a query's rows as pipe-joined strings, in the same form as build() returns
// grid rows.
class EmployeeReports : public test::ReportTest {
protected:
    QStringList table(const QString& sql) { return test::tableRows(conn(), sql); }
};

// Type 1 ignores the period: zero days and 31 days give the same three rows.
TEST_P(EmployeeReports, EmployeeDataWithoutDays)
{
    const QStringList rows = {"E10|สมศรี|พนักงานขาย|ขาย|", "E11|สมชาย|หัวหน้า|ขาย|", "E13|มานะ|พนักงานขาย|ขาย|"};
    EXPECT_EQ(build(request(1, Tab::Department, {"ขาย"}, QDate(2024, 1, 1), 0)), rows);
    EXPECT_EQ(build(request(1, Tab::Department, {"ขาย"}, QDate(2024, 1, 1), 31)), rows);
    EXPECT_EQ(grid.cellColour(2, 5), kRowCream);
    // Namesakes checked twice each get two rows.
    EXPECT_EQ(build(request(1, Tab::Employee, {"สมศรี", "สมศรี"}, QDate(2024, 1, 1), 0)).size(), 4);
    EXPECT_TRUE(build(request(1, Tab::Department, {"ไม่มี"}, QDate(2024, 1, 1), 0)).isEmpty());

    build(request(1, Tab::Department, {"ขาย"}, QDate(2024, 1, 1), 0));
    // The failure text is printed if the print does not succeed. On success the viewer is
    // rptEmployee, and rptEmp holds exactly the grid rows.
    const PrintResult p = printReport(conn(), grid, {1, false, -1});
    ASSERT_TRUE(p.ok) << p.failure.toStdString();
    EXPECT_EQ(p.viewer, "rptEmployee");
    EXPECT_EQ(table("SELECT rHumanID, rName, rPos, rDep, rComm FROM rptEmp ORDER BY rHumanID"), rows);
    // With a default context the viewer has no period, so it shows no header lines.
    const ReportDocument doc = loadReportDocument(conn(), "rptEmployee", ViewerContext{});
    EXPECT_TRUE(doc.headerLines.isEmpty());  // no period
    EXPECT_EQ(doc.rows.size(), 3u);
}

// A report takes the employees of its items as stored: on a server's tables that compare
// without trailing spaces or case (made before the suite), "สมชาย " and the department
// "ขาย " are others, and so are the punches of "e11" beside E11's.
TEST_P(EmployeeReports, TheEmployeesOfAnItemAreThoseOfItsTextAsStored)
{
    auto& c = conn();
    // Only on MariaDB are the tables converted to a collation that ignores case and trailing
    // spaces. The matches below can therefore only hold if the report compares text exactly as
    // stored.
    if (c.dialect() == db::Dialect::MariaDB)
        for (const char* table : {"Employee", "nPosition", "tblTransaction"})
            c.exec(QString("ALTER TABLE %1 CONVERT TO CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(table));
    test::position(c, "P13", "หัวหน้า", "ขาย ");
    test::employee(c, "E14", "สมชาย ", "Somchai 2", "P13");
    test::punch(c, "T1", "E11", "2567/01/02 08:00:00", "IN");
    test::punch(c, "T1", "E14", "2567/01/02 09:00:00", "IN");
    test::punch(c, "T1", "e11", "2567/01/02 10:00:00", "IN");
    const struct {
        Tab tab;
        QString item;
        bool codes;
        QStringList rows;
    } cases[] = {
        {Tab::Employee, "สมชาย", false, {"สมชาย|02/01/2567|08:00:00|IN||"}},
        {Tab::Employee, "สมชาย ", false, {"สมชาย |02/01/2567|09:00:00|IN||"}},
        {Tab::Employee, "E11", true, {"สมชาย|02/01/2567|08:00:00|IN||"}},
        {Tab::Department, "ขาย ", false, {"สมชาย |02/01/2567|09:00:00|IN||"}},
    };
    for (const auto& k : cases) {
        // The item is traced in brackets so that a trailing space is visible in the failure
        // output.
        SCOPED_TRACE("[" + k.item.toStdString() + "]");
        BuildRequest r = request(2, k.tab, {k.item}, QDate(2024, 1, 1), 7);
        r.itemsAreCodes = k.codes;
        r.calendar = engine::Calendar::Buddhist;
        EXPECT_EQ(build(r), k.rows);
    }
}

// Type 2 lists every punch in the period in time order, IN before OUT when the stamps are equal.
// The namesake E12's punches follow after E10's.
TEST_P(EmployeeReports, InAndOutTimesOfEveryPunch)
{
    auto& c = conn();
    test::punch(c, "T1", "E10", "2567/01/02 17:00:00", "OUT");
    test::punch(c, "T1", "E10", "2567/01/02 08:00:00", "IN");
    test::punch(c, "T1", "E10", "2567/01/03 08:00:00", "OUT");
    test::punch(c, "T1", "E10", "2567/01/03 08:00:00", "IN");  // same stamp: IN first
    test::punch(c, "T1", "E10", "2567/01/08 08:00:00", "IN");  // after the period
    test::punch(c, "T1", "E12", "2567/01/02 09:00:00", "IN");
    BuildRequest r = request(2, Tab::Employee, {"สมศรี"}, QDate(2024, 1, 1), 7);
    r.calendar = engine::Calendar::Buddhist;
    EXPECT_EQ(build(r), (QStringList{"สมศรี|02/01/2567|08:00:00|IN||", "|02/01/2567|17:00:00|OUT||",
                                     "|03/01/2567|08:00:00|IN||", "|03/01/2567|08:00:00|OUT||",
                                     "|02/01/2567|09:00:00|IN||"}));
    EXPECT_EQ(grid.cellColour(1, 6), kRowGreen);
    EXPECT_EQ(grid.cellColour(2, 1), kRowCream);
    EXPECT_EQ(grid.cellColour(5, 1), kRowCream);  // the namesake follows without a name

    // Printing writes the employee name into every work-table row, including rows that show it
    // blank in the grid.
    ASSERT_TRUE(printReport(c, grid, {2, false, -1}).ok);
    EXPECT_EQ(table("SELECT rID, rEmpName, rDate, rIN_OUT, rProcess FROM rptTimeIN_OUT ORDER BY rID"),
              (QStringList{"1|สมศรี|02/01/2567|08:00:00|IN", "2|สมศรี|02/01/2567|17:00:00|OUT",
                           "3|สมศรี|03/01/2567|08:00:00|IN", "4|สมศรี|03/01/2567|08:00:00|OUT",
                           "5|สมศรี|02/01/2567|09:00:00|IN"}));
    // An employee with no punches in the period produces no rows, not even a heading.
    EXPECT_TRUE(build(request(2, Tab::Employee, {"มานะ"}, QDate(2024, 1, 1), 7)).isEmpty());
}

ATT_INSTANTIATE_DB_TEST(EmployeeReports);
