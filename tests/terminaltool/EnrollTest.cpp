// The user details checks, the user dialog and the terminal enrolment window on the
// simulated terminal.

#include "platform/ScriptedPrompt.h"
#include "platform/SimulatedTerminal.h"
#include "platform/SimulatedTerminalPanel.h"
#include "shared/ui/GreyImageView.h"
#include "terminaltool/MDIForm1.h"
#include "terminaltool/ToolWindows.h"
#include "terminaltool/frmEnroll.h"
#include "terminaltool/frmUser.h"
#include "tests/terminaltool/ToolFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace att;
using namespace att::terminaltool;
namespace qm44 = att::platform::qm44;

// checkUserDetails returns either a QString holding the first failing message or a UserRequest, so
// each case checks one alternative.
TEST(UserDetails, ChecksInOrder)
{
    struct Case {
        const char* uid;
        const char* group;
        int finger;
        const char* message;  // nullptr: passes
    } cases[] = {
        {"   ", "1", 0, "User ID could not be empty!"},
        {"0", "1", 0, "User ID could not be 0!"},
        {"1234567890123", "1", 0, "The range of User ID could be 1-999999999999!"},
        {"1001", " ", 0, "Group ID could not be empty!"},
        {"1001", "100", 0, "Group ID should be in range of 0-99!"},
        {"1001", "-1", 0, "Group ID should be in range of 0-99!"},
        {"1001", "1.5", 0, "Group ID should be in range of 0-99!"},
        {"1001", "x", 0, "Group ID should be in range of 0-99!"},
        {"1001", "5", -1, "Finger ID could not be empty!"},
        {"", "", -1, "User ID could not be empty!"},  // the first failing check only
        // The terminal keeps IDs as numbers from 1 to 999999999999.
        {"00", "0", 0, "The range of User ID could be 1-999999999999!"},
        {"000000000000", "0", 0, "The range of User ID could be 1-999999999999!"},
        {"AB12", " 07 ", 3, "The range of User ID could be 1-999999999999!"},
        {"\u0E01\u0E021", "1", 0, "The range of User ID could be 1-999999999999!"},  // Thai letters
        {"\u0E51\u0E52", "1", 0, "The range of User ID could be 1-999999999999!"},   // Thai digits
        {"-5", "1", 0, "The range of User ID could be 1-999999999999!"},
        {"1 2", "1", 0, "The range of User ID could be 1-999999999999!"},
        {"1e3", "1", 0, "The range of User ID could be 1-999999999999!"},
        {"123456789012", "99", 9, nullptr},
        {"007", " 07 ", 3, nullptr},
        {"1", "0", 0, nullptr},
    };
    for (const auto& c : cases) {
        // The last three arguments are the same in every case, so only the ID, the group and the
        // finger decide the result.
        const auto r = checkUserDetails({true, c.uid, c.group, c.finger, 2, true});
        if (c.message)
            EXPECT_EQ(std::get<QString>(r), c.message) << c.uid << "/" << c.group;
        else
            EXPECT_TRUE(std::holds_alternative<UserRequest>(r)) << c.uid << "/" << c.group;
    }
    // The ID is trimmed and the finger name follows the finger number. Level 2 with VIP gives
    // flags 6, while level 3 without VIP gives 3.
    const auto vip = std::get<UserRequest>(checkUserDetails({true, " 1001 ", "7", 6, 2, true}));
    EXPECT_EQ(vip, (UserRequest{"1001", 7, 6, 6, "Right index finger"}));
    EXPECT_EQ(std::get<UserRequest>(checkUserDetails({true, "1", "0", 0, 3, false})).flags, 3);
    // With the first argument false, the flags are 0 whatever the level and VIP values are.
    EXPECT_EQ(std::get<UserRequest>(checkUserDetails({false, "1", "0", 0, 3, true})).flags, 0);
    EXPECT_EQ(std::get<UserRequest>(checkUserDetails({true, "1", "0", 0, 0, false})).fingerName, "Left thumb");
}

