#pragma once
// The clock's start on its local file: the data source QIVZN naming localdb.db in the
// program folder (ClockEnv::localFile), the connection string LocalDB and the two
// connections opened from it.

#include "platform/SingleInstance.h"
#include "timeclock/ClockEnv.h"

#include <QString>

#include <memory>
#include <optional>

namespace att::timeclock {

inline const QString kLocalDsn = QStringLiteral("QIVZN");
inline const QString kLocalDbString = QStringLiteral("DSN=QIVZN;UID=;PWD=;");

// Makes sure the user data source QIVZN names the file `path` (driver SQLite3, NoCreat=1),
// writing it when it is missing or names another file. False when the file is missing;
// nothing is written then. A data source that cannot be written is not reported.
bool ConfigureDataSource(const QString& path);

// `connectionString` with every "PWD=" followed by the password (quoted as a value).
QString withPassword(const QString& connectionString, const QString& password);

// Opens a connection from LocalDB; when that fails, once more with the local-database
// password. Throws the db::DbError of the second attempt.
std::unique_ptr<db::Connection> OpenLocalConnection(const QString& localDbPassword);

// A start that must end: the message that says why.
struct StartFailure {
    QString title;
    QString text;
};

// The start on the local file, in order: the data source, LocalDB, the check of the file
// (db::checkClockFile), the look-up and the record connections, tblStampStat. A file that
// is missing, is no database, lacks the clock's tables or is damaged ends the start with a
// message naming the file, before anything is written to it; so does a connection that
// does not open.
std::optional<StartFailure> OpenClockDatabases(ClockEnv& env);

// Everything before the clock window shows, in order: the one-instance lock (a second
// instance ends at once, silently), the marks optMyApp and optAppRun, the options and
// their language, the stop of a running enrolment program, the local file and
// TavrelRunning. `lock` is kept by the caller for the life of the program. A local file
// the clock cannot record punches in is reported and the program ends.
struct ClockStart {
    bool goOn = false;
    int exitCode = 0;
};
ClockStart StartClock(ClockEnv& env, platform::SingleInstance& lock);

}  // namespace att::timeclock
