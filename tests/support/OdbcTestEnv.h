#pragma once
// ODBC configuration files of the test process: ODBCSYSINI names a temporary folder with
// its own odbcinst.ini (the machine's driver entries) and odbc.ini, ODBCINI a user
// odbc.ini beside it. The driver manager fixes the system folder at its first use, so
// the folder is made once per process (by linking att_testodbc) and tests start from empty
// data sources with OdbcFiles::reset().

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace att::test {

struct OdbcFiles {
    static QString systemDir();
    static QString systemIni();
    static QString userIni();
    static QString driversIni();

    // Empty data sources in both files and the machine's driver entries.
    static void reset();
    static void write(const QString& file, const QString& text);
    static QString read(const QString& file);
    // The value of `key` in section `section` of an ini file; empty when missing.
    static QString iniValue(const QString& file, const QString& section, const QString& key);
    // The keys of one section, in file order.
    static QStringList iniKeys(const QString& file, const QString& section);
};

}  // namespace att::test
