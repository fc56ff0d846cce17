// The shell's work area at the shell's default size: every child window opens whole
// inside it, the export window in each of its modes included.

#include "export/ExportWindows.h"
#include "platform/Clock.h"
#include "platform/ScriptedPrompt.h"
#include "terminaltool/MDIForm1.h"
#include "tests/terminaltool/ToolFixture.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace att;
using terminaltool::ExportMode;

namespace {

// The child's frame and every visible button of it inside the work area's viewport.
void expectWhole(QMdiArea* area, QWidget* form, const std::string& what)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_TRUE(sub) << what;
    const QRect room = area->viewport()->rect();
    EXPECT_TRUE(room.contains(sub->geometry())) << what << ": " << sub->width() << "x" << sub->height() << " at "
                                                << sub->x() << "," << sub->y() << " in " << room.width() << "x"
                                                << room.height();
    for (QPushButton* b : form->findChildren<QPushButton*>()) {
        if (!b->isVisible())
            continue;
        const QRect r(b->mapTo(area->viewport(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(room.contains(r)) << what << ": " << b->objectName().toStdString();
    }
}

}  // namespace

TEST(WorkArea, EveryChildOpensWholeAtTheShellsDefaultSize)
{
    QTemporaryDir dir;
    test::makeWorkDatabase(dir.path());
    platform::ScriptedPrompt prompt;
    platform::PromptScope promptScope(prompt);
    platform::TestClock clock(QDateTime(QDate(2024, 1, 5), QTime(9, 0)));
    platform::ClockScope clockScope(clock);

    terminaltool::MDIForm1 shell{terminaltool::ToolFolder(dir.path())};
    auto host = std::make_unique<exports::ExportWindows>(shell);
    exports::ExportWindows* exports = host.get();
    shell.setExportHost(std::move(host));
    shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));

    // The terminal connection window (item 1), then the export window in its four modes.
    shell.itemClick(1);
    QApplication::processEvents();
    expectWhole(shell.area(), shell.connectWindow(), "connection window");
    for (ExportMode mode : {ExportMode::TerminalText, ExportMode::TerminalHv, ExportMode::ServerText, ExportMode::ServerHv}) {
        exports->showExport(mode);
        QApplication::processEvents();
        ASSERT_TRUE(exports->window());
        expectWhole(shell.area(), exports->window(), "export window, mode " + std::to_string(int(mode)));
    }
    EXPECT_TRUE(prompt.requests().isEmpty());
}
