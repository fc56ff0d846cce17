// attdb: creates an attendance database and manages its back-office users.
//   attdb init [CONNECTION]
//   attdb passwd [CONNECTION] USER PRIVILEGE RIGHT   (password on stdin)
//   attdb configure CONNECTION [--unless-elsewhere]   (stores it as the connection settings)
//   attdb demo CONNECTION [--today-file FILE]   (the demo company)
//   attdb localdb FILE   (the time clock's local database)
//   attdb workdb FILE    (the terminal tool's work database)
// CONNECTION is --connect "STRING" (without a password) or --connect-file FILE (mode 0600);
// without it init and passwd use the stored connection settings.

#include "platform/Clock.h"
#include "platform/Registry.h"
#include "shared/db/Database.h"
#include "shared/db/SchemaUpdate.h"
#include "tools/attdb/DemoCompany.h"
#include "shared/security/PasswordHash.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/settings/RegEdit.h"
#include "tools/common/ToolArgs.h"
#include "tools/common/ToolConnection.h"
#include "tools/common/ToolStartup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace att;

namespace {

int usage(const QString& problem = {})
{
    if (!problem.isEmpty())
        std::fprintf(stderr, "attdb: %s\n", qUtf8Printable(problem));
    std::fprintf(stderr,
                 "usage: attdb init [CONNECTION]\n"
                 "         creates the tables that are missing and brings a database made before the\n"
                 "         later columns, tables and index up to date; on a server it waits at most %d s\n"
                 "         for a table another program uses (exit status 1 when it gave up).\n"
                 "       attdb passwd [CONNECTION] USER PRIVILEGE RIGHT\n"
                 "         PRIVILEGE is 2 (back office) or 0 (enrolment), RIGHT is R or RW;\n"
                 "         the password is read from standard input.\n"
                 "       attdb configure CONNECTION [--unless-elsewhere]\n"
                 "         stores the string as the suite's connection settings; with --unless-elsewhere\n"
                 "         settings that point to another database are left as they are (exit code 3).\n"
                 "         They hold its DSN or Driver, Server, Port, Database, UID and PWD: a string\n"
                 "         with another key (Timeout, say) is refused and nothing is stored.\n"
                 "       attdb demo CONNECTION [--today-file FILE]\n"
                 "         fills an empty attendance database with the demo company; today's punches\n"
                 "         go to FILE for the import (a new file: an existing one is left as it is).\n"
                 "         When FILE cannot be written, nothing is stored.\n"
                 "       attdb localdb FILE\n"
                 "         creates the time clock's local database (localdb.db) as FILE.\n"
                 "       attdb workdb FILE\n"
                 "         creates the terminal tool's work database (dataexport.db) as FILE.\n"
                 "         Neither ever writes over an existing file; a folder made for FILE is\n"
                 "         removed again when the command fails.\n"
                 "CONNECTION is %s:\n"
                 "  a string with a password is read from a file that only its owner may read;\n"
                 "  without CONNECTION init and passwd use the stored connection settings.\n"
                 "%s"
                 "Exit status: 0 done; 1 failed (the reason on standard error); 2 the command line\n"
                 "             is wrong; 3 configure --unless-elsewhere left other settings in place.\n",
                 db::kProvisionWaitSeconds, tools::kConnectUsage, tools::kConnectionHelp);
    return 2;
}

void fail(const QString& text)
{
    std::fprintf(stderr, "attdb: %s\n", qPrintable(text));
}

// A failure of the database as attdb tells it. SQLite answers "database is locked" at once,
// without the wait, where waiting could never end (a statement that read the file and must
// then write it while another program writes it, such as the switch to the write-ahead
// log): the step was undone whole.
QString failureText(const db::DbError& e)
{
    if (!e.busyWaitRanOut() && e.nativeCode() == QLatin1String("5"))
        return QStringLiteral("another program is writing the database and holds its lock; nothing was written (%1)")
            .arg(e.text());
    return e.text();
}

// The database named by a MariaDB connection string is created when it is missing; an
// SQLite file is created empty, because the driver itself is not allowed to. The file
// holds punches, personal data and login hashes: only its owner may read it. Returns the
// file it created, so that a failed init does not leave it behind.
QString createContainer(const QString& cs)
{
    const QString driver = db::connectionAttribute(cs, QStringLiteral("Driver"));
    const QString database = db::connectionAttribute(cs, QStringLiteral("Database"));
    if (driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive)) {
        if (database.isEmpty())
            throw db::DbError(QStringLiteral("The connection string names no database file."));
        const int fd = ::open(QFile::encodeName(database).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // A file made beforehand (an empty one, say) is made private as a new one is.
            struct stat st {};
            if (errno == EEXIST) {
                if (::stat(QFile::encodeName(database).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
                    (st.st_mode & 07777) != 0600 && ::chmod(QFile::encodeName(database).constData(), 0600) != 0)
                    throw db::DbError(QStringLiteral("Cannot make the database file \"%1\" private (mode 0600): %2")
                                          .arg(database, QString::fromLocal8Bit(std::strerror(errno))));
                return {};
            }
            throw db::DbError(QStringLiteral("Cannot create the database file \"%1\": %2")
                                  .arg(database, QString::fromLocal8Bit(std::strerror(errno))));
        }
        ::close(fd);
        return database;
    }
    if (driver.contains(QLatin1String("mariadb"), Qt::CaseInsensitive) ||
        driver.contains(QLatin1String("mysql"), Qt::CaseInsensitive)) {
        if (database.isEmpty())
            return {};
        static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
        if (!name.match(database).hasMatch())
            throw db::DbError(QStringLiteral("The database name may hold only letters, digits and \"_\"."));
        const QStringList keys = {QStringLiteral("Driver"), QStringLiteral("Server"), QStringLiteral("Port"),
                                  QStringLiteral("UID"), QStringLiteral("PWD")};
        std::vector<std::pair<QString, QString>> pairs;
        for (const QString& k : keys)
            pairs.emplace_back(k, db::connectionAttribute(cs, k));
        auto server = db::Connection::open(db::buildConnectionString(pairs));
        server->exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_bin")
                         .arg(database));
    }
    return {};
}

