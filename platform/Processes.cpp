/*
 * Lists the current user's live processes from /proc and stops or starts them. Each process is
 * held as its number plus its start ticks, and isRunning compares both, so a stale ProcessInfo
 * whose number was reused by another process counts as ended. stopProcesses sends SIGTERM, polls
 * until the processes are gone or termWaitMs passes, sends SIGKILL to the rest, and polls again
 * for killWaitMs. This process is set aside and signalled last.
 */
#include "platform/Processes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

namespace att::platform {

namespace {

constexpr unsigned kKernelThreadFlag = 0x00200000;  // PF_KTHREAD
constexpr int kPollMs = 20;

// An empty array when the file cannot be opened, for example because the process has ended;
// readStat and readUid then give nullopt.
QByteArray readProcFile(qint64 pid, const char* what)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(what)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ProcStat {
    char state = '?';
    unsigned flags = 0;
    quint64 startTicks = 0;
    QString comm;
};

// /proc/PID/stat: "pid (comm) state ppid ..."; comm may hold blanks and parentheses.
std::optional<ProcStat> readStat(qint64 pid)
{
    const QByteArray text = readProcFile(pid, "stat");
    const qsizetype open = text.indexOf('(');
    // The last ')' ends comm, because comm itself may hold ')'. For "7 (a) b) S 1 …", comm is "a)
    // b" and the state is 'S'.
    const qsizetype close = text.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    // close + 2 skips ") ". Index n holds stat field n + 3, so flags (field 9) is index 6 and
    // starttime (field 22) is index 19.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // fields[0] is field 3 (state); flags is field 9, starttime field 22.
    if (fields.size() < 20 || fields[0].isEmpty())
        return std::nullopt;
    ProcStat s;
    s.state = fields[0][0];
    s.flags = fields[6].toUInt();
    s.startTicks = fields[19].toULongLong();
    s.comm = QString::fromLocal8Bit(text.mid(open + 1, close - open - 1));
    return s;
}

// The real user id from /proc/PID/status.
std::optional<uid_t> readUid(qint64 pid)
{
    for (const QByteArray& line : readProcFile(pid, "status").split('\n')) {
        if (line.startsWith("Uid:")) {
            bool ok = false;
            // The Uid line lists the real, effective, saved and file-system ids, and the first is
            // the real one. simplified() turns the tabs between them into single blanks, so
            // split(' ') can separate them.
            const uint uid = line.mid(4).simplified().split(' ').value(0).toUInt(&ok);
            return ok ? std::optional<uid_t>(uid) : std::nullopt;
        }
    }
    return std::nullopt;
}

QString executableName(qint64 pid, const QString& comm)
{
    QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // The link gets " (deleted)" added when the executable was removed. chop(10) takes off exactly
    // those ten characters.
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    if (!exe.isEmpty())
        return QFileInfo(exe).fileName();
    const QByteArray cmdline = readProcFile(pid, "cmdline");
    // cmdline separates the arguments with NUL bytes, so argv[0] is the text before the first NUL.
    const QByteArray argv0 = cmdline.left(cmdline.indexOf('\0'));
    if (!argv0.isEmpty())
        return QFileInfo(QString::fromLocal8Bit(argv0)).fileName();
    return comm;
}

// 'Z' is a zombie, and 'X' or 'x' is a dead process.
bool isLive(const ProcStat& s) { return s.state != 'Z' && s.state != 'X' && s.state != 'x'; }

// An unreadable status gives nullopt, which never equals getuid(), so such a process counts as not
// ours.
bool belongsToUser(qint64 pid) { return readUid(pid) == ::getuid(); }

QString withoutExe(const QString& name)
{
    return name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ? name.chopped(4) : name;
}

// Waits until none of `pending` runs or the time is up; removes the ended ones.
void waitForEnd(QList<ProcessInfo>& pending, int ms)
{
    const QDeadlineTimer deadline(ms);
    for (;;) {
        // Ended processes are removed before the time check, so a list that has already ended
        // returns without sleeping. After the deadline, `pending` keeps only the processes that
        // still run.
        pending.removeIf([](const ProcessInfo& p) { return !isRunning(p); });
        if (pending.isEmpty() || deadline.hasExpired())
            return;
        QThread::msleep(kPollMs);
    }
}

}  // namespace

QList<ProcessInfo> listProcesses()
{
    QList<ProcessInfo> result;
    const uid_t me = ::getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        // The owner is checked before the stat file is read, so other users' processes are never
        // parsed.
        if (!numeric || readUid(pid) != me)
            continue;
        const auto stat = readStat(pid);
        if (!stat || !isLive(*stat) || (stat->flags & kKernelThreadFlag))
            continue;
        result.append(ProcessInfo{pid, executableName(pid, stat->comm), stat->startTicks});
    }
    return result;
}

