/*
 * Finds the SQLite file that a connection string opens and passes it to the output writer to
 * protect. The driver, data source and database come from the string first, then from the named
 * data source's settings. storedDatabaseFiles rebuilds a connection string from the registry each
 * time it is called, so its answer follows the stored settings as they are now.
 */
#include "shared/settings/ProtectedDatabases.h"

#include "platform/OdbcSources.h"
#include "platform/OutputFile.h"
#include "shared/db/Database.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/settings/RegEdit.h"

namespace att::settings {

namespace {

bool isSqliteDriver(const QString& driver)
{
    // The name test comes first, so a driver whose name already says SQLite needs no lookup of its
    // library.
    if (driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive))
        return true;
    // A driver installed under another name: its library tells.
    return !driver.isEmpty() &&
           platform::driverValue(driver, QStringLiteral("Driver")).contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
}

}  // namespace

SqliteTarget sqliteTargetOf(const QString& connectionString)
{
    SqliteTarget target;
    const QString driver = db::connectionAttribute(connectionString, QStringLiteral("Driver")).trimmed();
    target.dataSource = db::connectionAttribute(connectionString, QStringLiteral("DSN")).trimmed();
    // The data source's Driver is read only when the string names no driver but does name a data
    // source; for example, "DSN=att" with no Driver takes the Driver that att is set up with.
    target.sqlite = isSqliteDriver(
        driver.isEmpty() && !target.dataSource.isEmpty()
            ? platform::dataSourceValue(target.dataSource, QStringLiteral("Driver")).trimmed()
            : driver);
    // A target that is not SQLite keeps an empty file, which sqliteDatabaseFile and
    // storedDatabaseFiles treat as nothing to protect.
    if (!target.sqlite)
        return target;
    // The driver takes the string's Database first, else its data source's.
    target.file = db::connectionAttribute(connectionString, QStringLiteral("Database"));
    if (target.file.isEmpty() && !target.dataSource.isEmpty())
        target.file = platform::dataSourceValue(target.dataSource, QStringLiteral("Database"));
    return target;
}

QString sqliteDatabaseFile(const QString& connectionString)
{
    return sqliteTargetOf(connectionString).file;
}

QStringList storedDatabaseFiles()
{
    // The password is of no use here: it is not decoded.
    ConnectionParts parts;
    const auto read = [](const char* name) { return RegReadPath(kMesqinKey + QLatin1Char('\\') + QLatin1String(name)); };
    parts.dsn = read("DSN");
    parts.database = read("Database");
    parts.driver = read("Driver");
    parts.server = read("Server");
    const QString file = sqliteDatabaseFile(connectionStringFrom(parts));
    return file.isEmpty() ? QStringList{} : QStringList{file};
}

void protectDatabaseOf(const QString& connectionString)
{
    platform::protectDatabaseFile(sqliteDatabaseFile(connectionString));
}

void protectStoredDatabase() { platform::setDatabaseFilesProvider(&storedDatabaseFiles); }

}  // namespace att::settings
