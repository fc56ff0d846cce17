// Horvane, the back office: opens the attendance database named by the stored
// connection settings and shows its main window.

#include "platform/Prompt.h"
#include "platform/QtPrompt.h"
#include "shared/db/Database.h"
#include "shared/settings/ConnectionSettings.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    att::platform::QtPrompt prompt;
    att::platform::PromptScope promptScope(prompt);

    std::unique_ptr<att::db::Connection> conn;
    try {
        conn = att::db::Connection::open(att::settings::GetConnectionString());
    } catch (const att::db::DbError& e) {
        att::platform::message(QStringLiteral("ผิดพลาด"), e.text(), att::platform::Icon::Critical);
        return 1;
    }

    QMainWindow window;
    window.setObjectName(QStringLiteral("Dravoler"));
    window.setWindowTitle(QStringLiteral("Horvane"));
    auto* label = new QLabel(QStringLiteral("ฐานข้อมูลเวลาทำงาน"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(800, 600);
    window.show();
    return app.exec();
}
