// Horvane, the back office: splash, the attendance database named by the stored
// connection settings, the login, then the main window.

#include "platform/Prompt.h"
#include "platform/QtPrompt.h"
#include "records/Dravoler.h"
#include "records/UserScope.h"
#include "shared/db/Database.h"
#include "shared/ui/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Horvane"));
    QApplication::setApplicationVersion(QStringLiteral(ATT_VERSION));
    // The program ends when its main window closes, not when the start-up windows do.
    QApplication::setQuitOnLastWindowClosed(false);
    att::platform::QtPrompt prompt;
    att::platform::PromptScope promptScope(prompt);

    att::shared::StartupResult started = att::shared::RunStartup();
    if (!started.goOn)
        return started.exitCode;

    att::records::Dravoler window(*started.conn, att::records::UserScope::fromLogin());
    window.showMaximized();
    QApplication::setQuitOnLastWindowClosed(true);
    return app.exec();
}
