/*
 * Turns connection and statement errors into UpdateFailure values. Server errors are sorted into
 * read-only refusals, lost connections and other failures, while clock-file errors are prefixed
 * with the file's name. The file also holds the checks run before writing: that the clock's file
 * is sound, that ServerDB is not a clock file, and that the needed tables and columns exist.
 * HandleUpdateError chooses a single message by kind and side, starts configuration programs after
 * the first mismatch of a run, then clears updated and puts the tray into its failure state.
 */
#include "updater/UpdateErrors.h"

#include "platform/Prompt.h"
#include "shared/db/LocalFileCheck.h"
#include "shared/settings/ProtectedDatabases.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace att::updater {

// what() carries the detail as a std::string, while detail_ keeps the QString for the messages.
UpdateFailure::UpdateFailure(Kind kind, const QString& detail, Side side)
    : std::runtime_error(detail.toStdString()), kind_(kind), side_(side), detail_(detail)
{
}

namespace {

// The clock's file as the messages name it.
QString clockFileName(const UpdateConnections& connections)
{
    // An empty file name gives the "(LocalDB)" label; otherwise the path is shown in quotes.
    const QString file = connections.localFile();
    return QStringLiteral("The time clock's database file ")
           + (file.isEmpty() ? QStringLiteral("(LocalDB)") : QLatin1Char('"') + file + QLatin1Char('"'));
}

bool isLostConnection(const db::DbError& e)
{
    // MariaDB: the server has gone away, the connection was lost or killed, or the answer
    // did not come within the wait; ODBC's communication-link states on any server.
    static const QStringList lost{"2006", "2013", "2055", "1927", "4031"};
    // SQLSTATE class 08 is the standard's connection-exception class, so it matches whatever the
    // server's native code.
    if (e.sqlState().startsWith(QLatin1String("08")) || lost.contains(e.nativeCode()))
        return true;
    // A transaction's begin or commit fails without codes; MariaDB's client says it in words.
    return e.nativeCode().isEmpty()
           && (e.text().contains(QLatin1String("Lost connection to server"), Qt::CaseInsensitive)
               || e.text().contains(QLatin1String("server has gone away"), Qt::CaseInsensitive));
}

bool isReadOnlyRefusal(const db::DbError& e)
{
    // MariaDB: the server runs with --read-only (1290 also names other options), is in a
    // read-only mode or the session's transactions are read-only; SQL Server: a read-only
    // database; SQLite: SQLITE_READONLY; the standard's read-only transaction state.
    const QString native = e.nativeCode();
    // 1290 counts only when its text says read-only in either spelling, and otherwise returns
    // false at once without consulting the list below.
    if (native == QLatin1String("1290"))
        return e.text().contains(QLatin1String("read-only"), Qt::CaseInsensitive)
               || e.text().contains(QLatin1String("read_only"), Qt::CaseInsensitive);
    static const QStringList readOnly{"1836", "1792", "3906", "8"};
    return readOnly.contains(native) || e.sqlState() == QLatin1String("25006");
}

}  // namespace

std::unique_ptr<db::Connection> UpdateConnections::openServer() const
{
    // A blank string fails before any open is tried, on the server side by default.
    if (server.trimmed().isEmpty())
        throw UpdateFailure(UpdateFailure::Kind::Connection, QStringLiteral("ServerDB is empty"));
    try {
        return db::Connection::open(server);
    } catch (const db::DbError& e) {
        // Open errors become Connection failures without serverFailure's sorting, so a server
        // unreachable at open never shows as ServerLost.
        throw UpdateFailure(UpdateFailure::Kind::Connection, e.text());
    }
}

std::unique_ptr<db::Connection> UpdateConnections::openLocal() const
{
    if (local.trimmed().isEmpty())
        throw UpdateFailure(UpdateFailure::Kind::Connection, QStringLiteral("LocalDB is empty: no time clock's "
                                                                            "database file is named"),
                            UpdateFailure::Side::Local);
    try {
        return db::Connection::open(local);
    } catch (const db::DbError& e) {
        throw UpdateFailure(UpdateFailure::Kind::Connection,
                            clockFileName(*this) + QStringLiteral(" cannot be opened: ") + e.text(),
                            UpdateFailure::Side::Local);
    }
}

