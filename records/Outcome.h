#pragma once
// The line that the records window leaves in its status bar after an import or a
// processing run: what was done, counted, so that a run tells itself from a no-op.

#include "engine/Calendar.h"
#include "engine/MultiPeriod.h"
#include "records/PunchImport.h"

#include <QDate>
#include <QString>

namespace att::records {

// "นำเข้า 178 รายการ ซ้ำ 2 รายการ"; an import that stopped at a bad line or wrote nothing
// says so instead.
QString importOutcomeText(const FileImportOutcome& outcome);

// The employees and employee-days a run wrote over the period (dates in the calendar's
// era); a run that did not start says so instead, and one that stopped says so with what
// the database holds from it, whose work was undone and how many it did not reach.
QString runOutcomeText(const engine::RunResult& result, const QDate& first, const QDate& last,
                       engine::Calendar calendar);
// How many employees and days a run left out because the weekday had no schedule row
// for the employee's position.
QString withoutScheduleText(const engine::RunResult& result);

}  // namespace att::records