bool isProgramName(const QString& executableName, const QString& programName)
{
    const QString wanted = withoutExe(programName);
    return !wanted.isEmpty() && withoutExe(executableName).compare(wanted, Qt::CaseInsensitive) == 0;
}

QList<ProcessInfo> findProcesses(const QString& programName)
{
    QList<ProcessInfo> found;
    for (const ProcessInfo& p : listProcesses())
        if (isProgramName(p.name, programName))
            found.append(p);
    return found;
}

bool isRunning(const ProcessInfo& process)
{
    const auto stat = readStat(process.pid);
    return stat && isLive(*stat) && stat->startTicks == process.startTicks;
}

int stopProcesses(const QList<ProcessInfo>& processes, const StopOptions& options)
{
    const qint64 self = ::getpid();
    std::optional<ProcessInfo> me;
    QList<ProcessInfo> signalled;
    for (const ProcessInfo& p : processes) {
        // This process is kept out of the loop, so it is never signalled before all the others
        // have been waited for.
        if (p.pid == self) {
            if (options.includeSelf)
                me = p;
            continue;
        }
        // The check is repeated here because the list may be old. A process that has ended or was
        // replaced since the list was made is skipped.
        if (p.pid <= 0 || !belongsToUser(p.pid) || !isRunning(p))
            continue;
        // A process is counted only when the signal was delivered. For example, if 3 are signalled
        // and 1 survives both waits, 2 are reported.
        if (::kill(pid_t(p.pid), SIGTERM) == 0)
            signalled.append(p);
    }

    QList<ProcessInfo> pending = signalled;
    waitForEnd(pending, options.termWaitMs);
    for (const ProcessInfo& p : pending)
        if (isRunning(p))
            ::kill(pid_t(p.pid), SIGKILL);
    waitForEnd(pending, options.killWaitMs);
    const int stopped = int(signalled.size() - pending.size());

    if (me) {
        // Ending ourselves: the default action of SIGTERM ends the process here; should a
        // handler catch it, SIGKILL follows after the same grace time.
        ::kill(pid_t(self), SIGTERM);
        QThread::msleep(ulong(options.termWaitMs));
        ::kill(pid_t(self), SIGKILL);
    }
    // This process is never part of the count.
    return stopped;
}

int stopProgram(const QString& programName, const StopOptions& options)
{
    return stopProcesses(findProcesses(programName), options);
}

bool stopProcessById(qint64 pid, const StopOptions& options)
{
    const auto stat = pid > 0 ? readStat(pid) : std::nullopt;
    if (!stat || !isLive(*stat))
        return false;
    // The start ticks are read now, so the check in stopProcesses matches this very process. The
    // empty name is never read there. The result is true only when this one process was counted as
    // gone.
    return stopProcesses({ProcessInfo{pid, QString(), stat->startTicks}}, options) == 1;
}

bool startProgram(const QString& program, const QStringList& arguments,
                  const QString& workingDirectory, qint64* pid)
{
    // A relative path is refused, so the file that runs is exactly the one named.
    if (!QFileInfo(program).isAbsolute())
        return false;
    return QProcess::startDetached(program, arguments, workingDirectory, pid);
}

}  // namespace att::platform