int init(const QString& cs)
{
    const QString created = createContainer(cs);
    try {
        auto conn = db::Connection::open(cs);
        db::provision(*conn, db::kProvisionWaitSeconds);
    } catch (const db::DbError&) {
        if (!created.isEmpty())
            QFile::remove(created);
        throw;
    }
    std::printf("The attendance database is ready.\n");
    return tools::finishOutput("attdb", 0);
}

int passwd(const QString& cs, const QString& user, const QString& privilegeText, const QString& right)
{
    bool ok = false;
    const int privilege = privilegeText.toInt(&ok);
    if (!ok || (privilege != 0 && privilege != 2) || (right != QLatin1String("R") && right != QLatin1String("RW")) ||
        user.isEmpty())
        return usage(QStringLiteral("passwd takes a USER, PRIVILEGE 2 or 0 and RIGHT R or RW"));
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
    // The user's own row, its name as stored: a server's table may take "admin" for
    // "Admin", whose password stays as it is.
    QVariantList params{hash, right};
    const QString named = conn->sameAsStored(QStringLiteral("userid"), user, params);
    params << privilege;
    const int changed = conn->exec(
        QStringLiteral("UPDATE Admin SET pwd = ?, data_status = ? WHERE %1 AND privilege = ?").arg(named), params);
    if (changed == 0)
        conn->exec(QStringLiteral("INSERT INTO Admin (userid, pwd, privilege, data_status) VALUES (?, ?, ?, ?)"),
                   {user, hash, privilege, right});
    tx.commit();
    std::printf("%s user \"%s\" (privilege %d, %s).\n", changed ? "Updated" : "Created", qPrintable(user),
                privilege, qPrintable(right));
    return tools::finishOutput("attdb", 0);
}

