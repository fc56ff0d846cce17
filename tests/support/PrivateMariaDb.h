#pragma once
// A MariaDB server that one test owns, for tests that stop the server and start it again:
// its own data folder in a temporary directory, listening on 127.0.0.1 on a free port,
// run as the current user (as scripts/mariadb.sh runs the shared one), its temporary tables
// in a folder of its own, so that servers of tests run side by side never meet. The shared server
// named by ATT_TEST_MARIADB is never stopped: other tests run on it at the same time.
//
// Tests that use it run where the MariaDB tests run: skip them when skipReason() is not
// empty. Every wait is bounded; the destructor stops the server.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace att::db {
class Connection;
}

namespace att::test {

class PrivateMariaDb {
public:
    // Makes the data folder and starts the server; see error() when it could not.
    PrivateMariaDb();
    ~PrivateMariaDb();
    PrivateMariaDb(const PrivateMariaDb&) = delete;
    PrivateMariaDb& operator=(const PrivateMariaDb&) = delete;

    // Why such tests do not run here (no MariaDB server is given to the tests); empty when
    // they do.
    static QString skipReason();

    // Empty when the server was made and answers; otherwise why not.
    const QString& error() const { return error_; }
    bool running() const;
    // Stops the server (SIGTERM, then SIGKILL after a bounded wait); true when it ended.
    bool stop();
    // Starts it again on the same port and data folder; true once it answers.
    bool start();
    // A new database on it with the attendance schema and delivered rows; its connection
    // string. Throws db::DbError.
    QString createAttendanceDatabase();

private:
    bool rootSql(const QString& sql);
    bool answers();
    QString errorLog() const;
    // The last start failed because another program listens on the port.
    bool portTaken() const;
    QString tmpdirOption() const;
    QProcessEnvironment environment() const;  // the server's temporary folder as TMPDIR

    QTemporaryDir dir_;
    QString serverProgram_;
    int port_ = 0;
    QString password_;
    std::unique_ptr<QProcess> server_;
    QString error_;
    int databases_ = 0;
};

// A test on a private server: SetUp starts it with an attendance database and opens conn_
// on it, or skips the test where MariaDB tests do not run. A fixture that derives from it
// calls this SetUp first and goes on only when the test is neither skipped nor failed.
class PrivateServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<PrivateMariaDb> server_;
    QString cs_;
    std::unique_ptr<db::Connection> conn_;
};

}  // namespace att::test
