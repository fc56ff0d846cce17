// Horvane, the back office: splash, the attendance database named by the stored
// connection settings, the login, then the main window.

#include "platform/Prompt.h"
#include "platform/QtFileChooser.h"
#include "platform/QtPrompt.h"
#include "records/Dravoler.h"
#include "records/UserScope.h"
#include "reports/mMainReport.h"
#include "shared/db/Database.h"
#include "shared/ui/Startup.h"
#include "shared/ui/QtThaiTexts.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The toolkit's own buttons and file dialog speak Thai like the program's windows.
    att::shared::installQtThaiTexts(app);
    QApplication::setApplicationName(QStringLiteral("Horvane"));
    QApplication::setApplicationVersion(QStringLiteral(ATT_VERSION));
    // The program ends when its main window closes, not when the start-up windows do.
    QApplication::setQuitOnLastWindowClosed(false);
    att::platform::QtPrompt prompt;
    att::platform::PromptScope promptScope(prompt);
    att::platform::QtFileChooser chooser;
    att::platform::FileChooserScope chooserScope(chooser);

    att::shared::StartupResult started = att::shared::RunStartup();
    if (!started.goOn)
        return started.exitCode;

    const att::records::UserScope scope = att::records::UserScope::fromLogin();
    // The report window opens anew, maximised, each time the records window asks for it.
    std::unique_ptr<att::reports::mMainReport> reports;
    att::records::DravolerServices services;
    services.showReports = [&](QWidget*) {
        reports = std::make_unique<att::reports::mMainReport>(*started.conn, scope);
        reports->showMaximized();
    };
    att::records::Dravoler window(*started.conn, scope, services);
    // Closing the records window ends the program, whatever report windows are open.
    QObject::connect(&window, &att::records::Dravoler::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.showMaximized();
    QApplication::setQuitOnLastWindowClosed(true);
    const int code = app.exec();
    reports.reset();
    return code;
}
