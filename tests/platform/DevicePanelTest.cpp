// The windows through which a person works the simulated scanner and terminal: they stay
// usable while a modal window of the program waits for a finger (the enrolment window
// above all), nested modal windows included.

#include "enrol/FingerSession.h"
#include "enrol/TemplateStore.h"
#include "enrol/objEmpEnroll.h"
#include "platform/ScriptedPrompt.h"
#include "platform/SimulatedScanner.h"
#include "platform/SimulatedScannerPanel.h"
#include "platform/SimulatedTerminal.h"
#include "platform/SimulatedTerminalPanel.h"
#include "tests/shared/UiTestUtil.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QWindow>

#include <functional>
#include <vector>

using namespace att::platform;
using att::test::whenModal;

namespace {

// A click as the window system delivers it (QTest's widget overload would skip the
// modal check): on the panel's window, at the button.
void click(QWidget& panel, const char* button)
{
    auto* b = panel.findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, {}, b->mapTo(&panel, b->rect().center()));
}

// Clicks "Put finger" of `panel` with no modal window, under a modal dialog, under a
// second one opened from the first, under the first again once the second closed, and
// after both closed. `given` tells whether the click reached the device (and forgets it).
std::vector<bool> putUnderModals(QWidget& panel, const std::function<bool()>& given)
{
    std::vector<bool> out;
    auto put = [&] {
        click(panel, "btnPresent");
        out.push_back(given());
    };
    put();
    QDialog outer;
    outer.setObjectName("outer");
    QDialog inner(&outer);
    inner.setObjectName("inner");
    auto outerWatch = whenModal("outer", [&](QWidget*) {
        put();
        auto innerWatch = whenModal("inner", [&](QWidget*) {
            put();
            inner.accept();
        });
        inner.exec();
        QTest::qWait(20);
        put();
        outer.accept();
    });
    outer.exec();
    QTest::qWait(20);
    put();
    EXPECT_TRUE(outerWatch.done());
    // Once no modal window is left, the panel is a window of its own again.
    EXPECT_EQ(panel.windowHandle()->transientParent(), nullptr);
    return out;
}

}  // namespace

TEST(DevicePanels, StayUsableUnderNestedModalWindows)
{
    const std::vector<bool> always(5, true);

    SimulatedScanner scanner;
    SimulatedScannerPanel scannerPanel(scanner);
    scannerPanel.show();
    int presented = 0;
    EXPECT_EQ(putUnderModals(scannerPanel, [&] { return scanner.pendingPresentations() == ++presented; }), always);

    SimulatedTerminal terminal;
    SimulatedTerminalPanel terminalPanel(terminal);
    terminalPanel.show();
    terminalPanel.findChild<QSpinBox*>("spnFinger")->setValue(7);
    EXPECT_EQ(putUnderModals(terminalPanel, [&] {
                  const bool on = terminal.defaultPresence() && terminal.finger() == 7;
                  terminal.setDefaultPresence(false);
                  return on;
              }),
              always);
}

TEST(ScannerPanel, FingerPutThroughThePanelWhileTheEnrolmentWindowWaitsIsEnrolled)
{
    ScriptedPrompt prompt;
    PromptScope promptScope(prompt);
    SimulatedScanner scanner;
    SimulatedScannerPanel panel(scanner);
    panel.show();
    panel.findChild<QSpinBox*>("spnFinger")->setValue(12);

    att::enrol::TemplateStore store;
    att::enrol::FingerSession session(store);
    att::enrol::objEmpEnroll window(scanner, session, "001", 6, nullptr, 5);
    QString status;
    auto watch = whenModal("objEmpEnroll", [&](QWidget* w) {
        // Nothing was queued before the window opened: each sample is one click on the
        // panel while the window's capture waits.
        for (int i = 0; i < 4; ++i) {
            if (!QTest::qWaitFor([&] { return scanner.waitingForFinger(); }, 5000))
                break;
            click(panel, "btnPresent");
            (void)QTest::qWaitFor([&] { return scanner.pendingPresentations() == 0; }, 2000);
        }
        auto* label = w->findChild<QLabel*>("lblStatus");
        (void)QTest::qWaitFor([&] { return label->text() == "ยืนยันการบันทึกลายนิ้วมือเสร็จสิ้น"; }, 3000);
        status = label->text();
        QTest::mouseClick(w->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    });
    window.exec();
    EXPECT_TRUE(watch.done());
    EXPECT_EQ(status.toStdString(), "ยืนยันการบันทึกลายนิ้วมือเสร็จสิ้น");
    EXPECT_TRUE(window.filed());
    ASSERT_EQ(store.count(), 1);
    EXPECT_EQ(store.at(0).code, "001");
    EXPECT_EQ(store.at(0).bytes.left(SimulatedScanner::templateFor(12).size()), SimulatedScanner::templateFor(12));
}
