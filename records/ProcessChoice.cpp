/*
 * Keeps the period dialog's mode boxes mutually exclusive and maps a confirmed dialog's values to
 * one processing run.
 */
#include "records/ProcessChoice.h"

namespace att::records {

void ModeChecks::clickedOne()
{
    // Unchecking box one also clears its OT; checking it clears the other modes.
    if (!box1) {
        ot1 = false;
    } else {
        box2 = ot2 = box3 = false;
    }
}

void ModeChecks::clickedTwo()
{
    if (!box2) {
        ot2 = false;
    } else {
        box1 = ot1 = box3 = false;
    }
}

void ModeChecks::clickedThree()
{
    if (box3)
        box1 = ot1 = box2 = ot2 = false;
}

qint64 inclusiveDayCount(const QDate& first, const QDate& last)
{
    // Example: 1 March to 3 March gives 2 + 1 = 3 days.
    return first.daysTo(last) + 1;
}

RunKind chooseRun(const engine::PeriodValues& p)
{
    if (!p.ProcessTrue)
        return RunKind::None;
    if (p.chk_box1 && p.chk_ot1)
        return RunKind::OnePeriodOT;
    if (p.chk_box1)
        return RunKind::MultiPeriod;
    if (p.chk_box2)
        return RunKind::TwoPeriods;
    if (p.chk_box3)
        return RunKind::MultiPeriod;
    return RunKind::None;
}

}  // namespace att::records
