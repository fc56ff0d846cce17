// A save that finds the save lock of its database held by another save tells the process's
// notice before it starts to wait, and that the wait is over once it is, however it ended:
// the lock given back by its holder, waited out, or not given by the server. The windows'
// notice shows the wait cursor and a Thai text in the active window meanwhile, and takes
// both away. The command-line tools' watch still says the wait. A free lock, and an SQLite
// file (no save lock), tell nothing.
//
// The holder acts only once it sees the save wait (the notice shown and the saving
// connection blocked in the server's lock wait), so no case depends on timing.

#include "shared/db/LockWait.h"
#include "shared/db/LockedSave.h"
#include "shared/ui/QtSaveWaitNotice.h"
#include "tests/support/RecordingSaveWaitNotice.h"
#include "tests/support/SaveLockHolder.h"
#include "tests/support/TestDb.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Texts in failure messages as text.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using att::db::DbError;
using att::db::LockedSave;
using att::test::Backend;
using att::test::SaveLockHolder;

class SaveWait : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        db_ = std::make_unique<att::test::TestDb>(GetParam(), false);
        conn().exec("CREATE TABLE save_t (id INT PRIMARY KEY)");
    }
    att::db::Connection& conn() { return db_->conn(); }
    bool server() const { return GetParam() == Backend::MariaDB; }
    qint64 saver() { return conn().scalar("SELECT CONNECTION_ID()").toLongLong(); }
    // The longest wait, set on the saving connection.
    void waitAtMost(int seconds)
    {
        conn().exec("SET SESSION innodb_lock_wait_timeout = ?", {seconds});
    }
    // A save of one row, with `inside` run once it holds the lock; what it failed with
    // (empty when it saved).
    QString save(const std::function<void()>& inside = [] {})
    {
        try {
            att::db::runLockedSave(conn(), [&](LockedSave& unit) {
                inside();
                unit.conn().exec("INSERT INTO save_t (id) VALUES (?)", {++saved_});
                unit.commit();
                return 0;
            });
        } catch (const DbError& e) {
            return e.text();
        }
        return {};
    }
    int stored() { return conn().scalar("SELECT COUNT(*) FROM save_t").toInt(); }

    std::unique_ptr<att::test::TestDb> db_;
    int saved_ = 0;
};
ATT_INSTANTIATE_DB_TEST(SaveWait);

const QString kWaitedOut =
    "การบันทึกอื่นบนฐานข้อมูลนี้ยังไม่เสร็จภายใน 1 วินาที จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาลองบันทึกอีกครั้ง";
const QString kNotGiven = "ล็อกฐานข้อมูลเพื่อการบันทึกไม่ได้ จึงยังไม่ได้บันทึกข้อมูลใด ๆ";

using RecordingNotice = att::test::RecordingSaveWaitNotice;

// What a command-line tool's watch says (announceLockWaits writes it on standard error).
class ToolWatch {
public:
    ToolWatch()
        : watch_("the attendance database",
                 [this](const QString& waitingFor, int upToSeconds) {
                     std::lock_guard lock(mutex_);
                     said_ = QString("waiting for %1 (up to %2 s)").arg(waitingFor).arg(upToSeconds);
                     saidSomething_ = true;
                 },
                 std::chrono::milliseconds(0))
    {
    }
    bool saidSomething() const { return saidSomething_; }
    QString said()
    {
        std::lock_guard lock(mutex_);
        return said_;
    }

private:
    std::mutex mutex_;
    QString said_;
    std::atomic<bool> saidSomething_{false};
    att::db::LockWaitWatch watch_;
};

