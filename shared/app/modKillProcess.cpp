#include "shared/app/modKillProcess.h"

#include "platform/Processes.h"

namespace att::shared {

void KillProcess(const QString& name, bool& killed, bool byNumber)
{
    if (name.isEmpty())
        return;
    if (byNumber) {
        bool ok = false;
        const qint64 pid = name.trimmed().toLongLong(&ok);
        if (ok && platform::stopProcessById(pid))
            killed = true;
        return;
    }
    // A program that stops its own kind ends itself too, after all the others.
    platform::StopOptions options;
    options.includeSelf = true;
    if (platform::stopProgram(name, options) > 0)
        killed = true;
}

bool IsProcessRunning(const QString& name)
{
    return !name.isEmpty() && !platform::findProcesses(name).isEmpty();
}

}  // namespace att::shared
