#pragma once
// The processing runs as a window starts them: the please-wait window shows, the
// commands of the starting window are disabled so that no second run can start inside
// the first, the window's events are let through after each employee, and the outcome is
// told through the program's prompts.

#include "engine/MultiPeriod.h"

class QWidget;

namespace att::engine {

// Runs over the selection and the period of the hand-over values (gSelection, gPeriod).
RunResult ProcessMultiPeriod(db::Connection& conn, QWidget* window);
// Runs over the given selection and days.
RunResult ProcessMultiPeriod(db::Connection& conn, QWidget* window, const Selection& selection,
                             const QDate& first, const QDate& last);

// The one-period run with overtime over the given selection and days.
RunResult ProcessOnePeriodOT(db::Connection& conn, QWidget* window, const Selection& selection, const QDate& first,
                             const QDate& last);

// The two-period run over the given selection and days.
RunResult ProcessTwoPeriods(db::Connection& conn, QWidget* window, const Selection& selection, const QDate& first,
                            const QDate& last);

// Whether a run started through this module is under way.
bool runUnderWay();

// The texts the user is told.
QString runRefusedMessage();       // a run was asked for while another is under way
// What the please-wait window says while a run waits, at most `upToSeconds`, for another
// run on the same database to end.
QString otherRunWaitText(int upToSeconds);
// A run that failed: what the database holds from it, whose work was undone, what it did
// not reach, and the failure.
QString runFailedMessage(const RunResult& result);
QString daysSkippedMessage(const RunResult& result);

}  // namespace att::engine