QString UpdateConnections::localFile() const
{
    return settings::sqliteDatabaseFile(local);
}

UpdateFailure serverFailure(const db::DbError& error)
{
    // Read-only is tested first, so an error matching both tests is reported as a read-only
    // refusal.
    if (isReadOnlyRefusal(error))
        return {UpdateFailure::Kind::ReadOnly, error.text()};
    if (isLostConnection(error))
        return {UpdateFailure::Kind::ServerLost, error.text()};
    return {UpdateFailure::Kind::Database, error.text()};
}

UpdateFailure localFailure(const UpdateConnections& connections, const db::DbError& error)
{
    // Every local statement failure is of kind Database, whatever the error.
    return {UpdateFailure::Kind::Database,
            clockFileName(connections) + QStringLiteral(" could not be read or written: ") + error.text(),
            UpdateFailure::Side::Local};
}

void CheckClockFile(const UpdateConnections& connections)
{
    // openLocal is called only for its throw on an empty LocalDB; it returns nothing here.
    if (connections.local.trimmed().isEmpty())
        connections.openLocal();  // says that LocalDB names no file
    // The check gets the file path and a way to open LocalDB, and reports one problem that the
    // switch maps to a kind.
    const db::LocalFileCheck check =
        db::checkClockFile(connections.localFile(), [&connections] { return db::Connection::open(connections.local); });
    using Problem = db::LocalFileCheck::Problem;
    switch (check.problem) {
    case Problem::None: return;
    case Problem::NotDatabase:
    case Problem::TablesMissing:
        // Mismatch makes HandleUpdateError start the configuration programs.
        throw UpdateFailure(UpdateFailure::Kind::Mismatch, check.text(), UpdateFailure::Side::Local);
    case Problem::Missing:
    case Problem::Damaged:
    case Problem::CannotWrite:
    case Problem::CannotOpen:
        throw UpdateFailure(UpdateFailure::Kind::LocalFile,
                            check.text() + QStringLiteral("\nNothing was written into it."),
                            UpdateFailure::Side::Local);
    }
}

QStringList clockFilesOf(const QString& localDb, const QString& clockFolder)
{
    QStringList files;
    // The init-statement keeps an empty file name out of the list.
    if (const QString file = settings::sqliteDatabaseFile(localDb); !file.isEmpty())
        files << file;
    if (!clockFolder.trimmed().isEmpty())
        files << QDir(clockFolder).filePath(db::localFileName(db::LocalFile::ClockDatabase));
    return files;
}

std::optional<QString> clockFileAsServer(const QString& serverDb, const QStringList& clockFiles)
{
    const QString file = settings::sqliteDatabaseFile(serverDb);
    // nullopt when ServerDB names no SQLite file, or when isClockDatabase does not match it to a
    // clock file.
    if (file.isEmpty() || !db::isClockDatabase(file, clockFiles, [&serverDb] { return db::Connection::open(serverDb); }))
        return std::nullopt;
    return QStringLiteral("The attendance database names the time clock's own database file \"%1\". The clock's "
                          "punches go from that file into the attendance database; choose the attendance database "
                          "in the configuration program.")
        .arg(QFileInfo(file).absoluteFilePath());
}

void CheckServerIsNotClockFile(const UpdateConnections& connections, const QString& clockFolder)
{
    if (const auto refusal = clockFileAsServer(connections.server, clockFilesOf(connections.local, clockFolder)))
        throw UpdateFailure(UpdateFailure::Kind::ClockFile, *refusal);
}

void requireServerColumns(db::Connection& conn, const QString& table, const QStringList& columns)
{
    // Only DbError is caught by onServer, so the Mismatch failures thrown inside pass through
    // unchanged.
    onServer([&] {
        if (!conn.tableExists(table))
            throw UpdateFailure(UpdateFailure::Kind::Mismatch, QStringLiteral("attendance database: no table %1").arg(table));
        const QStringList have = conn.columns(table);
        // Names match in any letter case, and extra server columns are allowed.
        for (const QString& c : columns)
            if (!have.contains(c, Qt::CaseInsensitive))
                throw UpdateFailure(UpdateFailure::Kind::Mismatch,
                                    QStringLiteral("attendance database: no column %1.%2").arg(table, c));
    });
}

