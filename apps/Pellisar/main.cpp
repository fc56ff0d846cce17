// Pellisar, the enrolment program: splash with the template load, the attendance
// database named by the stored connection settings, the login, then the employee window.
// The scanner is the simulated one; its panel lets a person put a finger on it.

#include "enrol/EnrollEmp.h"
#include "enrol/PellisarStartup.h"
#include "enrol/TemplateStore.h"
#include "platform/QtFileChooser.h"
#include "platform/QtPrompt.h"
#include "platform/SimulatedScanner.h"
#include "platform/SimulatedScannerPanel.h"
#include "records/UserScope.h"
#include "shared/db/Database.h"
#include "shared/ui/QtThaiTexts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The toolkit's own buttons and file dialog speak Thai like the program's windows.
    att::shared::installQtThaiTexts(app);
    QApplication::setApplicationName(QStringLiteral("Pellisar"));
    QApplication::setApplicationVersion(QStringLiteral(ATT_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    att::platform::QtPrompt prompt;
    att::platform::PromptScope promptScope(prompt);
    att::platform::QtFileChooser chooser;
    att::platform::FileChooserScope chooserScope(chooser);
    att::platform::SimulatedScanner scanner;
    att::platform::ScannerScope scannerScope(scanner);

    att::enrol::TemplateStore store;
    att::shared::StartupResult started = att::shared::RunStartup(att::enrol::pellisarStartupOptions(store));
    if (!started.goOn)
        return started.exitCode;

    att::enrol::EnrollEmp window(*started.conn, store, scanner, att::records::UserScope::fromLogin());
    att::platform::SimulatedScannerPanel panel(scanner);
    panel.setAttribute(Qt::WA_QuitOnClose, false);  // closing the employee window ends the program
    window.show();
    panel.showBeside(window);
    QApplication::setQuitOnLastWindowClosed(true);
    return app.exec();
}
