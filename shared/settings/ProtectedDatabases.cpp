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
    if (driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive))
        return true;
    // A driver installed under another name: its library tells.
    return !driver.isEmpty() &&
           platform::driverValue(driver, QStringLiteral("Driver")).contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
}

}  // namespace

QString sqliteDatabaseFile(const QString& connectionString)
{
    const QString dsn = db::connectionAttribute(connectionString, QStringLiteral("DSN")).trimmed();
    QString driver = db::connectionAttribute(connectionString, QStringLiteral("Driver")).trimmed();
    if (driver.isEmpty() && !dsn.isEmpty())
        driver = platform::dataSourceValue(dsn, QStringLiteral("Driver")).trimmed();
    if (!isSqliteDriver(driver))
        return {};
    // The driver takes the string's Database first, else its data source's.
    QString database = db::connectionAttribute(connectionString, QStringLiteral("Database"));
    if (database.isEmpty() && !dsn.isEmpty())
        database = platform::dataSourceValue(dsn, QStringLiteral("Database"));
    return database;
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
