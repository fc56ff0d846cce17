#pragma once
// The updater's failures and its one error handler: what each failure shows, which
// configuration programs it starts, and the tray's failure state.

#include "shared/db/Database.h"
#include "updater/UpdaterTexts.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace att::updater {

// What the run needs from around it; the window gives the real ones, tests record.
class UpdaterHost {
public:
    virtual ~UpdaterHost() = default;
    virtual void trayAdd(const QString& tip) = 0;
    virtual void traySetTip(const QString& tip) = 0;
    virtual void trayFailure(const QString& tip) = 0;
    virtual void trayBalloon(const QString& title, const QString& body) = 0;
    virtual void trayRemove() = 0;
    virtual void setStatusLabel(const QString& text) = 0;
    // Stops every process of the current user running the program `name`.
    virtual void stopProgram(const QString& name) = 0;
    // Starts an absolute program without a shell; false when it does not start.
    virtual bool startProgram(const QString& program, const QStringList& arguments, bool minimised) = 0;
    virtual void openFolder(const QString& path) = 0;
    // Lets window events run between rows.
    virtual void yield() {}
};

class UpdateFailure : public std::runtime_error {
public:
    enum class Kind {
        Mismatch,    // a table or column the copy needs is missing: not the clock's database
        Connection,  // a connection string is empty or does not open
        Database,    // a statement failed
        LocalFile,   // the clock's file is missing, damaged or cannot be opened
        ServerLost,  // the attendance database's server went away or stopped answering
        ReadOnly,    // the attendance database refused a write because it is read-only
        ClockFile,   // the attendance database is the time clock's own file
    };
    // Where the failure lies: the attendance database or the clock's file.
    enum class Side { Server, Local };
    // A failure of the clock's file has a detail that names the file.
    UpdateFailure(Kind kind, const QString& detail, Side side = Side::Server);
    Kind kind() const { return kind_; }
    Side side() const { return side_; }
    const QString& detail() const { return detail_; }

private:
    Kind kind_;
    Side side_;
    QString detail_;
};

// The flags of one run.
struct RunFlags {
    bool updated = false;        // gUpdated
    bool errorReported = false;  // gErrorReported
    bool uploadFailed = false;   // gUploadFailed
};

// The two connection strings of the run; each step opens its own connections.
struct UpdateConnections {
    QString server;  // ServerDB
    QString local;   // LocalDB
    std::unique_ptr<db::Connection> openServer() const;
    std::unique_ptr<db::Connection> openLocal() const;
    // The clock's file that LocalDB opens; empty when it names none.
    QString localFile() const;
};

// The failure a statement on the attendance database gives: the server lost or not
// answering, a refusal because the database is read-only, or another database failure.
UpdateFailure serverFailure(const db::DbError& error);
// The failure a statement on the clock's file gives, naming the file.
UpdateFailure localFailure(const UpdateConnections& connections, const db::DbError& error);

// Runs `work` on the attendance database; a database failure ends the step as its cause.
template <class Work>
auto onServer(Work&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const db::DbError& e) {
        throw serverFailure(e);
    }
}
// Runs `work` on the clock's file; a database failure ends the step naming the file.
template <class Work>
auto onLocal(const UpdateConnections& connections, Work&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const db::DbError& e) {
        throw localFailure(connections, e);
    }
}

// Checks the clock's file before anything is written to it (db::checkClockFile). Throws a
// Mismatch failure for a file that is no database or not the clock's, a LocalFile failure
// for one that is missing, damaged or does not open; each detail names the file.
void CheckClockFile(const UpdateConnections& connections);

// The time clock's own files: the one `localDb` (LocalDB) opens and localdb.db in
// `clockFolder` (Tavrelpath); either may be empty.
QStringList clockFilesOf(const QString& localDb, const QString& clockFolder);
// When `serverDb` opens one of `clockFiles` (by data source, by path or through a link) or
// a copy of a clock's file (db::isClockDatabase), the text that refuses it as the
// attendance database, naming the file; nullopt otherwise.
std::optional<QString> clockFileAsServer(const QString& serverDb, const QStringList& clockFiles);
// Throws a ClockFile failure when ServerDB is the clock's own file (clockFileAsServer with
// LocalDB's file and localdb.db in `clockFolder`): punches "uploaded" into it would be
// marked uploaded without reaching any attendance database.
void CheckServerIsNotClockFile(const UpdateConnections& connections, const QString& clockFolder);

// Throws a Mismatch failure naming what the attendance database lacks of `table` and
// `columns`.
void requireServerColumns(db::Connection& conn, const QString& table, const QStringList& columns);
// The same for the clock's file and the columns of `table` it must hold
// (db::clockFileColumns), naming the file.
void requireLocalColumns(const UpdateConnections& connections, db::Connection& conn, const QString& table);

// The updater's configuration program: DBConfig as a command line, split into an
// absolute program and its arguments; nullopt for an empty or relative program.
struct CommandLine {
    QString program;
    QStringList arguments;
};
std::optional<CommandLine> splitCommandLine(const QString& commandLine);
// "Database Config/Config" under the clock's folder.
QString configProgramBeside(const QString& clockFolder);

// Shows the failure's messages, starts the configuration programs after a mismatch (an
// attendance database that is the clock's own file counts as one) and
// puts the tray into its failure state. The run ends afterwards. Each message names its
// cause: the clock's file (named), the attendance database's server unreachable or lost
// during the run, or its refusal of a write because it is read-only.
void HandleUpdateError(const UpdateFailure& failure, RunFlags& flags, const UpdaterTexts& texts,
                       UpdaterHost& host, const QString& dbConfig, const QString& clockFolder);

}  // namespace att::updater
