// The please-wait window, the percentage bar and the run as a window starts it.

#include "tests/engine/EngineFixture.h"

#include "engine/RunCommand.h"
#include "engine/RunLock.h"
#include "engine/objPorgressBar.h"
#include "engine/objProcess.h"
#include "platform/ScriptedPrompt.h"
#include "shared/ui/QtSaveWaitNotice.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace att;
using namespace att::engine;

namespace {

objProcess* shownProcessWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<objProcess*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

}  // namespace

TEST(PleaseWaitWindow, ShowsAboveTheOthersWhileTheWorkLasts)
{
    QWidget owner;
    owner.show();
    {
        ProcessWindowScope scope(&owner);
        objProcess* w = shownProcessWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w, scope.window());
        EXPECT_EQ(w->objectName(), "objProcess");
        EXPECT_EQ(w->windowTitle(), "กรุณารอสักครู่");
        EXPECT_EQ(w->findChild<QLabel*>("Label1")->text(), "ระบบกำลังทำการประมวลผล...");
        EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(w->isModal());
        EXPECT_EQ(w->size(), QSize(305, 65));
        const QLabel* label = w->label();
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), w->width());
        // The window under it stays usable.
        QWidget other;
        other.show();
        other.activateWindow();
        EXPECT_TRUE(w->isVisible());
    }
    QApplication::processEvents();
    EXPECT_EQ(shownProcessWindow(), nullptr);
}

// While the work waits for another's work on the database, the please-wait window says
// what it waits for and for how long at most, every line of it whole, under the wait
// cursor; its own line, its size and the cursor come back when the wait ends, and the
// notice is the process's only while it lives.
TEST(PleaseWaitWindow, SaysTheWaitForAnotherRunAndTakesItAway)
{
    QWidget owner;
    owner.show();
    const struct {
        int seconds;
        QString text;
    } cases[] = {
        {60, "กำลังรอให้การประมวลผลอื่นบนฐานข้อมูลนี้เสร็จ\n(ไม่เกิน 60 วินาที)..."},
        {600, "กำลังรอให้การประมวลผลอื่นบนฐานข้อมูลนี้เสร็จ\n(ไม่เกิน 10 นาที)..."},
        {90, "กำลังรอให้การประมวลผลอื่นบนฐานข้อมูลนี้เสร็จ\n(ไม่เกิน 90 วินาที)..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        ProcessWindowScope scope(&owner);
        objProcess* w = scope.window();
        const QSize before = w->size();
        {
            PleaseWaitForOther notice(w, otherRunWaitText);
            EXPECT_EQ(setOtherWorkWaitNotice(&notice), &notice);  // installed (and put back)
            notice.waitBegins(c.seconds);
            EXPECT_EQ(w->label()->text(), c.text);
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            const QFontMetrics metrics(w->label()->font());
            for (const QString& line : c.text.split('\n'))
                EXPECT_LE(metrics.horizontalAdvance(line), w->width()) << line.toStdString();
            EXPECT_GE(w->height(), 2 * metrics.lineSpacing());
            notice.stillWaiting();
            notice.waitEnded();
            EXPECT_EQ(w->label()->text(), "ระบบกำลังทำการประมวลผล...");
            EXPECT_EQ(w->size(), before);
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            // A wait that the work leaves without its end told is ended with the notice.
            notice.waitBegins(c.seconds);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(w->label()->text(), "ระบบกำลังทำการประมวลผล...");
        EXPECT_EQ(setOtherWorkWaitNotice(nullptr), nullptr);
    }
}

namespace {

// The labels of `w` that are on the screen.
QList<QLabel*> visibleLabels(const QWidget* w)
{
    QList<QLabel*> out;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w))
            out << l;
    return out;
}

// What a please-wait window looks like with `text` in its line and nothing else on it.
QImage pleaseWaitPicture(const QString& text)
{
    objProcess alone;
    alone.showText(text);
    alone.show();
    return alone.grab().toImage();
}

}  // namespace