void requireLocalColumns(const UpdateConnections& connections, db::Connection& conn, const QString& table)
{
    const auto mismatch = [&](const QString& what) {
        return UpdateFailure(UpdateFailure::Kind::Mismatch, clockFileName(connections) + QStringLiteral(": ") + what,
                             UpdateFailure::Side::Local);
    };
    onLocal(connections, [&] {
        if (!conn.tableExists(table))
            throw mismatch(QStringLiteral("no table %1").arg(table));
        const QStringList have = conn.columns(table);
        // The clock's full column list is checked here, not a list passed in, so UseKeys must
        // exist locally.
        for (const QString& c : db::clockFileColumns(table))
            if (!have.contains(c, Qt::CaseInsensitive))
                throw mismatch(QStringLiteral("no column %1.%2").arg(table, c));
    });
}

std::optional<CommandLine> splitCommandLine(const QString& commandLine)
{
    // splitCommand undoes the triple-quote escaping of commandLineFor. A relative first part is
    // refused, since the host starts only absolute programs.
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty() || !QDir::isAbsolutePath(parts.first()))
        return std::nullopt;
    CommandLine c;
    c.program = parts.takeFirst();
    c.arguments = parts;
    return c;
}

QString configProgramBeside(const QString& clockFolder)
{
    // The path is built without checking that the program exists.
    return QDir(clockFolder).filePath(QStringLiteral("Database Config/Config"));
}

void HandleUpdateError(const UpdateFailure& failure, RunFlags& flags, const UpdaterTexts& texts,
                       UpdaterHost& host, const QString& dbConfig, const QString& clockFolder)
{
    const bool local = failure.side() == UpdateFailure::Side::Local;
    const bool clockFile = failure.kind() == UpdateFailure::Kind::ClockFile;
    // After a failed upload the message title changes.
    const QString title = flags.uploadFailed ? texts(954) : texts(951);
    // Only the first mismatch of a run shows this message and starts the programs. Later ones fall
    // through to the branches below by side.
    if ((failure.kind() == UpdateFailure::Kind::Mismatch || clockFile) && !flags.errorReported) {
        // The clock's file is named; what the attendance database lacks is the
        // configuration programs' business.
        platform::message(texts(951),
                          local || clockFile ? texts(151) + QLatin1Char('\n') + failure.detail() : texts(151),
                          platform::Icon::Critical);
        flags.errorReported = true;
        // DBConfig starts only when its program is absolute, and the program beside the clock
        // folder only when a folder is known. Start results are ignored.
        if (const auto c = splitCommandLine(dbConfig))
            host.startProgram(c->program, c->arguments, false);
        if (!clockFolder.isEmpty())
            host.startProgram(configProgramBeside(clockFolder), {}, false);
    } else if (failure.kind() == UpdateFailure::Kind::ReadOnly) {
        platform::message(title, texts(152), platform::Icon::Critical);
    } else if (failure.kind() == UpdateFailure::Kind::ServerLost) {
        platform::message(texts(953),
                          QStringLiteral("The attendance database's server was lost or stopped answering during the "
                                         "update; the update stopped there. Start it again once the server answers.\n")
                              + failure.detail(),
                          platform::Icon::Critical);
    } else if (local) {
        platform::message(title, failure.detail(), platform::Icon::Critical);
    } else {
        platform::message(title,
                          texts(160) + QLatin1Char('\n') + texts(153) + QLatin1Char('\n') + texts(159)
                              + QStringLiteral("\n-  Attendance database: ") + failure.detail(),
                          platform::Icon::Critical);
    }
    // updated is cleared after every failure, even when an earlier step had set it.
    flags.updated = false;
    host.trayFailure(texts(954));
}

}  // namespace att::updater
