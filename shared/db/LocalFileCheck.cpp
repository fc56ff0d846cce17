#include "shared/db/LocalFileCheck.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace att::db {

const std::vector<TableColumns>& clockFileTables()
{
    static const std::vector<TableColumns> t{
        {QStringLiteral("tblTransaction"), {"TerminalID", "HumanID", "StampDateTime", "StampStat", "Process", "Upload"}},
        {QStringLiteral("Employee"),
         {"HumanID", "InidialTH", "Name", "PosID", "PathPicture", "StampID", "TypeWorkID", "InidialEN", "NameEN",
          "Address", "Country", "Post", "Tel", "NumPeople", "BirthDay", "Blood", "WorkStatus", "WorkStart", "UseKeys"}},
        {QStringLiteral("nPosition"), {"PosID", "PositionName", "PosPeriod", "DepartmentName", "pComment", "WorkID"}},
        {QStringLiteral("tbl_Userimage"), {"HumanID", "USR_Image", "Image_Size"}},
        {QStringLiteral("DataFinger"), {"HumanID", "FingerTypeName", "DataFinger", "Last_Update"}},
        {QStringLiteral("Finger_Update"), {"Last_Update"}},
    };
    return t;
}

const QStringList& clockFileColumns(const QString& table)
{
    static const QStringList none;
    for (const TableColumns& t : clockFileTables())
        if (t.table == table)
            return t.columns;
    return none;
}

