#include "shared/db/SchemaUpdate.h"

#include "shared/db/Database.h"
#include "shared/db/LockedSave.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace att::db {

namespace detail {
// Shared with shared/db/Provision.cpp: a script built into the program, and its statements.
QString deliveredScript(const QString& path);
QStringList scriptStatements(const QString& script);
}  // namespace detail

namespace {

using Kind = SchemaPart::Kind;

SchemaPart column(const char* table, const char* name)
{
    return {Kind::Column, QString::fromLatin1(table), QString::fromLatin1(name)};
}

QString scriptPath(Dialect dialect)
{
    switch (dialect) {
    case Dialect::SQLite: return QStringLiteral(":/db/sqlite/schema.sql");
    case Dialect::MariaDB: return QStringLiteral(":/db/mariadb/schema.sql");
    default: break;
    }
    throw DbError(QStringLiteral("This kind of database cannot be brought up to date by the programs."));
}

// The delivered statement that makes a table or an index, or the declaration of a column
// ("Name TYPE") inside its table's statement.
QString deliveredDefinition(Dialect dialect, const SchemaPart& part)
{
    const QStringList statements = detail::scriptStatements(detail::deliveredScript(scriptPath(dialect)));
    const QString tablePattern = QStringLiteral(R"(^\s*CREATE TABLE IF NOT EXISTS %1\s*\()")
                                     .arg(QRegularExpression::escape(part.table));
    const QRegularExpression tableStatement(tablePattern, QRegularExpression::CaseInsensitiveOption);
    for (const QString& s : statements) {
        switch (part.kind) {
        case Kind::Table:
            if (tableStatement.match(s).hasMatch())
                return s;
            break;
        case Kind::Index:
            if (QRegularExpression(QStringLiteral(R"(^\s*CREATE INDEX IF NOT EXISTS %1\s)")
                                       .arg(QRegularExpression::escape(part.name)),
                                   QRegularExpression::CaseInsensitiveOption)
                    .match(s)
                    .hasMatch())
                return s;
            break;
        case Kind::Column:
            if (!tableStatement.match(s).hasMatch())
                break;
            for (const QString& line : s.split(QLatin1Char('\n'))) {
                const QRegularExpression declaration(
                    QStringLiteral(R"(^\s*(%1\s+[^,]+?)\s*,?\s*$)").arg(QRegularExpression::escape(part.name)),
                    QRegularExpression::CaseInsensitiveOption);
                if (const auto m = declaration.match(line); m.hasMatch())
                    return m.captured(1);
            }
            break;
        }
    }
    throw DbError(QStringLiteral("The delivered schema does not declare %1.").arg(part.label()));
}

// The catalogue: table -> its columns (lower case), and the index names (lower case).
struct Catalogue {
    QHash<QString, QSet<QString>> columns;
    QSet<QString> indexes;