TEST_P(SaveWait, TheNoticeIsToldBeforeTheWaitAndAfterItHoweverItEnds)
{
    RecordingNotice notice;
    const att::db::SaveWaitNoticeScope scope(notice);
    if (!server()) {
        // No save lock on an SQLite file: nothing to wait for, nothing told.
        EXPECT_EQ(save(), "");
        EXPECT_EQ(notice.told(), QStringList());
        return;
    }
    using Then = SaveLockHolder::Then;
    struct Case {
        const char* name;
        Then then;
        int waitSeconds;       // the saving connection's longest wait
        QString failure;       // what the save fails with; empty: it saves
        bool toolWatchWaited;  // the holder also waits for the tool's watch to say the wait
    };
    const std::vector<Case> cases = {
        {"given back by its holder", Then::GiveBack, 30, "", true},
        {"waited out", Then::Keep, 1, kWaitedOut, false},
        {"not given by the server", Then::EndTheWait, 30, kNotGiven, true},
    };

    // A free lock: taken at once, nothing told.
    EXPECT_EQ(save(), "");
    EXPECT_EQ(notice.told(), QStringList());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = stored();
        waitAtMost(c.waitSeconds);
        ToolWatch tool;
        QStringList toldInside{"the unit never ran"};
        QString failure;
        {
            SaveLockHolder holder(*db_, saver(), c.then, [&] {
                return notice.waiting() && (!c.toolWatchWaited || tool.saidSomething());
            });
            ASSERT_EQ(holder.failure(), "");
            failure = save([&] { toldInside = notice.told(); });
            holder.letGo();
            EXPECT_EQ(holder.failure(), "");
        }
        const QStringList told = {QString("waits up to %1 s").arg(c.waitSeconds), "wait over"};
        EXPECT_EQ(notice.told(), told);
        // A wait that lasts is told to go on (a window shows it again) until it ends.
        if (c.then == Then::Keep)
            EXPECT_GE(notice.stillWaitingCount(), 1);
        EXPECT_EQ(failure, c.failure);
        if (c.failure.isEmpty()) {
            // The wait was over before the unit began.
            EXPECT_EQ(toldInside, told);
            EXPECT_EQ(stored(), before + 1);
        } else {
            EXPECT_EQ(stored(), before);
        }
        if (c.toolWatchWaited)
            EXPECT_EQ(tool.said(),
                      QString("waiting for another save on the attendance database to end (up to %1 s)")
                          .arg(c.waitSeconds));
        EXPECT_FALSE(conn().inTransaction());
        // Whatever the end, the next save finds the lock free again, and says nothing.
        EXPECT_EQ(save(), "");
        EXPECT_EQ(notice.told(), told);
        notice.clear();
    }
}

// The save waits as long as it says: with a wait of 10 s and the lock kept 3.5 s after the
// save was seen waiting, it waits and stores, told meanwhile that the wait goes on (a window
// shows it again).
TEST_P(SaveWait, TheSaveLockIsWaitedForAsLongAsTheNoticeSays)
{
    if (!server())
        GTEST_SKIP() << "an SQLite file has no save lock (its busy wait: BusyWaitTest)";
    RecordingNotice notice;
    const att::db::SaveWaitNoticeScope scope(notice);
    waitAtMost(10);
    const int before = stored();
    QString failure;
    QElapsedTimer took;
    {
        SaveLockHolder holder(*db_, saver(), SaveLockHolder::Then::GiveBack, [&] { return notice.waiting(); },
                              std::chrono::milliseconds(3500));
        ASSERT_EQ(holder.failure(), "");
        took.start();
        failure = save();
        holder.letGo();
        EXPECT_EQ(holder.failure(), "");
    }
    EXPECT_EQ(failure, "");
    EXPECT_EQ(stored(), before + 1);
    EXPECT_GE(took.elapsed(), 3500) << "the save did not wait for the lock";
    EXPECT_EQ(notice.told(), QStringList({"waits up to 10 s", "wait over"}));
    EXPECT_GE(notice.stillWaitingCount(), 1) << "nothing told while the wait went on";
}

// What a window shows of a wait: the override cursor, its status bar's message, and the
// label at its foot (shown inside the window).
QString look(QWidget& window)
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    const auto* bar = window.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    const auto* label = window.findChild<QLabel*>("lblSaveWait");
    QString labelShows = "none";
    if (label)
        labelShows = label->isVisible() && window.rect().contains(label->geometry())
                         ? label->text()
                         : "not to be seen: " + label->text();
    return QString("cursor: %1 | status bar: %2 | label: %3")
        .arg(cursor ? (cursor->shape() == Qt::WaitCursor ? "wait" : "another") : "none",
             bar ? (bar->isVisible() ? bar->currentMessage() : "hidden") : "none", labelShows);
}

// The windows' notice, and what the window looks like once it has shown the wait and once
// it has taken it away.
class WatchedNotice : public att::db::SaveWaitNotice {
public:
    explicit WatchedNotice(QWidget& window) : window_(window) {}
    void waitBegins(int upToSeconds) override
    {
        shown_.waitBegins(upToSeconds);
        whileWaiting = look(window_);
        waiting = true;
    }
    void waitEnded() override
    {
        shown_.waitEnded();
        afterTheWait = look(window_);
        waiting = false;
    }
    QString whileWaiting = "not told", afterTheWait = "not told";
    std::atomic<bool> waiting{false};

private:
    QWidget& window_;
    att::shared::QtSaveWaitNotice shown_;
};

