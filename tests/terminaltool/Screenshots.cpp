// Pictures of the terminal tool's windows, for a look by eye:
//   terminaltool_screenshots FOLDER
// (run on a display, e.g. under xvfb-run, for the real fonts).

#include "platform/ScriptedPrompt.h"
#include "platform/SimulatedTerminal.h"
#include "terminaltool/MDIForm1.h"
#include "terminaltool/frmEnroll.h"
#include "terminaltool/frmUser.h"
#include "tests/support/Screenshot.h"
#include "tests/terminaltool/ToolFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <cstdio>

using namespace att;
using namespace att::terminaltool;

namespace {

// An export host whose calls do nothing, so the shell has a host and its export items can be
// clicked without opening anything.
class NoExports : public ExportHost {
    void showExport(ExportMode) override {}
    void showExportAsIs() override {}
    void closeExport() override {}
    void closeEditor() override {}
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // An empty result means the folder argument was missing; the exit code 2 reports that.
    const QString out = test::screenshotFolder(argc, argv, "terminaltool_screenshots FOLDER");
    if (out.isEmpty())
        return 2;
    QTemporaryDir dir;
    // The work database lets the connection window open.
    test::makeWorkDatabase(dir.path());
    platform::ScriptedPrompt prompt;
    platform::PromptScope promptScope(prompt);
    platform::SimulatedTerminal terminal;
    // Two records, so the download has rows to convert.
    terminal.setLog(test::hexBytes(test::kRecordA) + test::hexBytes(test::kRecordB));
    // The scopes are declared before the shell, so they are destroyed after it and stay in place
    // while it closes.
    platform::TerminalApiScope terminalScope(terminal);

    MDIForm1 shell{ToolFolder(dir.path())};
    shell.setExportHost(std::make_unique<NoExports>());
    shell.resize(1000, 700);
    shell.show();
    test::saveScreenshot(&shell, out + "/MDIForm1.png", 200);

    shell.itemClick(1);
    frmconnect* w = shell.connectWindow();
    w->findChild<QLineEdit*>("txtIP")->setText("192.168.1.201");
    test::saveScreenshot(&shell, out + "/frmconnect-connect.png", 200);
    w->btnconnect_Click();
    // Set after connecting, so the download then stops at the key error and the picture shows the
    // operations panel with that message.
    terminal.setKeyRequired(true);
    w->btnGetlog_Click();
    test::saveScreenshot(&shell, out + "/frmconnect-operations.png", 200);

    frmSplash* splash = shell.showSplash();
    // The same form as progressText's output followed by " %".
    splash->setProgress("33.3333333333333 %");
    test::saveScreenshot(&shell, out + "/frmSplash.png", 200);
    shell.closeSplash();

    shell.itemClick(5);
    frmconnectsql* sql = shell.serverWindow();
    sql->findChild<QLineEdit*>("dxtxtIP")->setText("192.168.1.10");
    sql->findChild<QLineEdit*>("dxtxtport")->setText("1433");
    sql->findChild<QLineEdit*>("dxtxtUser")->setText("sa");
    sql->findChild<QLineEdit*>("dxtxtpass")->setText("secret");
    test::saveScreenshot(&shell, out + "/frmconnectsql.png", 200);
    sql->btnExit_Click();
    // Lets the closed server window go before the next window opens.
    QApplication::processEvents();

    // The enrolment window after showing a finger's image, and the user dialog.
    shell.setEnrolmentFactory([](MDIForm1& s) { return new frmEnroll(s); });
    // Item 4 builds its window through the factory set just above.
    shell.itemClick(4);
    auto* enroll = shell.findChild<frmEnroll*>("frmEnroll");
    enroll->findChild<QLineEdit*>("txtIP")->setText("192.168.1.201");
    enroll->btnconnect_Click();
    terminal.setFinger(3);
    // One queued presence, so the single finger check made by the capture sees a finger.
    terminal.queuePresence({true});
    enroll->cmdCapture_Click();
    test::saveScreenshot(&shell, out + "/frmEnroll.png", 200);
    frmUser user(true);
    user.show();
    test::saveScreenshot(&user, out + "/frmUser.png", 200);
    return 0;
}