    bool has(const SchemaPart& p) const
    {
        const auto t = columns.constFind(p.table.toLower());
        switch (p.kind) {
        case Kind::Table: return t != columns.cend();
        case Kind::Column: return t != columns.cend() && t->contains(p.name.toLower());
        case Kind::Index: return indexes.contains(p.name.toLower());
        }
        return false;
    }
};

QStringList partTables()
{
    QStringList out;
    for (const SchemaPart& p : schemaParts())
        if (!out.contains(p.table))
            out << p.table;
    return out;
}

// Reads the catalogue of `tables` only: on a server its own tables, which take no lock that
// a waiting change of a table would hold up.
Catalogue readCatalogue(Connection& conn, const QStringList& tables)
{
    Catalogue c;
    switch (conn.dialect()) {
    case Dialect::MariaDB:
        for (const Row& r : conn.rows(QStringLiteral("SELECT LOWER(table_name), LOWER(column_name) "
                                                     "FROM information_schema.columns WHERE table_schema = DATABASE()")))
            if (tables.contains(r.value(0).toString(), Qt::CaseInsensitive))
                c.columns[r.value(0).toString()].insert(r.value(1).toString());
        for (const Row& r : conn.rows(QStringLiteral("SELECT DISTINCT LOWER(index_name) FROM information_schema.statistics "
                                                     "WHERE table_schema = DATABASE()")))
            c.indexes.insert(r.value(0).toString());
        break;
    case Dialect::SQLite:
        for (const Row& r : conn.rows(QStringLiteral("SELECT LOWER(name), type FROM sqlite_master "
                                                     "WHERE type IN ('table', 'index')"))) {
            const QString name = r.value(0).toString();
            if (r.value(1).toString() == QLatin1String("index")) {
                c.indexes.insert(name);
            } else if (tables.contains(name, Qt::CaseInsensitive)) {
                QSet<QString>& cols = c.columns[name];
                for (const Row& col :
                     conn.rows(QStringLiteral("SELECT LOWER(name) FROM pragma_table_info(?)"), {name}))
                    cols.insert(col.value(0).toString());
            }
        }
        break;
    default:
        for (const QString& t : tables)
            if (conn.tableExists(t))
                for (const QString& col : conn.columns(t))
                    c.columns[t.toLower()].insert(col.toLower());
        break;
    }
    return c;
}

// The statement that makes a part, with the wait bound of a server.
QString statementFor(Connection& conn, const SchemaPart& part, int waitSeconds)
{
    QString sql = deliveredDefinition(conn.dialect(), part);
    if (part.kind == Kind::Column)
        sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(part.table, sql);
    // The wait for the table's metadata lock: for this statement alone, so that the
    // session's own setting stays as it was whatever happens.
    if (conn.dialect() == Dialect::MariaDB)
        sql = QStringLiteral("SET STATEMENT lock_wait_timeout = %1 FOR %2").arg(qMax(1, waitSeconds)).arg(sql);
    return sql;
}

}  // namespace

QString SchemaPart::label() const
{
    switch (kind) {
    case Kind::Column: return table + QLatin1Char('.') + name;
    case Kind::Table: return table;
    case Kind::Index: return QStringLiteral("%1 (index %2)").arg(table, name);
    }
    return table;
}

const std::vector<SchemaPart>& schemaParts()
{
    static const std::vector<SchemaPart> parts = {
        column("Admin", "DepartmentName"),
        column("Admin", "PositionName"),
        column("Employee", "NumBank"),
        column("Salary", "ValueTime"),
        column("wDravole", "wSumtime"),
        column("wDravole", "wDateth"),
        column("rptSumRecord", "rSumTime"),
        column("rptTimeIN_OUT", "HumanID"),
        column("rptTimeIN_OUT", "rLate1"),
        column("rptTimeIN_OUT", "rLate2"),
        column("rptTimeIN_OUT", "rLate3"),
        column("rptTimeIN_OUT", "rSumLate"),
        {Kind::Table, QStringLiteral("DataFinger2"), QStringLiteral("DataFinger2")},
        {Kind::Table, QStringLiteral("rptRewTimeIN_OUT"), QStringLiteral("rptRewTimeIN_OUT")},
        {Kind::Index, QStringLiteral("tblTransaction"), QStringLiteral("ix_tblTransaction_HumanID_Process")},
    };
    return parts;
}

std::vector<SchemaPart> missingSchemaParts(Connection& conn)
{
    const Catalogue c = readCatalogue(conn, partTables());
    std::vector<SchemaPart> out;
    for (const SchemaPart& p : schemaParts())
        // A column or index of a table that is missing altogether comes with nothing: the
        // table is one the programs open, not one they make.
        if (!c.has(p) && (p.kind == Kind::Table || c.has({Kind::Table, p.table, p.table})))
            out.push_back(p);
    return out;
}

QStringList missingColumns(Connection& conn, const QString& table, const QStringList& columns)
{
    const Catalogue c = readCatalogue(conn, {table});
    QStringList out;
    for (const QString& col : columns)
        if (!c.has({Kind::Column, table, col}))
            out << table + QLatin1Char('.') + col;
    return out;
}

SchemaUpdateResult updateSchema(Connection& conn, int waitSeconds)
{
    SchemaUpdateResult result;
    for (const SchemaPart& part : missingSchemaParts(conn)) {
        if (!result.missing.isEmpty()) {
            result.missing << part.label();
            continue;
        }
        try {
            conn.exec(statementFor(conn, part, waitSeconds));
            result.added << part.label();
        } catch (const DbError& e) {
            // Another program may have made it meanwhile.
            if (readCatalogue(conn, {part.table}).has(part))
                continue;
            result.missing << part.label();
            result.reason = e.text();
            result.gaveUpWaiting = lockWaitRanOut(conn, e);
        }
    }
    return result;
}

