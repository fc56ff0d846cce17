/*
 * Dispatches a chosen run kind to the matching engine run over the period's dStart to dStop, with
 * the connection and window given at construction.
 */
#include "records/ProcessRuns.h"

#include "engine/RunCommand.h"

namespace att::records {

engine::RunResult EngineRuns::run(RunKind kind, const engine::Selection& selection,
                                  const engine::PeriodValues& period)
{
    switch (kind) {
    case RunKind::MultiPeriod:
        return engine::ProcessMultiPeriod(conn_, window_, selection, period.dStart, period.dStop);
    case RunKind::OnePeriodOT:
        return engine::ProcessOnePeriodOT(conn_, window_, selection, period.dStart, period.dStop);
    case RunKind::TwoPeriods:
        return engine::ProcessTwoPeriods(conn_, window_, selection, period.dStart, period.dStop);
    case RunKind::None:
        break;
    }
    // RunKind::None runs nothing and returns a default RunResult.
    return {};
}

}  // namespace att::records
