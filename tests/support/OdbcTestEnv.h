#pragma once
// The ODBC configuration files of the test process, which the tests' main() makes (see
// PrivateOdbc.h): ODBCSYSINI names a folder with its own odbcinst.ini (the machine's
// driver entries) and odbc.ini, ODBCINI a user odbc.ini beside them. Tests of data
// sources start from empty data sources with OdbcFiles::reset().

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
