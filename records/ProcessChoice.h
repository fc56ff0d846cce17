#pragma once
// The period dialog's mode checks and the choice of the processing run they make.

#include "engine/HandOver.h"

#include <QDate>

namespace att::records {

// "1ช่วง" with its "OT", "2ช่วง" with its "OT", "มากว่า1ช่วง". Each click handler is
// called after the clicked box has changed; the boxes then exclude each other.
struct ModeChecks {
    bool box1 = false, ot1 = false, box2 = false, ot2 = false, box3 = false;

    void clickedOne();    // "1ช่วง" or its "OT"
    void clickedTwo();    // "2ช่วง" or its "OT"
    void clickedThree();  // "มากว่า1ช่วง"
    bool any() const { return box1 || ot1 || box2 || ot2 || box3; }
};

// Days from the first to the last, both counted: 1 for the same day, 0 or less when the
// last lies before the first.
qint64 inclusiveDayCount(const QDate& first, const QDate& last);

enum class RunKind { None, OnePeriodOT, MultiPeriod, TwoPeriods };

// The run a confirmed period dialog asks for, the first that applies: one period with
// overtime; one period without it or more than one period (the multi-period run); two
// periods. None when the dialog was not confirmed or no mode is set.
RunKind chooseRun(const engine::PeriodValues& period);

}  // namespace att::records
