#pragma once
// The drivers the connection tool offers and the data sources it creates for them.

#include "platform/OdbcSources.h"

#include <QString>
#include <QStringList>

namespace att::connconfig {

// The driver manager's lists and the data-source writing live in platform/.
using platform::Attributes;
using platform::DataSource;
using platform::DsnScope;
using platform::listDataSources;
using platform::listInstalledDrivers;
using platform::maySystemWrite;
using platform::removeDataSource;
using platform::systemOdbcIni;
using platform::writeDataSource;
using platform::writeDataSourceWherePossible;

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

// The description that the data sources of the connection tool carry.
inline const QString kDsnDescription = QStringLiteral("QIV");

// Where a created data source goes: among the system data sources when this process may
// write them (else the user's), or among the user's own.
enum class DsnPlace { WherePossible, User };

// Creates the data source for an embedded database file. A missing file is reported
// ("Database FilePath Not Found ") and nothing is created.
bool CreateAccessDSN(const QString& name, const QString& filePath, DsnPlace place = DsnPlace::WherePossible);
// Creates the data source for a SQL Server database reached through FreeTDS.
bool CreateSqlServerDSN(const QString& name, const QString& server, const QString& description,
                        const QString& database, const QString& port, DsnPlace place = DsnPlace::WherePossible);
// Creates the data source for a MariaDB database. The password is never written into it.
bool CreateMySqlDSN(const QString& name, const QString& server, const QString& description,
                    const QString& database, const QString& userId, const QString& port,
                    DsnPlace place = DsnPlace::WherePossible);

}  // namespace att::connconfig
