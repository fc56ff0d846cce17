#include "records/ProcessRuns.h"

#include "engine/OnePeriod.h"
#include "engine/RunCommand.h"
#include "engine/TwoPeriod.h"
#include "engine/objProcess.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QWidget>

namespace att::records {

void EngineRuns::run(RunKind kind, const engine::Selection& selection, const engine::PeriodValues& period)
{
    if (kind == RunKind::None)
        return;
    if (kind == RunKind::MultiPeriod) {
        engine::ProcessMultiPeriod(conn_, window_, selection, period.dStart, period.dStop);
        return;
    }
    // The other two runs the same way: the please-wait window, the window's commands
    // off while they work, the outcome told.
    const engine::RunProgress letEventsThrough = [](int, int) { QApplication::processEvents(); };
    engine::RunResult result;
    {
        const bool wasEnabled = window_ && window_->isEnabled();
        if (window_)
            window_->setEnabled(false);
        engine::ProcessWindowScope wait(window_);
        result = kind == RunKind::OnePeriodOT
                     ? engine::ProcessOnePeriodOT(conn_, selection, period.dStart, period.dStop, letEventsThrough)
                     : engine::ProcessTwoPeriods(conn_, selection, period.dStart, period.dStop, letEventsThrough);
        if (window_)
            window_->setEnabled(wasEnabled);
    }
    if (result.noTimeWindows)
        platform::message(QStringLiteral("แจ้งเตือน"), result.failure, platform::Icon::Information);
    else if (!result.ok)
        platform::message(QStringLiteral("ผิดพลาด"), engine::runFailedMessage(result.failure), platform::Icon::Critical);
    else if (result.daysSkipped > 0)
        platform::message(QStringLiteral("แจ้งเตือน"), engine::daysSkippedMessage(result), platform::Icon::Warning);
}

}  // namespace att::records
