/*
 * Drives the one-period and two-period runs over a date range. runPeriodDays checks the dates,
 * reads the chosen employees once and hands them to runEmployees, which calls the day work for
 * each day whose weekday has a schedule row; other days are only counted. withPeriodStore opens a
 * store that leaves Process marks as they are. setDayStatuses and cutToMinutes are helpers the day
 * work uses to fill a wDravole row.
 */
#include "engine/PeriodRuns.h"

#include "engine/DayKeys.h"
#include "engine/DayWords.h"

namespace att::engine {

RunResult runPeriodDays(RunStore& store, const Selection& selection, const QDate& first, const QDate& last,
                        const RunProgress& progress, const PeriodDayWork& work)
{
    RunResult result;
    // Bad dates are refused before any day key is built. The statement count is copied onto the
    // refusal so the caller's total still covers what the store has already issued.
    if (auto refused = refusedRunDates(first, last)) {
        refused->statements = store.statements();
        return *refused;
    }
    const QString firstKey = dayKeyOf(first);
    const QString lastKey = dayKeyOf(last);
    // Day keys compare as strings, so a first day after the last gives an ok result with nothing
    // written.
    if (firstKey > lastKey) {
        result.statements = store.statements();
        return result;
    }
    const std::vector<RunDay> days = runDays(firstKey, lastKey);
    std::vector<EmployeeRow> employees;
    // A failure to read the employees ends the run before any employee's transaction begins, so
    // nothing is written. The error is kept beside its text so the window can later tell lock and
    // deadlock failures apart.
    try {
        employees = store.employees(selection);
    } catch (const db::DbError& e) {
        result.ok = false;
        result.failure = e.text();
        result.error = e;
        result.statements = store.statements();
        return result;
    }
    runEmployees(store, employees, firstKey, lastKey, progress, result,
                 [&](const EmployeeRow& employee, EmployeeTally& tally) {
                     for (const RunDay& day : days) {
                         // Without the weekday's schedule row the day has no day status and
                         // no scheduled times: its stored records are left as they are.
                         if (!store.hasSchedule(day.name)) {
                             ++tally.withoutSchedule;
                             continue;
                         }
                         work(store, employee, day);
                         // This counts days handed to the work, not rows written.
                         ++tally.written;
                     }
                 });
    result.statements = store.statements();
    return result;
}

RunResult withPeriodStore(db::Connection& conn, StoreKind kind, const std::function<RunResult(RunStore&)>& run)
{
    return withRunStore(conn, kind, Marks::Keep, run);
}

void setDayStatuses(RunStore& store, DayRecord& record, bool noTimes)
{
    record.dayStatus = store.dayStatus(record.dayName);
    // A holiday overrides the schedule's status, so a holiday on a working weekday is never marked
    // absent.
    if (store.isHoliday(record.dayKey))
        record.dayStatus = kDayOff;
    // For example, a working day that is not a holiday and has no times gets kWorkAbsent, and the
    // same day with one time gets kWorkNormal. A holiday gets an empty work status whatever its
    // times.
    if (record.dayStatus == kDayWorking && noTimes)
        record.workStatus = kWorkAbsent;
    else if (record.dayStatus == kDayOff)
        record.workStatus = QString();
    else
        record.workStatus = kWorkNormal;
}

bool cutToMinutes(std::array<QString, 12>& times)
{
    bool allEmpty = true;
    for (QString& t : times) {
        if (!t.isEmpty()) {
            // Keeps the first five characters, so "08:30:00" becomes "08:30" and a shorter time
            // stays whole. Empty times are left untouched and keep allEmpty true.
            t = t.left(5);
            allEmpty = false;
        }
    }
    return allEmpty;
}

}  // namespace att::engine
