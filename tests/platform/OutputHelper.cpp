// Child program of the output tests: writes a file through the suite's writers and stands
// still at one step until the test lets it go on, so that the test can stop it there.
//   output TARGET replace|new nameless|named write|name|done [own]
//                                     4 MiB through an OutputFile
//   registry FILE KEY nameless|named  a value into KEY of the registry FILE
// "named" writes as on a file system that cannot make a file without a name. At the step
// (the first write that reached the file, the step that gives the file the target's name,
// or the end of a successful write) it says "writing", "naming" or "done" on standard
// output and waits for a line on standard input. With "own" the program has a SIGTERM
// handler of its own, which says "stopping" and makes the program give the output up
// after the step (exit status 3). Exit status 0 when the file was written, 1 when not, 2
// for a wrong command line.

#include "platform/OutputFile.h"
#include "platform/OutputFileSteps.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QStringList>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

using namespace att::platform;

namespace {

const OutputFileSteps real = systemOutputFileSteps();
bool pauseAtWrite = false, pauseAtName = false, newOnly = false;

void standStill(const char* step)
{
    std::printf("%s\n", step);
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        std::fprintf(stderr, "outputhelper: the test closed standard input\n");
}

int namelessRefused(const char*, mode_t)
{
    errno = EOPNOTSUPP;
    return -1;
}

ssize_t pausingWrite(int fd, const void* data, size_t size)
{
    const ssize_t written = real.write(fd, data, size);
    if (pauseAtWrite && written > 0) {
        pauseAtWrite = false;
        standStill("writing");
    }
    return written;
}

// The link names the file for good only for a new-only target; a replace links a hidden
// name first and renames it over the target.
int pausingLink(int fd, const char* to)
{
    if (pauseAtName && newOnly) {
        pauseAtName = false;
        standStill("naming");
    }
    return real.link(fd, to);
}

int pausingRename(const char* from, const char* to, bool replace)
{
    if (pauseAtName) {
        pauseAtName = false;
        standStill("naming");
    }
    return real.rename(from, to, replace);
}

QStringList noDatabases() { return {}; }

volatile sig_atomic_t stopping = 0;

extern "C" void stopGently(int)
{
    stopping = 1;
    const char said[] = "stopping\n";
    (void)!::write(1, said, sizeof said - 1);
}

void useSteps(const QString& kind)
{
    OutputFileSteps steps = real;
    if (kind == QLatin1String("named"))
        steps.openNameless = namelessRefused;
    steps.write = pausingWrite;
    steps.link = pausingLink;
    steps.rename = pausingRename;
    setOutputFileSteps(steps);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    const QString mode = args.value(0);
    if (mode == QLatin1String("output") && (args.size() == 5 || (args.size() == 6 && args[5] == QLatin1String("own")))) {
        newOnly = args[2] == QLatin1String("new");
        pauseAtWrite = args[4] == QLatin1String("write");
        pauseAtName = args[4] == QLatin1String("name");
        useSteps(args[3]);
        setDatabaseFilesProvider(&noDatabases);
        if (args.size() == 6) {
            struct sigaction own {};
            own.sa_handler = stopGently;
            sigemptyset(&own.sa_mask);
            own.sa_flags = SA_RESTART;
            ::sigaction(SIGTERM, &own, nullptr);
        }
        OutputFile out(args[1], {}, newOnly ? OutputFile::Mode::NewOnly : OutputFile::Mode::Replace);
        auto error = out.open();
        for (int i = 0; i < 64 && !error; ++i) {
            if (out.device()->write(QByteArray(1 << 16, char('a' + i % 26))) != 1 << 16)
                error = out.device()->errorString();
            if (stopping) {
                out.cancel();
                return 3;
            }
        }
        if (!error)
            error = out.commit();
        if (error) {
            std::fprintf(stderr, "%s\n", qPrintable(*error));
            return 1;
        }
        if (args[4] == QLatin1String("done"))
            standStill("done");
        return 0;
    }
    if (mode == QLatin1String("registry") && args.size() == 4) {
        pauseAtWrite = true;
        useSteps(args[3]);
        Registry registry(args[1]);
        return registry.writeValue(args[2], QStringLiteral("Written"), RegValue::string(QStringLiteral("by the child")))
                       == RegResult::Ok
                   ? 0
                   : 1;
    }
    std::fprintf(stderr, "usage: output TARGET replace|new nameless|named write|name|done [own] | registry FILE KEY "
                         "nameless|named\n");
    return 2;
}
