#pragma once
// The updater's failures and its one error handler: what each failure shows, which
// configuration programs it starts, and the tray's failure state.

#include "shared/db/Database.h"
#include "updater/UpdaterTexts.h"

#include <QString>
#include <QStringList>

#include <memory>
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
    };
    UpdateFailure(Kind kind, const QString& detail);
    Kind kind() const { return kind_; }
    const QString& detail() const { return detail_; }

private:
    Kind kind_;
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
};

// Throws a Mismatch failure naming what `conn` lacks of `table` and `columns`.
void requireColumns(db::Connection& conn, const QString& side, const QString& table, const QStringList& columns);

// The updater's configuration program: DBConfig as a command line, split into an
// absolute program and its arguments; nullopt for an empty or relative program.
struct CommandLine {
    QString program;
    QStringList arguments;
};
std::optional<CommandLine> splitCommandLine(const QString& commandLine);
// "Database Config/Config" under the clock's folder.
QString configProgramBeside(const QString& clockFolder);

// Shows the failure's messages, starts the configuration programs after a mismatch and
// puts the tray into its failure state. The run ends afterwards.
void HandleUpdateError(const UpdateFailure& failure, RunFlags& flags, const UpdaterTexts& texts,
                       UpdaterHost& host, const QString& dbConfig, const QString& clockFolder);

}  // namespace att::updater