std::unique_ptr<QWidget> activeWindow(std::unique_ptr<QWidget> window)
{
    window->resize(480, 320);
    window->show();
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return window;
}

const QString kEarlierMessage = "พร้อมทำงาน";

TEST_P(SaveWait, TheWindowShowsTheWaitWhileItLastsAndThenNoMore)
{
    enum class Window { MainWithStatusBar, MainWithout, Dialog };
    const auto make = [](Window kind) -> std::unique_ptr<QWidget> {
        if (kind == Window::Dialog)
            return std::make_unique<QDialog>();
        auto main = std::make_unique<QMainWindow>();
        main->setCentralWidget(new QWidget);
        if (kind == Window::MainWithStatusBar)
            main->statusBar()->showMessage(kEarlierMessage);
        return main;
    };
    const QString none = "cursor: none | status bar: none | label: none";
    if (!server()) {
        // No save lock on an SQLite file: nothing shown.
        const auto window = activeWindow(make(Window::MainWithout));
        WatchedNotice notice(*window);
        const att::db::SaveWaitNoticeScope scope(notice);
        EXPECT_EQ(save(), "");
        EXPECT_EQ(notice.whileWaiting, "not told");
        EXPECT_EQ(look(*window), none);
        return;
    }
    using Then = SaveLockHolder::Then;
    struct Case {
        const char* name;
        Window window;
        Then then;
        int waitSeconds;
    };
    const std::vector<Case> cases = {
        {"a main window's status bar, given back", Window::MainWithStatusBar, Then::GiveBack, 30},
        {"a main window's status bar, waited out", Window::MainWithStatusBar, Then::Keep, 1},
        {"a main window without a status bar, given back", Window::MainWithout, Then::GiveBack, 30},
        {"a dialog, given back", Window::Dialog, Then::GiveBack, 30},
        {"a dialog, waited out", Window::Dialog, Then::Keep, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = activeWindow(make(c.window));
        WatchedNotice notice(*window);
        const att::db::SaveWaitNoticeScope scope(notice);
        waitAtMost(c.waitSeconds);
        QString failure;
        {
            SaveLockHolder holder(*db_, saver(), c.then, [&] { return notice.waiting.load(); });
            ASSERT_EQ(holder.failure(), "");
            failure = save();
            holder.letGo();
            EXPECT_EQ(holder.failure(), "");
        }
        EXPECT_EQ(failure, c.then == Then::Keep ? kWaitedOut : "");
        const QString text = QString("กำลังรอให้การบันทึกอื่นบนฐานข้อมูลนี้เสร็จ (ไม่เกิน %1 วินาที)...").arg(c.waitSeconds);
        const bool inStatusBar = c.window == Window::MainWithStatusBar;
        const QString during = inStatusBar ? "cursor: wait | status bar: " + text + " | label: none"
                                           : "cursor: wait | status bar: none | label: " + text;
        const QString after = inStatusBar ? "cursor: none | status bar: " + kEarlierMessage + " | label: none" : none;
        EXPECT_EQ(notice.whileWaiting, during);
        EXPECT_EQ(notice.afterTheWait, after);
        EXPECT_EQ(look(*window), after);
    }
}

// Widgets belong to the windows' thread: a save on another thread shows nothing, and its
// end takes nothing away from a wait the windows' thread shows.
TEST(QtSaveWaitNotice, ASaveOnAnotherThreadLeavesTheWindowsAlone)
{
    const auto window = activeWindow(std::make_unique<QDialog>());
    att::shared::QtSaveWaitNotice notice;
    const QString none = "cursor: none | status bar: none | label: none";
    const QString shown = "cursor: wait | status bar: none | label: "
                          "กำลังรอให้การบันทึกอื่นบนฐานข้อมูลนี้เสร็จ (ไม่เกิน 50 วินาที)...";
    const auto onAnotherThread = [](const std::function<void()>& f) { std::thread(f).join(); };
    onAnotherThread([&] { notice.waitBegins(9); });
    EXPECT_EQ(look(*window), none);
    onAnotherThread([&] { notice.waitEnded(); });
    notice.waitBegins(50);
    EXPECT_EQ(look(*window), shown);
    onAnotherThread([&] { notice.waitBegins(9); });
    onAnotherThread([&] { notice.waitEnded(); });
    EXPECT_EQ(look(*window), shown);
    notice.waitEnded();
    EXPECT_EQ(look(*window), none);
}

}  // namespace
