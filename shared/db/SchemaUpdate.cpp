#include "shared/db/SchemaUpdate.h"

#include "shared/db/Database.h"
#include "shared/db/LockWait.h"
#include "shared/db/LockedSave.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <optional>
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

// The table or index a CREATE statement of the delivered script makes (lower case).
QString scriptObjectOf(const QString& statement)
{
    static const QRegularExpression create(QStringLiteral(R"(^\s*CREATE\s+(?:TABLE|INDEX)\s+IF NOT EXISTS\s+(\w+))"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = create.match(statement);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

// A wait as the texts tell it: seconds with one decimal.
QString seconds(qint64 ms)
{
    return QString::number(double(ms) / 1000, 'f', 1);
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

// The time a bringing up to date may still wait, counted from its start. A server takes
// its lock wait in whole seconds: a statement gets the whole seconds that are left, never
// more, and none at all once they are used up.
class WaitBound {
public:
    explicit WaitBound(int seconds) : limitMs_(qint64(qMax(0, seconds)) * 1000) { started_.start(); }
    qint64 leftMs() const { return qMax<qint64>(0, limitMs_ - started_.elapsed()); }
    int wholeSecondsLeft() const { return int(leftMs() / 1000); }
    bool ranOut() const { return leftMs() == 0; }
    qint64 elapsedMs() const { return started_.elapsed(); }

private:
    QElapsedTimer started_;
    qint64 limitMs_;
};

// `sql` waiting on a server at most `waitSeconds` (0: not at all) for the metadata lock of
// its table, for this statement alone.
QString boundedStatement(Connection& conn, const QString& sql, int waitSeconds)
{
    if (conn.dialect() != Dialect::MariaDB)
        return sql;
    return QStringLiteral("SET STATEMENT lock_wait_timeout = %1 FOR %2").arg(qMax(0, waitSeconds)).arg(sql);
}

// The statement that makes a part; on a server it waits for the table's metadata lock at
// most `waitSeconds` (0: not at all), for this statement alone, so that the session's own
// setting stays as it was whatever happens.
QString statementFor(Connection& conn, const SchemaPart& part, int waitSeconds)
{
    QString sql = deliveredDefinition(conn.dialect(), part);
    if (part.kind == Kind::Column)
        sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(part.table, sql);
    return boundedStatement(conn, sql, waitSeconds);
}

// Named locks are shared by the whole server: the name carries the database (hashed, as
// a name is at most 64 characters).
const QString kSchemaLockName = QStringLiteral("CONCAT('att_schema_', MD5(COALESCE(DATABASE(), '')))");

// Programs that bring one database up to date at once do it one after the other. A change
// of a table on a server waits for every open transaction that used the table, and every
// later statement on the table waits behind it: were two changes waiting, the second would
// begin its own wait only when the first gave up, and the table stay closed to every other
// PC for both waits. So on a server each program takes the database's schema lock (a named
// lock of the server) before its first change and holds it to its end: only one change is
// ever waiting there. On an SQLite file the write lock, taken first and held in one
// transaction, does the same, and no change inside it waits for anything.
//
// Either lock is waited for only within what is left of the bound.
class SchemaLock {
public:
    enum class State {
        Taken,         // free (on an SQLite file: had within the busy wait)
        AfterAnother,  // on a server: taken once another program's work on the schema ended
        HeldPastWait,  // another program held it past the bound
        NotGiven,      // the database did not give it (`reason`)
    };

    SchemaLock(Connection& conn, const WaitBound& bound) : conn_(conn)
    {
        try {
            if (conn.dialect() == Dialect::SQLite) {
                // Waits as the connection's busy wait says, which its opener bounded.
                tx_.emplace(conn, Transaction::Lock::Write);
                state_ = State::Taken;
            } else if (conn.dialect() == Dialect::MariaDB) {
                takeNamed(bound);
            } else {
                state_ = State::Taken;
            }
        } catch (const DbError& e) {
            reason_ = e.text();
            state_ = lockWaitRanOut(conn, e) ? State::HeldPastWait : State::NotGiven;
        }
    }

    ~SchemaLock()
    {
        if (keep_)
            releaseNamedLock(conn_, kSchemaLockName);
    }
    SchemaLock(const SchemaLock&) = delete;
    SchemaLock& operator=(const SchemaLock&) = delete;

    State state() const { return state_; }
    bool taken() const { return state_ == State::Taken || state_ == State::AfterAnother; }
    const QString& reason() const { return reason_; }

    // Makes what was done under an SQLite file's write lock last (a server's changes are
    // each their own).
    void commit()
    {
        if (tx_)
            tx_->commit();
    }

private:
    void takeNamed(const WaitBound& bound)
    {
        const auto get = [&](const QString& seconds) {
            const QVariant got = conn_.scalar(QStringLiteral("SELECT GET_LOCK(%1, %2)").arg(kSchemaLockName, seconds));
            if (!got.isValid() || got.isNull())
                throw DbError(QStringLiteral("The server did not give the lock for changes of the tables."));
            return got.toInt() == 1;
        };
        if (get(QStringLiteral("0"))) {
            state_ = State::Taken;
        } else if (bound.ranOut()) {
            state_ = State::HeldPastWait;
        } else {
            // The server takes a fraction of a second here: exactly what is left.
            const qint64 left = bound.leftMs();
            const NamedLockWait marked(QStringLiteral("another program's update of the attendance database's tables "
                                                      "to end"),
                                       int((left + 999) / 1000));
            state_ = get(QString::number(double(left) / 1000, 'f', 3)) ? State::AfterAnother : State::HeldPastWait;
        }
        if (taken())
            keep_.emplace(conn_);
    }

    Connection& conn_;
    State state_ = State::NotGiven;
    QString reason_;
    std::optional<Transaction> tx_;    // an SQLite file's write lock
    std::optional<KeepSession> keep_;  // a server's named lock lives as long as the session
};

// Makes the parts `conn` lacks under the schema lock, each change waiting only what is
// left of `bound`. After a part that could not be made nothing more is tried, so the whole
// waits once. When another program's work on the schema ended just before (`afterAnother`)
// and parts are still missing, the first of them is the one it gave up on (it works in the
// same order and stops there too): its table is left alone, as a new change of it would
// keep the table closed to every other PC for a second wait in a row.
SchemaUpdateResult updateParts(Connection& conn, const WaitBound& bound, bool afterAnother)
{
    SchemaUpdateResult result;
    const std::vector<SchemaPart> missing = missingSchemaParts(conn);
    const QString givenUp = afterAnother && !missing.empty() ? missing.front().table : QString();
    bool stopped = false;
    for (const SchemaPart& part : missing) {
        if (stopped || part.table == givenUp) {
            result.missing << part.label();
            if (part.table == givenUp)
                result.gaveUpWaiting = true;
            continue;
        }
        if (bound.ranOut()) {
            result.missing << part.label();
            result.gaveUpWaiting = stopped = true;
            continue;
        }
        try {
            conn.exec(statementFor(conn, part, bound.wholeSecondsLeft()));
            result.added << part.label();
        } catch (const DbError& e) {
            // Another program may have made it meanwhile.
            if (readCatalogue(conn, {part.table}).has(part))
                continue;
            result.missing << part.label();
            result.reason = e.text();
            result.gaveUpWaiting = result.gaveUpWaiting || lockWaitRanOut(conn, e);
            stopped = true;
        }
    }
    return result;
}

// The parts `conn` lacks, all told missing because the schema lock was not had.
SchemaUpdateResult lockNotHad(Connection& conn, const SchemaLock& lock)
{
    SchemaUpdateResult result;
    for (const SchemaPart& p : missingSchemaParts(conn))
        result.missing << p.label();
    result.reason = lock.reason();
    result.gaveUpWaiting = lock.state() == SchemaLock::State::HeldPastWait;
    result.anotherUpdating = result.gaveUpWaiting && conn.dialect() == Dialect::MariaDB;
    return result;
}

// Makes the parts `conn` lacks under the schema lock, all within `bound`.
SchemaUpdateResult updateUnderSchemaLock(Connection& conn, const WaitBound& bound)
{
    SchemaLock lock(conn, bound);
    if (!lock.taken())
        return lockNotHad(conn, lock);
    SchemaUpdateResult result = updateParts(conn, bound, lock.state() == SchemaLock::State::AfterAnother);
    lock.commit();
    return result;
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
    // A table that is missing altogether lacks more than these columns: it is told as the
    // table, as missingSchemaParts tells none of its columns.
    if (!columns.isEmpty() && !c.has({Kind::Table, table, table}))
        return {table};
    QStringList out;
    for (const QString& col : columns)
        if (!c.has({Kind::Column, table, col}))
            out << table + QLatin1Char('.') + col;
    return out;
}

SchemaUpdateResult updateSchema(Connection& conn, int waitSeconds)
{
    const WaitBound bound(waitSeconds);
    SchemaUpdateResult result = updateUnderSchemaLock(conn, bound);
    result.waitedMs = bound.elapsedMs();
    return result;
}

SchemaUpdateResult updateSchemaAtStart(Connection& conn, const QString& connectionString, int waitSeconds)
{
    const WaitBound bound(waitSeconds);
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
            // The busy wait of this connection alone, what is left of the bound, whatever
            // the connection string (Timeout) or the settings (LockTimeout) give others.
            auto attributes = connectionAttributes(connectionString);
            std::erase_if(attributes, [](const auto& a) {
                return a.first.compare(QLatin1String("Timeout"), Qt::CaseInsensitive) == 0;
            });
            attributes.emplace_back(QStringLiteral("Timeout"), QString::number(qMax<qint64>(1, bound.leftMs())));
            own = Connection::open(buildConnectionString(attributes));
        } else {
            own = Connection::open(connectionString);
        }
        result = updateUnderSchemaLock(*own, bound);
    } catch (const DbError& e) {
        result = {};
        for (const SchemaPart& p : missing)
            result.missing << p.label();
        result.reason = e.text();
        result.gaveUpWaiting = e.busyWaitRanOut();
    }
    result.waitedMs = bound.elapsedMs();
    return result;
}

void provision(Connection& conn, int waitSeconds)
{
    if (conn.dialect() != Dialect::SQLite && conn.dialect() != Dialect::MariaDB)
        throw DbError(QStringLiteral("This kind of database cannot be set up by this tool."));
    const WaitBound bound(waitSeconds);
    if (conn.dialect() == Dialect::SQLite) {
        // A write-ahead log: readers never wait for a writer, and a commit costs one append.
        conn.scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    SchemaUpdateResult update;
    {
        // Everything below under the schema lock: a table's statement of the script would
        // otherwise wait behind another program's change of the table too.
        SchemaLock lock(conn, bound);
        if (!lock.taken()) {
            update = lockNotHad(conn, lock);
            update.waitedMs = bound.elapsedMs();
            throw DbError(schemaNotUpdatedEnglish(update));
        }
        // Tables and indexes that exist are kept as they are (the script makes only what
        // is missing); the parts added to the schema since are then brought in, each told
        // when it could not be.
        QStringList parts;
        for (const SchemaPart& p : schemaParts())
            if (p.kind != SchemaPart::Kind::Column)
                parts << p.name.toLower();
        for (const QString& s : detail::scriptStatements(detail::deliveredScript(scriptPath(conn.dialect())))) {
            if (parts.contains(scriptObjectOf(s)))
                continue;
            try {
                conn.exec(boundedStatement(conn, s, bound.wholeSecondsLeft()));
            } catch (const DbError& e) {
                if (!lockWaitRanOut(conn, e))
                    throw;
                throw DbError(QStringLiteral("gave up after waiting %1 s for %2, which another connection kept in use "
                                             "(%3); run it again when no other program works on the database")
                                  .arg(seconds(bound.elapsedMs()), scriptObjectOf(s), e.text()));
            }
        }
        update = updateParts(conn, bound, lock.state() == SchemaLock::State::AfterAnother);
        update.waitedMs = bound.elapsedMs();

        // The delivered rows, on an SQLite file inside the transaction that holds its write
        // lock already.
        if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM LeaveState")).toInt() == 0) {
            std::optional<Transaction> tx;
            if (conn.dialect() != Dialect::SQLite)
                tx.emplace(conn);
            for (const QString& s : detail::scriptStatements(detail::deliveredScript(QStringLiteral(":/db/rows.sql"))))
                conn.exec(s);
            if (tx)
                tx->commit();
        }
        lock.commit();
    }
    if (!update.missing.isEmpty())
        throw DbError(schemaNotUpdatedEnglish(update));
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
    if (result.anotherUpdating)
        text += QStringLiteral("เพราะเครื่องอื่นกำลังปรับปรุงโครงสร้างฐานข้อมูลนี้อยู่ (รอแล้ว %1 วินาที)\n")
                    .arg(seconds(result.waitedMs));
    else if (result.gaveUpWaiting)
        text += QStringLiteral("เพราะเครื่องอื่นกำลังใช้ตารางนั้นอยู่ (รอแล้ว %1 วินาที)\n").arg(seconds(result.waitedMs));
    text += QStringLiteral("โปรแกรมทำงานต่อได้ แต่การบันทึกที่ต้องใช้ส่วนที่ขาดจะบันทึกไม่ได้ "
                           "จนกว่าผู้ดูแลระบบจะสั่ง attdb init กับฐานข้อมูลนี้ "
                           "หรือเปิดโปรแกรมใหม่เมื่อไม่มีเครื่องอื่นใช้งานฐานข้อมูล");
    // The database's own words last, for whoever supports the site.
    if (!result.reason.isEmpty())
        text += QStringLiteral("\nรายละเอียด: ") + result.reason;
    return text;
}

QString schemaNotUpdatedEnglish(const SchemaUpdateResult& result)
{
    QString text = QStringLiteral("the database could not be brought up to date; still missing: %1")
                       .arg(result.missing.join(QStringLiteral(", ")));
    if (!result.reason.isEmpty())
        text += QStringLiteral(" (%1)").arg(result.reason);
    if (result.anotherUpdating)
        text += QStringLiteral(". Another program was bringing the database up to date for longer than the wait "
                               "(waited %1 s); run it again when it has ended")
                    .arg(seconds(result.waitedMs));
    else if (result.gaveUpWaiting)
        text += QStringLiteral(". Another connection kept the table in use longer than the wait (waited %1 s); run it "
                               "again when no other program works on the database")
                    .arg(seconds(result.waitedMs));
    return text;
}

}  // namespace att::db
