// attexport: writes the downloaded punches of the terminal tool's work database as a text
// file in an export layout, on the same code as the export window.

#include "export/ExportLayout.h"
#include "export/ExportRuns.h"
#include "terminaltool/ToolConnections.h"
#include "tools/common/ToolArgs.h"
#include "tools/common/ToolSelection.h"
#include "tools/common/ToolStartup.h"

#include <QCoreApplication>

#include <cstdio>

using namespace att;

namespace {

// Prints the problem, when there is one, then the whole help to standard error, and returns 2, the
// exit status for a wrong command line, so each caller can return its value as it is. The help
// names the days a processing run can read with the same text as the warning printed after an
// export.
int usage(const QString& problem = {})
{
    if (!problem.isEmpty())
        std::fprintf(stderr, "attexport: %s\n", qUtf8Printable(problem));
    std::fprintf(
        stderr,
        "usage: attexport --workdb FILE --layout LAYOUTFILE --from DD/MM/YYYY --to DD/MM/YYYY\n"
        "                 [--ids A,B] [--processed] --out FILE\n"
        "Writes the punches downloaded from the terminals (table tblExport of the terminal tool's\n"
        "work database) from --from to --to (Christian years) to a text file, one line a punch in\n"
        "an export layout, as Drubex's export window does.\n"
        "  --workdb FILE       the work database (dataexport.db, filled by Drubex or attlog)\n"
        "  --layout LAYOUTFILE an export layout as Drubex's layout editor saves it in its folder\n"
        "                      ExportFormat (NAME.ini): an ini file in code page 874 with\n"
        "                      [QIVDataView] Rows=N, Delimiter=(; , TAB or none), and per field\n"
        "                      n=1..N a section [QIVData\\ROW\\n] with TextMatrix (UID, Gorvask ID,\n"
        "                      Group, Date, Time, Event or Space), FixedWidth, AlignmentData (0 left,\n"
        "                      1 right, 2 centre), spData (pad text), FormatDateType (0 dd/MM/yyyy,\n"
        "                      1 yyyy/MM/dd, 2 ddMMyyyy, 3 yy/MM/dd, 4 yyMMdd, 5 ddMMyy),\n"
        "                      FormatTimeType (0 HH:mm:ss, 1 HH:mm), FormatYear (EN or TH) on the\n"
        "                      Date row, IN, OUT, INOnly, OUTOnly on the Event row\n"
        "  --ids A,B           only these terminal user IDs (each must be in the work database);\n"
        "                      the lines come grouped in this order\n"
        "  --processed         punches without a direction are labelled IN and OUT in turn per\n"
        "                      employee and day (else the stored status is written)\n"
        "  --out FILE          the text file (code page 874, lines ending CR LF); it is replaced\n"
        "                      only once the new file is complete\n"
        "No stored settings are used.\n"
        "A punch on a day that no processing run can read is left out, with the count on standard\n"
        "error: %s.\n"
        "Exit status: 0 written, or the selection holds no punch in the period (\"No data for\n"
        "               export !!!\", the file is left as it was);\n"
        "             1 a file or the work database cannot be read or written, or --ids names an\n"
        "               ID the work database does not hold;\n"
        "             2 the command line is wrong (a date that is no day, --from after --to:\n"
        "               named on the first line), or the layout file is missing or cannot make\n"
        "               a line (the file is left as it was).\n",
        qPrintable(tools::keyedYearsProblem()));
    return 2;
}

}  // namespace

