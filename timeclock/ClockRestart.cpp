/*
 * Lets go of this instance's shared resources and starts a new copy. Both local connections are
 * dropped and the lock is released before the start, so the new process can open the file and take
 * the lock. If it does not start, a critical message is shown.
 */
#include "timeclock/ClockRestart.h"

#include "platform/Processes.h"
#include "platform/Prompt.h"

namespace att::timeclock {

bool RestartClock(ClockEnv& env, platform::SingleInstance& lock, const QString& program, const QStringList& arguments,
                  const ProgramStarter& start)
{
    env.lookup.reset();
    env.record.reset();
    lock.release();
    const bool started = start ? start(program, arguments, env.programFolder)
                               : platform::startProgram(program, arguments, env.programFolder);
    if (!started)
        platform::message(QStringLiteral("Tavrel"),
                          QStringLiteral("Tavrel could not start again:\n%1\nStart it again by hand.").arg(program),
                          platform::Icon::Critical);
    return started;
}

}  // namespace att::timeclock