TEST(UserDetails, IdentifyAnswer)
{
    // The answer is read up to the first zero byte, but at most 12 characters. The 14 digits
    // before the zero in full therefore yield 123456789012.
    unsigned char a[17] = {'1', '0', '0', '1', 0, 'x', 'x'};
    EXPECT_EQ(identifiedUser(a), "1001");
    unsigned char full[17] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '9', '9', 0};
    EXPECT_EQ(identifiedUser(full), "123456789012");
}

TEST(UserDialog, DefaultsAndMessages)
{
    // While scope lives, prompts go to the scripted prompt, so prompt.last() holds the latest
    // message the dialog showed.
    platform::ScriptedPrompt prompt;
    platform::PromptScope scope(prompt);
    // The enrol dialog starts with finger 0, level 2 and VIP. With only the ID typed, the group
    // check fails and request() stays empty.
    frmUser enrol(true);
    EXPECT_EQ(enrol.windowTitle(), "Enroll Finger");
    EXPECT_EQ(enrol.findChild<QComboBox*>("comboFID")->currentText(), "0 - Left thumb");
    EXPECT_EQ(enrol.findChild<QComboBox*>("comboSL")->currentText(), "2");
    EXPECT_EQ(enrol.findChild<QComboBox*>("comboVO")->currentText(), "VIP");
    enrol.findChild<QLineEdit*>("txtUID")->setText("1001");
    enrol.cmdOK_Click();
    EXPECT_EQ(prompt.last().text, "Group ID could not be empty!");
    EXPECT_EQ(prompt.last().icon, platform::Icon::Critical);
    EXPECT_FALSE(enrol.request());
    enrol.findChild<QLineEdit*>("txtGID")->setText("3");
    // Level index 3 with the second VIP choice gives flags 3.
    enrol.findChild<QComboBox*>("comboSL")->setCurrentIndex(3);
    enrol.findChild<QComboBox*>("comboVO")->setCurrentIndex(1);
    enrol.cmdOK_Click();
    ASSERT_TRUE(enrol.request());
    EXPECT_EQ(enrol.request()->flags, 3);

    // The verify dialog hides the level box. Unlike the enrol dialog, it starts with no finger
    // chosen, so the finger check is the one that fails.
    frmUser verify(false);
    EXPECT_EQ(verify.windowTitle(), "Verify Finger");
    EXPECT_TRUE(verify.findChild<QComboBox*>("comboSL")->isHidden());
    verify.findChild<QLineEdit*>("txtUID")->setText("1001");
    verify.findChild<QLineEdit*>("txtGID")->setText("3");
    verify.cmdOK_Click();
    EXPECT_EQ(prompt.last().text, "Finger ID could not be empty!");

    // An ID the terminal cannot hold as a number is refused by both dialogs, with the
    // range the dialog states; nothing is asked of the terminal.
    for (const bool enrolment : {true, false})
        for (const char* id : {"\u0E01\u0E021", "AB12"}) {
            // Finger index 1 is chosen so that the ID is the only check left to fail in either
            // mode.
            frmUser dialog(enrolment);
            dialog.findChild<QLineEdit*>("txtUID")->setText(QString::fromUtf8(id));
            dialog.findChild<QLineEdit*>("txtGID")->setText("3");
            dialog.findChild<QComboBox*>("comboFID")->setCurrentIndex(1);
            dialog.cmdOK_Click();
            EXPECT_EQ(prompt.last().text, "The range of User ID could be 1-999999999999!") << id;
            EXPECT_EQ(prompt.last().icon, platform::Icon::Critical);
            EXPECT_FALSE(dialog.request()) << id;
        }
}

