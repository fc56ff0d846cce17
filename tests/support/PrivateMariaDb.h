#pragma once
// A MariaDB server that one test owns, for tests that stop the server and start it again:
// its own data folder in a temporary directory, listening on 127.0.0.1 on a free port,
// run as the current user (as scripts/mariadb.sh runs the shared one), its temporary tables
// in a folder of its own, so that servers of tests run side by side never meet. The shared server
// named by ATT_TEST_MARIADB is never stopped: other tests run on it at the same time.
//
// Tests that use it run where the MariaDB tests run: skip them when skipReason() is not
// empty. Every wait is bounded; the destructor stops the server. A start sees at once when
// its server ended: a port another program took is given up for another one, any other end
// is told with the server's error log.

#include <QProcess>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace att::db {
class Connection;
}

namespace att::test {

struct PrivateMariaDbOptions {
    // The port of the first try, taken as named (the server's bind decides whether it is
    // free); 0: every try takes a free port at random.
    int firstPort = 0;
    // The server program; empty: mariadbd from PATH or the system's program folders.
    QString serverProgram;
};

class PrivateMariaDb {
public:
    // Makes the data folder and starts the server; see error() when it could not.
    explicit PrivateMariaDb(const PrivateMariaDbOptions& options = {});
    ~PrivateMariaDb();
    PrivateMariaDb(const PrivateMariaDb&) = delete;
    PrivateMariaDb& operator=(const PrivateMariaDb&) = delete;

    // Why such tests do not run here (no MariaDB server is given to the tests); empty when
    // they do.
    static QString skipReason();

    // Empty when the server was made and answers; otherwise why not.
    const QString& error() const { return error_; }
    bool running() const;
    // The server's folder (data, socket, temporary tables, error log) and its port.
    QString folder() const { return dir_.path(); }
    int port() const { return port_; }
    // The ports a server was started on, in order.
    const QList<int>& portsTried() const { return portsTried_; }
    // The server's connection string, without a database.
    QString connectionString() const;
    // Stops the server (SIGTERM, then SIGKILL after a bounded wait); true when it ended.
    bool stop();
    // Starts it again on the same port and data folder; true once it answers.
    bool start();
    // A new database on it with the attendance schema and delivered rows; its connection
    // string. Throws db::DbError.
    QString createAttendanceDatabase();

private:
    enum class Launch { Answers, PortTaken, Failed };
    // Starts the server on port_ and waits until it answers, ends or the wait runs out.
    Launch launch();
    bool rootSql(const QString& sql);
    bool answers();
    QString errorLog() const;
    QString errorLogEnd() const;  // its last lines
    QString tmpdirOption() const;
    QProcessEnvironment environment() const;  // the server's temporary folder as TMPDIR

    QTemporaryDir dir_;
    QString serverProgram_;
    int port_ = 0;
    QList<int> portsTried_;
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
