#pragma once
// What every command-line tool does before Qt starts, and the parts of the usage texts
// that the tools share.

#include "shared/db/LockWait.h"

#include <memory>

namespace att::tools {

// Gives Qt a private runtime folder (XDG_RUNTIME_DIR) when the session has none, so that
// Qt's own start-up warnings about it never reach the user's terminal, and keeps Qt's
// warnings (its ODBC driver's text of a failed statement, for one) off standard error: a
// tool says each failure once, in its own words. Call first in main(), before the
// application object exists. A damaged settings file ends the tool
// here (see stopWhenSettingsDamaged), before anything reads or writes a setting.
void prepareQtStartup();

// What a tool returns when it has done its work with `status`: `status` itself when
// everything it printed reached its standard output, else 1 with a message on standard
// error (a full disk, a device that takes nothing). Call it on the way out of every
// successful end, after the last print.
int finishOutput(const char* tool, int status = 0);

// Tells the user once on standard error ("TOOL: waiting for the attendance database, which
// another program is writing (up to N s)...") when the tool has waited about two seconds
// for another program's lock on `database`. While the object lives, the tool's waits for
// such locks together last at most the N s named: a statement that meets a lock after
// that fails ("gave up after waiting N s for ..."). Keep the object while the tool works
// on the database.
std::unique_ptr<db::LockWaitWatch> announceLockWaits(const char* tool,
                                                     const QString& database = QStringLiteral("the attendance database"));

// The usage lines on the connection options and the stored settings.
inline constexpr const char* kConnectionHelp =
    "Connection:\n"
    "  --connect \"STRING\"   an ODBC connection string without a password (the process list\n"
    "                       shows it; a string with PWD or PASSWORD is refused)\n"
    "  --connect-file FILE  the connection string on the first line of FILE, a regular file\n"
    "                       that only its owner may read (chmod 600)\n"
    "  neither              the stored connection settings, as Horvane uses them (written by\n"
    "                       Mesqin or 'attdb configure'; registry file $ATT_REGISTRY, else\n"
    "                       ~/.config/attendance/registry.json, key\n"
    "                       HKCU\\SOFTWARE\\QIV Zentilo\\Mesqin). Server connections wait at most\n"
    "                       LoginTimeout (default 30) and QueryTimeout (default 600) seconds,\n"
    "                       values beside the connection settings; a wait above 1000000 s is\n"
    "                       refused.\n";

}  // namespace att::tools
