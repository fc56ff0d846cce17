#pragma once
// What the demo screenshot programs share: a private registry and SQLite database, the
// clock set to the demo's morning, the calendar of the program's second argument and a
// prompt that answers every question alike. The demo company is filled by the caller.

#include "engine/Calendar.h"
#include "platform/Clock.h"
#include "platform/ScriptedPrompt.h"
#include "tests/support/TestDb.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTime>

namespace att::test {

class DemoDesk {
public:
    // `argv[2]` "buddhist" chooses the Buddhist calendar.
    DemoDesk(int argc, char** argv, platform::Button answer)
        : buddhist(argc > 2 && QByteArray(argv[2]) == "buddhist"),
          registry_(useRegistryIn(dir)),
          calendar_(buddhist ? engine::Calendar::Buddhist : engine::Calendar::Christian)
    {
        prompt.setEmptyQueueAnswer(answer);
    }

    db::Connection& conn() { return testDb_.conn(); }

    const QDate today{2026, 12, 14};
    const bool buddhist;
    QTemporaryDir dir;
    platform::ScriptedPrompt prompt;

private:
    static bool useRegistryIn(const QTemporaryDir& d)
    {
        return qputenv("ATT_REGISTRY", d.filePath("registry").toLocal8Bit());
    }

    bool registry_;
    TestDb testDb_{Backend::SQLite};
    platform::TestClock clock_{QDateTime(today, QTime(9, 0))};
    platform::ClockScope clockScope_{clock_};
    engine::CalendarScope calendar_;
    platform::PromptScope promptScope_{prompt};
};

}  // namespace att::test
