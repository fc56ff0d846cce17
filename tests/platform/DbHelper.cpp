// A second program on the same database, for the tests of database locks:
//   att_platform_dbhelper CONNECT-FILE SQL   opens the database named by the connection
// string in CONNECT-FILE, runs SQL, writes the first value of its first row (if any) to
// standard output and closes the database. Ends with 1 and the error when a step fails.

#include "shared/db/Database.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    QFile f(args[1]);
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    const QString connectionString = QString::fromUtf8(f.readAll()).trimmed();
    try {
        auto conn = att::db::Connection::open(connectionString);
        const QVariant value = conn->scalar(args[2]);
        std::fputs(value.toString().toUtf8().constData(), stdout);
    } catch (const att::db::DbError& e) {
        std::fputs(e.text().toUtf8().constData(), stderr);
        return 1;
    }
    return 0;
}
