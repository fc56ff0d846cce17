#pragma once
// The clock's start on its local file: the data source QIVZN naming localdb.db in the
// program folder, the connection string LocalDB and the two connections opened from it.

#include "platform/SingleInstance.h"
#include "timeclock/ClockEnv.h"

#include <QString>

#include <memory>
#include <optional>

namespace att::timeclock {

inline const QString kLocalDsn = QStringLiteral("QIVZN");
inline const QString kLocalDbString = QStringLiteral("DSN=QIVZN;UID=;PWD=;");
inline const QString kLocalDbFile = QStringLiteral("localdb.db");

// Makes sure the user data source QIVZN names the file `path` (driver SQLite3, NoCreat=1),
// writing it when it is missing or names another file. A missing file is reported
// ("Database file doesn't exist!") and false is returned; nothing is written then.
bool ConfigureDataSource(const QString& path);

// `connectionString` with every "PWD=" followed by the password (quoted as a value).
QString withPassword(const QString& connectionString, const QString& password);

// Opens a connection from LocalDB; when that fails, once more with the local-database
// password. Throws the db::DbError of the second attempt.
std::unique_ptr<db::Connection> OpenLocalConnection(const QString& localDbPassword);

// The start on the local file, in order: the data source, LocalDB, the look-up and the
// record connections, tblStampStat. The text of the failure when the program must end.
std::optional<QString> OpenClockDatabases(ClockEnv& env);

// Everything before the clock window shows, in order: the one-instance lock (a second
// instance ends at once, silently), the marks optMyApp and optAppRun, the options and
// their language, the stop of a running enrolment program, the local file and
// TavrelRunning. `lock` is kept by the caller for the life of the program. A failing
// database is reported with its text.
struct ClockStart {
    bool goOn = false;
    int exitCode = 0;
};
ClockStart StartClock(ClockEnv& env, platform::SingleInstance& lock);

}  // namespace att::timeclock