// A write of the work that waits for another's write on the database is told to the
// process's save wait notice, which the back-office programs show as a label at the foot of
// the active window. While a please-wait window shows, the window says the wait in its
// own line instead: its picture is that of the window with the wait's text alone (no
// second text over its own), and the window with its own line once the wait ends. When
// the window goes, the program's notice is the process's again.
TEST(PleaseWaitWindow, AWriteThatWaitsIsToldInTheWindowsOwnLineAlone)
{
    QWidget owner;
    owner.show();
    att::shared::QtSaveWaitNotice programs;
    const att::db::SaveWaitNoticeScope installed(programs);
    const struct {
        int seconds;
        QString text;
    } cases[] = {
        {60, "กำลังรอให้งานอื่นบนฐานข้อมูลนี้เขียนข้อมูลเสร็จ\n(ไม่เกิน 60 วินาที)..."},
        {600, "กำลังรอให้งานอื่นบนฐานข้อมูลนี้เขียนข้อมูลเสร็จ\n(ไม่เกิน 10 นาที)..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const QImage waiting = pleaseWaitPicture(c.text);
        const QImage working = pleaseWaitPicture(objProcess::workingText());
        {
            ProcessWindowScope scope(&owner);
            objProcess* w = scope.window();
            // The please-wait window is the active one, as it is above the others.
            QApplication::setActiveWindow(w);
            att::db::SaveWaitNotice* notice = att::db::saveWaitNotice();
            ASSERT_NE(notice, nullptr);
            notice->waitBegins(c.seconds);
            EXPECT_EQ(w->label()->text(), c.text);
            EXPECT_EQ(visibleLabels(w), QList<QLabel*>{w->label()});
            EXPECT_EQ(w->grab().toImage(), waiting) << "more than the wait's text on the window";
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            notice->stillWaiting();
            notice->waitEnded();
            EXPECT_EQ(w->label()->text(), objProcess::workingText());
            EXPECT_EQ(visibleLabels(w), QList<QLabel*>{w->label()});
            EXPECT_EQ(w->grab().toImage(), working);
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            // A wait the work leaves without its end told ends with the window.
            notice->waitBegins(c.seconds);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(att::db::saveWaitNotice(), &programs);
    }
}

TEST(PercentageBar, HalfFillsHalfTheBarWithTheLabelCentred)
{
    objPorgressBar bar;
    bar.show();  // without a database it starts no run
    EXPECT_EQ(bar.windowTitle(), "   กำลังประมวลผล . . .");
    EXPECT_FALSE(bar.picProgress()->isVisible());
    EXPECT_FALSE(bar.picProgressSlide()->isVisible());
    EXPECT_EQ(bar.picProgressSlide()->width(), 1);

    bar.UpdateProgress(0.5f);
    const QRect inner = bar.picProgress()->contentsRect();
    EXPECT_TRUE(bar.picProgress()->isVisible());
    EXPECT_TRUE(bar.picProgressSlide()->isVisible());
    EXPECT_EQ(bar.picProgressSlide()->width(), inner.width() / 2);
    EXPECT_EQ(bar.picProgress()->text(), "50 %");
    EXPECT_EQ(bar.picProgressSlide()->text(), "50 %");
    const int textWidth = QFontMetrics(bar.picProgress()->font()).horizontalAdvance("50 %");
    EXPECT_LE(std::abs(2 * bar.picProgress()->textPosition().x() + textWidth - inner.width()), 1);
    // Reversed colours on the filled part.
    EXPECT_EQ(bar.picProgress()->palette().color(QPalette::Window),
              bar.picProgressSlide()->palette().color(QPalette::WindowText));
    bar.UpdateProgress(1.0f / 3.0f);
    EXPECT_EQ(bar.picProgress()->text(), "33.33334 %");

    bar.StartAndStopProgress();
    EXPECT_FALSE(bar.picProgress()->isVisible());
    EXPECT_EQ(bar.picProgressSlide()->width(), 1);
    EXPECT_EQ(bar.picProgress()->text(), "");
}

class RunWindow : public att::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        data_ = std::make_unique<test::EngineData>(conn());
        data_->windows("01:00", "00:30", "01:00", "01:00");
        data_->position("P1", "D1");
        data_->weekSchedule("P1", "ทำงาน", {"08:00:00", "17:00:00"});
        for (const char* e : {"E1", "E2", "E3"}) {
            data_->employee(e, "P1");
            data_->punch(e, "2566/01/02 07:55:00", "IN");
        }
        window_.setObjectName("Dravoler");
        button_ = new QPushButton("btnProcess", &window_);
        window_.show();
    }

    std::unique_ptr<test::EngineData> data_;
    platform::ScriptedPrompt prompt_;
    platform::PromptScope promptScope_{prompt_};
    QWidget window_;
    QPushButton* button_ = nullptr;
    const QDate day_{2023, 1, 2};
};

TEST_P(RunWindow, CommandsAreDisabledWhileTheRunIsUnderWay)
{
    bool checked = false;
    QTimer::singleShot(0, [&] {
        checked = true;
        EXPECT_TRUE(runUnderWay());
        EXPECT_FALSE(window_.isEnabled());
        EXPECT_FALSE(button_->isEnabled());
        EXPECT_NE(shownProcessWindow(), nullptr);
        // A second run asked for inside the first is refused and writes nothing.
        const RunResult second = ProcessMultiPeriod(conn(), &window_, Selection::all(), day_, day_);
        EXPECT_FALSE(second.ok);
        EXPECT_EQ(second.daysWritten, 0);
        EXPECT_EQ(prompt_.last().text, runRefusedMessage());
    });
    const RunResult r = ProcessMultiPeriod(conn(), &window_, Selection::all(), day_, day_);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.daysWritten, 3);
    EXPECT_FALSE(runUnderWay());
    EXPECT_TRUE(window_.isEnabled());
    EXPECT_TRUE(button_->isEnabled());
    QApplication::processEvents();
    EXPECT_EQ(shownProcessWindow(), nullptr);
    EXPECT_EQ(prompt_.requests().size(), 1);  // only the refusal
}

