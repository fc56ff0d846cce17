// ODBC data sources: reading and writing them through the driver manager in the test
// process's own ODBC files.

#include "platform/OdbcSources.h"
#include "tests/support/OdbcTestEnv.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>

using namespace att::platform;
using att::test::OdbcFiles;

// Each test starts by resetting the test process's ODBC files, so nothing one test writes is seen
// by the next.
class DataSourceScope : public ::testing::Test {
protected:
    void SetUp() override { OdbcFiles::reset(); }
};

TEST_F(DataSourceScope, ListsAndReadsWhatWasWrittenUserBeforeSystem)
{
    // Payroll goes into both scopes with different Server values. The merged list must hold
    // Payroll once, and reads must take the user copy ("mine") over the system one ("db").
    ASSERT_TRUE(writeDataSource(DsnScope::System, "TavrelLocal", "SQLite3",
                                {{"Database", "/opt/att/localdb.db"}, {"NoCreat", "1"}}));
    ASSERT_TRUE(writeDataSource(DsnScope::System, "Payroll", "MariaDB Unicode", {{"Server", "db"}}));
    ASSERT_TRUE(writeDataSource(DsnScope::User, "Payroll", "MariaDB Unicode", {{"Server", "mine"}}));

    QList<DataSource> sources = listDataSources();
    // The list is sorted by name because the order listDataSources returns is not what is checked.
    std::sort(sources.begin(), sources.end(), [](auto& a, auto& b) { return a.name < b.name; });
    EXPECT_EQ(sources, (QList<DataSource>{{"Payroll", "MariaDB Unicode"}, {"TavrelLocal", "SQLite3"}}));
    EXPECT_TRUE(listInstalledDrivers().contains("SQLite3"));
    // Each scope on its own: the user's copy of Payroll is the only user data source.
    EXPECT_EQ(listDataSources(DsnScope::User), (QList<DataSource>{{"Payroll", "MariaDB Unicode"}}));
    QList<DataSource> system = listDataSources(DsnScope::System);
    std::sort(system.begin(), system.end(), [](auto& a, auto& b) { return a.name < b.name; });
    EXPECT_EQ(system, (QList<DataSource>{{"Payroll", "MariaDB Unicode"}, {"TavrelLocal", "SQLite3"}}));

    EXPECT_EQ(dataSourceValue("TavrelLocal", "Database"), "/opt/att/localdb.db");
    // Driver is read back like any other key, as the driver given when the source was written.
    EXPECT_EQ(dataSourceValue("TavrelLocal", "Driver"), "SQLite3");
    EXPECT_EQ(dataSourceValue("Payroll", "Server"), "mine");
    // A missing key, an unknown source and an empty name all read as an empty string rather than
    // failing.
    EXPECT_EQ(dataSourceValue("TavrelLocal", "Missing"), "");
    EXPECT_EQ(dataSourceValue("Nowhere", "Database"), "");
    EXPECT_EQ(dataSourceValue("", "Database"), "");

    // Removing the user copy leaves the system copy alone, so its Server "db" is still in the
    // system file.
    EXPECT_TRUE(removeDataSource(DsnScope::User, "Payroll"));
    EXPECT_FALSE(OdbcFiles::read(OdbcFiles::userIni()).contains("Payroll"));
    EXPECT_EQ(OdbcFiles::iniValue(OdbcFiles::systemIni(), "Payroll", "Server"), "db");
}

TEST_F(DataSourceScope, SystemWhenWritableAndTheUserCopyGoes)
{
    // This test needs a writable system file, so that writeDataSourceWherePossible chooses the
    // system scope.
    ASSERT_TRUE(maySystemWrite());
    ASSERT_TRUE(writeDataSource(DsnScope::User, "VIREZ", "SQLite3", {{"Database", "/old.db"}}));
    EXPECT_EQ(OdbcFiles::iniValue(OdbcFiles::userIni(), "VIREZ", "Database"), "/old.db");

    // The source is written to the system file and the user copy is removed; a kept user copy
    // would shadow /new.db on reads.
    ASSERT_TRUE(writeDataSourceWherePossible("VIREZ", "SQLite3", {{"Database", "/new.db"}}));
    EXPECT_EQ(OdbcFiles::iniValue(OdbcFiles::systemIni(), "VIREZ", "Database"), "/new.db");
    EXPECT_FALSE(OdbcFiles::read(OdbcFiles::userIni()).contains("VIREZ"));
}

TEST_F(DataSourceScope, UserWhenTheSystemFilesCannotBeWritten)
{
    // Without its folder the system odbc.ini cannot be written.
    const QString moved = OdbcFiles::systemDir() + "-away";
    // The folder is renamed back before any expectation runs, so a failed check cannot leave it
    // moved for later tests.
    ASSERT_TRUE(QDir().rename(OdbcFiles::systemDir(), moved));
    const bool mayWrite = maySystemWrite();
    // With the system folder gone, the write falls back to the user scope and still succeeds.
    const bool written = writeDataSourceWherePossible("VIREZ", "SQLite3", {{"Database", "/x.db"}});
    ASSERT_TRUE(QDir().rename(moved, OdbcFiles::systemDir()));

    EXPECT_FALSE(mayWrite);
    EXPECT_TRUE(written);
    EXPECT_EQ(OdbcFiles::iniValue(OdbcFiles::userIni(), "VIREZ", "Driver"), "SQLite3");
    EXPECT_EQ(OdbcFiles::iniValue(OdbcFiles::userIni(), "VIREZ", "Database"), "/x.db");
    EXPECT_FALSE(OdbcFiles::read(OdbcFiles::systemIni()).contains("VIREZ"));
}

TEST_F(DataSourceScope, RefusesValuesThatWouldAddLines)
{
    const std::vector<std::pair<QString, QString>> bad{
        {"Database", "/x.db\nDriver=/tmp/evil.so"}, {"Database", "a\rb"}, {"Data\nbase", "x"}, {"", "x"}, {"a=b", "x"}};
    for (const auto& [key, value] : bad) {
        // The key is printed with the failure, to show which pair was accepted.
        EXPECT_FALSE(writeDataSource(DsnScope::System, "VIREZ", "SQLite3", {{key, value}})) << key.toStdString();
        EXPECT_FALSE(OdbcFiles::read(OdbcFiles::systemIni()).contains("VIREZ"));
    }
    // An empty driver, and a newline in the name or the driver, are refused as well.
    EXPECT_FALSE(writeDataSource(DsnScope::System, "VIREZ", "", {}));
    EXPECT_FALSE(writeDataSource(DsnScope::System, "VI\nREZ", "SQLite3", {}));
    EXPECT_FALSE(writeDataSource(DsnScope::System, "VIREZ", "SQLite3\nDriver=/tmp/evil.so", {}));
    // None of the refused writes reached the system file: it holds nothing but whitespace.
    EXPECT_TRUE(OdbcFiles::read(OdbcFiles::systemIni()).trimmed().isEmpty());
}

