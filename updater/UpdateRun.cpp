/*
 * Runs one update pass and reports how it ended. run() takes the instance lock, records this
 * program in the updater's settings and loads the texts. It then runs the clock-file checks, the
 * master copy, the finger update and the punch upload, in that order, inside one try block: any
 * UpdateFailure goes to HandleUpdateError and ends the pass as Failed. The picture-folder copy
 * runs after that block and stops the pass through its own false return. finish() shows the final
 * message under a single-shot timer, removes the tray icon and stops the recorded clock program.
 */
#include "updater/UpdateRun.h"

#include "platform/Processes.h"
#include "platform/Prompt.h"
#include "shared/app/modRegistry.h"
#include "shared/lang/LanguageFolder.h"
#include "updater/FingerSync.h"
#include "updater/ImageFolder.h"
#include "updater/MasterCopy.h"
#include "updater/PunchUpload.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

namespace att::updater {

using shared::GetSettingLong;
using shared::GetSettingString;
using shared::SaveSettingString;

UpdateRun::UpdateRun(UpdateRunHost& host, UpdateRunSettings settings) : host_(host), settings_(std::move(settings))
{
}

void UpdateRun::loadTexts()
{
    QString language = GetSettingString(kUpdaterKey, QStringLiteral("optLanguage"));
    // The system language replaces optLanguage only when optWinsLang is above zero and a
    // systemLanguage callback was given.
    if (GetSettingLong(kUpdaterKey, QStringLiteral("optWinsLang")) > 0 && settings_.systemLanguage)
        language = settings_.systemLanguage();
    // Trailing spaces are cut, so "English  " is looked up as "English".
    while (language.endsWith(QLatin1Char(' ')))
        language.chop(1);
    // A name that is not a language file name, or a missing loader, leaves texts_ as it was.
    if (!shared::isLanguageFileName(language) || !settings_.loadLanguage)
        return;
    if (const auto table = settings_.loadLanguage(language))
        texts_.useLanguage(*table);
}

RunEnd UpdateRun::run()
{
    // Returning here comes before any setting is written.
    if (!host_.acquireInstance())
        return RunEnd::SecondInstance;
    SaveSettingString(kUpdaterKey, QStringLiteral("UpdateEXE"), settings_.programPath);
    // Only the base name is saved, so "/opt/app/updater.exe" is stored as "updater".
    SaveSettingString(kUpdaterKey, QStringLiteral("UpdateRunning"), QFileInfo(settings_.programPath).completeBaseName());
    loadTexts();
    flags_ = RunFlags{};
    unsentPunches_ = 0;
    host_.trayAdd(texts_(955));

    const std::optional<QString> serverDb = readServerDB();
    // The connections are built with an empty server name before the try block, and the missing
    // name is thrown as a failure inside it.
    UpdateConnections conns{serverDb.value_or(QString()), GetSettingString(kUpdaterKey, QStringLiteral("LocalDB"))};
    const QString clockFolder = GetSettingString(kUpdaterKey, QStringLiteral("Tavrelpath"));
    const QString dbConfig = GetSettingString(kUpdaterKey, QStringLiteral("DBConfig"));
    try {
        if (!serverDb)
            throw UpdateFailure(UpdateFailure::Kind::Connection,
                                QStringLiteral("ServerDB is sealed with a key this user does not have"));
        // Nothing is read, copied or marked while ServerDB names the clock's own file.
        CheckServerIsNotClockFile(conns, clockFolder);
        // Nothing is copied into a clock file the clock cannot use.
        CheckClockFile(conns);
        CopyEmployeeData(conns, flags_, host_);
        CheckFingerUpdate(conns, flags_, host_);
        // Only the count of punches that could not be keyed is kept; finish() adds a note about
        // them to the final message.
        unsentPunches_ = CheckUploadTransactions(conns, flags_, host_).unkeyable;
    } catch (const UpdateFailure& failure) {
        // dbConfig and clockFolder are read before the try block so that the handler can use them.
        HandleUpdateError(failure, flags_, texts_, host_, dbConfig, clockFolder);
        return RunEnd::Failed;
    }
    if (!CopyImageFolder(GetSettingString(kUpdaterKey, QStringLiteral("ServerImage")), clockFolder, dbConfig, flags_,
                         texts_, host_))
        return RunEnd::ImagesFailed;

    finish();
    return RunEnd::Completed;
}

void UpdateRun::finish()
{
    // The final wait runs while the message is open; an unanswered message is closed.
    QTimer wait;
    wait.setSingleShot(true);
    // If nobody answers within finalWaitMs, the timeout sets timedOut_ and asks the host to close
    // the message.
    wait.setInterval(settings_.finalWaitMs);
    connect(&wait, &QTimer::timeout, this, [this] {
        timedOut_ = true;
        host_.dismissFinalMessage();
    });
    wait.start();
    host_.trayBalloon(texts_(955), texts_(158));
    // The updated flag chooses text 157; otherwise text 156 is shown.
    QString text = flags_.updated ? texts_(157) : texts_(156);
    if (unsentPunches_ > 0)
        text += QLatin1Char('\n') + unkeyablePunchesNote(unsentPunches_);
    platform::message(texts_(901), text, platform::Icon::Information);
    wait.stop();

    // UpdateSuccess: the tray icon goes, the time clock stops (never this program).
    host_.trayRemove();
    const QString clock = GetSettingString(kUpdaterKey, QStringLiteral("TavrelRunning")).trimmed();
    const QString self = QFileInfo(settings_.programPath).completeBaseName();
    // An empty name, or one that names this program, is skipped, so the updater never stops
    // itself.
    if (!clock.isEmpty() && !platform::isProgramName(clock, self))
        host_.stopProgram(clock);
}

}  // namespace att::updater
