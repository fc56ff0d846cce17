#pragma once
// The start-up of the back-office programs: splash, the database connection from the
// stored settings, the login, stopping the programs that must not run beside them.
// The caller shows its main window when it is told to go on.

#include "shared/app/Login.h"
#include "shared/ui/QtSaveWaitNotice.h"
#include "shared/ui/frmStartup.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace att::db {
class Connection;
}

namespace att::shared {

struct StartupOptions {
    QString programTitle = QStringLiteral("Horvane");
    QString loginCaption = QStringLiteral("Login Horvane");
    int privilege = kPrivilegeBackOffice;
    // Stopped after a successful login, in this order.
    QStringList programsToStop = {QStringLiteral("Lomvard.exe"), QStringLiteral("Tavrel.exe")};
    SplashTimings splash;
    bool databaseLoading = false;  // the splash reads "Database Loading ..."
    // The splash caption when not empty (else as above).
    QString splashCaption;
    // Work the splash runs in place of its plain progress run (see frmStartup); false
    // ends the program after the splash, the step having said why.
    std::function<bool(frmStartup&)> load;
};

struct StartupResult {
    bool goOn = false;  // logged in: show the main window
    int exitCode = 0;   // when not going on: 0 after a closed login, 1 after a failure
    std::unique_ptr<db::Connection> conn;
    // While it lives, a save that waits for another save on the database says so in the
    // active window (see QtSaveWaitNotice): from the splash on, through the program's run.
    std::unique_ptr<InstalledSaveWaitNotice> saveWaits;
};

// Runs the start-up on the window thread; every window it shows is modal. The windows'
// notice of save waits is installed first and stays with the result. Failures are
// told to the user through the prompt (never with the password). A damaged settings file
// ends it first (see settingsFileReadable), exit code 1.
StartupResult RunStartup(const StartupOptions& options = {});

// Whether the settings file can be read (absent and empty files hold no settings and
// can). When it is there but damaged, the user is told through the prompt, in Thai and in
// English, which file it is and where reading stopped, and false is returned: a window
// program then ends (exit status 1) before it reads a setting or writes anything, so
// that no default and no window place is written back. Call it once the prompt is
// installed and before anything else.
bool settingsFileReadable();

// What the connection settings name, for the windows' messages (in Thai): data source,
// driver, server and database as stored, never the password.
QString describeConnectionTarget();

}  // namespace att::shared