namespace {

class EnrollWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell_ = std::make_unique<MDIForm1>(ToolFolder(dir_.path()));
        shell_->setEnrolmentFactory([](MDIForm1& s) { return new frmEnroll(s); });
        shell_->show();
        shell_->itemClick(4);
        w_ = shell_->findChild<frmEnroll*>("frmEnroll");
        ASSERT_NE(w_, nullptr);
        w_->setAskUser([this](bool) { return answer_; });
        w_->findChild<QLineEdit*>("txtIP")->setText("10.0.0.7");
        w_->btnconnect_Click();
        ASSERT_NE(w_->hTerminal(), 0u);
    }
    // lblMsg shows the window's prompts and results, and the tests read them from it.
    QString msg() { return w_->findChild<QLabel*>("lblMsg")->text(); }
    // Clicks Stop once the window waits on the given prompt.
    void stopWhenWaiting(const QString& prompt)
    {
        // The timer can fire only while the click handler is waiting, so this depends on the
        // window's wait processing events. It polls every 5 ms, clicks Stop once, and is a child
        // of w_, so it goes away with the window.
        auto* timer = new QTimer(w_);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, w_, [this, timer, prompt] {
            if (msg() == prompt) {
                timer->stop();
                w_->findChild<QPushButton*>("cmdStop")->click();
            }
        });
        timer->start();
    }
    // Queues one place and one lift for each of the five samples an enrolment stores.
    void enrolFive()
    {
        for (int i = 0; i < 5; ++i)
            terminal_.queuePresence({true, false});
    }

    QTemporaryDir dir_;
    platform::ScriptedPrompt prompt_;
    platform::PromptScope promptScope_{prompt_};
    platform::SimulatedTerminal terminal_;
    platform::TerminalApiScope terminalScope_{terminal_};
    // shell_ is declared after the terminal and both scopes, so the shell and its window are
    // destroyed while the simulated terminal and the scripted prompt are still installed.
    std::unique_ptr<MDIForm1> shell_;
    frmEnroll* w_ = nullptr;
    // answer_ is what the replaced dialog returns; an empty value acts as a cancelled dialog.
    std::optional<UserRequest> answer_ = UserRequest{"1001", 2, 6, 6, "Right index finger"};
};

}  // namespace

TEST_F(EnrollWindow, ConnectStatesAndPlainCommands)
{
    // After connecting, the connect button is off, Enrol is on, and Stop is off while nothing
    // runs.
    EXPECT_FALSE(w_->findChild<QPushButton*>("btnconnect")->isEnabled());
    EXPECT_TRUE(w_->findChild<QPushButton*>("cmdEnroll")->isEnabled());
    EXPECT_FALSE(w_->findChild<QPushButton*>("cmdStop")->isEnabled());
    w_->cmdOpenDoor_Click();
    EXPECT_EQ(msg(), "เปิดประตูเรียบร้อย");
    EXPECT_EQ(terminal_.doorOpenings(), 1);
    // Only the next ExchangeKey call fails, with code 74, which shows as the time-out message. The
    // retry succeeds, and the button stays usable.
    terminal_.failNext("Qm44ExchangeKey", 74);
    w_->cmdExchangeKey_Click();
    EXPECT_EQ(msg(), "Receive data time out!");
    w_->cmdExchangeKey_Click();
    EXPECT_EQ(msg(), "Exchange Key successfully!");
    EXPECT_TRUE(w_->findChild<QPushButton*>("cmdExchangeKey")->isEnabled());
}

TEST_F(EnrollWindow, PortThatIsNoNumberIsRefusedBeforeAnyCall)
{
    // A second window on the same shell. Its port 50o1 holds a letter, so connecting stops with a
    // prompt titled connect before any terminal call is recorded.
    auto* other = new frmEnroll(*shell_);
    other->findChild<QLineEdit*>("txtIP")->setText("10.0.0.7");
    other->findChild<QLineEdit*>("txtPort")->setText("50o1");
    terminal_.clearCalls();
    other->btnconnect_Click();
    EXPECT_EQ(prompt_.last().title, "connect");
    EXPECT_TRUE(terminal_.calls().isEmpty());
    delete other;
}

