#pragma once
// Settings files that cannot be read as settings, as a slip of the hand or a wrong path
// makes them, and steps run as an unprivileged account: CI runs as root, whom neither a
// file of mode 000 nor a read-only folder stops.

#include "shared/db/Database.h"
#include "tests/support/PathState.h"
#include "tests/support/PrivateOdbc.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <functional>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace att::test {

// The account of the unprivileged steps.
inline constexpr uid_t kNobody = 65534;

inline bool runsAsRoot() { return ::geteuid() == 0; }

// A settings file as a user leaves it: the connection settings of `database` and, in the
// key of Horvane, the calendar value added by hand as the README tells. `afterCalendar`
// follows that value on its line (line 14): "," is the slip that makes it unreadable.
inline QByteArray settingsText(const QString& database, const QByteArray& afterCalendar = {})
{
    return "{\n"
           "    \"keys\": [\n"
           "        {\n"
           "            \"key\": \"HKEY_CURRENT_USER\\\\SOFTWARE\\\\QIV Zentilo\\\\Mesqin\",\n"
           "            \"values\": [\n"
           "                {\"name\": \"DSN\", \"type\": \"REG_SZ\", \"data\": \"(None)\"},\n"
           "                {\"name\": \"Driver\", \"type\": \"REG_SZ\", \"data\": \"SQLite3\"},\n"
           "                {\"name\": \"Database\", \"type\": \"REG_SZ\", \"data\": \"" +
           database.toUtf8() +
           "\"}\n"
           "            ]\n"
           "        },\n"
           "        {\n"
           "            \"key\": \"HKEY_CURRENT_USER\\\\SOFTWARE\\\\QIV Zentilo\\\\Horvane\",\n"
           "            \"values\": [\n"
           "                {\"name\": \"Calendar\", \"type\": \"REG_SZ\", \"data\": \"buddhist\"}" +
           afterCalendar +
           "\n"
           "            ]\n"
           "        }\n"
           "    ]\n"
           "}\n";
}

// Writes a file of mode 0600, as the suite keeps its settings.
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A settings file that is there but cannot be read as settings.
struct DamagedSettings {
    const char* name;
    std::function<void(const QString& path)> make;  // makes it at `path`
    int line;            // where reading stops, 1-based; 0 when the file cannot be read at all
    int column;
    const char* reason;  // a part of the reason the message gives
    bool unprivileged;   // seen only by an account whom the file's rights stop
};

// Every kind of damaged file; `database` is the attendance database the settings name.
inline std::vector<DamagedSettings> damagedSettings(const QString& database)
{
    const QByteArray good = settingsText(database);
    return {
        {"a comma after the last value", [=](const QString& p) { writeBytes(p, settingsText(database, ",")); }, 15,
         13, "", false},
        {"cut short", [=](const QString& p) { writeBytes(p, good.left(good.indexOf("\"Driver\""))); }, 7, 25, "",
         false},
        {"NUL bytes", [=](const QString& p) { writeBytes(p, QByteArray(good).replace("buddhist", QByteArray("bud\0\0", 5))); },
         14, 68, "NUL", false},
        {"a list", [](const QString& p) { writeBytes(p, "[]\n"); }, 1, 1, "not a JSON object", false},
        {"keys that are no list", [](const QString& p) { writeBytes(p, "{\"keys\":5}"); }, 1, 9, "\"keys\" is not a list",
         false},
        {"a folder", [](const QString& p) { QDir().mkpath(p); }, 0, 0, "not a regular file", false},
        {"mode 000",
         [=](const QString& p) {
             writeBytes(p, good);
             QFile::setPermissions(p, {});
         },
         0, 0, "Permission denied", true},
        {"the attendance database", [](const QString& p) { db::createLocalFile(db::LocalFile::ClockDatabase, p); }, 1,
         1, "SQLite database", false},
        // A hand edit that leaves a second "keys" list: one of the two would be lost.
        {"keys given twice",
         [=](const QString& p) { writeBytes(p, good.left(good.size() - 8) + "    ],\n    \"keys\": []\n}\n"); }, 18, 5,
         "the member \"keys\" appears a second time", false},
        // A link to a file that is not there (in the same folder): not "no settings".
        {"a link to nowhere",
         [](const QString& p) {
             const QByteArray target = QFile::encodeName(QFileInfo(p).fileName() + QStringLiteral(".elsewhere"));
             (void)::symlink(target.constData(), QFile::encodeName(p).constData());
         },
         0, 0,
         "it is a link to ", false},
    };
}

