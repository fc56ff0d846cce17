// attlog: converts a punch log downloaded from a networked terminal into the terminal
// tool's work database, on the same code as the terminal tool's download window.

#include "terminaltool/LogConversion.h"
#include "terminaltool/ToolConnections.h"
#include "tools/common/ToolArgs.h"
#include "tools/common/ToolStartup.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace att;

namespace {

// Prints the optional problem, then the help text, to standard error, and returns 2, the exit
// status for a wrong command line; callers return its result directly from main.
int usage(const QString& problem = {})
{
    if (!problem.isEmpty())
        std::fprintf(stderr, "attlog: %s\n", qUtf8Printable(problem));
    // The size shown is kMaxLogBytes + 1, so the help counts the closing byte 0 along with the
    // records. The year range is printed from the same constants the conversion uses, so the text
    // follows them.
    std::fprintf(
        stderr,
        "usage: attlog --workdb FILE LOGFILE\n"
        "Converts a punch log downloaded from a networked fingerprint terminal into the table\n"
        "tblExport of the terminal tool's work database, where Drubex's export windows and\n"
        "attexport find it. A punch already in the table is not stored twice, so the same log\n"
        "may be converted any number of times.\n"
        "  --workdb FILE  the work database (dataexport.db, made by 'attdb workdb FILE'); it is\n"
        "                 never created here\n"
        "  LOGFILE        the log as Drubex downloads it into QM44_log.bin: 16-byte records and\n"
        "                 one byte 0 after them, at most %lld bytes; a regular file only.\n"
        "                 A record: user ID (6 bytes), terminal number, group, year (2 bytes),\n"
        "                 month, day, hour, minute, second, status (0 none, 1 IN, 2 OUT);\n"
        "                 numbers little-endian, the year Christian. A record whose date or\n"
        "                 time is impossible (a year outside %d-%d included) is refused.\n"
        "No stored settings are used.\n"
        "Exit status: 0 every record converted (the count of new ones is printed);\n"
        "             1 nothing converted: the file cannot be read, is no regular file or is too\n"
        "               large, the log holds no record that can be converted, or the work\n"
        "               database fails (nothing is stored then);\n"
        "             2 the command line is wrong;\n"
        "             3 converted, but some records or a last part that is no whole record were\n"
        "               refused (their count on standard error).\n",
        static_cast<long long>(terminaltool::kMaxLogBytes + 1), terminaltool::kFirstLogYear,
        terminaltool::kLastLogYear);
    return 2;
}

// Reports a failure under the tool's name and returns 1, the "nothing converted" exit status.
int fail(const QString& text)
{
    std::fprintf(stderr, "attlog: %s\n", qUtf8Printable(text));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    tools::prepareQtStartup();
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name, so only the user's arguments are checked.
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    // This first pass names a repeated --workdb or an unknown option before the fixed shape is
    // checked. Because of short-circuit evaluation, workdbs counts only the arguments that equal
    // --workdb.
    for (qsizetype i = 0, workdbs = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--workdb") && ++workdbs > 1)
            return usage(tools::givenTwiceProblem(args[i]));
        if (args[i].startsWith(QLatin1String("--")) && args[i] != QLatin1String("--workdb"))
            return usage(tools::notUnderstoodProblem(args[i]));
    }
    // Only "--workdb FILE LOGFILE" in exactly that order is accepted; "LOGFILE --workdb FILE"
    // passes the loop above but is refused here, as are empty paths.
    if (args.size() != 3 || args[0] != QLatin1String("--workdb") || args[1].isEmpty() || args[2].isEmpty())
        return usage(QStringLiteral("give --workdb FILE, then LOGFILE"));
    // Declared outside the try so that the outcome checks after it can still read it.
    terminaltool::ConversionResult result;
    // The returned object is held in a named variable until main returns, so whatever it sets up
    // lasts through the open and the conversion below.
    const auto lockWaits = tools::announceLockWaits("attlog", QStringLiteral("the work database"));
    try {
        // The work database is opened before the conversion. A DbError is caught first so that its
        // own text is printed; any other std::exception is reported by what().
        auto work = terminaltool::openWorkDatabase(args[1]);
        result = terminaltool::convertLogFile(*work, args[2]);
    } catch (const db::DbError& e) {
        return fail(e.text());
    } catch (const std::exception& e) {
        return fail(QString::fromStdString(e.what()));
    }
    // outcomeOf sorts the result into Nothing, Partial or full success; Nothing exits 1 with the
    // log file's name quoted before the reason.
    const terminaltool::ConversionOutcome outcome = terminaltool::outcomeOf(result);
    if (outcome == terminaltool::ConversionOutcome::Nothing)
        return fail(QStringLiteral("\"%1\": %2").arg(args[2], terminaltool::nothingConvertedText(result)));
    // The count already stored is derived as converted minus added; for example, 10 converted and
    // 7 added prints "3 already in the work database".
    std::printf("Converted %lld record(s): %lld new, %lld already in the work database.\n",
                static_cast<long long>(result.converted), static_cast<long long>(result.added),
                static_cast<long long>(result.converted - result.added));
    // On a partial result the summary still goes to standard output and the refusals go to
    // standard error, and the exit status is 3.
    if (outcome == terminaltool::ConversionOutcome::Partial) {
        std::fprintf(stderr, "attlog: %s\n", qUtf8Printable(terminaltool::refusedText(result)));
        return tools::finishOutput("attlog", 3);
    }
    // finishOutput receives the intended status, and its return value becomes the exit status.
    return tools::finishOutput("attlog", 0);
}
