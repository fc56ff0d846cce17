/*
 * Copies the Employee, nPosition and tbl_Userimage tables from the attendance database into the
 * clock's file. Each table's column list comes from db::clockFileColumns and is checked on both
 * sides before any row is read. All server rows are held in memory. Then, inside one local
 * transaction, each clock table is emptied and refilled through a prepared insert whose
 * placeholders follow the same column order as the SELECT.
 */
#include "updater/MasterCopy.h"

#include "shared/db/LocalFileCheck.h"

namespace att::updater {

const QStringList& employeeColumns()
{
    return db::clockFileColumns(QStringLiteral("Employee"));
}

const QStringList& positionColumns()
{
    return db::clockFileColumns(QStringLiteral("nPosition"));
}

const QStringList& photoColumns()
{
    return db::clockFileColumns(QStringLiteral("tbl_Userimage"));
}

namespace {

// One table's copy: its name, the columns in the order used by both SELECT and INSERT, an ORDER BY
// suffix (with its leading space, or empty), and the rows read from the server.
struct TableCopy {
    QString table;
    QStringList columns;
    QString order;
    std::vector<db::Row> rows;
};

// Puts one placeholder per column, so three columns a, b, c give "INSERT INTO T (a, b, c) VALUES
// (?, ?, ?)". Each row's values then bind in the order they were selected.
QString insertSql(const TableCopy& t)
{
    QStringList marks;
    for (qsizetype i = 0; i < t.columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(t.table, t.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

}  // namespace

void CopyEmployeeData(const UpdateConnections& connections, RunFlags& flags, UpdaterHost& host)
{
    // Clearing this makes a failure in this step take the non-upload title in HandleUpdateError,
    // whatever an earlier upload left behind.
    flags.uploadFailed = false;
    auto server = connections.openServer();
    auto local = connections.openLocal();

    QStringList empCols = employeeColumns();
    // Drops the last column, UseKeys, so the server check does not demand it. It is appended again
    // only when the server's Employee table has it. The local check still uses the full list.
    empCols.removeLast();
    requireServerColumns(*server, QStringLiteral("Employee"), empCols);
    requireLocalColumns(connections, *local, QStringLiteral("Employee"));
    if (onServer([&] { return server->columnExists(QStringLiteral("Employee"), QStringLiteral("UseKeys")); }))
        empCols << QStringLiteral("UseKeys");
    for (const QString& table : {QStringLiteral("nPosition"), QStringLiteral("tbl_Userimage")}) {
        requireServerColumns(*server, table, db::clockFileColumns(table));
        requireLocalColumns(connections, *local, table);
    }

    std::vector<TableCopy> copies{{QStringLiteral("Employee"), empCols, QStringLiteral(" ORDER BY HumanID"), {}},
                                  {QStringLiteral("nPosition"), positionColumns(), QString(), {}},
                                  {QStringLiteral("tbl_Userimage"), photoColumns(), QString(), {}}};
    // Every table is read before anything local is written, so a server failure here leaves the
    // clock's file untouched.
    for (TableCopy& t : copies) {
        t.rows = onServer([&] {
            return server->rows(
                QStringLiteral("SELECT %1 FROM %2%3").arg(t.columns.join(QStringLiteral(", ")), t.table, t.order));
        });
        host.yield();
    }
    onLocal(connections, [&] {
        db::Transaction tx(*local);
        for (const TableCopy& t : copies) {
            // Emptying first makes rows removed on the server disappear from the clock too. An
            // empty server table leaves the clock table empty.
            local->exec(QStringLiteral("DELETE FROM %1").arg(t.table));
            db::Statement insert = local->prepare(insertSql(t));
            for (const db::Row& r : t.rows)
                insert.run(r);
            host.yield();
        }
        // Commit comes only after all three tables are refilled; a throw before it skips the
        // commit.
        tx.commit();
    });
    flags.updated = true;
}

}  // namespace att::updater
