// Config: the updater's configuration program. It lives in the "Database Config" folder
// of the time clock's folder and stores where the updater finds the attendance database
// and the employee pictures.

#include "dbconfig/ConfigTexts.h"
#include "dbconfig/frmConfig.h"
#include "platform/ProgramFolder.h"
#include "platform/QtFileChooser.h"
#include "platform/QtPrompt.h"
#include "platform/SingleInstance.h"
#include "shared/ui/Startup.h"

#include <QApplication>

using namespace att;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Config"));
    platform::SingleInstance lock;
    if (!lock.tryAcquire(QStringLiteral("Config")))
        return 0;
    platform::QtPrompt prompt;
    platform::PromptScope promptScope(prompt);
    if (!shared::settingsFileReadable())
        return 1;
    platform::QtFileChooser chooser;
    platform::FileChooserScope chooserScope(chooser);

    dbconfig::frmConfig window(dbconfig::clockFolderOf(platform::programFolder()),
                               QCoreApplication::applicationFilePath());
    window.show();
    return app.exec();
}
