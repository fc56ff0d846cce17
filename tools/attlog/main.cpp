// attlog: converts a punch log downloaded from a networked terminal (16-byte records and
// one byte 0, as the terminal tool writes QM44_log.bin) into the work database's table of
// downloaded logs, on the same code as the terminal tool's window.
//   attlog --workdb FILE LOGFILE

#include "terminaltool/LogConversion.h"
#include "terminaltool/ToolConnections.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace att;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: attlog --workdb FILE LOGFILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3 || args[0] != QLatin1String("--workdb") || args[1].isEmpty() || args[2].isEmpty())
        return usage();
    try {
        auto work = terminaltool::openWorkDatabase(args[1]);
        const auto result = terminaltool::convertLogFile(*work, args[2]);
        std::printf("Converted %lld record(s); refused %lld record(s) with an impossible date or time.\n",
                    static_cast<long long>(result.converted), static_cast<long long>(result.refused));
        if (result.trailingBytes > 0)
            std::printf("The last %lld byte(s) of the log are no whole record and were not converted.\n",
                        static_cast<long long>(result.trailingBytes));
        return 0;
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "attlog: %s\n", qPrintable(e.text()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "attlog: %s\n", e.what());
    }
    return 1;
}