TEST_P(RunWindow, HandOverValuesChooseTheEmployeesAndDays)
{
    gSelectMode = "2";
    gSelectCount = "2";
    gSelEmployees = QStringList{"E3", "E1", "E2"};
    gPeriod.dStart = day_;
    gPeriod.dStop = day_;
    const RunResult r = ProcessMultiPeriod(conn(), &window_);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.employees, 2);
    EXPECT_EQ(test::readTable(conn(), "wDravoleEmp").size(), 2);
    gSelection = {};
    gPeriod = {};
}

TEST_P(RunWindow, OutcomesAreToldAndTheWindowComesBack)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* title;
        QString textStart;
    };
    const std::vector<Case> cases = {
        {"no time windows", [&] { conn().exec("DELETE FROM BetweenTime"); }, "แจ้งเตือน", noTimeWindowsMessage()},
        {"unreadable stamp",
         [&] {
             data_->windows("01:00", "00:30", "01:00", "01:00");
             data_->punch("E2", "2566/01/02 8:00", "IN");
         },
         "แจ้งเตือน", "ไม่ได้ประมวลผล 1 วัน"},
        {"database failure", [&] { conn().exec("DROP TABLE wDravole"); }, "ผิดพลาด",
         "การประมวลผลหยุดลงเพราะเกิดข้อผิดพลาด"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        prompt_.clear();
        ProcessMultiPeriod(conn(), &window_, Selection::all(), day_, day_);
        ASSERT_EQ(prompt_.requests().size(), 1);
        EXPECT_EQ(prompt_.last().title, c.title);
        EXPECT_TRUE(prompt_.last().text.startsWith(c.textStart)) << prompt_.last().text.toStdString();
        EXPECT_TRUE(window_.isEnabled());
        QApplication::processEvents();
        EXPECT_EQ(shownProcessWindow(), nullptr);
    }
}

// A run that fails at E2 says what the database holds: E1's work (written with E2 in
// one transaction, and kept since only E2's statement was refused), E2's work undone and
// E3 not reached.
TEST_P(RunWindow, AFailedRunSaysWhoseWorkTheDatabaseHolds)
{
    data_->dravole("E2", "2566/01/02", "ปกติ", "09:00", "10:00");
    const QStringList stored = test::readTable(conn(), "wDravole");
    test::refuseInserts(conn(), "wDravoleEmp", "NEW.HumanID = 'E2'");

    const RunResult r = ProcessMultiPeriod(conn(), &window_, Selection::all(), day_, day_);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().title, "ผิดพลาด");
    const QStringList lines = prompt_.last().text.split('\n');
    ASSERT_EQ(lines.size(), 6) << prompt_.last().text.toStdString();
    EXPECT_EQ(lines[0], "การประมวลผลหยุดลงเพราะเกิดข้อผิดพลาด");
    EXPECT_EQ(lines[1], "บันทึกผลการประมวลผลแล้ว พนักงาน 1 คน 1 วัน");
    EXPECT_EQ(lines[2], "ยกเลิกการประมวลผลของพนักงาน 1 คน (รหัส E2) ข้อมูลของพนักงานเหล่านี้ยังเป็นข้อมูลเดิม");
    EXPECT_EQ(lines[3], "ยังไม่ได้ประมวลผลพนักงานอีก 1 คน");
    // The database's refusal in Thai, its own text last.
    EXPECT_EQ(lines[4], "E2: ฐานข้อมูลแจ้งข้อผิดพลาด");
    EXPECT_TRUE(lines[5].startsWith("รายละเอียด: ") && lines[5].contains("refused")) << lines[5].toStdString();
    // As said: E1's day is written, E2's is as it was, E3 has none.
    EXPECT_EQ(test::readDay(conn(), "wDravoleEmp", "E1", "2566/01/02").size(), 1u);
    EXPECT_TRUE(test::readDay(conn(), "wDravoleEmp", "E2", "2566/01/02").empty());
    EXPECT_TRUE(test::readDay(conn(), "wDravoleEmp", "E3", "2566/01/02").empty());
    EXPECT_EQ(test::readTable(conn(), "wDravole").filter("|E2|"), stored);
    EXPECT_TRUE(test::readTable(conn(), "wDravole").filter("|E3|").isEmpty());
}

