// attexport: writes the downloaded punches of the terminal tool's work database as a text
// file in an export layout, on the same code as the export window.
//   attexport --workdb FILE --layout LAYOUTFILE --from DD/MM/YYYY --to DD/MM/YYYY
//             [--ids A,B] [--processed] --out FILE

#include "export/ExportLayout.h"
#include "export/ExportRuns.h"
#include "terminaltool/ToolConnections.h"
#include "tools/common/ToolArgs.h"

#include <QCoreApplication>

#include <cstdio>

using namespace att;

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: attexport --workdb FILE --layout LAYOUTFILE --from DD/MM/YYYY --to DD/MM/YYYY\n"
                 "                 [--ids A,B] [--processed] --out FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString workdb, layoutFile, from, to, ids, out;
    bool haveIds = false, processed = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString& into) {
            if (i + 1 >= args.size() || !into.isEmpty())
                return false;
            into = args[++i];
            return !into.isEmpty();
        };
        bool ok = true;
        if (a == QLatin1String("--workdb"))
            ok = value(workdb);
        else if (a == QLatin1String("--layout"))
            ok = value(layoutFile);
        else if (a == QLatin1String("--from"))
            ok = value(from);
        else if (a == QLatin1String("--to"))
            ok = value(to);
        else if (a == QLatin1String("--out"))
            ok = value(out);
        else if (a == QLatin1String("--ids")) {
            ok = !haveIds && value(ids);
            haveIds = true;
        } else if (a == QLatin1String("--processed"))
            processed = true;
        else
            ok = false;
        if (!ok)
            return usage();
    }
    const auto first = tools::readDayMonthYear(from);
    const auto last = tools::readDayMonthYear(to);
    if (workdb.isEmpty() || layoutFile.isEmpty() || out.isEmpty() || !first || !last)
        return usage();
    try {
        exports::ExportLayout layout;
        if (const auto refused = exports::readLayout(layout, layoutFile)) {
            std::fprintf(stderr, "attexport: %s\n", qPrintable(*refused));
            return 2;
        }
        exports::ExportChoices choices;
        choices.processed = processed;
        choices.chosenDays = true;
        choices.d1 = exports::ConVDate(*first);
        choices.d2 = exports::ConVDate(*last);
        if (haveIds) {
            choices.chosenIds = true;
            choices.ids = exports::splitList(ids);
        }
        auto work = terminaltool::openWorkDatabase(workdb);
        const auto result = exports::exportText(*work, nullptr, choices, layout, out);
        if (result.noData) {
            std::printf("%s\n", qPrintable(exports::kNoData.trimmed()));
            return 0;
        }
        std::printf("%s: %d line(s) written to %s\n", qPrintable(exports::kExportDone), result.written, qPrintable(out));
        return 0;
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "attexport: %s\n", qPrintable(e.text()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "attexport: %s\n", e.what());
    }
    return 1;
}
