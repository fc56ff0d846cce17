#pragma once
// The report row builder: for the checked items of a tab it selects the employees, walks
// the days of the period for each and writes the chosen type's rows into the document
// grid. The frame (employee choice, day loop and its day keys, the standard lookups of a
// day, writing rows, time sums, half days) is shared by every type; each type's
// computation adds its counts and rows.
//
// Every build starts from an empty state; within one build the working-day judgement and
// the schedule times carry into a weekday without a schedule row, as the types expect.
// A database failure ends the build: the grid is emptied and the failure returned.

#include "engine/Calendar.h"
#include "engine/Lateness.h"
#include "records/UserScope.h"
#include "reports/ReportData.h"
#include "reports/ReportGrid.h"
#include "shared/db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace att::reports {

// What a click on a show button takes from the window.
struct BuildRequest {
    int type = -1;             // Combo9's list index; -1 when none is chosen
    bool special = false;      // mnunew is checked
    int specialType = -1;      // Combo10's list index
    Tab tab = Tab::Department;
    QStringList checkedItems;  // in list order
    // Employee tab only: the items are employee codes (HumanID) rather than names, as the
    // command-line tool chooses employees.
    bool itemsAreCodes = false;
    QDate firstDay;            // dtpWork for a single-day type, else dtpBegin
    int dayCount = 0;          // lbSumDate
    records::UserScope scope;
    engine::Calendar calendar = engine::Calendar::Christian;
};

struct BuildResult {
    bool ok = true;
    QString failure;  // the reason, when !ok
    std::optional<db::DbError> error;  // the database's failure that ended the build
    int employees = 0;   // employees walked
    int statements = 0;  // statements sent
};

// A sum of "hh:mm" texts: the first two characters are the hours, the last two the
// minutes; one carry of an hour when the minutes pass 59 after a value is added.
class TimeSum {
public:
    void add(const QString& hhmm);
    bool empty() const { return empty_; }
    // "00:00" for an empty sum becomes the sum's value (the type 0 rule at a day's end).
    void zeroWhenEmpty();
    // Hours and minutes, each at least two digits, joined by ":" (hours beyond 99 in full).
    QString text() const;
    void reset() { *this = TimeSum(); }

private:
    bool empty_ = true;
    qint64 hours_ = 0;
    qint64 minutes_ = 0;
};

// A count that half-day leave lowers by exactly 0.5; shown as "3" or "2.5".
class HalfCount {
public:
    void add(int halves) { halves_ += halves; }
    void addOne() { halves_ += 2; }
    void addHalf() { halves_ += 1; }
    void takeHalf() { halves_ -= 1; }
    QString text() const;
    double value() const { return halves_ / 2.0; }

private:
    qint64 halves_ = 0;
};

// The failure text of a type that has no builder.
QString typeNotAvailableMessage();

class ReportBuilder {
public:
    ReportBuilder(db::Connection& conn, ReportGrid& grid);

    // Called between employees and list items so that the window stays responsive.
    void setYield(std::function<void()> yield) { yield_ = std::move(yield); }

    // Clears the grid and builds the rows of the request. A period whose first or last day
    // is one the day keys do not hold (engine::keyedDate) fails without reading anything.
    BuildResult build(const BuildRequest& request);

    // ---- The frame, for the type computations

    const BuildRequest& request() const { return request_; }
    ReportData& data() { return *data_; }
    ReportGrid& grid() { return grid_; }
    engine::LatenessValues& lateness() { return lateness_; }
    bool workingDay() const { return working_; }
    void setWorkingDay(bool working) { working_ = working; }
    // The day of a day key as the report rows show it: "dd/mm/yyyy" in the era of the
    // build's calendar.
    QString dayText(const QString& dayKey) const;
    // Whether a name starts a new block of rows (it differs from the name last written
    // in this build); the name then becomes the last written one.
    bool startsNameBlock(const QString& name);

    // The first day's key and the last day's key of the period.
    const QString& firstKey() const { return firstKey_; }
    const QString& lastKey() const { return lastKey_; }

    // Walks the checked items, selects each item's employees and hands each employee to
    // `perEmployee` with the item's text; the window's events run after each item. The
    // day records (and, when asked, the punches) of the period are read in blocks unless
    // the type has no days.
    void forEachEmployee(const std::function<void(const QString& item, const EmployeeInfo&)>& perEmployee,
                         bool withPunches = false, bool withDays = true);
    // Runs `perDay` for each day of the period with its day key and calendar date.
    void forEachDay(const std::function<void(const QString& dayKey, const QDate& date)>& perDay) const;
    // The schedule lookup as type 0 uses it: a working day sets the three slots and the
    // grace limit; another day only slot 1 and the grace limit; no row keeps the day
    // before's judgement and times.
    void scheduleLookup(const EmployeeInfo& employee, const QDate& date);
    // Sets the actual IN and OUT to the pair's times.
    void setActual(const QString& in, const QString& out);
    // Appends a row with these cells and gives every cell the colour (by default the
    // alternating colour of its row number), unless `coloured` is false; returns the row
    // number.
    int writeRow(const std::map<QString, QString>& cells, const QColor& colour = {}, bool coloured = true);
    // Appends a row of a name block: the name in rpt1 on light green when it starts a block,
    // else no name on cream; `instead` replaces that colour when given.
    int writeBlockRow(const QString& name, std::map<QString, QString> cells, const QColor& instead = {});
    void yieldToWindow() const;

private:
    void buildType();

    db::Connection& conn_;
    ReportGrid& grid_;
    std::function<void()> yield_;
    std::unique_ptr<ReportData> data_;
    BuildRequest request_;
    QString firstKey_, lastKey_;
    engine::LatenessValues lateness_;
    bool working_ = false;
    bool fixedLoaded_ = false;
    QString lastName_;
    bool nameWritten_ = false;
    int employees_ = 0;
};

// ---- Type computations (each in its own file)

// Type 0, the work results summary: one row per employee.
void buildWorkSummary(ReportBuilder& frame);
// Type 1, employee data; type 2, employee in and out times.
void buildEmployeeData(ReportBuilder& frame);
void buildEmployeeTimes(ReportBuilder& frame);
// Types 5, 6, 11 and 12: in and out times summary, daily work, daily work summary and
// working time summary.
void buildTimesSummary(ReportBuilder& frame);
void buildDailyWork(ReportBuilder& frame);
void buildDailySummary(ReportBuilder& frame);
void buildWorkingTime(ReportBuilder& frame);
// Type 7, holiday work summary: one row per employee.
void buildHolidayWork(ReportBuilder& frame);
// Type 4, late arrival and early leave.
void buildLateEarly(ReportBuilder& frame);
// Type 8, overtime.
void buildOvertime(ReportBuilder& frame);
// Type 9, daily late and absence (from the punches).
void buildLateAbsence(ReportBuilder& frame);
// Type 10, lateness in minutes.
void buildLateMinutes(ReportBuilder& frame);
// Special report 0, employee in and out times (from the processing runs' day table).
void buildSpecialTimes(ReportBuilder& frame);

}  // namespace att::reports