// Stores a connection string as the connection settings that every program reads: by
// driver when it names one, else by data source; the password in its stored code. With
// `unlessElsewhere`, stored settings for another database are kept (exit code 3).
int configure(const QString& cs, bool unlessElsewhere)
{
    auto attr = [&](const char* key) { return db::connectionAttribute(cs, QLatin1String(key)); };
    const QString driver = attr("Driver");
    const QString dsn = attr("DSN");
    if (driver.isEmpty() && dsn.isEmpty()) {
        fail(QStringLiteral("The connection string names neither a driver nor a data source."));
        return 1;
    }
    if (const QString notHeld = settings::connectionStringNotHeld(cs); !notHeld.isEmpty()) {
        fail(notHeld);
        return 1;
    }
    const QString base = settings::kMesqinKey + QLatin1Char('\\');
    if (unlessElsewhere) {
        auto stored = [&](const char* value) { return settings::RegReadPath(base + QLatin1String(value)); };
        const bool unset = stored("DSN").isEmpty() && stored("Driver").isEmpty() && stored("Database").isEmpty() &&
                           stored("Server").isEmpty();
        const bool same = driver.isEmpty()
                              ? stored("DSN") == dsn
                              : stored("Driver") == driver && stored("Database") == attr("Database") &&
                                    stored("Server") == attr("Server") && stored("Port") == attr("Port");
        if (!unset && !same) {
            const QString where = stored("Database").isEmpty() ? stored("DSN") : stored("Database");
            std::printf("The stored connection settings point to another database (%s); they are left as they are.\n",
                        qPrintable(where));
            return tools::finishOutput("attdb", 3);
        }
    }
    auto conn = db::Connection::open(cs);  // refuse settings that do not connect
    conn.reset();
    settings::ConnectionParts parts;
    parts.dsn = driver.isEmpty() ? dsn : QStringLiteral("(None)");
    parts.driver = driver;
    parts.server = attr("Server");
    parts.port = attr("Port");
    parts.uid = attr("UID");
    parts.pwd = attr("PWD");
    parts.database = attr("Database");
    const bool embedded = settings::driverKind(driver) == settings::DriverKind::Access;
    if (!settings::storeConnectionParts(parts, embedded ? QStringLiteral("2") : QStringLiteral("1"))) {
        fail(QStringLiteral("The connection settings were not stored. %1").arg(platform::Registry::lastFailure()));
        return 1;
    }
    std::printf("The connection settings are stored.\n");
    return tools::finishOutput("attdb", 0);
}

int demo(const QString& cs, const QString& todayFile)
{
    auto conn = db::Connection::open(cs);
    const tools::DemoSummary made = tools::fillDemoCompany(*conn, platform::now().date(), todayFile);
    std::printf("The demo company is ready: %d employees, %d punches up to yesterday (not processed yet).\n",
                made.employees, made.punchesStored);
    if (!todayFile.isEmpty())
        std::printf("Today's %d punches are in %s for the import.\n", made.punchesInFile, qPrintable(todayFile));
    return tools::finishOutput("attdb", 0);
}

// A command's options and the other words of its command line.
struct CommandLine {
    QStringList words;
    QHash<QString, QString> options;  // a flag has an empty value
};

// Reads the options of a command: each at most once, one of `valued` with its value. The
// connection options are left to takeConnection when the command takes them. The problem
// when the command line is wrong.
std::optional<QString> readCommandLine(const QStringList& args, bool takesConnection, const QStringList& flags,
                                       const QStringList& valued, CommandLine& line)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (takesConnection && (a == QLatin1String("--connect") || a == QLatin1String("--connect-file"))) {
            if (!tools::optionValue(args, i))
                return tools::needsValueProblem(a);
            ++i;
            continue;
        }
        if (!a.startsWith(QLatin1String("--"))) {
            line.words << a;
            continue;
        }
        if (!flags.contains(a) && !valued.contains(a))
            return tools::notUnderstoodProblem(a);
        if (line.options.contains(a))
            return tools::givenTwiceProblem(a);
        QString value;
        if (valued.contains(a)) {
            if (!tools::optionValue(args, i))
                return tools::needsValueProblem(a);
            value = args[++i];
        }
        line.options.insert(a, value);
    }
    return std::nullopt;
}

