#pragma once
// The frame that the one-period and the two-period runs share. Unlike the multi-period
// run, they read a day's punches whatever their Process mark and never change a mark.
// Like it, they write every day of the range whose weekday has a schedule row for the
// employee's position, and leave and count the others.

#include "engine/DayWords.h"
#include "engine/HandOver.h"
#include "engine/MultiPeriod.h"
#include "engine/RunStore.h"
#include "shared/db/Database.h"

#include <QString>

#include <array>
#include <functional>

namespace att::engine {

// Processes one employee's day: writes its records through the store.
using PeriodDayWork = std::function<void(RunStore& store, const EmployeeRow& employee, const RunDay& day)>;

// For each chosen employee in HumanID order (runEmployees), runs `work` for every day
// first..last whose weekday has a schedule row for the employee's position (the other
// days count in daysWithoutSchedule and employeesWithoutSchedule, and their records stay
// as stored), then reports progress. A database failure ends the run as runEmployees
// tells: the result names the employees whose work was undone. A range whose
// first day lies after its last writes nothing; an invalid date or a day the day keys do
// not hold fails the run.
RunResult runPeriodDays(RunStore& store, const Selection& selection, const QDate& first, const QDate& last,
                        const RunProgress& progress, const PeriodDayWork& work);

// Runs `run` with a store of the kind on the connection that leaves the Process marks as
// they are.
RunResult withPeriodStore(db::Connection& conn, StoreKind kind, const std::function<RunResult(RunStore&)>& run);

// Sets the day status (the schedule's, or "วันหยุด" on a holiday) and the work status
// ("ขาดงาน" on a working day without any time, none on a day off, else "ปกติ") of a
// wDravole row.
void setDayStatuses(RunStore& store, DayRecord& record, bool noTimes);


// Cuts each time to "hh:mm"; true when all of them are empty.
bool cutToMinutes(std::array<QString, 12>& times);

}  // namespace att::engine
