/*
 * Runs the clock's start sequence. StartClock takes the one-instance lock, records its run marks,
 * loads the install settings and options, and stops a running enrolment program, then calls
 * OpenClockDatabases. That function points the data source at the local file, saves the LocalDB
 * string and checks the file. Only then does it open the look-up and record connections. Every
 * connection goes through OpenLocalConnection, which reads LocalDB anew each time and retries with
 * the password spliced in by withPassword.
 */
#include "timeclock/ClockStartup.h"

#include "platform/OdbcSources.h"
#include "platform/Prompt.h"
#include "shared/app/modKillProcess.h"
#include "shared/app/modRegistry.h"
#include "shared/db/LocalFileCheck.h"
#include "timeclock/CentralLink.h"

#include <QDir>
#include <QFileInfo>

namespace att::timeclock {

bool ConfigureDataSource(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    const QString named = platform::dataSourceValue(kLocalDsn, QStringLiteral("Database"));
    // Both paths go through absoluteFilePath, so a relative name and an absolute name of the same
    // file count as equal and nothing is rewritten.
    if (!named.isEmpty() && QFileInfo(named).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return true;
    // A data source that cannot be written leaves the clock on the one there is.
    platform::writeDataSource(platform::DsnScope::User, kLocalDsn, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), QFileInfo(path).absoluteFilePath()},
                               {QStringLiteral("NoCreat"), QStringLiteral("1")}});
    return true;
}

QString withPassword(const QString& connectionString, const QString& password)
{
    QString out = connectionString;
    // Every "PWD=" is matched case-insensitively and written back upper-case, followed by
    // quoteOdbcValue(password). With kLocalDbString, the empty "PWD=;" becomes "PWD=" plus the
    // quoted password, then ";".
    return out.replace(QLatin1String("PWD="), QLatin1String("PWD=") + db::quoteOdbcValue(password),
                       Qt::CaseInsensitive);
}

std::unique_ptr<db::Connection> OpenLocalConnection(const QString& localDbPassword)
{
    // The first attempt uses LocalDB as stored, with its empty PWD; only a DbError leads to the
    // retry, and an error from the retry propagates to the caller.
    try {
        return db::Connection::open(shared::GetSettingString(kClockKey, QStringLiteral("LocalDB")));
    } catch (const db::DbError&) {
        const QString again = withPassword(shared::GetSettingString(kClockKey, QStringLiteral("LocalDB")),
                                           localDbPassword);
        return db::Connection::open(again);
    }
}

std::optional<StartFailure> OpenClockDatabases(ClockEnv& env)
{
    const QString file = env.localFile();
    const QString title = QStringLiteral("Tavrel");
    if (!ConfigureDataSource(file))
        return StartFailure{QStringLiteral("Cannot Continue"), QStringLiteral("Database file doesn't exist!\n") + file};
    // LocalDB is written before the check because OpenLocalConnection reads it from the settings,
    // not from a parameter.
    shared::SaveSettingString(kClockKey, QStringLiteral("LocalDB"), kLocalDbString);
    // A punch that cannot be stored would only show "not saved" at the desk: a file the
    // clock cannot record punches in ends the start instead, before anything is written.
    const db::LocalFileCheck check =
        db::checkClockFile(file, [&env] { return OpenLocalConnection(env.install.localDbPassword); });
    if (!check.ok())
        return StartFailure{title, check.text() + QStringLiteral("\nTavrel cannot record punches in it and closes.")};
    try {
        env.lookup = OpenLocalConnection(env.install.localDbPassword);
        env.record = OpenLocalConnection(env.install.localDbPassword);
    } catch (const db::DbError& e) {
        // Both are reset, so a failure on the second open does not leave the first connection
        // open.
        env.lookup.reset();
        env.record.reset();
        return StartFailure{title, withLocalFile(env, e.text())};
    }
    try {
        // The table is read over the record connection; a read error empties the list and the
        // start still succeeds.
        env.stampStats = LoadStampStatTable(*env.record);
    } catch (const db::DbError&) {
        env.stampStats.clear();  // only the dormant central look-up uses the list
    }
    return std::nullopt;
}

ClockStart StartClock(ClockEnv& env, platform::SingleInstance& lock)
{
    if (!lock.tryAcquire(QStringLiteral("Tavrel")))
        return {false, 0};
    shared::SaveSettingString(kClockKey, QStringLiteral("optMyApp"), QDir(env.programFolder).filePath(QStringLiteral("Tavrel")));
    shared::SaveSettingLong(kClockKey, QStringLiteral("optAppRun"), 1);
    env.install = readInstallSettings(env.programFolder);
    env.options = ClockOptions::defaults(env.programFolder, env.install.defaultAppPwd);
    LoadOptions(env.options, env.programFolder);
    applyClockLanguage(env, true);
    bool killed = false;
    shared::KillProcess(QStringLiteral("Pellisar.exe"), killed);

    if (const auto failure = OpenClockDatabases(env)) {
        platform::message(failure->title, failure->text, platform::Icon::Critical);
        return {false, 1};
    }
    // This mark is written only after the databases opened, while optAppRun is set before anything
    // can fail.
    shared::SaveSettingString(kClockKey, QStringLiteral("TavrelRunning"), QStringLiteral("Tavrel"));
    return {true, 0};
}

}  // namespace att::timeclock
