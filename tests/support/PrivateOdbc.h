#pragma once
// The ODBC configuration files of a test process. unixODBC keeps the user's data sources
// in the file that ODBCINI names, else in ~/.odbc.ini of the account (found through the
// password database, not $HOME), which it creates when it reads it; the data sources of
// the machine and the driver registrations (odbcinst.ini) in the folder that ODBCSYSINI
// names, else in its own folder (/etc). Tests use files of their own for both, so that
// no test reads or writes the account's or the machine's data sources, while the drivers
// stay those of the machine.

#include <QString>

namespace att::test {

// Makes ODBC files of this process and its children in `folder` (created when missing):
// ODBCSYSINI names its folder "system", with an empty odbc.ini and a copy of the machine's
// odbcinst.ini, and ODBCINI an empty odbc.ini in its folder "user" (apart, so that a test
// may take the system folder away). False, with the reason in `error`, when
// the files cannot be written. Call it before anything in the process uses ODBC: the
// driver manager fixes its system folder at its first use.
bool usePrivateOdbcFiles(const QString& folder, QString* error);

// The machine's driver registrations, as they were before usePrivateOdbcFiles (read from
// $ODBCSYSINI/$ODBCINSTINI as the process found them, else /etc/odbcinst.ini).
QString machineOdbcDrivers();

}  // namespace att::test