// The checks run in order: options, the required ones, the dates and the period, then the layout,
// the IDs and the work database. Every command-line problem therefore ends with status 2 before
// the layout or the work database is read.
int main(int argc, char** argv)
{
    tools::prepareQtStartup();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    QString workdb, layoutFile, from, to, ids, out;
    bool haveIds = false, processed = false;
    QStringList given;
    // Each option may be given once, and all but --processed take the next argument as their
    // value. For example, "--from 01/02/2024" sets `from`, and `i` then skips past the value.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Maps a valued option to the string it fills. Any other word, --processed included, gives
        // nullptr.
        QString* into = a == QLatin1String("--workdb")   ? &workdb
                        : a == QLatin1String("--layout") ? &layoutFile
                        : a == QLatin1String("--from")   ? &from
                        : a == QLatin1String("--to")     ? &to
                        : a == QLatin1String("--out")    ? &out
                        : a == QLatin1String("--ids")    ? &ids
                                                         : nullptr;
        // --processed is the one option without a value, so a null `into` is refused for every
        // other word.
        if (!into && a != QLatin1String("--processed"))
            return usage(tools::notUnderstoodProblem(a));
        // A repeat is found by the option word itself: "--out a --out b" is refused, not settled
        // by keeping the last value.
        if (given.contains(a))
            return usage(tools::givenTwiceProblem(a));
        given << a;
        if (!into) {
            processed = true;
            continue;
        }
        const auto value = tools::optionValue(args, i);
        if (!value)
            return usage(tools::needsValueProblem(a));
        *into = *value;
        ++i;
        // Notes that --ids was given even when its value splits into nothing. That case is refused
        // below rather than read as "all IDs".
        haveIds = haveIds || into == &ids;
    }
    // An empty value counts as a missing option. --ids and --processed are the only optional ones.
    if (workdb.isEmpty() || layoutFile.isEmpty() || from.isEmpty() || to.isEmpty() || out.isEmpty())
        return usage(QStringLiteral("--workdb, --layout, --from, --to and --out are needed"));
    const auto first = tools::readDayMonthYear(from);
    if (!first)
        return usage(tools::notADateProblem(QStringLiteral("--from"), from));
    const auto last = tools::readDayMonthYear(to);
    if (!last)
        return usage(tools::notADateProblem(QStringLiteral("--to"), to));
    // Equal dates are accepted and give a one-day period.
    if (*first > *last)
        return usage(tools::reversedPeriodProblem());
    // Past the command line, a database failure or any other std::exception is reported and ends
    // with status 1.
    try {
        exports::ExportLayout layout;
        // A layout that is refused ends with status 2, not 1, as the help says. Nothing has been
        // opened yet, so the output file is left as it was.
        if (const auto refused = exports::readLayout(layout, layoutFile)) {
            std::fprintf(stderr, "attexport: %s\n", qPrintable(*refused));
            return 2;
        }
        exports::ExportChoices choices;
        choices.processed = processed;
        // The period is always set, because --from and --to are both required.
        choices.chosenDays = true;
        choices.d1 = exports::ConVDate(*first);
        choices.d2 = exports::ConVDate(*last);
        if (haveIds) {
            choices.chosenIds = true;
            choices.ids = exports::splitList(ids);
            // For example, "--ids ," yields no ID and is refused as a wrong command line.
            if (choices.ids.isEmpty())
                return usage(QStringLiteral("--ids names nothing"));
        }
        // Held until the try block ends, so it covers opening the work database and the whole
        // export.
        const auto lockWaits = tools::announceLockWaits("attexport", QStringLiteral("the work database"));
        auto work = terminaltool::openWorkDatabase(workdb);
        // Each requested ID must occur in the HID column of tblExport. Any ID that does not is
        // listed in the exception, which ends with status 1 before exportText can write the file.
        if (const QStringList unknown = tools::unknownItems(*work, QStringLiteral("tblExport"), QStringLiteral("HID"), choices.ids);
            !unknown.isEmpty())
            throw std::runtime_error(tools::unknownItemsText(QStringLiteral("--ids"), QStringLiteral("ID"), unknown).toStdString());
        const auto result = exports::exportText(*work, nullptr, choices, layout, out);
        // Punches left out this way are reported on standard error but do not change the exit
        // status.
        if (result.unkeyable > 0)
            std::fprintf(stderr, "attexport: %d punch(es) left out, on days no processing run can read: %s\n",
                         result.unkeyable, qPrintable(tools::keyedYearsProblem()));
        // An empty selection still exits 0, and the existing output file is not touched.
        if (result.noData) {
            std::printf("%s\n", qPrintable(exports::kNoData.trimmed()));
            return tools::finishOutput("attexport", 0);
        }
        std::printf("%s: %d line(s) written to %s\n", qPrintable(exports::kExportDone), result.written, qPrintable(out));
        return tools::finishOutput("attexport", 0);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "attexport: %s\n", qPrintable(e.text()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "attexport: %s\n", e.what());
    }
    // Reached only through the two catch blocks above.
    return 1;
}
