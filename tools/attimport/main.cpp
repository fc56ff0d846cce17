// attimport: imports a text file of punches into the attendance database, as the
// records window's import does, without a window.
//   attimport [--connect "ODBC CONNECTION STRING" | --connect-file FILE] FILE
// Without a connection option the stored connection settings are used. Prints the
// imported and skipped counts. Exit status: 0 done; 1 a bad file or a failure (the
// import's message on standard error); 2 a wrong command line; 3 done, but lines after
// the empty line that ended the data were left unread (their count on standard error).

#include "records/PunchImport.h"
#include "shared/db/Database.h"
#include "tools/common/ToolConnection.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString problem;
    const std::optional<QString> cs = att::tools::takeConnection(args, &problem);
    if (!cs || args.size() != 1 || args[0].startsWith(QLatin1String("--"))) {
        if (!problem.isEmpty())
            std::fprintf(stderr, "attimport: %s\n", qUtf8Printable(problem));
        std::fprintf(stderr, "usage: attimport %s FILE\n", att::tools::kConnectUsage);
        return 2;
    }
    std::unique_ptr<att::db::Connection> conn;
    try {
        conn = att::db::Connection::open(*cs);
    } catch (const att::db::DbError& e) {
        std::fprintf(stderr, "attimport: %s\n", qUtf8Printable(e.text()));
        return 1;
    }
    const att::records::FileImportOutcome out = att::records::importPunchFile(*conn, args[0]);
    std::printf("imported %d\nskipped %d\n", out.result.imported, out.result.skipped);
    if (!out.ok) {
        std::fprintf(stderr, "%s\n", out.message.toUtf8().constData());
        return 1;
    }
    if (out.unreadLines > 0) {
        std::fprintf(stderr, "%s\n", out.message.toUtf8().constData());
        return 3;
    }
    return 0;
}
