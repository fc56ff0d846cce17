// The prompt and clock seams: the scripted prompt that window tests rely on, the Qt
// prompt behind it in the programs, and the replaceable clock.

#include "platform/Clock.h"
#include "platform/QtPrompt.h"
#include "platform/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace att::platform;

namespace {

struct DefaultCase {
    Buttons buttons;
    Button asked;
    Button expected;
};

// Google Test finds this overload by argument-dependent lookup and uses it to name a failing
// parameter, printing the button set as its integer flags and the asked button as a number.
void PrintTo(const DefaultCase& c, std::ostream* os)
{
    *os << "buttons " << c.buttons.toInt() << " asked " << unsigned(c.asked);
}

class EffectiveDefaultTest : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(EffectiveDefaultTest, IsTheAskedButtonOrTheFirstShown)
{
    const DefaultCase c = GetParam();
    EXPECT_EQ(effectiveDefault(PromptRequest{"t", "x", Icon::None, c.buttons, c.asked}), c.expected);
}

// Each row shows the asked button winning when it is among those shown, and otherwise the first
// shown button: Ok before Cancel, Yes before No, Abort before Retry, Retry before Cancel.
INSTANTIATE_TEST_SUITE_P(
    Sets, EffectiveDefaultTest,
    ::testing::Values(DefaultCase{Button::Ok, Button::NoButton, Button::Ok},
                      DefaultCase{Button::Ok | Button::Cancel, Button::NoButton, Button::Ok},
                      DefaultCase{Button::Ok | Button::Cancel, Button::Cancel, Button::Cancel},
                      DefaultCase{Button::Yes | Button::No, Button::NoButton, Button::Yes},
                      DefaultCase{Button::Yes | Button::No, Button::No, Button::No},
                      DefaultCase{Button::Yes | Button::No | Button::Cancel, Button::NoButton, Button::Yes},
                      DefaultCase{Button::Abort | Button::Retry | Button::Ignore, Button::NoButton, Button::Abort},
                      DefaultCase{Button::Retry | Button::Cancel, Button::NoButton, Button::Retry},
                      // a default that is not shown does not count
                      DefaultCase{Button::Yes | Button::No, Button::Cancel, Button::Yes}));

TEST(ScriptedPrompt, RecordsEveryRequestAndAnswersFromItsQueue)
{
    ScriptedPrompt prompt;
    // While this scope lives, the free functions question and message go to this prompt; the scope
    // test below shows the previous one coming back when it ends.
    const PromptScope scope(prompt);
    // Answers come off the queue in order, so the first question gets No and returns false, and
    // the second gets Yes and returns true.
    prompt.queueAnswer(Button::No);
    prompt.queueAnswer(Button::Yes);

    const QString title = QString::fromUtf8("แจ้งเตือน");
    const QString text = QString::fromUtf8("ต้องการประมวลผลหรือไม่");
    // question returns true only when the answer is Yes; checks further down show it asks with the
    // Question icon and Yes and No buttons.
    EXPECT_FALSE(question(title, text));
    // The third argument becomes the request's default button, checked on the second recorded
    // request below.
    EXPECT_TRUE(question(title, text, Button::No));
    EXPECT_EQ(prompt.pendingAnswers(), 0);
    // The queue is empty: the request's default answers.
    EXPECT_FALSE(question(title, text, Button::No));
    message(QString::fromUtf8("ยังไม่ได้กรอกชื่อไฟล์รูปแบบ"), QString::fromUtf8("กรุณากรอกชื่อไฟล์รูปแบบ"),
            Icon::Critical);

    // Four requests: three questions and the message, so the question answered by its default
    // after the queue ran dry is recorded too.
    ASSERT_EQ(prompt.requests().size(), 4);
    const PromptRequest& q = prompt.requests()[0];
    EXPECT_EQ(q.title, title);
    EXPECT_EQ(q.text, text);
    EXPECT_EQ(q.icon, Icon::Question);
    EXPECT_EQ(q.buttons, Button::Yes | Button::No);
    EXPECT_EQ(prompt.requests()[1].defaultButton, Button::No);
    // last() is the most recent request, here the message, which offers Ok alone.
    const PromptRequest m = prompt.last();
    EXPECT_EQ(m.title, QString::fromUtf8("ยังไม่ได้กรอกชื่อไฟล์รูปแบบ"));
    EXPECT_EQ(m.text, QString::fromUtf8("กรุณากรอกชื่อไฟล์รูปแบบ"));
    EXPECT_EQ(m.icon, Icon::Critical);
    EXPECT_EQ(m.buttons, Buttons(Button::Ok));

    prompt.clear();
    EXPECT_TRUE(prompt.requests().isEmpty());
}

TEST(ScriptedPrompt, FixedAnswerWhenTheQueueIsEmpty)
{
    ScriptedPrompt prompt;
    const PromptScope scope(prompt);
    // A fixed empty-queue answer overrides the request's default: Yes is the default, yet No comes
    // back and gives false; resetting to nullopt lets the default Yes answer again.
    prompt.setEmptyQueueAnswer(Button::No);
    EXPECT_FALSE(question("t", "x", Button::Yes));
    prompt.setEmptyQueueAnswer(std::nullopt);
    EXPECT_TRUE(question("t", "x", Button::Yes));
}

TEST(ScriptedPrompt, ScopesRestoreThePreviousPrompt)
{
    ScriptedPrompt outer, inner;
    {
        const PromptScope a(outer);
        {
            const PromptScope b(inner);
            message("inner", "x");
        }
        message("outer", "x");
    }
    EXPECT_EQ(inner.requests().size(), 1);
    EXPECT_EQ(outer.requests().size(), 1);
    EXPECT_EQ(outer.last().title, "outer");
    // After both scopes end, outer is no longer installed.
    EXPECT_NE(&currentPrompt(), &outer);
    // Without a prompt installed, a request gets its default answer.
    EXPECT_TRUE(question("t", "x"));
    // With nothing installed, a question defaults to Yes unless told otherwise; a No default gives
    // false.
    EXPECT_FALSE(question("t", "x", Button::No));
}

// Runs `act` on the message box once it is shown.
void onMessageBox(const std::function<void(QMessageBox&)>& act)
{
    // A zero-delay timer fires inside the event loop that the modal box runs, so the box is
    // already the active modal widget; an ASSERT failure here leaves only the lambda.
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
}

TEST(QtPrompt, ShowsTheRequestAndReturnsTheButtonPressed)
{
    QtPrompt prompt;
    onMessageBox([](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8("แจ้งเตือน"));
        EXPECT_EQ(box.text(), QString::fromUtf8("ไม่พบข้อมูล User Name"));
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_EQ(box.buttons().size(), 3);
        ASSERT_NE(box.button(QMessageBox::No), nullptr);
        // The requested default No becomes the box's default button.
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
        // Clicking Cancel closes the box, and ask returns the matching Button.
        box.button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(prompt.ask(PromptRequest{QString::fromUtf8("แจ้งเตือน"), QString::fromUtf8("ไม่พบข้อมูล User Name"),
                                       Icon::Warning, Button::Yes | Button::No | Button::Cancel, Button::No}),
              Button::Cancel);
}

TEST(QtPrompt, EnterPressesTheDefaultAndEscapeSaysNo)
{
    QtPrompt prompt;
    const PromptRequest request{"t", "x", Icon::Question, Button::Yes | Button::No, Button::NoButton};
    // With no default asked, effectiveDefault picks Yes, so Return presses Yes.
    onMessageBox([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(prompt.ask(request), Button::Yes);
    // For a Yes and No box, Escape gives No.
    onMessageBox([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(prompt.ask(request), Button::No);
}

TEST(Clock, TestClockStandsStillUntilMoved)
{
    // Starting 30 seconds before midnight on a leap day, the 45-second advance lands on 00:00:15
    // on 1 March, so the date rolls over as well.
    const QDateTime start(QDate(2024, 2, 29), QTime(23, 59, 30));
    TestClock clock(start);
    const ClockScope scope(clock);
    EXPECT_EQ(now(), start);
    clock.advanceSecs(45);
    EXPECT_EQ(now(), QDateTime(QDate(2024, 3, 1), QTime(0, 0, 15)));
    // Milliseconds accumulate: the 15 seconds past midnight plus 500 ms.
    clock.advanceMSecs(500);
    EXPECT_EQ(now().time(), QTime(0, 0, 15, 500));
    // set jumps the clock back, and now() agrees with currentClock().now().
    clock.set(start);
    EXPECT_EQ(currentClock().now(), start);
}

TEST(Clock, ScopeRestoresTheSystemClock)
{
    TestClock clock(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    {
        const ClockScope scope(clock);
        EXPECT_EQ(&currentClock(), &clock);
    }
    EXPECT_NE(&currentClock(), &clock);
    // Outside any scope, the current clock is a SystemClock.
    EXPECT_NE(dynamic_cast<SystemClock*>(&currentClock()), nullptr);
}

}  // namespace
