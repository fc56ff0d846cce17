#pragma once
// Fresh attendance databases for tests: an SQLite file in a temporary folder, and a
// database of its own on the MariaDB server named by ATT_TEST_MARIADB when it is set.

#include "shared/db/Database.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace att::test {

enum class Backend { SQLite, MariaDB };

// The backends to run database tests on: SQLite always, MariaDB when configured.
std::vector<Backend> backends();
std::string backendName(Backend b);  // "SQLite" / "MariaDB", for test names

// Without a MariaDB server the MariaDB cases are not instantiated; so that they show as
// skipped instead of vanishing, each database case named after SQLite gets a MariaDB twin
// (in a suite named "MariaDB/<suite>") that reports itself skipped. Called by the tests'
// main() after GoogleTest has registered the parameterised cases; does nothing when a
// server is configured.
void registerSkippedServerCases();

class TestDb {
public:
    // Creates an empty database; with provisioned=true the attendance schema and its
    // delivered rows are created in it.
    explicit TestDb(Backend backend, bool provisioned = true);
    ~TestDb();
    Backend backend() const { return backend_; }
    QString connectionString() const { return connectionString_; }
    db::Connection& conn() { return *conn_; }
    // A second, independent connection to the same database.
    std::unique_ptr<db::Connection> openAnother() const;
    QString dir() const { return dir_.path(); }
    // A file holding the connection string, readable by its owner only, for the tools'
    // --connect-file (the string may hold the server's password).
    QString connectFile() const;

private:
    Backend backend_;
    QTemporaryDir dir_;
    QString connectionString_;
    QString mariaDbName_;
    std::unique_ptr<db::Connection> conn_;
};

// A parameterised fixture base: TEST_P(MyDbTest, ...) runs on every backend.
//   class MyDbTest : public att::test::DbTest {};
//   ATT_INSTANTIATE_DB_TEST(MyDbTest);
class DbTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { db_ = std::make_unique<TestDb>(GetParam()); }
    void TearDown() override { db_.reset(); }
    db::Connection& conn() { return db_->conn(); }
    TestDb& testDb() { return *db_; }
    std::unique_ptr<TestDb> db_;
};

// As a table made by another program may be on a server: `table`, emptied, with its texts
// in `collation` (of the character set it names first: "latin1_swedish_ci" is latin1's).
// Does nothing on an SQLite file.
void recollate(db::Connection& conn, const QString& table, const QString& collation);

// A program's own SQLite file (the time clock's local database, the terminal tool's work
// database) made from its delivered script in `folder` under its usual name
// (db::localFileName); its path. Throws db::DbError when it cannot be made.
QString createLocalFile(db::LocalFile which, const QString& folder);
// The connection string that opens such a file.
QString localFileConnection(const QString& path);

}  // namespace att::test

#define ATT_INSTANTIATE_DB_TEST(Fixture)                                              \
    INSTANTIATE_TEST_SUITE_P(Db, Fixture, ::testing::ValuesIn(att::test::backends()), \
                             [](const ::testing::TestParamInfo<att::test::Backend>& p_) { return att::test::backendName(p_.param); })
