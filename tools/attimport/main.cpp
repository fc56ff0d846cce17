// attimport: imports a text file of punches into the attendance database, as the
// records window's import does, without a window.
//   attimport --connect "ODBC CONNECTION STRING" FILE
// Prints the imported and skipped counts; on a bad file prints the import's message
// and ends with a non-zero status.

#include "records/PunchImport.h"
#include "shared/db/Database.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3 || args[0] != QLatin1String("--connect")) {
        std::fprintf(stderr, "usage: attimport --connect \"ODBC CONNECTION STRING\" FILE\n");
        return 2;
    }
    std::unique_ptr<att::db::Connection> conn;
    try {
        conn = att::db::Connection::open(args[1]);
    } catch (const att::db::DbError& e) {
        std::fprintf(stderr, "attimport: %s\n", qPrintable(e.text()));
        return 1;
    }
    const att::records::FileImportOutcome out = att::records::importPunchFile(*conn, args[2]);
    std::printf("imported %d\nskipped %d\n", out.result.imported, out.result.skipped);
    if (!out.ok) {
        std::fprintf(stderr, "%s\n", out.message.toUtf8().constData());
        return 1;
    }
    return 0;
}
