// The clock window's frame, offscreen: layout and glass panels, full screen, corner icons,
// hot keys, tray and alarm.

#include "platform/Clock.h"
#include "platform/RecordingSound.h"
#include "platform/Registry.h"
#include "platform/ScriptedPrompt.h"
#include "shared/app/modRegistry.h"
#include "timeclock/ClockLayout.h"
#include "timeclock/frmMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace att;
using namespace att::timeclock;

namespace {

// Answers each modal dialog that shows while it lives, and counts them.
class ModalAnswers {
public:
    // Every 10 ms the timer checks for an active modal widget and answers it; because the timer
    // runs from the event loop, it also fires inside a dialog's own nested loop.
    explicit ModalAnswers(std::function<void(QWidget*)> answer) : answer_(std::move(answer))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // last_ keeps the dialog already answered, so a dialog that stays open across ticks is
            // answered and counted only once.
            if (QWidget* w = QApplication::activeModalWidget(); w && w != last_) {
                last_ = w;
                ++count_;
                answer_(w);
            }
        });
        timer_.start();
    }
    int count() const { return count_; }

private:
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    QWidget* last_ = nullptr;
    int count_ = 0;
};

// A null QString stands for pressing cmdBack, so tests pass QString() to refuse. Any other text,
// even an empty one, is typed into txtPwd and confirmed.
void answerPassword(QWidget* dlg, const QString& password)
{
    if (password.isNull()) {
        QTest::mouseClick(dlg->findChild<QPushButton*>("cmdBack"), Qt::LeftButton);
        return;
    }
    dlg->findChild<QLineEdit*>("txtPwd")->setText(password);
    QTest::mouseClick(dlg->findChild<QPushButton*>("cmdConfirm"), Qt::LeftButton);
}

// Each scope member is declared after the object it installs, so it is destroyed first. main_ is
// declared last, so the window goes before any scope ends.
class ClockDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removes the registry file so that settings a test stores, such as actHideBtImg, do not
        // leak into the next test.
        QFile::remove(platform::Registry::defaultPath());
        env_.programFolder = dir_.path();
        env_.install = readInstallSettings(env_.programFolder);
        env_.options = ClockOptions::defaults(env_.programFolder, env_.install.defaultAppPwd);
        // The expected geometries below assume the keypad is laid out.
        env_.options.keyPad = true;
    }

    // The window is built on first use, so a test can change env_.options before construction, as
    // the fullscreen test does. qWait(20) lets the show and layout events run.
    frmMain& window()
    {
        if (!main_) {
            main_ = std::make_unique<frmMain>(env_);
            main_->resize(1024, 768);
            main_->ShowAtStart();
            QApplication::setActiveWindow(main_.get());
            QTest::qWait(20);
        }
        return *main_;
    }
    void clickWindowIcon() { QTest::mouseClick(window().imgWindow, Qt::LeftButton); }

    QTemporaryDir dir_;
    // Two seconds before 08:00:00, the alarm time used below.
    platform::TestClock clock_{QDateTime(QDate(2026, 3, 5), QTime(7, 59, 58))};
    platform::ClockScope clockScope_{clock_};
    platform::ScriptedPrompt prompt_;
    platform::PromptScope promptScope_{prompt_};
    platform::RecordingSound sound_;
    platform::SoundScope soundScope_{sound_};
    ClockEnv env_;
    std::unique_ptr<frmMain> main_;
};

