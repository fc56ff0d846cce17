// Mesqin, the connection tool: one window that stores where the attendance database lives.

#include "connconfig/frmDbConfig.h"
#include "platform/QtFileChooser.h"
#include "platform/QtPrompt.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    att::platform::QtPrompt prompt;
    att::platform::PromptScope promptScope(prompt);
    att::platform::QtFileChooser chooser;
    att::platform::FileChooserScope chooserScope(chooser);
    // A damaged settings file is never written over: kept aside at the user's word, or the end.
    if (!att::connconfig::SettingsReadyAtStart())
        return 1;

    att::connconfig::frmDbConfig window;
    window.exec();
    return 0;
}
