// TavrelUpdate: one pass that brings the time clock's local file up to date with the
// attendance database, sends the clock's punches back and stops the clock.

#include "platform/ProgramFolder.h"
#include "platform/QtPrompt.h"
#include "platform/SingleInstance.h"
#include "shared/lang/LangFile.h"
#include "shared/lang/LanguageFolder.h"
#include "shared/ui/Startup.h"
#include "updater/Wupdate.h"

#include <QApplication>
#include <QDir>

using namespace att;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavrelUpdate"));
    // Keeps a closing prompt or window from ending the application while the update run is still
    // under way.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::QtPrompt prompt;
    platform::PromptScope promptScope(prompt);
    // An unreadable settings file ends the program with code 1 before the lock or window exist.
    if (!shared::settingsFileReadable())
        return 1;

    platform::SingleInstance lock;
    // The window gets the single-instance check as a callback, so the run decides when to take it;
    // the lock object lives until main returns.
    updater::Wupdate window([&lock] { return lock.tryAcquire(QStringLiteral("TavrelUpdate")); });
    const QString folder = platform::programFolder();
    updater::UpdateRunSettings settings;
    settings.programPath = QDir(folder).filePath(QStringLiteral("TavrelUpdate"));
    settings.systemLanguage = [] { return shared::desktopLanguageName(); };
    // Reads the named language's table from the language folder beside the program; a table that
    // does not prepare as kRead gives no texts, otherwise only the updater's numbered texts are
    // copied out.
    settings.loadLanguage = [folder](const QString& name) -> std::optional<QMap<int, QString>> {
        const shared::LanguageFolder languages(QDir(folder).filePath(shared::kLanguageFolderName),
                                               QStringLiteral("Config"));
        shared::LanguageTexts table;
        if (languages.prepare(name, table) != shared::kRead)
            return std::nullopt;
        QMap<int, QString> texts;
        for (int n : updater::UpdaterTexts::numbers())
            texts.insert(n, table.text(n));
        return texts;
    };
    updater::UpdateRun run(window, settings);
    const updater::RunEnd end = run.run();
    // Stopping because another instance is running counts as success; every end other than
    // Completed and SecondInstance exits with 1.
    return end == updater::RunEnd::Completed || end == updater::RunEnd::SecondInstance ? 0 : 1;
}
