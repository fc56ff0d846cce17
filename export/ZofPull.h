#pragma once
// Before a server export, the terminal system's server is asked through its network
// library (libZofExtend.so in the tool folder, loaded at the first pull) to collect the
// logs of every controller listed in its catalogue's KelDefinition.

#include "shared/db/Database.h"

#include <QLibrary>
#include <QStringList>

namespace att::exports {

struct PullResult {
    int requests = 0;     // pull requests sent
    QStringList problems; // what went wrong, one line each; empty when all went well
};

class ZofPull {
public:
    explicit ZofPull(QString libraryPath, int port = 4900);
    ~ZofPull();

    // Logs in at `address` with `password`, sends one pull per KelID of KelDefinition in
    // table order with `flag` (1: the controllers delete what they handed over), and logs
    // out. A failed login, a missing library, a KelID outside 0-255 and failed pulls are
    // reported in the result; the export goes on either way.
    PullResult ImportZofLog(db::Connection& zof, const QString& address, const QString& password, int flag);

private:
    bool load(QString& problem);

    QString path_;
    int port_;
    QLibrary library_;
    using Init = int (*)(const char*, int, const char*);
    using Pull = int (*)(int, int);
    using Terminate = int (*)();
    Init init_ = nullptr;
    Pull pull_ = nullptr;
    Terminate terminate_ = nullptr;
};

}  // namespace att::exports
