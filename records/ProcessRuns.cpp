#include "records/ProcessRuns.h"

#include "engine/RunCommand.h"

namespace att::records {

void EngineRuns::run(RunKind kind, const engine::Selection& selection, const engine::PeriodValues& period)
{
    switch (kind) {
    case RunKind::MultiPeriod:
        engine::ProcessMultiPeriod(conn_, window_, selection, period.dStart, period.dStop);
        break;
    case RunKind::OnePeriodOT:
        engine::ProcessOnePeriodOT(conn_, window_, selection, period.dStart, period.dStop);
        break;
    case RunKind::TwoPeriods:
        engine::ProcessTwoPeriods(conn_, window_, selection, period.dStart, period.dStop);
        break;
    case RunKind::None:
        break;
    }
}

}  // namespace att::records
