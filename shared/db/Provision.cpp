#include "shared/db/Database.h"
#include "shared/db/SchemaUpdate.h"

#include "platform/OutputFile.h"
#include "platform/PrivateFile.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