// The account of a failed run in its lines: the employees and days stored, the undone
// employees named one by one when they are few and by the first and the last when they
// are many, and the employees not reached; lines without anything to tell are left out.
TEST(RunFailureAccount, SaysWhatTheDatabaseHolds)
{
    QStringList many;
    for (int code = 1001; code <= 1030; ++code)
        many << QString::number(code);
    const QString undoneOf = "ยกเลิกการประมวลผลของพนักงาน %1 คน (รหัส %2) ข้อมูลของพนักงานเหล่านี้ยังเป็นข้อมูลเดิม";
    const QString noneStored = "ยังไม่ได้บันทึกผลการประมวลผลของพนักงานคนใด";
    struct Case {
        int employees, days;
        QStringList undone;
        int notReached;
        QStringList lines;
    };
    const Case cases[] = {
        {0, 0, many, 30, {noneStored, undoneOf.arg(30).arg("1001 ถึง 1030"), "ยังไม่ได้ประมวลผลพนักงานอีก 30 คน"}},
        {29, 870, many.mid(29), 30,
         {"บันทึกผลการประมวลผลแล้ว พนักงาน 29 คน 870 วัน", undoneOf.arg(1).arg("1030"),
          "ยังไม่ได้ประมวลผลพนักงานอีก 30 คน"}},
        {100, 3000, many.mid(0, 10), 0,
         {"บันทึกผลการประมวลผลแล้ว พนักงาน 100 คน 3000 วัน", undoneOf.arg(10).arg(many.mid(0, 10).join(", "))}},
        {0, 0, many.mid(0, 11), 0, {noneStored, undoneOf.arg(11).arg("1001 ถึง 1011")}},
        {0, 0, {}, 0, {noneStored}},  // ended before the first employee
    };
    for (const Case& c : cases) {
        RunResult r;
        r.ok = false;
        r.failure = "the reason";
        r.employees = c.employees;
        r.daysWritten = c.days;
        r.undone = c.undone;
        r.employeesNotReached = c.notReached;
        EXPECT_EQ(runFailureAccount(r), c.lines);
        EXPECT_EQ(runFailedMessage(r), (QStringList{"การประมวลผลหยุดลงเพราะเกิดข้อผิดพลาด"} + c.lines +
                                        QStringList{"the reason"}).join('\n'));
    }
    // A commit whose answer the lost connection took: the server may have stored it.
    RunResult r;
    r.ok = false;
    r.employees = 2;
    r.daysWritten = 60;
    r.undone = {"1003", "1004"};
    r.error = db::DbError("Cannot commit the changes: the connection to the server was lost (x)", "08S01", "2013")
                  .setLink(db::DbError::Link::Lost)
                  .setOutcomeUnknown();
    EXPECT_EQ(runFailureAccount(r),
              (QStringList{"บันทึกผลการประมวลผลแล้ว พนักงาน 2 คน 60 วัน",
                           "ไม่ทราบว่าฐานข้อมูลเก็บผลการประมวลผลของพนักงาน 2 คน (รหัส 1003, 1004) ไว้หรือไม่ "
                           "เพราะการเชื่อมต่อขาดไปก่อนเซิร์ฟเวอร์ตอบ กรุณาประมวลผลพนักงานเหล่านี้อีกครั้ง"}));
}

TEST_P(RunWindow, PercentageBarStartsTheChosenRunWhenItShows)
{
    // The one-period run writes wDravoleEmp alone where no wDravole row stands; the
    // multi-period run writes both.
    struct Case {
        const char* name;
        bool box1, box2, box3;
        int empRows, dayRows;
    };
    const Case cases[] = {
        {"one period", true, false, false, 3, 0},
        {"one period wins over more than one", true, false, true, 3, 0},
        {"more than one period", false, false, true, 3, 3},
        {"two periods chosen too", false, true, true, 0, 0},
        {"nothing chosen", false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn().exec("DELETE FROM wDravoleEmp");
        conn().exec("DELETE FROM wDravole");
        gPeriod.dStart = day_;
        gPeriod.dStop = day_;
        gPeriod.chk_box1 = c.box1;
        gPeriod.chk_box2 = c.box2;
        gPeriod.chk_box3 = c.box3;
        gSelectMode = "ALL";
        {
            objPorgressBar bar(&conn(), &window_);
            bar.show();
            // The run starts on the turn of events after the bar shows; then it is waited for.
            QApplication::processEvents();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !runUnderWay() && window_.isEnabled(); }, 60000));
        }
        EXPECT_EQ(test::readTable(conn(), "wDravoleEmp").size(), c.empRows);
        EXPECT_EQ(test::readTable(conn(), "wDravole").size(), c.dayRows);
        gSelection = {};
        gPeriod = {};
    }
}

ATT_INSTANTIATE_DB_TEST(RunWindow);
