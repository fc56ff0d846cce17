// Tavrel, the PC time clock: one instance per user, punches into its local file.
// The scanner is the simulated one; its panel lets a person put a finger on it.

#include "platform/ProgramFolder.h"
#include "platform/QtFileChooser.h"
#include "platform/QtPrompt.h"
#include "platform/QtSound.h"
#include "platform/SimulatedScanner.h"
#include "platform/SimulatedScannerPanel.h"
#include "platform/SingleInstance.h"
#include "platform/Sound.h"
#include "shared/ui/Startup.h"
#include "timeclock/ClockRestart.h"
#include "timeclock/ClockStartup.h"
#include "timeclock/frmMain.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrel"));
    att::platform::QtPrompt prompt;
    att::platform::PromptScope promptScope(prompt);
    if (!att::shared::settingsFileReadable())
        return 1;
    att::platform::QtFileChooser chooser;
    att::platform::FileChooserScope chooserScope(chooser);
    att::platform::QtSound sound;
    att::platform::SoundScope soundScope(sound);
    att::platform::SimulatedScanner scanner;
    att::platform::ScannerScope scannerScope(scanner);

    att::timeclock::ClockEnv env;
    env.programFolder = att::platform::programFolder();
    att::platform::SingleInstance lock;
    const att::timeclock::ClockStart start = att::timeclock::StartClock(env, lock);
    if (!start.goOn)
        return start.exitCode;
    QDir::setCurrent(env.programFolder);

    att::platform::SimulatedScannerPanel panel(scanner);
    panel.setAttribute(Qt::WA_QuitOnClose, false);
    int exitCode = 0;
    bool restart = false;
    {
        att::timeclock::frmMain window(env);
        QObject::connect(&window, &att::timeclock::frmMain::closeClock, &app, [&window] {
            window.close();
            QApplication::quit();
        });
        window.ShowAtStart();
        panel.showBeside(window);
        exitCode = app.exec();
        restart = window.restartOnClose();
    }
    // The options switched automatic scanning: the clock starts itself again once its
    // window, scanner and local file are closed.
    if (restart && !att::timeclock::RestartClock(env, lock, QCoreApplication::applicationFilePath(),
                                                 QCoreApplication::arguments().mid(1)))
        return 1;
    return exitCode;
}