TEST_F(EnrollWindow, EnrolFiveSamplesWithARepeatedCapture)
{
    // setFinger chooses which finger the simulated terminal reads, and that finger becomes the
    // template's last value.
    terminal_.setFinger(4);
    enrolFive();
    terminal_.queuePresence({true});  // one more finger for the sample taken again
    // The first capture succeeds and the second returns kNoImage, so that sample is captured
    // again. This gives 6 captures for 5 stored samples, and one more presence is queued for the
    // retake.
    terminal_.queueCaptureResults({0, qm44::kNoImage});  // the second sample is taken again
    w_->cmdEnroll_Click();
    EXPECT_EQ(msg(), "1001 is enrolled successfully!");
    EXPECT_EQ(terminal_.templates(), (QList<platform::SimulatedTerminal::Template>{{"1001", 2, 6, 6, 4}}));
    EXPECT_EQ(terminal_.calls().filter("Qm44StoreSample").size(), 5);
    EXPECT_EQ(terminal_.calls().filter("Qm44CaptureImage").size(), 6);
    EXPECT_EQ(w_->findChild<QLabel*>("Label2")->text(), "Right index finger");
    // After success the window is back at rest: progress bar hidden, not busy, Capture on and Stop
    // off.
    EXPECT_TRUE(w_->findChild<QProgressBar*>("barEnroll")->isHidden());
    EXPECT_FALSE(w_->busy());
    EXPECT_TRUE(w_->findChild<QPushButton*>("cmdCapture")->isEnabled());
    EXPECT_FALSE(w_->findChild<QPushButton*>("cmdStop")->isEnabled());

    // Level 3 and "Ordinary" for another finger; the same user and finger again is refused.
    answer_ = UserRequest{"1002", 0, 1, 3, "Left index finger"};
    terminal_.setFinger(5);
    enrolFive();
    w_->cmdEnroll_Click();
    EXPECT_EQ(terminal_.templates().last().flags, 3);
    answer_ = UserRequest{"1001", 2, 6, 6, "Right index finger"};
    enrolFive();
    w_->cmdEnroll_Click();
    EXPECT_EQ(msg(), "The User ID existed!");
}

TEST_F(EnrollWindow, ProcessingFailureAtAnySampleStoresNothing)
{
    // For each sample index, the loop queues one place and lift for every sample up to and
    // including the failing one. With sample as the third argument, the bad-quality result falls
    // on that sample's processing.
    for (int sample = 0; sample < 5; ++sample) {
        for (int i = 0; i <= sample; ++i)
            terminal_.queuePresence({true, false});
        terminal_.failNext("Qm44ProcessImage", qm44::kBadQuality, sample);
        w_->cmdEnroll_Click();
        EXPECT_EQ(msg(), "Captured image bad quality!") << sample;
        EXPECT_TRUE(terminal_.templates().isEmpty()) << sample;
        EXPECT_FALSE(w_->busy());
    }
    // Across all five runs, no template was ever sent to be stored.
    EXPECT_TRUE(terminal_.calls().filter("Qm44StoreTemplate").isEmpty());
}

TEST_F(EnrollWindow, StopDuringTheLiftWait)
{
    // The first two fingers come and go. The third is placed, and because presence then defaults
    // to true, it never lifts. The window therefore stays in the lift wait until Stop is clicked,
    // after three stored samples.
    terminal_.queuePresence({true, false, true, false, true});
    terminal_.setDefaultPresence(true);  // the third finger stays on the sensor
    stopWhenWaiting("ยกนิ้วมือขึ้นออกจาก QM44...");
    w_->cmdEnroll_Click();
    EXPECT_EQ(msg(), "Operation canceled by user!");
    EXPECT_EQ(terminal_.calls().filter("Qm44StoreSample").size(), 3);
    EXPECT_TRUE(terminal_.templates().isEmpty());
    EXPECT_TRUE(w_->findChild<QPushButton*>("cmdEnroll")->isEnabled());
}

TEST_F(EnrollWindow, CaptureVerifyIdentify)
{
    // The stored template holds finger 4, the same finger the terminal will read.
    terminal_.addTemplate({"1001", 2, 6, 6, 4});
    terminal_.setFinger(4);
    terminal_.queuePresence({true});
    w_->cmdCapture_Click();
    EXPECT_EQ(msg(), "Capture successfully!");
    QApplication::processEvents();
    const QImage& shown = w_->image()->image();
    ASSERT_EQ(shown.size(), QSize(320, 480));
    const QByteArray frame = platform::SimulatedTerminal::frameOf(4);
    for (const QPoint p : {QPoint(160, 240), QPoint(150, 220), QPoint(0, 0)})
        EXPECT_EQ(qGray(shown.pixel(p)), static_cast<unsigned char>(frame[p.y() * 320 + p.x()]));
    terminal_.queuePresence({true});
    w_->cmdVerify_Click();
    EXPECT_EQ(msg(), "Verify successfully!");
    // Finger 8 matches no stored template.
    terminal_.setFinger(8);
    terminal_.queuePresence({true});
    w_->cmdVerify_Click();
    EXPECT_EQ(msg(), "Unknown user!");
    terminal_.setFinger(4);
    terminal_.queuePresence({true});
    w_->cmdIdentify_Click();
    EXPECT_EQ(msg(), "รหัส  1001");
    // A cancelled dialog sends nothing.
    answer_.reset();
    terminal_.clearCalls();
    w_->cmdVerify_Click();
    EXPECT_TRUE(terminal_.calls().isEmpty());
}

