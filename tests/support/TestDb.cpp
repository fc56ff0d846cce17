/*
 * Creates a fresh database for each test, either an SQLite file in its own temporary folder or a
 * uniquely named database on the MariaDB server given by ATT_TEST_MARIADB. It opens a connection
 * to it and drops the server database again on destruction. backends() decides which backends the
 * parameterised cases run on. registerSkippedServerCases fills the gap when no server is given by
 * adding skipped MariaDB twins of the SQLite cases. The free helpers make local program files and
 * convert server tables for tests.
 */
#include "tests/support/TestDb.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cstdlib>

namespace att::test {

namespace {

// An empty value means no server, which both backends() and registerSkippedServerCases test.
QString mariaDbServer()
{
    return qEnvironmentVariable("ATT_TEST_MARIADB");
}

QString mariaDbString(const QString& database)
{
    // The variable's text follows the driver verbatim. With no database name the string opens the
    // server itself, which is used to create and drop databases.
    QString cs = QStringLiteral("Driver={MariaDB Unicode};") + mariaDbServer();
    if (!database.isEmpty())
        cs += QStringLiteral(";Database=%1").arg(database);
    return cs;
}

// A per-process sequence, so that two TestDb objects in one process never get the same database
// name.
QAtomicInt counter;

}  // namespace

std::vector<Backend> backends()
{
    std::vector<Backend> out{Backend::SQLite};
    if (!mariaDbServer().isEmpty())
        out.push_back(Backend::MariaDB);
    return out;
}

std::string backendName(Backend b)
{
    return b == Backend::SQLite ? "SQLite" : "MariaDB";
}

namespace {

class SkippedWithoutServer : public ::testing::Test {
public:
    void TestBody() override
    {
        GTEST_SKIP() << "no MariaDB server is given: set ATT_TEST_MARIADB (scripts/test.sh starts one)";
    }
};

}  // namespace

void registerSkippedServerCases()
{
    // With a server the real MariaDB instances exist, and twins would duplicate them.
    if (!mariaDbServer().isEmpty())
        return;
    struct Twin {
        std::string suite, name, file;
        int line;
    };
    // Twins are collected first and registered afterwards, so the walk over the suites sees only
    // the cases that existed before it.
    std::vector<Twin> twins;
    const ::testing::UnitTest& all = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < all.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *all.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& info = *suite.GetTestInfo(t);
            const std::string name = info.name();
            const size_t slash = name.rfind('/');
            // Keeps only value-parameterised cases whose name after the last slash starts with
            // "SQLite". For example, "Opens/SQLite" has its slash at 5 and yields "Opens/" +
            // "MariaDB" + the rest after index 12, which gives "Opens/MariaDB".
            if (!info.value_param() || slash == std::string::npos || name.compare(slash + 1, 6, "SQLite") != 0)
                continue;
            twins.push_back({std::string("MariaDB/") + suite.name(),
                             name.substr(0, slash + 1) + "MariaDB" + name.substr(slash + 7), info.file(),
                             info.line()});
        }
    }
    // Each twin keeps the SQLite case's file and line, so reports point at the same source.
    for (const Twin& t : twins)
        ::testing::RegisterTest(t.suite.c_str(), t.name.c_str(), nullptr, nullptr, t.file.c_str(), t.line,
                                []() -> SkippedWithoutServer* { return new SkippedWithoutServer; });
}

TestDb::TestDb(Backend backend, bool provisioned) : backend_(backend)
{
    if (backend == Backend::SQLite) {
        const QString file = dir_.filePath(QStringLiteral("attendance.db"));
        // The driver refuses to create files (NoCreat), so the empty file comes first.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot create the test database file");
        f.close();
        connectionString_ = db::buildConnectionString(
            {{QStringLiteral("Driver"), QStringLiteral("SQLite3")}, {QStringLiteral("Database"), file}});
    } else {
        // The process id, the counter and a random number below 1000000 keep names apart across
        // concurrent test processes and cases on one server, e.g. att_t_4321_0_<random>.
        mariaDbName_ = QStringLiteral("att_t_%1_%2_%3")
                           .arg(QCoreApplication::applicationPid())
                           .arg(counter.fetchAndAddOrdered(1))
                           .arg(QRandomGenerator::global()->bounded(1000000));
        // The database must exist before the connection string naming it can be opened.
        auto server = db::Connection::open(mariaDbString({}));
        server->exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_bin")
                         .arg(mariaDbName_));
        connectionString_ = mariaDbString(mariaDbName_);
    }
    conn_ = db::Connection::open(connectionString_);
    if (provisioned)
        db::provision(*conn_);
}

TestDb::~TestDb()
{
    // The connection is closed before the database it uses is dropped.
    conn_.reset();
    if (!mariaDbName_.isEmpty()) {
        // Errors are swallowed because a destructor must not throw, and the drop is best effort.
        try {
            auto server = db::Connection::open(mariaDbString({}));
            server->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(mariaDbName_));
        } catch (...) {
        }
    }
}

QString TestDb::connectFile() const
{
    // Written once: tools started one after the other may be reading it already.
    const QString path = dir_.filePath(QStringLiteral("connect.txt"));
    if (QFile::exists(path))
        return path;
    QFile f(path);
    // Permissions are set right after opening, before the connection string is written into the
    // file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        f.write(connectionString_.toUtf8() + '\n') < 0)
        throw std::runtime_error("cannot write the connection file");
    return path;
}

std::unique_ptr<db::Connection> TestDb::openAnother() const
{
    return db::Connection::open(connectionString_);
}

QString createLocalFile(db::LocalFile which, const QString& folder)
{
    const QString path = QDir(folder).absoluteFilePath(db::localFileName(which));
    db::createLocalFile(which, path);
    return path;
}

QString localFileConnection(const QString& path)
{
    // NoCreat makes the path refer to a file that already exists, such as one made by
    // createLocalFile.
    return db::buildConnectionString({{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                                      {QStringLiteral("Database"), path},
                                      {QStringLiteral("NoCreat"), QStringLiteral("1")}});
}

void recollate(db::Connection& conn, const QString& table, const QString& collation)
{
    if (conn.dialect() != db::Dialect::MariaDB)
        return;
    // The table is emptied first, as the header promises, so no stored text goes through the
    // conversion.
    conn.exec(QStringLiteral("DELETE FROM %1").arg(table));
    // The character set is the part of the collation before its first underscore:
    // "latin1_swedish_ci" gives "latin1".
    conn.exec(QStringLiteral("ALTER TABLE %1 CONVERT TO CHARACTER SET %2 COLLATE %3")
                  .arg(table, collation.section(QLatin1Char('_'), 0, 0), collation));
}

}  // namespace att::test
