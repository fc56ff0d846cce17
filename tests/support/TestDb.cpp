#include "tests/support/TestDb.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>

#include <cstdlib>

namespace att::test {

namespace {

QString mariaDbServer()
{
    return qEnvironmentVariable("ATT_TEST_MARIADB");
}

QString mariaDbString(const QString& database)
{
    QString cs = QStringLiteral("Driver={MariaDB Unicode};") + mariaDbServer();
    if (!database.isEmpty())
        cs += QStringLiteral(";Database=%1").arg(database);
    return cs;
}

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
        mariaDbName_ = QStringLiteral("att_t_%1_%2_%3")
                           .arg(QCoreApplication::applicationPid())
                           .arg(counter.fetchAndAddOrdered(1))
                           .arg(QRandomGenerator::global()->bounded(1000000));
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
    conn_.reset();
    if (!mariaDbName_.isEmpty()) {
        try {
            auto server = db::Connection::open(mariaDbString({}));
            server->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(mariaDbName_));
        } catch (...) {
        }
    }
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
    return db::buildConnectionString({{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                                      {QStringLiteral("Database"), path},
                                      {QStringLiteral("NoCreat"), QStringLiteral("1")}});
}

}  // namespace att::test
