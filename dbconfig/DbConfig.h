#pragma once
// The work of the updater's configuration program: the connection string built in the
// Data Link window, its test, the picture-folder check, the per-user data sources of the
// ODBC window, and storing ServerDB, ServerImage and DBConfig for the updater.

#include "connconfig/ConnConfig.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace att::dbconfig {

// What the Data Link window holds: a data source, or a driver with server, port and
// database, and the user and password, as the connection tool takes them.
using LinkForm = connconfig::FormValues;

// The form for a stored connection string: its data source, or its driver and values.
LinkForm linkFormFrom(const QString& connectionString);
// The connection string for the form, every value quoted by the ODBC rules; empty when
// the form names neither a data source nor a driver that the suite works with.
QString linkConnectionString(const LinkForm& form);

struct TestResult {
    bool ok = false;
    QString reason;  // the driver's reason when it failed; never holds the password
};
// Opens and closes a connection with the string. A server waits at most the suite's
// login wait (LoginTimeout beside the connection settings, 30 s by default).
TestResult testConnection(const QString& connectionString);

// Why `connectionString` cannot be the attendance database: it opens the time clock's own
// file (the one LocalDB names, or localdb.db in `clockFolder`) by its data source, its path
// or a link, or a copy of a clock's file; the text names the file. Empty when it can be.
QString clockFileProblem(const QString& connectionString, const QString& clockFolder);

// The employee picture folder: the updater copies only a folder whose name ends in
// "images" (any letter case).
enum class ImageFolderCheck { Usable, Empty, NotImages, Missing };
ImageFolderCheck checkImageFolder(const QString& path);
// What is wrong with the folder, for the user; empty when it is usable.
QString imageFolderProblem(ImageFolderCheck check, const QString& path);

// The values as stored.
struct StoredConfig {
    std::optional<QString> serverDb;  // nullopt: sealed with a key this user does not have
    QString serverImage;
    QString dbConfig;
};
StoredConfig readConfig();

// Stores ServerDB sealed for the user, ServerImage, and DBConfig (this program's command
// line when DBConfig is empty or names a program that does not exist) in one write: all
// three or none. Nothing is written when ServerDB cannot be sealed. False when they were
// not stored; `failure` then gets the reason.
bool storeConfig(const QString& serverDb, const QString& serverImage, const QString& ownProgram,
                 QString* failure = nullptr);

// The Language menu's choice at start: Thai when the clock and the updater use Thai
// (optLanguage, or the desktop language with optWinsLang), else English.
QString clockLanguage();

// True for the driver of database files (SQLite): no server, no log-on.
bool isDatabaseFileDriver(const QString& driver);

// The time clock's own data source: the clock writes it at its start to name its local
// database, and the clock and the updater open that file through it.
inline const QString kClockDataSource = QStringLiteral("QIVZN");
// True when `name` is the clock's data source (data-source names compare without case).
// The ODBC window never creates, replaces or deletes it.
bool isClockDataSource(const QString& name);

// The supported drivers that are installed, and the data sources of those drivers.
connconfig::Lists linkLists();
// The user's own data sources, by name.
QStringList userDataSourceNames();
// True when a data source of that name exists for the user or the system.
bool dataSourceExists(const QString& name);
// Creates the user's data source `name` for `driver` (one of linkLists().drivers) with
// `database`: the file of the embedded database (which must exist; its absence is
// reported), else the database's name on the server. False, with nothing written, for the
// clock's data source.
bool createUserDataSource(const QString& driver, const QString& name, const QString& database);
// Removes the user's data source `name`; true when it is gone. The clock's data source is
// kept (false).
bool deleteUserDataSource(const QString& name);

}  // namespace att::dbconfig
