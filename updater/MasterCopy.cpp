#include "updater/MasterCopy.h"

namespace att::updater {

const QStringList& employeeColumns()
{
    static const QStringList c{"HumanID", "InidialTH", "Name",    "PosID",     "PathPicture", "StampID",   "TypeWorkID",
                               "InidialEN", "NameEN", "Address", "Country",   "Post",        "Tel",       "NumPeople",
                               "BirthDay",  "Blood",  "WorkStatus", "WorkStart", "UseKeys"};
    return c;
}

const QStringList& positionColumns()
{
    static const QStringList c{"PosID", "PositionName", "PosPeriod", "DepartmentName", "pComment", "WorkID"};
    return c;
}

const QStringList& photoColumns()
{
    static const QStringList c{"HumanID", "USR_Image", "Image_Size"};
    return c;
}

namespace {

struct TableCopy {
    QString table;
    QStringList columns;
    QString order;
    std::vector<db::Row> rows;
};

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
    flags.uploadFailed = false;
    auto server = connections.openServer();
    auto local = connections.openLocal();

    QStringList empCols = employeeColumns();
    empCols.removeLast();
    requireColumns(*server, QStringLiteral("attendance database"), QStringLiteral("Employee"), empCols);
    requireColumns(*local, QStringLiteral("clock file"), QStringLiteral("Employee"), employeeColumns());
    bool useKeys = false;
    try {
        useKeys = server->columnExists(QStringLiteral("Employee"), QStringLiteral("UseKeys"));
    } catch (const db::DbError& e) {
        throw UpdateFailure(UpdateFailure::Kind::Database, e.text());
    }
    if (useKeys)
        empCols << QStringLiteral("UseKeys");
    for (const auto& [table, cols] : {std::pair{QStringLiteral("nPosition"), positionColumns()},
                                      std::pair{QStringLiteral("tbl_Userimage"), photoColumns()}}) {
        requireColumns(*server, QStringLiteral("attendance database"), table, cols);
        requireColumns(*local, QStringLiteral("clock file"), table, cols);
    }

    std::vector<TableCopy> copies{{QStringLiteral("Employee"), empCols, QStringLiteral(" ORDER BY HumanID"), {}},
                                  {QStringLiteral("nPosition"), positionColumns(), QString(), {}},
                                  {QStringLiteral("tbl_Userimage"), photoColumns(), QString(), {}}};
    try {
        for (TableCopy& t : copies) {
            t.rows = server->rows(QStringLiteral("SELECT %1 FROM %2%3")
                                      .arg(t.columns.join(QStringLiteral(", ")), t.table, t.order));
            host.yield();
        }
        db::Transaction tx(*local);
        for (const TableCopy& t : copies) {
            local->exec(QStringLiteral("DELETE FROM %1").arg(t.table));
            db::Statement insert = local->prepare(insertSql(t));
            for (const db::Row& r : t.rows)
                insert.run(r);
            host.yield();
        }
        tx.commit();
    } catch (const db::DbError& e) {
        throw UpdateFailure(UpdateFailure::Kind::Database, e.text());
    }
    flags.updated = true;
}

}  // namespace att::updater
