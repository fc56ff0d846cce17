#include "tools/common/ToolStartup.h"

#include "tools/common/ToolSettings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace att::tools {

namespace {

// A folder this user alone owns and may enter: what Qt asks of its runtime folder.
bool privateFolder(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0777) == 0700;
}

QByteArray madeFolder;  // a folder of this run only, removed at the end

void removeMadeFolder() { ::rmdir(madeFolder.constData()); }

// The tools print their own messages themselves, one line each; Qt's warnings (its ODBC
// driver repeats every failed statement's diagnostic as one) would stand beside them in a
// second wording. Only what ends the program, or what Qt calls critical, still shows.
QtMessageHandler qtDefaultHandler = nullptr;

void toolMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    if (qtDefaultHandler)
        qtDefaultHandler(type, context, text);
}

}  // namespace

void prepareQtStartup()
{
    stopWhenSettingsDamaged(program_invocation_short_name);
    qtDefaultHandler = qInstallMessageHandler(toolMessages);
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray temp = QFile::encodeName(QDir::tempPath());
    // One folder per user, kept between runs as Qt would keep its own.
    const QByteArray shared = temp + "/att-runtime-" + QByteArray::number(::getuid());
    if ((::mkdir(shared.constData(), 0700) == 0 || errno == EEXIST) && privateFolder(shared)) {
        qputenv("XDG_RUNTIME_DIR", shared);
        return;
    }
    // That name is taken by something else: a fresh folder for this run.
    QByteArray fresh = temp + "/att-runtime-XXXXXX";
    if (::mkdtemp(fresh.data()) == nullptr)
        return;
    madeFolder = fresh;
    std::atexit(removeMadeFolder);
    qputenv("XDG_RUNTIME_DIR", fresh);
}

int finishOutput(const char* tool, int status)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stdout))
        return status;
    std::fprintf(stderr, "%s: the output could not be written to standard output%s%s\n", tool,
                 error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
    return 1;
}

std::unique_ptr<db::LockWaitWatch> announceLockWaits(const char* tool, const QString& database)
{
    return std::make_unique<db::LockWaitWatch>(
        database, [tool](const QString& waitingFor, int upToSeconds) {
            std::fprintf(stderr, "%s: waiting for %s (up to %d s)...\n", tool, qUtf8Printable(waitingFor), upToSeconds);
            std::fflush(stderr);
        });
}

}  // namespace att::tools
