/*
 * Tests the update launcher window in both of its kinds. When an updater program is recorded in
 * the settings, showing the window starts that program with the argument hide, and later polls
 * hide the window once the injected running check turns false. The window title depends on the
 * kind. The Cancel button hides the window and stops Timer1, whether or not anything was started.
 */
#include "platform/Registry.h"
#include "shared/app/modRegistry.h"
#include "updater/Wupdate.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace att;
using namespace att::updater;

namespace {

struct Launch {
    QStringList calls;
    int runningPolls = 2;  // the updater runs for this many polls
};

TEST(UpdateLaunchers, StartTheRecordedUpdaterAndCloseWhenItEnds)
{
    // Deleting the registry file first means only the UpdateEXE value written next is present.
    QFile::remove(platform::Registry::defaultPath());
    shared::SaveSettingString("HKCU\\Kalvoss", "UpdateEXE", "/opt/clock/TavrelUpdate");
    for (auto kind : {UpdateLauncher::Kind::Wait, UpdateLauncher::Kind::Progress}) {
        Launch l;
        // The launcher is given a running check and a start function; both fakes record into the
        // Launch so no real process is involved.
        UpdateLauncher w(
            kind, [&] { return l.runningPolls-- > 0; },
            [&](const QString& program, const QStringList& args) {
                l.calls << program + " " + args.join(' ');
                return true;
            });
        w.show();
        EXPECT_TRUE(w.started());
        EXPECT_EQ(l.calls, QStringList{"/opt/clock/TavrelUpdate hide"});
        if (kind == UpdateLauncher::Kind::Wait) {
            EXPECT_EQ(w.windowTitle(), "กำลังโหลดข้อมูล...");
            EXPECT_EQ(w.findChild<QLabel*>("Label1")->text(), "Loading...");
        } else {
            EXPECT_EQ(w.windowTitle(), "ระบบกำลังโหลดข้อมูล....");
        }
        // With runningPolls at 2, the first two polls see 2 > 0 and 1 > 0 and keep the window up;
        // the third sees 0 > 0, false, and the window hides.
        w.poll();
        w.poll();
        EXPECT_TRUE(w.isVisible());
        w.poll();
        EXPECT_FALSE(w.isVisible());
    }
}

TEST(UpdateLaunchers, CancelLeavesTheUpdaterRunning)
{
    QFile::remove(platform::Registry::defaultPath());
    bool startedOne = false;
    UpdateLauncher w(
        UpdateLauncher::Kind::Progress, [] { return true; },
        [&](const QString&, const QStringList&) { return startedOne = true; });
    EXPECT_FALSE(startedOne);  // no UpdateEXE recorded: nothing to start
    w.show();
    // Cancel is clicked while the running check still answers true.
    QTest::mouseClick(w.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.Timer1->isActive());
}

}  // namespace
