// The windows through which a person works the simulated scanner and terminal: they open
// beside the window they serve with their whole frame on the screen, and stay usable
// while a modal window of the program waits for a finger (the enrolment window above
// all), nested modal windows included.

#include "enrol/FingerSession.h"
#include "enrol/TemplateStore.h"
#include "enrol/objEmpEnroll.h"
#include "platform/ScriptedPrompt.h"
#include "platform/SimulatedScanner.h"
#include "platform/SimulatedScannerPanel.h"
#include "platform/SimulatedTerminal.h"
#include "platform/SimulatedTerminalPanel.h"
#include "platform/WindowPlacement.h"
#include "tests/shared/UiTestUtil.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QWindow>

#include <functional>
#include <vector>

using namespace att::platform;
using att::test::whenModal;

namespace {

struct PlacementCase {
    const char* name;
    QRect available;
    QRect served;  // the served window's frame
    QRect expected;
};

// A screen of 1280x800 with a 30-pixel panel along its top; a frame that adds a 24-pixel
// title bar and 4-pixel borders to a client of 220x150 (228x178 in all).
const QRect kDesk(0, 30, 1280, 770);
const QMargins kFrame(4, 24, 4, 4);
const QSize kClient(220, 150);

const PlacementCase kPlacements[] = {
    {"RightOfTheServedWindowAtItsTop", kDesk, QRect(100, 100, 600, 400), QRect(708, 100, 228, 178)},
    // Not framed yet, the served window's frame is its client area, which may start above
    // the available area: the title bar still goes below the screen's top panel.
    {"TitleBarNeverAboveTheAvailableArea", kDesk, QRect(0, 0, 600, 400), QRect(608, 30, 228, 178)},
    {"LeftWhenTheRightHasNoRoom", kDesk, QRect(900, 100, 370, 400), QRect(664, 100, 228, 178)},
    {"OverTheLowerRightCornerWhenNeitherSideHasRoom", kDesk, QRect(100, 40, 1100, 700), QRect(1052, 562, 228, 178)},
    {"MaximisedServedWindow", kDesk, QRect(0, 30, 1280, 770), QRect(1052, 622, 228, 178)},
    {"LiftedToKeepTheBottomOnTheScreen", kDesk, QRect(100, 700, 600, 100), QRect(708, 622, 228, 178)},
    {"SecondScreenBesideTheFirst", QRect(1280, 0, 1024, 768), QRect(1300, 50, 500, 300), QRect(1808, 50, 228, 178)},
    {"LargerThanTheScreenKeepsItsTitleBarOnIt", QRect(0, 30, 200, 100), QRect(0, 30, 100, 50),
     QRect(0, 30, 228, 178)},
};

TEST(DevicePanelPlacement, FrameInsideTheAvailableAreaBesideTheServedWindow)
{
    for (const PlacementCase& c : kPlacements) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frameBeside(c.available, kFrame, kClient, c.served), c.expected);
    }
}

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
            if (!QTest::qWaitFor([&] { return scanner.waitingForFinger(); }, 30000))
                break;
            click(panel, "btnPresent");
            (void)QTest::qWaitFor([&] { return scanner.pendingPresentations() == 0; }, 30000);
        }
        auto* label = w->findChild<QLabel*>("lblStatus");
        (void)QTest::qWaitFor([&] { return label->text() == "ยืนยันการบันทึกลายนิ้วมือเสร็จสิ้น"; }, 30000);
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

// As the programs open them: beside a window at the top right corner of the screen, with
// no room on its right, and beside one at the top left.
TEST(DevicePanels, OpenWithTheirFrameOnTheScreenBesideTheServedWindow)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool atRight : {true, false}) {
        SCOPED_TRACE(atRight ? "served at the top right" : "served at the top left");
        QWidget served;
        served.resize(available.width() / 2, available.height() / 2);
        served.move(atRight ? available.right() + 1 - served.width() : available.left(), available.top());
        served.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&served));

        SimulatedTerminal terminal;
        SimulatedTerminalPanel panel(terminal);
        panel.showBeside(served);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        QTest::qWait(100);
        const QRect frame = panel.frameGeometry();
        EXPECT_NE(panel.windowHandle()->frameMargins(), QMargins()) << "the platform shows no frame";
        EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                               << frame.height();
        EXPECT_FALSE(frame.intersects(served.frameGeometry()));
        EXPECT_EQ(frame.top(), served.frameGeometry().top());
    }
}
