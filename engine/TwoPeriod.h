#pragma once
// The two-period run: days of two working periods without time windows. The day's first
// IN opens the first period and its last later IN the second; the OUT punches between and
// after them close them, and an OUT of the following day before that day's first IN may
// close the second period.
//
// Every employee and day of the range gets a new wDravoleEmp row and a new wDravole row;
// the day's earlier wDravole rows are replaced whatever their work status. A day whose
// weekday has no schedule row for the employee's position (so no day status) is left as
// stored and counted (RunResult). Punches are read whatever their Process mark, and no
// mark is changed. No schedule times and no time windows are read.

#include "engine/MultiPeriod.h"
#include "engine/OnePeriod.h"
#include "engine/PeriodRuns.h"

#include <array>

namespace att::engine {

// IN1, OUT1, IN2, OUT2 ("hh:mm:ss" or empty) of a day. Punches whose time can't be read
// are passed over.
std::array<QString, 4> resolveTwoPeriodDay(const DayPunches& punches);

// The run over the days first..last; a day the day keys do not hold fails it before
// anything is touched, and a database failure ends it as runEmployees tells.
RunResult ProcessTwoPeriods(db::Connection& conn, const Selection& selection, const QDate& first, const QDate& last,
                            const RunProgress& progress = {}, StoreKind store = StoreKind::Bulk);
// `store` is one that leaves the Process marks alone (Marks::Keep).
RunResult ProcessTwoPeriods(RunStore& store, const Selection& selection, const QDate& first, const QDate& last,
                            const RunProgress& progress = {});

}  // namespace att::engine
