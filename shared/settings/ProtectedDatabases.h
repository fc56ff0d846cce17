#pragma once
// The attendance database of the stored connection settings and of a tool's command line
// is never an output target of any program: the output writer asks for the stored one at
// every check, whether or not the program opened it.

#include <QString>
#include <QStringList>

namespace att::settings {

// Whether `connectionString` opens an SQLite file: its driver, or the driver of the data
// source it names, is SQLite's (by its name, or by the library odbcinst.ini gives for it).
// `file`: the string's Database, else the data source's; `dataSource`: the data source
// the string names (empty when it names none). Read from the string and from
// odbc.ini/odbcinst.ini only.
struct SqliteTarget {
    bool sqlite = false;
    QString file;
    QString dataSource;
};
SqliteTarget sqliteTargetOf(const QString& connectionString);

// The SQLite file that `connectionString` opens: its Database, or the Database of the
// data source it names, when its driver (or its data source's driver) is SQLite's;
// empty otherwise. Read from the string and from odbc.ini/odbcinst.ini only.
QString sqliteDatabaseFile(const QString& connectionString);

// The SQLite file of the stored connection settings (one at most), as it is now.
QStringList storedDatabaseFiles();

// Protects the SQLite file that `connectionString` opens, with its companions.
void protectDatabaseOf(const QString& connectionString);

// Registers storedDatabaseFiles() with the output writer. Every program that links the
// shared library does this before main() (see StoredDatabaseAtStart.cpp).
void protectStoredDatabase();

}  // namespace att::settings
