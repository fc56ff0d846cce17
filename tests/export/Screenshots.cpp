// Pictures of the export window and the layout editor, for a look by eye:
//   export_screenshots FOLDER
// (run on a display, e.g. under xvfb-run, for the real fonts).

#include "export/ExportLayout.h"
#include "export/ExportWindows.h"
#include "platform/ScriptedPrompt.h"
#include "terminaltool/MDIForm1.h"
#include "tests/support/Screenshot.h"
#include "tests/terminaltool/ToolFixture.h"

#include <QApplication>
#include <QTableWidget>
#include <QTest>

#include <cstdio>

using namespace att;

// Builds a temporary folder with a work database and one saved layout, opens the tool's shell with
// the export window in it, and saves a picture of that window and then of the layout editor into
// the folder given on the command line.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = test::screenshotFolder(argc, argv, "export_screenshots FOLDER");
    // With no folder given there is nothing to save into, so the run stops with exit code 2 before
    // any window is made.
    if (out.isEmpty())
        return 2;
    QTemporaryDir dir;
    test::makeWorkDatabase(dir.path());
    QDir().mkpath(dir.filePath("ExportFormat"));
    exports::ExportLayout l;
    // The Payroll layout gives both pictures content: five fields, a comma delimiter and "1" and
    // "2" as the IN and OUT texts.
    l.fields = {{"UID", "12", 1, "0"}, {"Space", "1", 0, " "}, {"Date", "10", 0, " "}, {"Time", "5", 0, " "},
                {"Event", "2", 1, "0"}};
    l.delimiter = ",";
    l.inCode = "1";
    l.outCode = "2";
    exports::writeLayout(l, 0, 1, false, exports::layoutFile(dir.filePath("ExportFormat"), "Payroll"));
    platform::ScriptedPrompt prompt;
    // While promptScope lives, prompts go to the scripted prompt, so no message box waits for a
    // click during an unattended run.
    platform::PromptScope promptScope(prompt);

    terminaltool::MDIForm1 shell{terminaltool::ToolFolder(dir.path())};
    auto host = std::make_unique<exports::ExportWindows>(shell);
    exports::ExportWindows* windows = host.get();
    shell.setExportHost(std::move(host));
    shell.resize(1280, 860);
    shell.show();
    // Item 2 opens the export window in its text mode, as the window tests show by its title.
    shell.itemClick(2);
    test::saveScreenshot(&shell, out + "/frmExport.png", 200);

    windows->window()->findChild<QWidget*>("cmdEdit")->setProperty("down", false);
    QMetaObject::invokeMethod(windows->window()->findChild<QObject*>("cmdEdit"), "click");
    QApplication::processEvents();
    // The editor is asked for again because the click may not have opened one; without it only the
    // first picture is saved.
    if (auto* editor = windows->editor()) {
        editor->findChild<QTableWidget*>("MSHFlexGrid2")->setCurrentCell(2, 0);
        editor->MSHFlexGrid2_Click();
        test::saveScreenshot(editor, out + "/frmEditExport.png", 200);
    }
    return 0;
}
