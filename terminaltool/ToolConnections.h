#pragma once
// The terminal tool's three databases: its work database (dataexport.db in the tool
// folder), the attendance database (from the stored connection settings) and the
// terminal system server's catalogue ZEDEDI. Each open makes a new connection; a failed
// open leaves the one that was open in place.

#include "shared/db/Database.h"
#include "terminaltool/ToolFolder.h"

#include <functional>
#include <memory>

namespace att::terminaltool {

// The four values typed in the server connection window.
struct ServerLogin {
    QString address, port, user, password;
};

// The FreeTDS connection string of the server catalogue: every value brace-quoted.
QString zofConnectionString(const ServerLogin& login);

// Opens a work database file; throws db::DbError naming the file when it is missing,
// unreadable or lacks the table of downloaded logs. The settings file of the folder it
// lies in (DefFMT.txt) becomes one of the files no output replaces.
std::unique_ptr<db::Connection> openWorkDatabase(const QString& file);

class ToolConnections {
public:
    // Opens a connection from a string; throws db::DbError.
    using Opener = std::function<std::unique_ptr<db::Connection>(const QString& connectionString)>;

    explicit ToolConnections(ToolFolder folder);
    ~ToolConnections();

    const ToolFolder& folder() const { return folder_; }

    // Opens the work database anew; throws db::DbError naming the file when it is
    // missing, unreadable or lacks the table of downloaded logs.
    void OpenLocalDatabase();
    // Closes the work database.
    void closeLocal();
    // Opens the attendance database anew from the stored settings; false when it fails.
    bool ConnectHV();
    // Opens the server catalogue anew; throws db::DbError with the server's own words.
    void ConnectZOF(const ServerLogin& login);

    // The open connections; nullptr when not open.
    db::Connection* cnLocal() const { return local_.get(); }
    db::Connection* cnHV() const { return hv_.get(); }
    db::Connection* cnZOF() const { return zof_.get(); }

    // Seams for tests: what opens the attendance database (default: the stored settings'
    // string) and the server catalogue (default: the FreeTDS string).
    void setHvOpener(std::function<std::unique_ptr<db::Connection>()> opener) { hvOpener_ = std::move(opener); }
    void setZofOpener(std::function<std::unique_ptr<db::Connection>(const ServerLogin&)> opener)
    {
        zofOpener_ = std::move(opener);
    }

private:
    ToolFolder folder_;
    std::unique_ptr<db::Connection> local_, hv_, zof_;
    std::function<std::unique_ptr<db::Connection>()> hvOpener_;
    std::function<std::unique_ptr<db::Connection>(const ServerLogin&)> zofOpener_;
};

}  // namespace att::terminaltool
