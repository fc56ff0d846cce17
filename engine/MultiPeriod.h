#pragma once
// The multi-period processing run: the punches of the chosen employees over a range of
// days become one day record per employee and day in wDravoleEmp (times "hh:mm:ss") and
// wDravole (times "hh:mm", day status, work status), by the positions' weekly schedules
// of up to six IN/OUT slots, the holidays and the time windows of BetweenTime.
//
// Every punch a day reads gets Process '1'; each employee's punches are set back to '0'
// first, so running the same range again gives the same rows.

#include "engine/Calendar.h"
#include "engine/HandOver.h"
#include "engine/RunStore.h"
#include "shared/db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace att::engine {

// The message of a run that finds no usable time windows.
QString noTimeWindowsMessage();

struct RunResult {
    bool ok = true;              // false: the run ended early; `failure` says why
    bool noTimeWindows = false;  // ended because BetweenTime lacks a valid IN or OUT row
    bool otherRun = false;       // gave up waiting for another run on the database; wrote nothing
    QString failure;
    // The database's error that ended the run (its text ends `failure`), for a window to
    // tell it in Thai.
    std::optional<db::DbError> error;
    int employees = 0;            // employees whose days were written (committed)
    int employeesChosen = 0;
    // A run that failed while it worked through the employees: the employees whose work
    // was undone (their days are as they were before the run; when `error` says that a
    // commit's answer was lost, not known), in the order of the run, and the number of
    // employees after them that it did not reach.
    QStringList undone;
    int employeesNotReached = 0;
    int daysWritten = 0;          // employee-days that got new records
    int daysWithoutSchedule = 0;  // left as they were: the weekday has no schedule row
    int employeesWithoutSchedule = 0;  // employees with such days
    int daysSkipped = 0;          // left as they were: a time could not be read
    QStringList skipped;          // one line per skipped day: code, date, reason
    qint64 statements = 0;        // statements sent to the database
};

// What a run that failed left, one line each: the employees and days the database holds
// from it, the employees whose work was undone (their codes; their days are as before)
// and the number of employees it did not reach; a line with nothing to tell is left out.
QStringList runFailureAccount(const RunResult& result);

// Called after each employee with the number done and the number chosen.
using RunProgress = std::function<void(int done, int total)>;

enum class StoreKind { Bulk, Query };

// A day of a run: its key, its weekday name and the key of the day after it.
struct RunDay {
    QString key, name, next;
};
// The days firstKey..lastKey (dayKeysBetween: none when a key is malformed or outside the
// days the keys hold, or the range is reversed).
std::vector<RunDay> runDays(const QString& firstKey, const QString& lastKey);

// The failure of a run whose first or last day is no date or a day the day keys do not
// hold (keyedDate); nullopt when the run may go ahead.
std::optional<RunResult> refusedRunDates(const QDate& first, const QDate& last);

// What one employee's days came to.
struct EmployeeTally {
    int written = 0;
    int withoutSchedule = 0;
    QStringList skipped;
};
using EmployeeWork = std::function<void(const EmployeeRow& employee, EmployeeTally& tally)>;

// The employee loop of every run: for each employee in turn, begins its work in the
// store, runs `work` and commits it, then reports progress. An employee counts in the
// result once its work is committed. A failure undoes the failing employee's work,
// records the failure (the employee's code and the error) and ends the run; the
// employees before it are kept, except those of the store's open transaction when the
// database ended that transaction with the failure or its commit failed: those are
// undone too, and named with the failing employee in `undone`.
void runEmployees(RunStore& store, const std::vector<EmployeeRow>& employees, const QString& firstKey,
                  const QString& lastKey, const RunProgress& progress, RunResult& result, const EmployeeWork& work);

// Runs `run` with a store of the kind on the connection while holding the database's run
// lock (a run that gives up waiting for another one ends with `otherRun` set and nothing
// written), with the SQLite sync relaxed: day records are rebuilt from the punches.
RunResult withRunStore(db::Connection& conn, StoreKind kind, Marks marks,
                       const std::function<RunResult(RunStore&)>& run);

// Runs over the days first..last (the years of the dates are read by the era rule). A
// range whose first day lies after its last writes nothing; a day the day keys do not
// hold fails the run before anything is touched. A database failure ends the run as
// runEmployees tells: the result names the employees whose work was undone.
RunResult runMultiPeriod(db::Connection& conn, const Selection& selection, const QDate& first,
                         const QDate& last, Calendar calendar, const RunProgress& progress = {},
                         StoreKind store = StoreKind::Bulk);
RunResult runMultiPeriod(RunStore& store, const Selection& selection, const QDate& first, const QDate& last,
                         Calendar calendar, const RunProgress& progress = {});

// The time windows in seconds, read from the rows of BetweenTime: a later row of a type
// overwrites an earlier one, other types are passed over. Both types must be present and
// be "hh:mm".
struct TimeWindows {
    int inBefore = 0, inAfter = 0, outBefore = 0, outAfter = 0;
    QString outBeforeText;  // "hh:mm", as stored
};
std::optional<TimeWindows> LoadBetweenTime(const std::vector<TimeWindowRow>& rows);
// A tolerance text of exactly "hh:mm" (00:00 to 23:59).
bool isToleranceText(const QString& text);

}  // namespace att::engine
