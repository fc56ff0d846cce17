#pragma once
// The connection tool's work: the lists it offers, the connection string for what the
// window holds, the connection test, and reading and storing the connection settings
// under "HKCU\SOFTWARE\QIV Zentilo\Mesqin\" (with the data source "VIREZ" for a driver).

#include "connconfig/OdbcSources.h"
#include "shared/settings/ConnectionSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace att::connconfig {

// The data-source entry that stands for a connection by driver.
inline const QString kNoDataSource = QStringLiteral("(None)");
// The data source created for a chosen driver.
inline const QString kVirez = QStringLiteral("VIREZ");

// "HKCU\SOFTWARE\QIV Zentilo\Mesqin\<name>".
QString settingPath(const QString& name);

// What the two lists offer.
struct Lists {
    QList<DataSource> dataSources;  // data sources of a supported driver, in listed order
    QStringList drivers;            // supported drivers that are installed, each once
};
// Keeps the data sources whose driver is supported and the supported installed drivers.
Lists filterLists(const QList<DataSource>& dataSources, const QStringList& installedDrivers);
// Lists through the driver manager.
Lists GetDSNsAndDrivers();

// The settings the window starts from (a missing value reads as empty text).
struct StoredSettings {
    QString uid, database, server, port, driver;
};
StoredSettings LoadConnectionSettings();
// The driver-list entry for a stored driver name (an empty one meaning the embedded
// database); empty when that driver is not in `drivers`.
QString driverEntryFor(const QString& storedDriver, const QStringList& drivers);

// What the window holds.
struct FormValues {
    QString uid;
    QString pwd;
    QString dsn = kNoDataSource;  // the chosen data source; "(None)": connect by driver
    QString dsnDriver;            // the driver of the chosen data source
    QString driver;               // the chosen entry of the driver list
    QString database;
    QString server;
    QString port;

    bool dsnMode() const { return dsn != kNoDataSource; }
};

// The kind of database the chosen driver reaches; Other for anything not offered.
settings::DriverKind chosenKind(const FormValues& form);

// The connection string for the window's contents, every value brace-quoted by the ODBC
// rules; empty when the chosen driver is not one the tool offers.
QString GetConnString(const FormValues& form);

// True when a connection with the string opens; otherwise shows "Can't connect to server".
bool TestConnection(const QString& connectionString);

// The tool's start: true when the settings file can be read. A damaged one is named to
// the user, with where reading stopped, and the tool offers to keep it aside under a new
// name and start with new settings: true when it was moved aside, false when the user
// declines or it cannot be moved (the tool then ends without writing anything). The new
// name is "<file>.damaged-YYYYMMDD-hhmmss" (with "-2", "-3", ... when that name is
// taken): nothing is written over or deleted. A folder, an SQLite database or a file this
// user cannot read is not offered to be moved. The file is read again when the user
// accepts: one mended meanwhile stays where it is and the tool starts on it (true).
bool SettingsReadyAtStart();

// Stores the settings for the window's contents, creating the data source "VIREZ" first
// in driver mode. True only when everything was stored; when the data source cannot be
// created or the settings cannot be stored, the user is told (with the reason) and false
// is returned (nothing is written when the data source failed). The settings are stored
// in one write: all of them, or none.
bool SaveConnectionSettings(const FormValues& form);

}  // namespace att::connconfig
