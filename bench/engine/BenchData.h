#pragma once
// Generated attendance data for the processing-run benchmark: positions with two-period
// day schedules and overnight schedules, employees spread over them, about four punches
// per working day with a little jitter, a few late, missing and repeated punches, two
// holidays, and the time windows.

#include "shared/db/Database.h"

#include <QDate>

namespace att::bench {

struct BenchSize {
    int employees;
    int days;
};

// 1,000 employees x 31 days; with ATT_BENCH_SMOKE=1, 20 employees x 7 days.
BenchSize benchSize();

// Fills a provisioned, empty attendance database. The days are first..first + days - 1;
// overnight punches reach into the day after.
void fillBenchData(db::Connection& conn, const QDate& first, const BenchSize& size, unsigned seed = 7);

}  // namespace att::bench
