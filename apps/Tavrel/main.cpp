// Tavrel, the PC time clock: one instance per user, punches into its local file.

#include "platform/ProgramFolder.h"
#include "platform/QtPrompt.h"
#include "platform/QtSound.h"
#include "platform/SingleInstance.h"
#include "platform/Sound.h"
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
    att::platform::QtSound sound;
    att::platform::SoundScope soundScope(sound);

    att::timeclock::ClockEnv env;
    env.programFolder = att::platform::programFolder();
    att::platform::SingleInstance lock;
    const att::timeclock::ClockStart start = att::timeclock::StartClock(env, lock);
    if (!start.goOn)
        return start.exitCode;
    QDir::setCurrent(env.programFolder);

    att::timeclock::frmMain window(env);
    QObject::connect(&window, &att::timeclock::frmMain::closeClock, &app, [&window] {
        window.close();
        QApplication::quit();
    });
    window.ShowAtStart();
    return app.exec();
}
