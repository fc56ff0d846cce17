// Mesqin, the connection tool: one window that stores where the attendance database lives.

#include "connconfig/frmDbConfig.h"
#include "platform/QtPrompt.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    att::platform::QtPrompt prompt;
    att::platform::PromptScope promptScope(prompt);

    att::connconfig::frmDbConfig window;
    window.exec();
    return 0;
}
