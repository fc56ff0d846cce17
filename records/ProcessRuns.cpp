#include "records/ProcessRuns.h"

#include "engine/MultiPeriod.h"
#include "engine/OnePeriod.h"
#include "engine/TwoPeriod.h"
#include "platform/Prompt.h"
#include "records/PleaseWait.h"

#include <QApplication>

namespace att::records {

void EngineRuns::run(RunKind kind, const engine::Selection& selection, const engine::PeriodValues& period)
{
    if (kind == RunKind::None)
        return;
    const engine::RunProgress letEventsThrough = [](int, int) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    engine::RunResult result;
    {
        PleaseWait wait(window_);
        switch (kind) {
        case RunKind::OnePeriodOT:
            result = engine::ProcessOnePeriodOT(conn_, selection, period.dStart, period.dStop, letEventsThrough);
            break;
        case RunKind::TwoPeriods:
            result = engine::ProcessTwoPeriods(conn_, selection, period.dStart, period.dStop, letEventsThrough);
            break;
        default:
            result = engine::runMultiPeriod(conn_, selection, period.dStart, period.dStop, engine::systemCalendar(),
                                            letEventsThrough);
            break;
        }
    }
    if (result.noTimeWindows)
        platform::message(QStringLiteral("แจ้งเตือน"), engine::noTimeWindowsMessage(), platform::Icon::Information);
    else if (!result.ok)
        platform::message(QStringLiteral("ผิดพลาด"), result.failure, platform::Icon::Critical);
}

}  // namespace att::records
