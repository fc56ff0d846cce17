#pragma once
// The clock starting itself again after its options switched automatic scanning on or off:
// the same program with the same arguments, started without a shell once this instance
// has closed its local file and given up its one-instance lock, so that the new clock
// does not take itself for a second instance and end.

#include "platform/SingleInstance.h"
#include "timeclock/ClockEnv.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace att::timeclock {

// Starts `program` (absolute) with `arguments` in `folder`, detached; false when it does not start.
using ProgramStarter =
    std::function<bool(const QString& program, const QStringList& arguments, const QString& folder)>;

// After the clock window has closed for the restart: closes the connections on the local
// file, releases `lock` and starts `program` with `arguments` in the program folder through
// `start` (platform::startProgram when empty). When it does not start, says so (the clock
// must then be started by hand) and gives false.
bool RestartClock(ClockEnv& env, platform::SingleInstance& lock, const QString& program, const QStringList& arguments,
                  const ProgramStarter& start = {});

}  // namespace att::timeclock