// Sets ATT_REGISTRY for the life of the object.
class RegistryFileScope {
public:
    explicit RegistryFileScope(const QString& path) : earlier_(qgetenv("ATT_REGISTRY"))
    {
        qputenv("ATT_REGISTRY", QFile::encodeName(path));
    }
    ~RegistryFileScope() { qputenv("ATT_REGISTRY", earlier_); }
    RegistryFileScope(const RegistryFileScope&) = delete;
    RegistryFileScope& operator=(const RegistryFileScope&) = delete;

private:
    QByteArray earlier_;
};

// Lets the unprivileged account into `folder` and gives it everything there, when this
// process is root (another account is unprivileged already).
inline void shareWithNobody(const QString& folder)
{
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    if (!runsAsRoot())
        return;
    ::lchown(QFile::encodeName(folder).constData(), kNobody, kNobody);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ::lchown(QFile::encodeName(it.next()).constData(), kNobody, kNobody);
}

// A damaged settings file made in a folder of its own, named after the case, under `top`
// (shared with the unprivileged account when the case needs it), and that folder's state
// before anything ran.
struct DamagedPlace {
    QString folder, registry;
    PathState before;
};

inline DamagedPlace placeDamaged(const QString& top, const DamagedSettings& c)
{
    DamagedPlace p;
    p.folder = QDir(top).filePath(QString::fromUtf8(c.name));
    QDir().mkpath(p.folder);
    p.registry = p.folder + QStringLiteral("/registry.json");
    c.make(p.registry);
    if (c.unprivileged)
        shareWithNobody(top);
    p.before = pathState(p.folder);
    return p;
}

// A tool run as the unprivileged account: the tool's copy in `folder` (the build folder
// may be closed to that account), its ODBC files, runtime folder and home there. Make the
// files the run needs in `folder`, then share it (shareWithNobody) before the run.
struct NobodyRun {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
};

inline NobodyRun asNobody(const QString& folder, const QString& program, const QStringList& args,
                          QProcessEnvironment env)
{
    if (!runsAsRoot())
        return {program, args, env};
    const QDir dir(folder);
    dir.mkpath(QStringLiteral("bin"));
    const QString copy = dir.filePath(QStringLiteral("bin/") + QFileInfo(program).fileName());
    if (!QFileInfo::exists(copy))
        QFile::copy(program, copy);
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadOther | QFileDevice::ExeOther);
    dir.mkpath(QStringLiteral("odbc/system"));
    dir.mkpath(QStringLiteral("odbc/user"));
    dir.mkpath(QStringLiteral("runtime"));
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("runtime"))).constData(), 0700);
    writeBytes(dir.filePath(QStringLiteral("odbc/system/odbcinst.ini")), machineOdbcDrivers().toUtf8());
    writeBytes(dir.filePath(QStringLiteral("odbc/system/odbc.ini")), {});
    writeBytes(dir.filePath(QStringLiteral("odbc/user/odbc.ini")), {});
    env.insert(QStringLiteral("ODBCSYSINI"), dir.filePath(QStringLiteral("odbc/system")));
    env.insert(QStringLiteral("ODBCINI"), dir.filePath(QStringLiteral("odbc/user/odbc.ini")));
    env.remove(QStringLiteral("ODBCINSTINI"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("HOME"), folder);
    env.insert(QStringLiteral("ATT_KEYFILE"), dir.filePath(QStringLiteral("keyfile")));
    return {QStringLiteral("setpriv"),
            QStringList{QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                        QStringLiteral("--clear-groups"), copy} +
                args,
            env};
}

// Runs `step` as the unprivileged account, in a child process when this process is root
// (here otherwise), and returns what it returned; nullopt when the child could not give
// up root or ended otherwise. The child shares this process's memory as it was.
inline std::optional<QByteArray> runAsNobody(const std::function<QByteArray()>& step)
{
    if (!runsAsRoot())
        return step();
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(3);
        const QByteArray out = step();
        for (qsizetype done = 0; done < out.size();) {
            const ssize_t n = ::write(fds[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0)
                ::_exit(4);
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        out.append(buffer, n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

}  // namespace att::test
