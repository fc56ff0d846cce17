// attimport: imports a text file of punches into the attendance database, as the
// records window's import does, without a window.

#include "records/PunchImport.h"
#include "shared/db/Database.h"
#include "shared/db/FailureText.h"
#include "tools/common/ToolArgs.h"
#include "tools/common/ToolConnection.h"
#include "tools/common/ToolStartup.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

// Called with an empty problem when there are no arguments, so only the help is shown. Like every
// call, it returns 2.
int usage(const QString& problem)
{
    if (!problem.isEmpty())
        std::fprintf(stderr, "attimport: %s\n", qUtf8Printable(problem));
    // The size limit is shown in whole megabytes by shifting out 20 bits. For example, 16777216
    // bytes >> 20 gives 16, and any remainder is dropped.
    std::fprintf(stderr,
                 "usage: attimport %s FILE\n"
                 "Imports the punches of a text file into the attendance database (tblTransaction),\n"
                 "as Horvane's import does; a punch already stored is not stored twice. Then run\n"
                 "attprocess (or Horvane's processing) over their days.\n"
                 "FILE: text in code page 874 (Thai Windows), at most %lld MB, a regular file; lines end\n"
                 "  with CR LF, one punch a line:\n"
                 "    HumanID;TerminalID;date;time;status\n"
                 "  date dd/mm/yyyy (also with - or .) or yyyy/mm/dd, a year below 2400 Christian, else\n"
                 "  Buddhist, and a day that processing runs can read (else the line is bad: %s);\n"
                 "  time h:mm or h:mm:ss; status IN or OUT. The first line is data; when it has more\n"
                 "  than four \";\" the status of every line ends at its fifth \";\". An empty line ends\n"
                 "  the data. A file in UTF-8 is refused whole, nothing imported: one that starts with a\n"
                 "  byte-order mark, or one whose Thai letters are in UTF-8 (a stray byte or a letter cut\n"
                 "  short does not hide them).\n"
                 "%s"
                 "Exit status: 0 done (the imported and skipped counts are printed);\n"
                 "             1 failed: the file cannot be read, is in UTF-8 or is not in the punch\n"
                 "               layout, or the database fails (nothing imported); or a line is bad\n"
                 "               (the punches before it are imported and counted); the reason on\n"
                 "               standard error;\n"
                 "             2 the command line is wrong;\n"
                 "             3 done, but lines after the empty line that ended the data were left\n"
                 "               unread (their count on standard error).\n",
                 att::tools::kConnectUsage, static_cast<long long>(att::records::kMaxFileBytes >> 20),
                 qUtf8Printable(att::tools::keyedYearsProblem()), att::tools::kConnectionHelp);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    att::tools::prepareQtStartup();
    QCoreApplication app(argc, argv);
    // The connection options are taken out of `args` here, so what remains must be exactly the
    // FILE. A file name that starts with "--" is refused as an option.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage({});
    QString problem;
    const std::optional<QString> cs = att::tools::takeConnection(args, &problem);
    if (!cs)
        return usage(problem);
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("--")))
            return usage(att::tools::notUnderstoodProblem(a));
    if (args.size() != 1)
        return usage(QStringLiteral("give one FILE"));
    // Held until main returns, so it covers opening the connection and the whole import.
    const auto lockWaits = att::tools::announceLockWaits("attimport");
    std::unique_ptr<att::db::Connection> conn;
    try {
        // A connection that fails reports its own text and exits 1, with no counts printed.
        conn = att::db::Connection::open(*cs);
    } catch (const att::db::DbError& e) {
        std::fprintf(stderr, "attimport: %s\n", qUtf8Printable(e.text()));
        return 1;
    }
    // A failure of the database is told in the tool's words, once: the import is one
    // transaction, so nothing of the file was imported.
    std::optional<att::db::DbError> failed;
    // The callback records the database error and hands its text back to the import. The recorded
    // error then decides the wording and the exit status here.
    const att::records::FileImportOutcome out =
        att::records::importPunchFile(*conn, args[0], {}, [&failed](const att::db::DbError& e) {
            failed = e;
            return e.text();
        });
    // The counts are printed in every case, so after a bad line the punches stored before it still
    // show.
    std::printf("imported %d\nskipped %d\n", out.result.imported, out.result.skipped);
    // A database failure is checked before `out.ok`, so its wording is used rather than the
    // import's own message.
    if (failed) {
        // The one refusal an import words itself, for the windows: on a server, another
        // import's lock that was not given in time.
        const QString text =
            att::db::isThaiText(*failed)
                ? QStringLiteral("another punch import into the attendance database did not end within %1 s, or "
                                 "the server ended the wait for its lock")
                      .arg(att::records::kImportWaitSeconds)
                : failed->text();
        // "nothing was imported" is added only when the failure is not a lock wait that ran out.
        std::fprintf(stderr, "attimport: %s%s\n", qUtf8Printable(text),
                     failed->busyWaitRanOut() ? "" : "; nothing was imported");
        return 1;
    }
    // Covers the failures that do not come from the database: the file cannot be read, it is in
    // UTF-8, it is not in the punch layout, or a line is bad.
    if (!out.ok) {
        std::fprintf(stderr, "attimport: %s\n", qUtf8Printable(out.englishMessage));
        return 1;
    }
    // Reached only after a successful import. The lines left after the empty line are reported,
    // and the exit status is 3 rather than 0.
    if (out.unreadLines > 0) {
        std::fprintf(stderr, "attimport: %s\n", qUtf8Printable(out.englishMessage));
        return att::tools::finishOutput("attimport", 3);
    }
    return att::tools::finishOutput("attimport", 0);
}