TEST_F(ClockDisplayTest, LayoutAndGlassPanels)
{
    frmMain& w = window();
    w.showNormal();
    w.resize(1024, 768);
    QTest::qWait(20);
    // Expected geometries for a 1024x768 window with the keypad on.
    EXPECT_EQ(w.lbKeyPad->geometry(), QRect(816, 256, 200, 296));
    EXPECT_EQ(w.findChild<QPushButton*>("btn7")->geometry(), QRect(8, 72, 56, 48));
    EXPECT_EQ(w.lbKeyPad->btnR->geometry(), QRect(136, 240, 56, 48));
    EXPECT_EQ(w.picUserInfo->geometry(), QRect(8, 212, 800, 384));
    EXPECT_EQ(w.picDate->geometry(), QRect(216, 696, 720, 64));
    EXPECT_EQ(w.imgWindow->geometry(), QRect(984, 728, 32, 32));
    EXPECT_EQ(w.imgOptions->geometry(), QRect(944, 728, 32, 32));
    EXPECT_EQ(w.btOUT->x() - w.btIN->x(), 104);
    EXPECT_TRUE(w.lbKeyPad->isVisible());

    // Each panel holds the background under it, darkened.
    const QImage background = w.imgMainBk->pixmap().toImage();
    // Asserted first, because PanelCopy is compared against a background of exactly the window's
    // size.
    ASSERT_EQ(background.size(), QSize(1024, 768));
    for (GlassPanel* panel : {static_cast<GlassPanel*>(w.picStatus), w.picDateTime, w.picDate,
                              static_cast<GlassPanel*>(w.picUserInfo)}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        ASSERT_EQ(panel->backdrop().size(), panel->size());
        EXPECT_EQ(panel->backdrop(), PanelCopy(background, panel->geometry()));
    }

    // A window sized below the smallest size grows back.
    w.resize(500, 400);
    QTest::qWait(20);
    // Asking for 500x400 leaves the window at kMinimumClockSize, and the keypad's position follows
    // that size.
    EXPECT_EQ(w.size(), kMinimumClockSize);
    EXPECT_EQ(w.lbKeyPad->geometry().topLeft(), QPoint(600, 186));

    // Without the keypad option the keypad goes and the user panel takes the middle.
    env_.options.keyPad = false;
    // The test relies on LayoutWindow picking up the changed env_.options without rebuilding the
    // window.
    w.LayoutWindow();
    EXPECT_FALSE(w.lbKeyPad->isVisible());
    // qRound(808 / 10.0) is qRound(80.8), which is 81.
    EXPECT_EQ(w.picUserInfo->geometry().left(), qRound(808 / 10.0));
}

TEST_F(ClockDisplayTest, FullScreenAndBackWithoutTheOption)
{
    frmMain& w = window();
    EXPECT_FALSE(w.isFullScreen());
    // Refuses any password dialog, so an unexpected prompt would leave the window full screen and
    // also raise the count.
    ModalAnswers answers([](QWidget* dlg) { answerPassword(dlg, QString()); });
    clickWindowIcon();
    EXPECT_TRUE(w.isFullScreen());
    EXPECT_FALSE(w.windowState().windowed());
    clickWindowIcon();
    EXPECT_FALSE(w.isFullScreen());
    EXPECT_EQ(answers.count(), 0);  // never asked
    // The right button does nothing.
    QTest::mouseClick(w.imgWindow, Qt::RightButton);
    EXPECT_FALSE(w.isFullScreen());
}

TEST_F(ClockDisplayTest, LeavingFullScreenOfTheOptionNeedsThePassword)
{
    env_.options.fullscreen = true;
    frmMain& w = window();
    EXPECT_TRUE(w.isFullScreen());
    {
        // Back: the clock stays full screen.
        ModalAnswers answers([](QWidget* dlg) { answerPassword(dlg, QString()); });
        clickWindowIcon();
        EXPECT_EQ(answers.count(), 1);
        EXPECT_TRUE(w.isFullScreen());
    }
    {
        // This password is expected to be accepted and to leave full screen.
        ModalAnswers answers([](QWidget* dlg) { answerPassword(dlg, "vorlu"); });
        clickWindowIcon();
        EXPECT_EQ(answers.count(), 1);
        EXPECT_FALSE(w.isFullScreen());
        // Going full screen again asks nothing.
        clickWindowIcon();
        // The count is still 1: entering full screen opens no dialog.
        EXPECT_EQ(answers.count(), 1);
        EXPECT_TRUE(w.isFullScreen());
    }
}