namespace {

bool fileIdentity(const QString& path, struct stat& st)
{
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace

bool isClockDatabase(const QString& file, const QStringList& clockFiles,
                     const std::function<std::unique_ptr<Connection>()>& open)
{
    struct stat st {};
    if (!fileIdentity(file, st))
        return false;
    for (const QString& clock : clockFiles) {
        struct stat cs {};
        if (fileIdentity(clock, cs) && cs.st_dev == st.st_dev && cs.st_ino == st.st_ino)
            return true;
    }
    try {
        const std::unique_ptr<Connection> conn = open();
        if (conn->dialect() != Dialect::SQLite || !conn->tableExists(QStringLiteral("tblStampStat")))
            return false;
        for (const TableColumns& t : clockFileTables())
            if (!conn->tableExists(t.table))
                return false;
        // Tables every attendance database has and a clock's file never.
        for (const char* attendance : {"Admin", "wSetTimeEmp", "HolidayType"})
            if (conn->tableExists(QLatin1String(attendance)))
                return false;
        return true;
    } catch (const DbError&) {
        return false;
    }
}

namespace {

// SQLite's result code of a failure: the SQLite driver gives it as the native code.
bool isSqliteCode(const DbError& e, int code)
{
    bool ok = false;
    const int native = e.nativeCode().toInt(&ok);
    return ok && native == code;
}

LocalFileCheck::Problem problemOf(const DbError& e)
{
    if (isSqliteCode(e, 26))  // SQLITE_NOTADB
        return LocalFileCheck::Problem::NotDatabase;
    if (isSqliteCode(e, 11))  // SQLITE_CORRUPT
        return LocalFileCheck::Problem::Damaged;
    return LocalFileCheck::Problem::CannotOpen;
}

// SQLite's own words in a failure's text, without the layers' prefixes.
QString sqliteWords(const DbError& e)
{
    const QString marker = QStringLiteral("[SQLite]");
    const qsizetype at = e.text().lastIndexOf(marker);
    return at < 0 ? e.text() : e.text().mid(at + marker.size()).trimmed();
}

// SQLite's report without its heading, its first lines on one line.
QString damageReport(const std::vector<Row>& rows)
{
    QStringList lines;
    for (const Row& r : rows)
        for (const QString& line : r.value(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1String("***")) && lines.size() < 3)
                lines << line.trimmed();
    return lines.join(QStringLiteral("; "));
}

QString missingParts(Connection& conn)
{
    QStringList tables, columns;
    for (const TableColumns& t : clockFileTables()) {
        if (!conn.tableExists(t.table)) {
            tables << t.table;
            continue;
        }
        const QStringList have = conn.columns(t.table);
        for (const QString& c : t.columns)
            if (!have.contains(c, Qt::CaseInsensitive))
                columns << t.table + QLatin1Char('.') + c;
    }
    if (tables.size() == qsizetype(clockFileTables().size()))
        return QStringLiteral("it holds none of the clock's tables");
    QStringList parts;
    if (!tables.isEmpty())
        parts << QStringLiteral("it has no table %1").arg(tables.join(QStringLiteral(", ")));
    if (!columns.isEmpty())
        parts << QStringLiteral("it has no column %1").arg(columns.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral("; "));
}

// Whether SQLite can write the file: a delete of no row takes the write lock, which SQLite
// gives only when it can write the file and the log beside it, and writes nothing (a
// permission check of our own would be wrong for root, who may write a file of mode
// 0444, and would not see a read-only mount or a file that only a newer SQLite may
// write; a bare BEGIN IMMEDIATE the SQLite driver passes over). A file another program
// is writing just now can be written.
void canWrite(Connection& conn, LocalFileCheck& r)
{
    try {
        conn.exec(QStringLiteral("DELETE FROM tblTransaction WHERE 1 = 0"));
    } catch (const DbError& e) {
        if (isSqliteCode(e, 5) || isSqliteCode(e, 6))  // SQLITE_BUSY, SQLITE_LOCKED
            return;
        r.problem = LocalFileCheck::Problem::CannotWrite;
        r.detail = sqliteWords(e);
    }
}

}  // namespace

QString LocalFileCheck::text() const
{
    const QString name = file.isEmpty() ? QStringLiteral("(no file named)") : QLatin1Char('"') + file + QLatin1Char('"');
    switch (problem) {
    case Problem::None: return {};
    case Problem::Missing: return QStringLiteral("The database file %1 does not exist.").arg(name);
    case Problem::NotDatabase: return QStringLiteral("The file %1 is not an SQLite database (%2).").arg(name, detail);
    case Problem::TablesMissing:
        return QStringLiteral("The file %1 is not the time clock's database: %2.").arg(name, detail);
    case Problem::Damaged: return QStringLiteral("The database file %1 is damaged (%2).").arg(name, detail);
    case Problem::CannotWrite: return QStringLiteral("The database file %1 cannot be written (%2).").arg(name, detail);
    case Problem::CannotOpen: return QStringLiteral("The database file %1 cannot be opened (%2).").arg(name, detail);
    }
    return {};
}

LocalFileCheck checkClockFile(const QString& file, const std::function<std::unique_ptr<Connection>()>& open)
{
    LocalFileCheck r;
    r.file = file;
    // Only the file's status is looked at: opening it here would release SQLite's locks.
    if (!file.isEmpty() && !QFileInfo::exists(file)) {
        r.problem = LocalFileCheck::Problem::Missing;
        return r;
    }
    try {
        const std::unique_ptr<Connection> conn = open();
        if (conn->dialect() != Dialect::SQLite) {
            r.problem = LocalFileCheck::Problem::NotDatabase;
            r.detail = QStringLiteral("the connection opens another kind of database");
            return r;
        }
        const std::vector<Row> report = conn->rows(QStringLiteral("PRAGMA quick_check"));
        if (report.size() != 1 || report[0].value(0).toString() != QLatin1String("ok")) {
            r.problem = LocalFileCheck::Problem::Damaged;
            r.detail = QStringLiteral("SQLite's check: %1").arg(damageReport(report));
            return r;
        }
        r.detail = missingParts(*conn);
        if (!r.detail.isEmpty()) {
            r.problem = LocalFileCheck::Problem::TablesMissing;
            return r;
        }
        canWrite(*conn, r);
    } catch (const DbError& e) {
        r.problem = problemOf(e);
        r.detail = r.problem == LocalFileCheck::Problem::CannotOpen ? e.text() : sqliteWords(e);
    }
    return r;
}

}  // namespace att::db
