// attdb: creates an attendance database and manages its back-office users.
//   attdb init --connect "ODBC CONNECTION STRING"
//   attdb passwd --connect "ODBC CONNECTION STRING" USER PRIVILEGE RIGHT   (password on stdin)
//   attdb configure --connect "ODBC CONNECTION STRING"   (stores it as the connection settings)
//   attdb localdb FILE   (the time clock's local database)
//   attdb workdb FILE    (the terminal tool's work database)

#include "shared/db/Database.h"
#include "shared/security/PasswordHash.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/settings/PasswordCode.h"
#include "shared/settings/RegEdit.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

using namespace att;

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: attdb init --connect \"ODBC CONNECTION STRING\"\n"
                 "       attdb passwd --connect \"ODBC CONNECTION STRING\" USER PRIVILEGE RIGHT\n"
                 "         PRIVILEGE is 2 (back office) or 0 (enrolment), RIGHT is R or RW;\n"
                 "         the password is read from standard input.\n"
                 "       attdb configure --connect \"ODBC CONNECTION STRING\"\n"
                 "         stores the string as the suite's connection settings.\n"
                 "       attdb localdb FILE\n"
                 "         creates the time clock's local database (localdb.db) as FILE.\n"
                 "       attdb workdb FILE\n"
                 "         creates the terminal tool's work database (dataexport.db) as FILE.\n"
                 "         Neither ever writes over an existing file.\n");
    return 2;
}

void fail(const QString& text)
{
    std::fprintf(stderr, "attdb: %s\n", qPrintable(text));
}

// The database named by a MariaDB connection string is created when it is missing; an
// SQLite file is created empty, because the driver itself is not allowed to.
void createContainer(const QString& cs)
{
    const QString driver = db::connectionAttribute(cs, QStringLiteral("Driver"));
    const QString database = db::connectionAttribute(cs, QStringLiteral("Database"));
    if (driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive)) {
        if (database.isEmpty())
            throw db::DbError(QStringLiteral("The connection string names no database file."));
        if (!QFileInfo::exists(database)) {
            QFile f(database);
            if (!f.open(QIODevice::WriteOnly))
                throw db::DbError(QStringLiteral("Cannot create the database file \"%1\": %2")
                                      .arg(database, f.errorString()));
        }
        return;
    }
    if (driver.contains(QLatin1String("mariadb"), Qt::CaseInsensitive) ||
        driver.contains(QLatin1String("mysql"), Qt::CaseInsensitive)) {
        if (database.isEmpty())
            return;
        static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
        if (!name.match(database).hasMatch())
            throw db::DbError(QStringLiteral("The database name may hold only letters, digits and \"_\"."));
        QString serverOnly;
        const QStringList keys = {QStringLiteral("Driver"), QStringLiteral("Server"), QStringLiteral("Port"),
                                  QStringLiteral("UID"), QStringLiteral("PWD")};
        std::vector<std::pair<QString, QString>> pairs;
        for (const QString& k : keys)
            pairs.emplace_back(k, db::connectionAttribute(cs, k));
        auto server = db::Connection::open(db::buildConnectionString(pairs));
        server->exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_bin")
                         .arg(database));
    }
}

int init(const QString& cs)
{
    createContainer(cs);
    auto conn = db::Connection::open(cs);
    db::provision(*conn);
    std::printf("The attendance database is ready.\n");
    return 0;
}

int passwd(const QString& cs, const QString& user, const QString& privilegeText, const QString& right)
{
    bool ok = false;
    const int privilege = privilegeText.toInt(&ok);
    if (!ok || (privilege != 0 && privilege != 2) || (right != QLatin1String("R") && right != QLatin1String("RW")) ||
        user.isEmpty())
        return usage();
    std::string line;
    if (!std::getline(std::cin, line) || line.empty()) {
        fail(QStringLiteral("No password was given on standard input."));
        return 1;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const QString hash = security::hashPassword(QString::fromStdString(line));
    if (hash.isEmpty()) {
        fail(QStringLiteral("The password could not be hashed."));
        return 1;
    }
    auto conn = db::Connection::open(cs);
    db::Transaction tx(*conn);
    const int changed = conn->exec(
        QStringLiteral("UPDATE Admin SET pwd = ?, data_status = ? WHERE userid = ? AND privilege = ?"),
        {hash, right, user, privilege});
    if (changed == 0)
        conn->exec(QStringLiteral("INSERT INTO Admin (userid, pwd, privilege, data_status) VALUES (?, ?, ?, ?)"),
                   {user, hash, privilege, right});
    tx.commit();
    std::printf("%s user \"%s\" (privilege %d, %s).\n", changed ? "Updated" : "Created", qPrintable(user),
                privilege, qPrintable(right));
    return 0;
}

// Stores a connection string as the connection settings that every program reads: by
// driver when it names one, else by data source; the password in its stored code.
int configure(const QString& cs)
{
    auto attr = [&](const char* key) { return db::connectionAttribute(cs, QLatin1String(key)); };
    const QString driver = attr("Driver");
    const QString dsn = attr("DSN");
    if (driver.isEmpty() && dsn.isEmpty()) {
        fail(QStringLiteral("The connection string names neither a driver nor a data source."));
        return 1;
    }
    auto conn = db::Connection::open(cs);  // refuse settings that do not connect
    conn.reset();
    quint8 key = 0;
    const QString base = settings::kMesqinKey + QLatin1Char('\\');
    settings::RegWritePath(base + QStringLiteral("DSN"), driver.isEmpty() ? dsn : QStringLiteral("(None)"));
    settings::RegWritePath(base + QStringLiteral("Driver"), driver);
    settings::RegWritePath(base + QStringLiteral("Server"), attr("Server"));
    settings::RegWritePath(base + QStringLiteral("Port"), attr("Port"));
    settings::RegWritePath(base + QStringLiteral("UID"), attr("UID"));
    settings::RegWritePath(base + QStringLiteral("PWD"), settings::EncodePassword(attr("PWD"), key, true));
    settings::RegWritePath(base + QStringLiteral("Database"), attr("Database"));
    settings::RegWritePath(base + QStringLiteral("TYPE"),
                           settings::driverKind(driver) == settings::DriverKind::Access ? QStringLiteral("2")
                                                                                         : QStringLiteral("1"));
    std::printf("The connection settings are stored.\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("localdb") || command == QLatin1String("workdb")) {
        if (args.size() != 1 || args[0].isEmpty())
            return usage();
        try {
            db::createLocalFile(command == QLatin1String("localdb") ? db::LocalFile::ClockDatabase
                                                                     : db::LocalFile::TerminalWorkDatabase,
                                args[0]);
        } catch (const db::DbError& e) {
            fail(e.text());
            return 1;
        }
        std::printf("Created %s.\n", qPrintable(args[0]));
        return 0;
    }
    QString cs;
    const int at = args.indexOf(QStringLiteral("--connect"));
    if (at < 0 || at + 1 >= args.size())
        return usage();
    cs = args.at(at + 1);
    args.remove(at, 2);
    try {
        if (command == QLatin1String("init") && args.isEmpty())
            return init(cs);
        if (command == QLatin1String("configure") && args.isEmpty())
            return configure(cs);
        if (command == QLatin1String("passwd") && args.size() == 3)
            return passwd(cs, args[0], args[1], args[2]);
        return usage();
    } catch (const db::DbError& e) {
        fail(e.text());
        return 1;
    }
}
