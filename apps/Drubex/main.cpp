// Drubex, the terminal tool: the shell with its side bar. It works in the program folder
// (dataexport.db, DefFMT.txt, QM44_log.bin, ExportFormat) and drives the terminals through
// libQM44API.so there; with ATT_TERMINAL_SIMULATOR set it drives a simulated terminal
// instead, whose log is the file that variable names (or a few sample punches), and a
// small window beside the shell puts fingers on that terminal's sensor.

#include "export/ExportWindows.h"
#include "platform/Clock.h"
#include "platform/FileChooser.h"
#include "platform/NativeTerminalApi.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompt.h"
#include "platform/QtFileChooser.h"
#include "platform/QtPrompt.h"
#include "platform/SimulatedTerminal.h"
#include "platform/SimulatedTerminalPanel.h"
#include "terminaltool/MDIForm1.h"
#include "terminaltool/SimulatedLog.h"
#include "terminaltool/frmEnroll.h"
#include "shared/ui/QtSaveWaitNotice.h"
#include "shared/ui/QtThaiTexts.h"
#include "shared/ui/Startup.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The toolkit's own buttons and file dialog speak Thai like the program's windows.
    att::shared::installQtThaiTexts(app);
    QApplication::setApplicationName(QStringLiteral("Drubex"));
    QApplication::setApplicationVersion(QStringLiteral(ATT_VERSION));
    att::platform::QtPrompt prompt;
    att::platform::PromptScope promptScope(prompt);
    if (!att::shared::settingsFileReadable())
        return 1;
    // A write that waits for another program's lock on a database says so in the window.
    att::shared::InstalledSaveWaitNotice saveWaits;
    att::platform::QtFileChooser chooser;
    att::platform::FileChooserScope chooserScope(chooser);

    const QString folder = att::platform::programFolder();
    std::unique_ptr<att::platform::TerminalApi> api;
    std::unique_ptr<att::platform::SimulatedTerminalPanel> panel;
    if (qEnvironmentVariableIsSet("ATT_TERMINAL_SIMULATOR")) {
        auto sim = att::terminaltool::simulatedTerminal(qEnvironmentVariable("ATT_TERMINAL_SIMULATOR"),
                                                        att::platform::currentClock().now().date());
        panel = std::make_unique<att::platform::SimulatedTerminalPanel>(*sim);
        panel->setAttribute(Qt::WA_QuitOnClose, false);  // closing the shell ends the program
        api = std::move(sim);
    } else {
        api = std::make_unique<att::platform::NativeTerminalApi>(
            att::platform::programFile(att::platform::NativeTerminalApi::libraryFileName()));
    }
    att::platform::TerminalApiScope terminalScope(*api);

    att::terminaltool::MDIForm1 shell{att::terminaltool::ToolFolder(folder)};
    shell.setExportHost(std::make_unique<att::exports::ExportWindows>(shell));
    shell.setEnrolmentFactory([](att::terminaltool::MDIForm1& s) { return new att::terminaltool::frmEnroll(s); });
    shell.show();
    if (panel)
        panel->showBeside(shell);
    return app.exec();
}
