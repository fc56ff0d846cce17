#pragma once
// ODBC data sources and drivers through unixODBC: listing what the driver manager knows,
// reading a data source's values and writing a data source.

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace att::platform {

// One data source as the driver manager lists it: its name and the name of its driver
// (a library path when the data source names its driver that way).
struct DataSource {
    QString name;
    QString driver;
    bool operator==(const DataSource&) const = default;
};

// Where a data source is kept.
enum class DsnScope { System, User };

// Every user and system data source, in the driver manager's order; empty when no ODBC
// environment can be had.
QList<DataSource> listDataSources();
// The data sources of one scope only.
QList<DataSource> listDataSources(DsnScope scope);
// The names of the installed drivers, in the driver manager's order.
QStringList listInstalledDrivers();
// The odbc.ini file of the system data sources.
QString systemOdbcIni();
// True when this process may write the system data sources: the system odbc.ini is
// writable, or it is missing and its folder is writable.
bool maySystemWrite();

using Attributes = std::vector<std::pair<QString, QString>>;

// The value `key` of the data source `name` as the programs see it (a user data source
// hides a system one of the same name); empty when the data source or the key is missing.
// The driver manager caches the files for a moment, so a change made in the last seconds
// may not be seen yet.
QString dataSourceValue(const QString& name, const QString& key);
// The value `key` of the installed driver `driver` in odbcinst.ini ("Driver" is its
// library); empty when the driver or the key is missing.
QString driverValue(const QString& driver, const QString& key);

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

}  // namespace att::platform
