#include "shared/db/Database.h"
#include "shared/db/SchemaUpdate.h"

#include "platform/OutputFile.h"
#include "platform/PrivateFile.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

static void initDbResources()
{
#ifdef ATT_HAVE_DB_RESOURCES
    Q_INIT_RESOURCE(db);
#endif
}

namespace att::db {

namespace {

QString readResource(const QString& path)
{
    initDbResources();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The database script %1 is missing from the program.").arg(path));
    return QString::fromUtf8(f.readAll());
}

// Statements end with ";" at the end of a line; lines starting with "--" are comments.
QStringList statements(const QString& script)
{
    QStringList out;
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        if (!current.isEmpty())
            current += QLatin1Char('\n');
        current += raw;
        if (line.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            out << current;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

// The table or index a CREATE statement of the delivered script makes (lower case).
QString schemaObjectOf(const QString& statement)
{
    static const QRegularExpression create(QStringLiteral(R"(^\s*CREATE\s+(?:TABLE|INDEX)\s+IF NOT EXISTS\s+(\w+))"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = create.match(statement);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

// The server's wait for a table another connection uses, for this session while it lives.
class SessionLockWait {
public:
    SessionLockWait(Connection& conn, int seconds) : conn_(conn)
    {
        before_ = conn_.scalar(QStringLiteral("SELECT @@SESSION.lock_wait_timeout"));
        conn_.exec(QStringLiteral("SET SESSION lock_wait_timeout = %1").arg(qMax(1, seconds)));
    }
    ~SessionLockWait()
    {
        try {
            conn_.exec(QStringLiteral("SET SESSION lock_wait_timeout = %1").arg(before_.toLongLong()));
        } catch (const DbError&) {
            // A connection that no longer answers keeps nothing of its session.
        }
    }
    SessionLockWait(const SessionLockWait&) = delete;
    SessionLockWait& operator=(const SessionLockWait&) = delete;

private:
    Connection& conn_;
    QVariant before_;
};

}  // namespace

namespace detail {

QString deliveredScript(const QString& path)
{
    return readResource(path);
}

QStringList scriptStatements(const QString& script)
{
    return statements(script);
}

}  // namespace detail

void provision(Connection& conn)
{
    provision(conn, kProvisionWaitSeconds);
}

void provision(Connection& conn, int waitSeconds)
{
    QString dialect;
    switch (conn.dialect()) {
    case Dialect::SQLite: dialect = QStringLiteral("sqlite"); break;
    case Dialect::MariaDB: dialect = QStringLiteral("mariadb"); break;
    default: throw DbError(QStringLiteral("This kind of database cannot be set up by this tool."));
    }
    if (conn.dialect() == Dialect::SQLite) {
        // A write-ahead log: readers never wait for a writer, and a commit costs one append.
        conn.scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    // On a server, making a table's index waits for every open transaction that used the
    // table, and every later statement on it waits behind: no longer than `waitSeconds`.
    std::optional<SessionLockWait> bounded;
    if (conn.dialect() == Dialect::MariaDB)
        bounded.emplace(conn, waitSeconds);
    // Tables and indexes that exist are kept as they are (the script makes only what is
    // missing); the parts added to the schema since are then brought in, each told when it
    // could not be.
    QStringList parts;
    for (const SchemaPart& p : schemaParts())
        if (p.kind != SchemaPart::Kind::Column)
            parts << p.name.toLower();
    for (const QString& s : statements(readResource(QStringLiteral(":/db/%1/schema.sql").arg(dialect))))
        if (!parts.contains(schemaObjectOf(s)))
            conn.exec(s);
    const SchemaUpdateResult update = updateSchema(conn, waitSeconds);
    bounded.reset();

    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM LeaveState")).toInt() == 0) {
        Transaction tx(conn);
        for (const QString& s : statements(readResource(QStringLiteral(":/db/rows.sql"))))
            conn.exec(s);
        tx.commit();
    }
    if (!update.missing.isEmpty())
        throw DbError(schemaNotUpdatedEnglish(update));
}

QString localFileName(LocalFile which)
{
    return which == LocalFile::ClockDatabase ? QStringLiteral("localdb.db") : QStringLiteral("dataexport.db");
}

void createLocalFile(LocalFile which, const QString& path)
{
    const QString script = readResource(which == LocalFile::ClockDatabase ? QStringLiteral(":/db/sqlite/localdb.sql")
                                                                          : QStringLiteral(":/db/sqlite/workdb.sql"));
    const QString file = QFileInfo(path).absoluteFilePath();
    // Never the attendance database, a file beside a database or another file the output
    // writer refuses; the program folder's own file of this kind is what is made here.
    const auto located = [](const QString& p) {
        const QFileInfo info(p);
        const QString folder = QDir(info.absolutePath()).canonicalPath();
        return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
    };
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
        throw DbError(QStringLiteral("The file \"%1\" exists already; it is left as it is.").arg(file));
    if (located(file) != located(platform::programFile(localFileName(which))))
        if (const auto refused = platform::refusedOutput(path))
            throw DbError(*refused);
    // The driver is not allowed to create files, so the empty file comes first; of two
    // tools making the same file at once only one gets here.
    if (!platform::createPrivateFile(file, {}))
        throw DbError(QStringLiteral("The file \"%1\" cannot be created.").arg(file));
    try {
        auto conn = Connection::open(buildConnectionString(
            {{QStringLiteral("Driver"), QStringLiteral("SQLite3")}, {QStringLiteral("Database"), file},
             {QStringLiteral("NoCreat"), QStringLiteral("1")}}));
        conn->scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
        Transaction tx(*conn);
        for (const QString& s : statements(script))
            conn->exec(s);
        tx.commit();
    } catch (...) {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(file + suffix);
        throw;
    }
}

}  // namespace att::db