// main_.reset() destroys the window, so the next window() call builds a new one that reads the
// stored actHideBtImg value.
TEST_F(ClockDisplayTest, CtrlF10StoresTheCornerIcons)
{
    {
        frmMain& w = window();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        EXPECT_TRUE(w.imgOptions->isVisible());
        QTest::keyClick(&w, Qt::Key_F10, Qt::ControlModifier);
        EXPECT_FALSE(w.imgOptions->isVisible());
        EXPECT_FALSE(w.imgWindow->isVisible());
        EXPECT_EQ(shared::GetSettingLong(kClockKey, "actHideBtImg"), 1);
        main_.reset();
    }
    // Hidden at the next start; Ctrl+F10 again shows them and stores 0.
    frmMain& w = window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_FALSE(w.imgOptions->isVisible());
    // Sent to the ID box to show that the hot key works while a child has focus.
    QTest::keyClick(w.lbKeyPad->txtUserID, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_TRUE(w.imgOptions->isVisible());
    EXPECT_TRUE(w.imgWindow->isVisible());
    EXPECT_EQ(shared::GetSettingLong(kClockKey, "actHideBtImg"), 0);
    // F4 is taken: the ID box gets nothing and nothing changes.
    QTest::keyClick(w.lbKeyPad->txtUserID, Qt::Key_F4);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(ClockDisplayTest, WithoutATrayTheWindowStays)
{
    frmMain& w = window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The offscreen platform has no tray, so the tray-related paths below must leave the window
    // visible.
    ASSERT_EQ(w.trayIcon(), nullptr);  // offscreen has no notification area
    EXPECT_EQ(w.trayPicture(), PicTrayWaiting);
    QTest::keyClick(&w, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(w.isVisible());
    // Without a tray, a double-click activation changes nothing.
    w.TrayActivated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(w.isVisible());
    w.StateIdenFail();
    EXPECT_EQ(w.trayPicture(), PicTrayFailure);
    w.StateIdenSuccess();
    EXPECT_EQ(w.trayPicture(), PicTraySuccess);
    w.StatePrompt();
    EXPECT_EQ(w.trayPicture(), PicTrayWaiting);
}

// The alarm must fire when a tick lands past 08:00:00, and only once for that day.
TEST_F(ClockDisplayTest, AlarmOncePerDayAlsoWhenATickSkipsItsSecond)
{
    env_.options.timeClock = "08:00:00";
    env_.options.txtClock = "/snd/alarm.wav";
    frmMain& w = window();
    // At 07:59:58 and 07:59:59 nothing plays, since the alarm time is not reached.
    w.CheckAlarm();  // 07:59:58
    clock_.advanceSecs(1);
    w.CheckAlarm();  // 07:59:59
    EXPECT_TRUE(sound_.played().isEmpty());
    // 07:59:59 plus 2 is 08:00:01, so the exact second is skipped, yet the alarm plays.
    clock_.advanceSecs(2);  // 08:00:00 was skipped
    w.CheckAlarm();
    EXPECT_EQ(sound_.played(), QStringList{"/snd/alarm.wav"});
    clock_.advanceSecs(1);
    w.CheckAlarm();
    // Setting the clock back to exactly 08:00:00 on the same day does not play the alarm a second
    // time.
    clock_.set(QDateTime(QDate(2026, 3, 5), QTime(8, 0, 0)));
    w.CheckAlarm();
    EXPECT_EQ(sound_.played().size(), 1);
    EXPECT_TRUE(w.tmrAlarm->isActive());
    // The alarm check timer runs once a second.
    EXPECT_EQ(w.tmrAlarm->interval(), 1000);
}

TEST_F(ClockDisplayTest, HoverBordersOneCornerIcon)
{
    frmMain& w = window();
    // Enter and Leave events are sent straight to the icons, so no real pointer is needed
    // offscreen. Entering one icon clears the border from the other.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(w.imgOptions, &enter);
    EXPECT_TRUE(w.imgOptions->styleSheet().contains("border"));
    EXPECT_FALSE(w.imgWindow->styleSheet().contains("border"));
    QApplication::sendEvent(w.imgWindow, &enter);
    EXPECT_FALSE(w.imgOptions->styleSheet().contains("border"));
    EXPECT_TRUE(w.imgWindow->styleSheet().contains("border"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.imgWindow, &leave);
    EXPECT_FALSE(w.imgWindow->styleSheet().contains("border"));
}

}  // namespace
