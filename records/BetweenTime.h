#pragma once
// The time windows of the processing runs, kept in BetweenTime: one row 'IN' and one row
// 'OUT', each with how far before (Time_Del) and how far after (Time_Add) the scheduled
// time a punch still counts, as "hh:mm".

#include "shared/db/Database.h"

#include <QString>

#include <optional>

namespace att::records {

struct TimeWindowTexts {
    QString inBefore, inAfter;    // Time_Del, Time_Add of the 'IN' row
    QString outBefore, outAfter;  // the same of the 'OUT' row
};

// The two rows; nullopt when either is missing. Throws db::DbError.
std::optional<TimeWindowTexts> loadTimeWindows(db::Connection& conn);

// Whether all four are times "hh:mm" from 00:00 to 23:59.
bool validTimeWindows(const TimeWindowTexts& windows);

// Replaces the table's rows with the two rows, in one transaction: after it the table
// holds exactly the 'IN' and the 'OUT' row, or, when it fails, what it held before.
// Throws db::DbError, and std::invalid_argument for a window that is not "hh:mm".
void saveTimeWindows(db::Connection& conn, const TimeWindowTexts& windows);

}  // namespace att::records
