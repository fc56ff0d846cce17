#pragma once
// Output targets that cannot take a file, all made inside the test's own folder so that a
// writer under test can never damage the machine: a device node that takes no byte, a
// FIFO, and a full file system (a small tmpfs in a private mount namespace of a child).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>
#include <optional>

#include <sys/resource.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace att::test {

// A character device at `path` that refuses every write with "no space left" (the same
// device numbers as the kernel's full device). False when this user may not make one.
inline bool makeFullDevice(const QString& path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 7)) == 0;
}

inline bool makeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// The kind of file at `path` (S_IFREG, S_IFCHR, ...), 0 when nothing is there.
inline mode_t fileKind(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// The bytes of a regular file (through links), nullopt for anything else: a device or a
// FIFO is never opened.
inline std::optional<QByteArray> fileBytes(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

inline void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Runs `work` while no file of this process may grow beyond `bytes` (the signal that
// would end the process ignored): a full disk for the writes of `work`, and for nothing
// that was written before. False when the limit cannot be set.
template <class Work>
bool withFileSizeLimit(rlim_t bytes, Work&& work)
{
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    struct rlimit small = limit;
    small.rlim_cur = bytes;
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    const bool set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    if (set)
        work();
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldSignal);
    return set;
}

struct FullDiskRun {
    bool mounted = false;  // false: the machine does not allow the namespace (skip)
    int status = -1;
    QString out, err;
    std::optional<QByteArray> after;  // the file `name` when the run had ended
    QStringList files;                // the full folder's files when the run had ended
};

// Runs `program` with `args`, in which "@FULL@" stands for a folder that is a full file
// system of its own (a 64 KiB tmpfs in a private mount namespace, filled up before the
// run) holding the file `name` with `earlier` (no such file when `name` is empty). The
// mount exists for the child only; what it left is copied beside `work`.
inline FullDiskRun runOnFullDisk(const QString& work, const QString& program, QStringList args, const QString& name,
                                 const QByteArray& earlier,
                                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    FullDiskRun run;
    const QString full = QDir(work).filePath(QStringLiteral("full-disk"));
    const QString seed = QDir(work).filePath(QStringLiteral("seed"));
    QDir().mkpath(full);
    putFile(seed, earlier);
    QFile::remove(QDir(work).filePath(QStringLiteral("after")));
    QFile::remove(QDir(work).filePath(QStringLiteral("files")));
    for (QString& a : args)
        a.replace(QLatin1String("@FULL@"), full);
    const QString script = QStringLiteral(
        "d=\"$1\"; n=\"$2\"; shift 2\n"
        "mount -t tmpfs -o size=64k tmpfs \"$d\" || exit 97\n"
        "if [ -n \"$n\" ]; then cp \"$d/../seed\" \"$d/$n\" || exit 98; fi\n"
        "cat /dev/zero > \"$d/filler\" 2>/dev/null\n"
        "\"$@\"; s=$?\n"
        "if [ -n \"$n\" ] && [ -e \"$d/$n\" ]; then cp \"$d/$n\" \"$d/../after\"; fi\n"
        "ls -A \"$d\" > \"$d/../files\"\n"
        "exit $s\n");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("unshare"), QStringList{QStringLiteral("-m"), QStringLiteral("--propagation"),
                                                   QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                   script, QStringLiteral("sh"), full, name, program} +
                                           args);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = p.exitCode();
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    const std::optional<QByteArray> listed = fileBytes(QDir(work).filePath(QStringLiteral("files")));
    run.mounted = run.status != 97 && listed.has_value();
    run.after = fileBytes(QDir(work).filePath(QStringLiteral("after")));
    if (listed)
        run.files = QString::fromUtf8(*listed).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

}  // namespace att::test