TEST_F(EnrollWindow, FingersGivenThroughThePanelEnrolVerifyAndIdentify)
{
    // A person at the simulated terminal's panel: puts finger 7 on the sensor when the
    // window asks for a finger and lifts it when the window asks for that.
    platform::SimulatedTerminalPanel panel(terminal_);
    // The panel is shown so that its buttons can be clicked.
    panel.show();
    auto* number = panel.findChild<QSpinBox*>("spnFinger");
    number->setValue(7);
    QTimer person;
    person.setInterval(2);
    // Clicks Present only while the place prompt shows and no finger is present by default. Clicks
    // Lift only while the lift prompt shows and a finger is present. So each prompt gets one click
    // however often the 2 ms timer fires.
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (msg() == "วางนิ้วมือลงบน QM44..." && !terminal_.defaultPresence())
            QTest::mouseClick(panel.findChild<QPushButton*>("btnPresent"), Qt::LeftButton);
        else if (msg() == "ยกนิ้วมือขึ้นออกจาก QM44..." && terminal_.defaultPresence())
            QTest::mouseClick(panel.findChild<QPushButton*>("btnLift"), Qt::LeftButton);
    });
    person.start();

    w_->cmdEnroll_Click();
    EXPECT_EQ(msg(), "1001 is enrolled successfully!");
    // The template carries finger 7, the panel's spin box value.
    EXPECT_EQ(terminal_.templates(), (QList<platform::SimulatedTerminal::Template>{{"1001", 2, 6, 6, 7}}));
    EXPECT_EQ(terminal_.calls().filter("Qm44StoreSample").size(), 5);
    EXPECT_EQ(panel.findChild<QLabel*>("lblState")->text(), "No finger on the sensor");

    w_->cmdVerify_Click();
    EXPECT_EQ(msg(), "Verify successfully!");
    // Lifts the finger left from verify, so the person places it again when identify asks for a
    // finger.
    QTest::mouseClick(panel.findChild<QPushButton*>("btnLift"), Qt::LeftButton);
    w_->cmdIdentify_Click();
    EXPECT_EQ(msg(), "รหัส  1001");
    // Identify leaves the finger on the sensor.
    EXPECT_EQ(panel.findChild<QLabel*>("lblState")->text(), "Finger 7 on the sensor");

    // Another finger is nobody's.
    QTest::mouseClick(panel.findChild<QPushButton*>("btnLift"), Qt::LeftButton);
    // Finger 8 is presented by the person but is not enrolled.
    number->setValue(8);
    w_->cmdIdentify_Click();
    EXPECT_EQ(msg(), "Unknown user!");
}

TEST_F(EnrollWindow, ClosingMidWaitEndsTheWaitFirst)
{
    // The QPointer turns null once the window is deleted.
    QPointer<frmEnroll> w = w_;
    // After 30 ms, while capture still waits for a finger that never comes, the window is closed
    // from inside that wait.
    QTimer::singleShot(30, w_, [this] { closeChild(w_); });
    w_->cmdCapture_Click();  // no finger comes
    EXPECT_EQ(msg(), "Operation canceled by user!");
    QApplication::processEvents();
    // Runs pending deferred deletions, which processEvents alone does not run here, so the window
    // can actually be destroyed.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    // Closing has to end the terminal connection too, and no stale call may be recorded.
    EXPECT_EQ(terminal_.openConnections(), 0);
    EXPECT_TRUE(terminal_.staleCalls().isEmpty());
}
