#pragma once
// ODBC data sources and drivers through unixODBC: listing what the driver manager knows,
// and writing the data source that the connection tool creates for a chosen driver.

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace att::connconfig {

// One data source as the driver manager lists it: its name and the name of its driver
// (a library path when the data source names its driver that way).
struct DataSource {
    QString name;
    QString driver;
    bool operator==(const DataSource&) const = default;
};

// Every user and system data source, in the driver manager's order; empty when no ODBC
// environment can be had.
QList<DataSource> listDataSources();
// The names of the installed drivers, in the driver manager's order.
QStringList listInstalledDrivers();

// The driver names that the connection settings store for the three kinds of database;
// the data sources name the installed driver that stands for each (settings::odbcDriverName).
inline const QString kAccessDriver = QStringLiteral("Microsoft Access Driver (*.mdb)");
inline const QString kSqlServerDriver = QStringLiteral("SQL Server");
inline const QString kMySqlDriver = QStringLiteral("MySQL ODBC 3.51 Driver");

// The drivers the suite can work with, in the order they are offered: the embedded
// database file, MariaDB, SQL Server.
QStringList supportedDrivers();
bool isSupportedDriver(const QString& driver);
// The supported drivers among `installed`, each once, in the order of supportedDrivers().
QStringList supportedAmong(const QStringList& installed);

// Where a data source is written.
enum class DsnScope { System, User };
// The odbc.ini file of the system data sources.
QString systemOdbcIni();
// True when this process may write the system data sources: the system odbc.ini is
// writable, or it is missing and its folder is writable.
bool maySystemWrite();

using Attributes = std::vector<std::pair<QString, QString>>;

// Writes the data source `name` for the driver `driver` (the driver's name, never a
// library path) with the given attributes, replacing any data source of that name in that
// scope. A value holding a line break or a NUL is refused (it would add a line to the
// file), and so is an empty name or driver. On any failure the half-written data source
// is removed again and false is returned.
bool writeDataSource(DsnScope scope, const QString& name, const QString& driver, const Attributes& attributes);
// Removes the data source `name` from one scope; true when it is gone afterwards.
bool removeDataSource(DsnScope scope, const QString& name);
// Writes the data source as a system data source when the process may, else as a user
// data source; a user data source of the same name would hide the system one from every
// program, so it is removed after a system write.
bool writeDataSourceWherePossible(const QString& name, const QString& driver, const Attributes& attributes);

// The description that the data sources of the connection tool carry.
inline const QString kDsnDescription = QStringLiteral("QIV");

// Creates the data source for an embedded database file. A missing file is reported
// ("Database FilePath Not Found ") and nothing is created.
bool CreateAccessDSN(const QString& name, const QString& filePath);
// Creates the data source for a SQL Server database reached through FreeTDS.
bool CreateSqlServerDSN(const QString& name, const QString& server, const QString& description,
                        const QString& database, const QString& port);
// Creates the data source for a MariaDB database. The password is never written into it.
bool CreateMySqlDSN(const QString& name, const QString& server, const QString& description,
                    const QString& database, const QString& userId, const QString& port);

}  // namespace att::connconfig
