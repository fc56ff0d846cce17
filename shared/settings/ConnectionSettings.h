#pragma once
// The attendance database's connection settings, as the connection tool stores them
// under "HKCU\SOFTWARE\QIV Zentilo\Mesqin\", and the connection string built from them.

#include <QString>

namespace att::settings {

inline const QString kMesqinKey = QStringLiteral("HKCU\\SOFTWARE\\QIV Zentilo\\Mesqin");

// The settings as read; the password decoded.
struct ConnectionParts {
    QString dsn, uid, pwd, database, driver, server, port;
};

// The kind of database behind a driver name; the original driver names map to the
// drivers installed here (Access files to SQLite3, MySQL to MariaDB, SQL Server to FreeTDS).
enum class DriverKind { Access, MySql, SqlServer, Other };
DriverKind driverKind(const QString& driverName);
// The unixODBC driver name for a stored driver name.
QString odbcDriverName(const QString& driverName);

// Reads the seven values (a missing value reads as empty text).
ConnectionParts readConnectionParts();
// Stores the seven values and TYPE ("2" for the embedded database, "1" for a server,
// empty by data source), the password in its stored code, in one write: all of them
// replace the earlier values, or nothing is written. False when they were not stored
// (the reason: platform::Registry::lastFailure()).
bool storeConnectionParts(const ConnectionParts& parts, const QString& type);
// Why the settings cannot hold a connection string as it is given: a key with a value
// other than DSN, UID, PWD, Database, Driver, Server and Port (the string built for an
// SQLite driver adds NoCreat=1 itself), or a data source beside a driver (the settings
// hold one of the two). Empty when they hold all of it.
QString connectionStringNotHeld(const QString& connectionString);
// Builds the ODBC connection string: by driver and server when the trimmed DSN is
// "(None)"; by data source and server when the driver is of the SQL Server kind;
// otherwise by data source; then user, password and database. Every value is quoted by
// the ODBC rules and empty values are left out.
QString connectionStringFrom(const ConnectionParts& parts);

// Program-wide copies of the values last read by GetConnectionString.
extern QString gDSN, gUID, gPWD, gDatabase, gDriver, gServer, gPort;

// Reads the settings, fills the program-wide values and returns the connection string.
QString GetConnectionString();

}  // namespace att::settings
