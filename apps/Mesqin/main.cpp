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

    att::connconfig::frmDbConfig window;
    window.exec();
    return 0;
}