// The folders above `file` that do not exist yet, the deepest first: what making the
// file would create.
QStringList missingFolders(const QString& file)
{
    QStringList out;
    QString folder = QFileInfo(QFileInfo(file).absoluteFilePath()).absolutePath();
    while (!QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink()) {
        out << folder;
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    return out;
}

int createLocal(db::LocalFile which, const QString& file)
{
    const QStringList made = missingFolders(file);
    try {
        db::createLocalFile(which, file);
    } catch (const db::DbError& e) {
        // Only the folders made for this file, and only while they are empty.
        for (const QString& folder : made)
            QDir().rmdir(folder);
        fail(e.text());
        return 1;
    }
    std::printf("Created %s.\n", qPrintable(file));
    return tools::finishOutput("attdb", 0);
}

}  // namespace

int main(int argc, char** argv)
{
    tools::prepareQtStartup();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    static const QStringList commands = {QStringLiteral("init"),      QStringLiteral("passwd"),
                                         QStringLiteral("configure"), QStringLiteral("demo"),
                                         QStringLiteral("localdb"),   QStringLiteral("workdb")};
    if (!commands.contains(command))
        return usage(tools::notUnderstoodProblem(command));
    const bool local = command == QLatin1String("localdb") || command == QLatin1String("workdb");
    const bool takesUser = command == QLatin1String("passwd");
    CommandLine line;
    const QStringList flags = command == QLatin1String("configure") ? QStringList{QStringLiteral("--unless-elsewhere")}
                                                                     : QStringList{};
    const QStringList valued = command == QLatin1String("demo") ? QStringList{QStringLiteral("--today-file")}
                                                                : QStringList{};
    if (const auto problem = readCommandLine(args, !local, flags, valued, line))
        return usage(*problem);
    const qsizetype wordsTaken = local ? 1 : takesUser ? 3 : 0;
    if (line.words.size() > wordsTaken)
        return usage(tools::notUnderstoodProblem(line.words[wordsTaken]));
    if (line.words.size() < wordsTaken || line.words.contains(QString()))
        return usage(QStringLiteral("%1 takes %2").arg(command, local ? QStringLiteral("a FILE")
                                                                      : QStringLiteral("USER PRIVILEGE RIGHT")));
    if (local)
        return createLocal(command == QLatin1String("localdb") ? db::LocalFile::ClockDatabase
                                                               : db::LocalFile::TerminalWorkDatabase,
                           line.words[0]);
    // The settings are stored, and the demo company made, from a string given here, never
    // from the stored settings themselves.
    if ((command == QLatin1String("configure") || command == QLatin1String("demo")) &&
        !args.contains(QLatin1String("--connect")) && !args.contains(QLatin1String("--connect-file")))
        return usage(QStringLiteral("%1 takes --connect or --connect-file").arg(command));
    QString problem;
    const std::optional<QString> cs = tools::takeConnection(args, &problem);
    if (!cs)
        return usage(problem);
    const auto lockWaits = tools::announceLockWaits("attdb");
    try {
        if (command == QLatin1String("init"))
            return init(*cs);
        if (command == QLatin1String("configure"))
            return configure(*cs, line.options.contains(QStringLiteral("--unless-elsewhere")));
        if (command == QLatin1String("demo"))
            return demo(*cs, line.options.value(QStringLiteral("--today-file")));
        return passwd(*cs, line.words[0], line.words[1], line.words[2]);
    } catch (const db::DbError& e) {
        fail(failureText(e));
        return 1;
    } catch (const tools::DemoRefused& e) {
        fail(e.why);
        return 1;
    }
}