SchemaUpdateResult updateSchemaAtStart(Connection& conn, const QString& connectionString, int waitSeconds)
{
    SchemaUpdateResult result;
    std::vector<SchemaPart> missing;
    try {
        missing = missingSchemaParts(conn);
    } catch (const DbError& e) {
        result.reason = e.text();
        return result;  // the program's first real step says what is wrong
    }
    if (missing.empty())
        return result;
    try {
        std::unique_ptr<Connection> own;
        if (conn.dialect() == Dialect::SQLite) {
            // The busy wait of this connection alone: the connection string's Timeout.
            auto attributes = connectionAttributes(connectionString);
            std::erase_if(attributes, [](const auto& a) {
                return a.first.compare(QLatin1String("Timeout"), Qt::CaseInsensitive) == 0;
            });
            attributes.emplace_back(QStringLiteral("Timeout"), QString::number(qMax(1, waitSeconds) * 1000));
            own = Connection::open(buildConnectionString(attributes));
        } else {
            own = Connection::open(connectionString);
        }
        result = updateSchema(*own, waitSeconds);
    } catch (const DbError& e) {
        for (const SchemaPart& p : missing)
            result.missing << p.label();
        result.reason = e.text();
    }
    return result;
}

bool createTableWhenMissing(Connection& conn, const QString& table, int waitSeconds)
{
    const SchemaPart part{Kind::Table, table, table};
    if (readCatalogue(conn, {table}).has(part))
        return false;
    try {
        conn.exec(statementFor(conn, part, waitSeconds));
    } catch (const DbError&) {
        // Another program may have made it meanwhile.
        if (readCatalogue(conn, {table}).has(part))
            return false;
        throw;
    }
    return true;
}

QString missingSchemaText(const QStringList& labels)
{
    return QStringLiteral("ฐานข้อมูลนี้ยังไม่มี %1 ที่โปรแกรมต้องใช้ จึงยังไม่ได้บันทึกข้อมูลใด ๆ\n"
                          "กรุณาให้ผู้ดูแลระบบสั่ง attdb init กับฐานข้อมูลนี้ "
                          "(หรือเปิดโปรแกรมใหม่เมื่อไม่มีเครื่องอื่นใช้งานฐานข้อมูล) แล้วบันทึกอีกครั้ง")
        .arg(labels.join(QStringLiteral(", ")));
}

QString schemaNotUpdatedText(const SchemaUpdateResult& result)
{
    QString text = QStringLiteral("ปรับปรุงโครงสร้างฐานข้อมูลให้เป็นปัจจุบันไม่ได้ ยังขาด %1\n")
                       .arg(result.missing.join(QStringLiteral(", ")));
    if (result.gaveUpWaiting)
        text += QStringLiteral("เพราะเครื่องอื่นกำลังใช้ตารางนั้นอยู่ (รอแล้ว %1 วินาที)\n").arg(kStartupSchemaWaitSeconds);
    text += QStringLiteral("โปรแกรมทำงานต่อได้ แต่การบันทึกที่ต้องใช้ส่วนที่ขาดจะบันทึกไม่ได้ "
                           "จนกว่าผู้ดูแลระบบจะสั่ง attdb init กับฐานข้อมูลนี้ "
                           "หรือเปิดโปรแกรมใหม่เมื่อไม่มีเครื่องอื่นใช้งานฐานข้อมูล");
    if (!result.gaveUpWaiting && !result.reason.isEmpty())
        text += QStringLiteral("\n\n") + result.reason;
    return text;
}

QString schemaNotUpdatedEnglish(const SchemaUpdateResult& result)
{
    QString text = QStringLiteral("the database could not be brought up to date; still missing: %1")
                       .arg(result.missing.join(QStringLiteral(", ")));
    if (!result.reason.isEmpty())
        text += QStringLiteral(" (%1)").arg(result.reason);
    if (result.gaveUpWaiting)
        text += QStringLiteral(". Another connection kept the table in use longer than the wait; run it again when "
                               "no other program works on the database");
    return text;
}

}  // namespace att::db
