// The catalogue, the weekday and minute helpers, the year list and the holiday rows, and
// the document grid model.

#include "reports/ReportCatalogue.h"
#include "reports/ReportGrid.h"
#include "tests/reports/ReportsFixture.h"

#include <gtest/gtest.h>

using namespace att;
using namespace att::reports;

namespace {

// Collects the column keys in declaration order, so that a whole layout can be compared as one
// comma-joined string; an empty column list gives an empty list.
QStringList keysOf(const std::vector<ColumnDef>& cols)
{
    QStringList out;
    for (const ColumnDef& c : cols)
        out << c.key;
    return out;
}

}  // namespace

// Checks the size of the catalogue: 13 ordinary types and 2 special ones. For a sample of types it
// then checks the name, the input kind, the work table, the viewer and the column count.
TEST(ReportCatalogue, TypesInputsAndColumns)
{
    ASSERT_EQ(reportTypes().size(), 13u);
    ASSERT_EQ(specialReports().size(), 2u);
    struct Case {
        int type;
        const char* name;
        Input input;
        const char* table;
        const char* viewer;
        int columns;
    };
    const Case cases[] = {
        {0, "รายงานสรุปผลการทำงาน", Input::Period, "rptSumRecord", "rptSumReport", 21},
        {1, "รายงานข้อมูลพนักงาน", Input::None, "rptEmp", "rptEmployee", 5},
        {3, "รายงานวันหยุดประจำปี", Input::Year, "rptHoliday", "rptHoliday", 4},
        {6, "รายงานการทำงานประจำวัน", Input::Period, "rptTimeIN_OUT", "rptDaily", 4},
        {9, "รายงานการมาสายและขาดงานประจำวัน", Input::Period, "rptTimeIN_OUT1", "rptLoseLate", 6},
        {11, "รายงานสรุปการทำงานประจำวัน", Input::Period, "rptTimeIN_OUT", "rptDaily", 4},
        {12, "รายงานสรุปเวลาการทำงาน", Input::SingleDay, "rptSumTimeIN_OUT", "rptSumINOUT_NEW", 5},
    };
    // Each case must resolve to a type; the `<< c.type` tags any failure with the type number,
    // because the cases run in one loop.
    for (const Case& c : cases) {
        const ReportType* t = reportType(c.type);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->name, QString::fromUtf8(c.name)) << c.type;
        EXPECT_EQ(t->input, c.input) << c.type;
        EXPECT_EQ(t->workTable, c.table) << c.type;
        EXPECT_EQ(t->viewer, c.viewer) << c.type;
        EXPECT_EQ(int(t->columns.size()), c.columns) << c.type;
    }
    // reportType gives null outside the valid indices, so 13 (one past the last of the 13 types)
    // and -1 both find nothing.
    EXPECT_EQ(reportType(13), nullptr);
    EXPECT_EQ(reportType(-1), nullptr);

    // Type 0: rpt20 and rpt21 sit after rpt8, rpt5 is hidden.
    EXPECT_EQ(keysOf(reportType(0)->columns).join(','),
              "rpt1,rpt2,rpt3,rpt4,rpt5,rpt6,rpt7,rpt8,rpt20,rpt21,rpt9,rpt10,rpt11,rpt12,rpt13,rpt14,rpt15,"
              "rpt16,rpt17,rpt18,rpt19");
    // The hidden column has width 0 but keeps its header, so index 4 still lines up with key rpt5
    // in the list above.
    EXPECT_EQ(reportType(0)->columns[4].width, 0);
    EXPECT_EQ(reportType(0)->columns[4].header, "ชั่วโมงรวม");
    // Type 9 shows rpt5 and rpt6 first; type 2's fifth header begins with a blank.
    EXPECT_EQ(keysOf(reportType(9)->columns).join(','), "rpt5,rpt6,rpt1,rpt2,rpt3,rpt4");
    EXPECT_EQ(reportType(2)->columns[4].header, " ประมวลผล");
    // Special 1 has a trailing blank and no columns; special 0 nine columns.
    EXPECT_EQ(reportType(1, true)->name, "รายงานสรุปเวลาเข้าออกพนักงาน ");
    EXPECT_TRUE(reportType(1, true)->columns.empty());
    EXPECT_EQ(reportType(0, true)->columns.size(), 9u);
    // Eighteen columns are expected for the layout shown before any type is chosen.
    EXPECT_EQ(startupColumns().size(), 18u);
}

TEST(ReportCatalogue, WeekdaysMinutesAndDayCount)
{
    // 2024-01-07 is a Sunday, 2024-01-11 a Thursday.
    EXPECT_EQ(DayT(QDate(2024, 1, 7)), "อา.");
    EXPECT_EQ(DayT(QDate(2024, 1, 11)), "พฤ.");
    EXPECT_EQ(DayT(QDate(2024, 1, 13)), "ส.");
    EXPECT_EQ(findweek(QDate(2024, 1, 7)), "วันอาทิตย์");
    EXPECT_EQ(findweek(QDate(2024, 1, 11)), "วันพฤหัสบดี");

    // The time is converted to minutes as hours times 60 plus minutes, returned as text; for
    // example "08:30" gives 8*60+30 = "510". Empty or unparsable input gives "0".
    const std::pair<const char*, const char*> minutes[] = {
        {"08:30", "510"}, {"", "0"}, {"01:05", "65"}, {"00:00", "0"}, {"23:59", "1439"}, {"xx:yy", "0"},
    };
    for (const auto& [in, out] : minutes)
        EXPECT_EQ(CalMinHour(in), out) << in;

    // The count includes both ends, so 1 to 2 January gives 2 and a single day gives 1. An end
    // before the start gives 0 rather than a negative count. The 2024 case crosses 29 February.
    EXPECT_EQ(periodDayCount(QDate(2024, 1, 1), QDate(2024, 1, 2)), 2);
    EXPECT_EQ(periodDayCount(QDate(2024, 1, 1), QDate(2024, 1, 1)), 1);
    EXPECT_EQ(periodDayCount(QDate(2024, 1, 2), QDate(2024, 1, 1)), 0);
    EXPECT_EQ(periodDayCount(QDate(2024, 2, 28), QDate(2024, 3, 1)), 3);  // leap day
}

