#pragma once
// Process control for the suite's programs: the current user's processes from /proc,
// lookup by executable name, stopping and starting programs. Other users' processes are
// never listed nor signalled.

#include <QList>
#include <QString>
#include <QStringList>

namespace att::platform {

struct ProcessInfo {
    qint64 pid = 0;
    QString name;             // executable file name, e.g. "Tavrel"
    quint64 startTicks = 0;   // start time, tells a reused process number apart
};

// The running (not zombie) processes of the current user, this process included.
// The name is the base name of the executable (/proc/PID/exe), else of argv[0], else
// the kernel's short command name.
QList<ProcessInfo> listProcesses();

// True when `executableName` is the program `programName`: equal without regard to
// case, a trailing ".exe" on either side ignored ("Tavrel.exe" names `Tavrel`).
bool isProgramName(const QString& executableName, const QString& programName);

// The current user's processes running the program `programName` (see isProgramName).
QList<ProcessInfo> findProcesses(const QString& programName);

struct StopOptions {
    bool includeSelf = false;  // also end this process, after all others are gone
    int termWaitMs = 2000;     // how long SIGTERM may take before SIGKILL is sent
    int killWaitMs = 3000;     // how long to wait for the end after SIGKILL
};

// Stops the given processes: SIGTERM, then SIGKILL for those still running after
// termWaitMs, then waits until they are gone. Returns how many are gone. Processes of
// other users, and this process unless includeSelf, are left alone.
int stopProcesses(const QList<ProcessInfo>& processes, const StopOptions& options = {});

// Stops every process of the current user running `programName`; how many are gone.
int stopProgram(const QString& programName, const StopOptions& options = {});

// Stops the one process `pid` if it belongs to the current user; true when it is gone.
bool stopProcessById(qint64 pid, const StopOptions& options = {});

// True while the process is running (not a zombie) with the same start time.
bool isRunning(const ProcessInfo& process);

// Starts the program at the absolute path `program` with `arguments`, detached and
// without a shell. False when the path is not absolute or the program cannot start.
bool startProgram(const QString& program, const QStringList& arguments = {},
                  const QString& workingDirectory = {}, qint64* pid = nullptr);

}  // namespace att::platform
