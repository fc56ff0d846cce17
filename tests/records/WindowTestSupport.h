#pragma once
// Helpers of the window tests: answering modal dialogs as they open, a run recorder.

#include "engine/Calendar.h"
#include "platform/Clock.h"
#include "platform/ScriptedPrompt.h"
#include "records/ProcessRuns.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace att::test {

// Runs `act` on the next modal window of type T as soon as it shows, from the event
// loop of that window. Gives up after `timeoutMs`.
template <typename T>
void onModal(std::function<void(T*)> act, int timeoutMs = 10000)
{
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act, waited, timeoutMs] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if ((*waited += 10) > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

struct RecordedRuns : records::ProcessRuns {
    struct Call {
        records::RunKind kind;
        engine::Selection selection;
        engine::PeriodValues period;
    };
    std::vector<Call> calls;
    engine::RunResult result;  // what each run answers
    engine::RunResult run(records::RunKind kind, const engine::Selection& selection,
                          const engine::PeriodValues& period) override
    {
        calls.push_back({kind, selection, period});
        return result;
    }
};

// The seams of every window test: a scripted prompt, a clock that stands on 5 January
// 2023 at 09:00, the Christian calendar and a run recorder.
struct WindowSeams {
    platform::ScriptedPrompt prompt;
    platform::PromptScope promptScope{prompt};
    platform::TestClock clock{QDateTime(QDate(2023, 1, 5), QTime(9, 0))};
    platform::ClockScope clockScope{clock};
    engine::CalendarScope calendar{engine::Calendar::Christian};
    RecordedRuns runs;
};

}  // namespace att::test