// For a reference date in 2026 the list runs from 2003 to 2027 (25 entries). The Buddhist list is
// the same years plus 543: 2003+543 = 2546 and 2027+543 = 2570.
TEST(ReportCatalogue, YearListRunsToNextYear)
{
    const QStringList ce = yearList(QDate(2026, 12, 14), engine::Calendar::Christian);
    EXPECT_EQ(ce.first(), "2003");
    EXPECT_EQ(ce.last(), "2027");
    const QStringList be = yearList(QDate(2026, 12, 14), engine::Calendar::Buddhist);
    EXPECT_EQ(be.first(), "2546");
    EXPECT_EQ(be.last(), "2570");
    EXPECT_EQ(ce.size(), be.size());

    // The title always shows the Buddhist year. A Christian "2007" becomes 2007+543 = 2550, while
    // a Buddhist "2550" is used as it stands; both give the same text, including the double space.
    EXPECT_EQ(holidayTitle("2007", engine::Calendar::Christian), "รายงานวันหยุดประจำปี พ.ศ.  2550");
    EXPECT_EQ(holidayTitle("2550", engine::Calendar::Buddhist), "รายงานวันหยุดประจำปี พ.ศ.  2550");
}

TEST(ReportGridModel, KeyedColumnsRowsAndColours)
{
    ReportGrid g;
    g.setColumns(reportType(4)->columns);
    EXPECT_EQ(g.columnCountOf(), 6);
    // Row numbers from addRow start at 1, and the setters and getters below take the same 1-based
    // numbers.
    const int r1 = g.addRow();
    const int r2 = g.addRow();
    EXPECT_EQ(r1, 1);
    EXPECT_EQ(r2, 2);
    // Cells are addressed by column key. Writing to an unknown key is ignored, and reading an
    // unknown key or a row past the end gives an empty string instead of failing.
    g.setValue(2, "rpt6", "x");
    g.setValue(2, "rpt99", "ignored");
    EXPECT_EQ(g.value(2, "rpt6"), "x");
    EXPECT_EQ(g.value(2, "rpt99"), "");
    EXPECT_EQ(g.value(3, "rpt6"), "");
    // A row colour applies to every cell of the row, including column 6, the last of type 4's six.
    // A row without a colour reports an invalid QColor.
    g.setRowColour(1, kRowGreen);
    EXPECT_EQ(g.cellColour(1, 6), kRowGreen);
    EXPECT_FALSE(g.cellColour(2, 1).isValid());
    EXPECT_EQ(alternateRowColour(1), QColor(242, 255, 242));
    EXPECT_EQ(alternateRowColour(2), QColor(255, 255, 244));

    // A new type's columns replace the old ones; the rows stay.
    g.setColumns(reportType(6)->columns);
    EXPECT_EQ(g.columnCountOf(), 4);
    EXPECT_EQ(g.rowCountOf(), 2);
    // Removing keys rpt1..rptN leaves a column of another name.
    g.addColumn({"other", "x", 10});
    // Before the removal there are the 4 keyed columns plus "other"; only "other" survives.
    g.removeAllColumns();
    EXPECT_EQ(g.columnCountOf(), 1);
    g.removeRowAt(1);
    EXPECT_EQ(g.rowCountOf(), 1);
    g.clear();
    EXPECT_EQ(g.rowCountOf(), 0);
}

// The fixture is parameterised, so each TEST_P on it runs once for every parameter the
// instantiation macro at the end supplies.
class HolidayYear : public test::DbTest {};

TEST_P(HolidayYear, RowsOfTheChosenYearInBothCalendars)
{
    // Holiday dates are stored as Buddhist-year keys in yyyy/MM/dd form.
    conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2550/12/05', 'วันพ่อ')");
    conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (2, '2550/01/01', 'วันขึ้นปีใหม่')");
    conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (3, '2551/01/01', 'ปีถัดไป')");
    // A key that only holds the year's digits elsewhere is not of that year.
    conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (4, '2549/2550', 'ผิดรูป')");

    // A Christian "2007" selects keys of 2550, sorted by date, so 1 January comes first although
    // it was inserted second. The rows are numbered from "1", and dates are shown as dd/MM/yyyy in
    // the requested calendar. The 2551 row and the malformed key are left out.
    const auto ce = holidaysOfYear(conn(), "2007", engine::Calendar::Christian);
    ASSERT_EQ(ce.size(), 2u);
    EXPECT_EQ(ce[0].number, "1");
    EXPECT_EQ(ce[0].date, "01/01/2007");
    EXPECT_EQ(ce[1].date, "05/12/2007");
    EXPECT_EQ(ce[1].name, "วันพ่อ");

    const auto be = holidaysOfYear(conn(), "2550", engine::Calendar::Buddhist);
    ASSERT_EQ(be.size(), 2u);
    EXPECT_EQ(be[1].date, "05/12/2550");
    // A year with no holidays and an empty year both yield no rows.
    EXPECT_TRUE(holidaysOfYear(conn(), "2003", engine::Calendar::Christian).empty());
    EXPECT_TRUE(holidaysOfYear(conn(), "", engine::Calendar::Christian).empty());
}

ATT_INSTANTIATE_DB_TEST(HolidayYear);
