#include "records/ProcessRuns.h"

#include "engine/MultiPeriod.h"
#include "platform/Prompt.h"
#include "records/PleaseWait.h"

#include <QApplication>

namespace att::records {

QString runNotAvailableMessage(RunKind kind)
{
    switch (kind) {
    case RunKind::OnePeriodOT: return QStringLiteral("การประมวลผลแบบ 1 ช่วงพร้อม OT ยังไม่พร้อมใช้งานในโปรแกรมรุ่นนี้");
    case RunKind::TwoPeriods: return QStringLiteral("การประมวลผลแบบ 2 ช่วงยังไม่พร้อมใช้งานในโปรแกรมรุ่นนี้");
    default: return {};
    }
}

void EngineRuns::run(RunKind kind, const engine::Selection& selection, const engine::PeriodValues& period)
{
    if (kind != RunKind::MultiPeriod) {
        if (kind != RunKind::None)
            platform::message(QStringLiteral("แจ้งเตือน"), runNotAvailableMessage(kind), platform::Icon::Information);
        return;
    }
    engine::RunResult result;
    {
        PleaseWait wait(window_);
        result = engine::runMultiPeriod(conn_, selection, period.dStart, period.dStop, engine::systemCalendar(),
                                        [](int, int) { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    }
    if (result.noTimeWindows)
        platform::message(QStringLiteral("แจ้งเตือน"), engine::noTimeWindowsMessage(), platform::Icon::Information);
    else if (!result.ok)
        platform::message(QStringLiteral("ผิดพลาด"), result.failure, platform::Icon::Critical);
}

}  // namespace att::records
