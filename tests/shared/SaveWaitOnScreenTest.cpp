// What a window shows of a save that waits for another save, judged where it is really
// painted: on an X server (this program's own Xvfb, through Qt's X platform), by the
// server's own pixels of the window read back while the save waits, never by what the
// widgets would render. The wait's text must be on the screen the moment the save starts
// to wait (the window thread then blocks, and nothing paints until the wait ends), in a
// dialog at its own size and enlarged as in a main window, and gone from the screen after.
// The real windows whose save can wait show it during a real wait: the holiday window's
// edit and the report header chooser's choice, on a server for the save lock that another
// connection holds, on an SQLite file for the write lock that another program holds, and on a
// server for rows that another client keeps locked.

#include "enrol/objHoliday.h"
#include "platform/ScriptedPrompt.h"
#include "reports/objCompany.h"
#include "shared/db/LockedSave.h"
#include "shared/ui/QtSaveWaitNotice.h"
#include "shared/db/ServerWaits.h"
#include "tests/support/RowLockHolder.h"
#include "tests/support/SaveLockHolder.h"
#include "tests/support/SqliteFileHolder.h"
#include "tests/support/TestDb.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <memory>

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using att::shared::QtSaveWaitNotice;

// The X server's pixels of `widget` (of its rectangle in its window) as the screen shows
// them now.
QImage onScreen(const QWidget& widget)
{
    const QPoint at = widget.mapTo(widget.window(), QPoint(0, 0));
    return widget.screen()
        ->grabWindow(widget.window()->winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// What `widget` paints when asked to, in the same form.
QImage ownPixels(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether the screen shows `widget` as it paints itself.
bool shownOnScreen(QWidget& widget)
{
    return onScreen(widget) == ownPixels(widget);
}

// Shows `window`, makes it the active window and lets it paint until the screen shows it
// as it paints itself (bounded only to end a hang).
::testing::AssertionResult showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return ::testing::AssertionFailure() << "the window never became active";
    for (int i = 0; i < 1000; ++i) {
        QCoreApplication::processEvents();
        if (shownOnScreen(window))
            return ::testing::AssertionSuccess();
        QTest::qWait(10);
    }
    return ::testing::AssertionFailure() << "the screen never showed the window as it paints itself";
}

// Paints over the whole of `window` on the screen as another client of the X server (as a
// question's box that the window manager took away leaves its pixels behind); returns once
// the server did. The window itself is told nothing.
void paintOver(const QWidget& window)
{
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(x), 0);
    const auto target = xcb_window_t(window.winId());
    const xcb_gcontext_t gc = xcb_generate_id(x);
    const uint32_t magenta[] = {0xff00ff};
    xcb_create_gc(x, gc, target, XCB_GC_FOREGROUND, magenta);
    const xcb_rectangle_t all{0, 0, uint16_t(window.width()), uint16_t(window.height())};
    xcb_poly_fill_rectangle(x, target, gc, 1, &all);
    xcb_free_gc(x, gc);
    // A reply comes after the server carried out what was asked before it.
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    xcb_disconnect(x);
}

// The widget that shows the wait in `window`: the label at its foot, else its status bar.
QWidget* waitShownIn(QWidget& window)
{
    if (auto* label = window.findChild<QLabel*>("lblSaveWait"))
        return label;
    return window.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
}

// What shows the wait and what the screen showed of it, taken the moment the save
// started to wait.
struct SeenWhileWaiting {
    bool told = false;
    QString text;             // the label's text or the status bar's message
    bool onScreen = false;    // the screen showed the widget as it paints itself
    bool differs = false;     // ... and that is not what the window showed before
};

SeenWhileWaiting look(QWidget& window, const QImage& before)
{
    SeenWhileWaiting seen;
    seen.told = true;
    QWidget* shown = waitShownIn(window);
    if (!shown)
        return seen;
    if (auto* label = qobject_cast<QLabel*>(shown))
        seen.text = label->isVisible() ? label->text() : QString();
    else
        seen.text = static_cast<QStatusBar*>(shown)->currentMessage();
    const QImage now = onScreen(*shown);
    seen.onScreen = now == ownPixels(*shown);
    const QPoint at = shown->mapTo(&window, QPoint(0, 0));
    seen.differs = now != before.copy(QRect(at, shown->size()));
    return seen;
}

// The screen showed `text` the moment the save started to wait, painted where the window
// shows it.
void expectOnScreen(const SeenWhileWaiting& seen, const QString& text)
{
    EXPECT_TRUE(seen.told);
    EXPECT_EQ(seen.text, text);
    EXPECT_TRUE(seen.onScreen);
    EXPECT_TRUE(seen.differs);
}

// The windows' notice, looking at the screen the moment a wait begins; then telling the
// test (and the lock's holder) that the save waits.
class LookingNotice : public att::db::SaveWaitNotice {
public:
    explicit LookingNotice(QWidget& window) : window_(window) {}
    void waitBegins(int upToSeconds) override
    {
        shown_.waitBegins(upToSeconds);
        whileWaiting = look(window_, before);
        waiting = true;
    }
    void waitEnded() override
    {
        shown_.waitEnded();
        waiting = false;
    }
    QImage before;  // the window on the screen before the save
    SeenWhileWaiting whileWaiting;
    std::atomic<bool> waiting{false};

private:
    QWidget& window_;
    QtSaveWaitNotice shown_;
};

const QString kEarlierMessage = "พร้อมทำงาน";

// A list as the windows show their rows: a widget that paints all of its area itself, which
// a repaint of its window alone leaves as it is on the screen.
QTableWidget* aList()
{
    auto* list = new QTableWidget(3, 2);
    for (int r = 0; r < 3; ++r)
        list->setItem(r, 0, new QTableWidgetItem(QString("วันที่ %1").arg(r + 1)));
    return list;
}

// Asks a question in a real message box over `window` and answers it as a user would,
// once it shows; returns when the box has closed, without running the event loop after.
void answerAQuestion(QWidget& window)
{
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // Once the box is the active window, as the user sees it before answering.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            box && QApplication::activeWindow() == box)
            box->button(QMessageBox::Yes)->click();
    });
    answer.start(10);
    QMessageBox question(QMessageBox::Question, "ยืนยัน", "ต้องการบันทึกใช่หรือไม่", QMessageBox::Yes | QMessageBox::No,
                         &window);
    question.exec();
}

TEST(SaveWaitOnScreen, TheWaitIsOnTheScreenWhileItLastsAndGoneAfter)
{
    enum class Kind { Dialog, EnlargedDialog, MainWithStatusBar, MainWithout };
    struct Case {
        const char* name;
        Kind kind;
        bool afterAQuestion;  // the save follows the answer to a question at once
    };
    const std::vector<Case> cases = {
        {"a dialog at its own size", Kind::Dialog, false},
        {"a dialog enlarged", Kind::EnlargedDialog, false},
        {"a main window's status bar", Kind::MainWithStatusBar, false},
        {"a main window without a status bar", Kind::MainWithout, false},
        {"a dialog, after a question", Kind::Dialog, true},
        {"a main window's status bar, after a question", Kind::MainWithStatusBar, true},
        {"a main window without a status bar, after a question", Kind::MainWithout, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> window;
        if (c.kind == Kind::Dialog || c.kind == Kind::EnlargedDialog) {
            auto dialog = std::make_unique<QDialog>();
            auto* layout = new QVBoxLayout(dialog.get());
            layout->addWidget(new QLineEdit("รายละเอียด"));
            layout->addWidget(aList());
            layout->addWidget(new QPushButton("แก้ไข"));
            if (c.kind == Kind::EnlargedDialog)
                dialog->resize(1000, 700);
            window = std::move(dialog);
        } else {
            auto main = std::make_unique<QMainWindow>();
            main->setCentralWidget(aList());
            if (c.kind == Kind::MainWithStatusBar)
                main->statusBar()->showMessage(kEarlierMessage);
            main->resize(640, 480);
            window = std::move(main);
        }
        QtSaveWaitNotice notice;
        ASSERT_TRUE(showActive(*window));
        const QImage before = onScreen(*window);
        if (c.afterAQuestion)
            answerAQuestion(*window);

        notice.waitBegins(50);
        // No event loop ran since: what the screen shows is what the wait itself painted.
        expectOnScreen(look(*window, before), QtSaveWaitNotice::waitingText(50));
        // As the wait goes on, what the screen lost of the window meanwhile is painted
        // again, the wait's text with it, still without the event loop.
        ASSERT_NO_FATAL_FAILURE(paintOver(*window));
        EXPECT_FALSE(shownOnScreen(*window));
        notice.stillWaiting();
        EXPECT_TRUE(shownOnScreen(*window));
        expectOnScreen(look(*window, before), QtSaveWaitNotice::waitingText(50));
        notice.waitEnded();
        // Gone from the screen as soon as the wait ends, the earlier message back.
        EXPECT_EQ(window->findChild<QLabel*>("lblSaveWait"), nullptr);
        EXPECT_TRUE(shownOnScreen(*window));
        if (c.kind == Kind::MainWithStatusBar)
            EXPECT_EQ(static_cast<QMainWindow&>(*window).statusBar()->currentMessage(), kEarlierMessage);
    }
}

// Two ordinary windows of the program: after a question over the one used last, the save
// that follows the answer shows its wait there, not in the window made active before it.
TEST(SaveWaitOnScreen, AfterAQuestionTheWaitShowsInTheWindowUsedLast)
{
    QtSaveWaitNotice notice;  // made first: it sees both windows made active
    const auto make = [](const QString& title, int x) {
        auto dialog = std::make_unique<QDialog>();
        dialog->setWindowTitle(title);
        auto* layout = new QVBoxLayout(dialog.get());
        layout->addWidget(new QLineEdit(title));
        layout->addWidget(aList());
        dialog->move(x, 20);
        return dialog;
    };
    const auto earlier = make("หน้าต่างแรก", 0);
    const auto used = make("หน้าต่างที่ใช้ล่าสุด", 420);
    ASSERT_TRUE(showActive(*earlier));
    ASSERT_TRUE(showActive(*used));
    const QImage before = onScreen(*used);
    answerAQuestion(*used);

    notice.waitBegins(50);
    EXPECT_EQ(earlier->findChild<QLabel*>("lblSaveWait"), nullptr) << "the wait shows in the window used before";
    expectOnScreen(look(*used, before), QtSaveWaitNotice::waitingText(50));
    notice.waitEnded();
    EXPECT_EQ(used->findChild<QLabel*>("lblSaveWait"), nullptr);
}

class SaveWaitOnScreenDb : public att::test::DbTest {
protected:
    qint64 saver() { return conn().scalar("SELECT CONNECTION_ID()").toLongLong(); }
    // Clicks the window's button `button`, whose save meets the save lock held by another
    // connection (on an SQLite file, the file's write lock held by another program, a
    // process of its own), which lets go once the save is seen waiting: the screen showed
    // the wait's text the moment the save started to wait, and no more after.
    void clickWhileHeld(QWidget& window, const char* button)
    {
        ASSERT_TRUE(showActive(window));
        LookingNotice notice(window);
        notice.before = onScreen(window);
        const att::db::SaveWaitNoticeScope scope(notice);
        const bool server = GetParam() == att::test::Backend::MariaDB;
        if (server) {
            att::test::SaveLockHolder holder(testDb(), saver(), att::test::SaveLockHolder::Then::GiveBack,
                                             [&] { return notice.waiting.load(); });
            EXPECT_EQ(holder.failure(), "");
            QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
            holder.letGo();
            EXPECT_EQ(holder.failure(), "");
        } else {
            att::test::SqliteFileHolder holder(att::db::connectionAttribute(testDb().connectionString(), "Database"));
            EXPECT_EQ(holder.failure(), "");
            holder.letGoWhen([&] { return notice.waiting.load(); });
            QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
            holder.letGo();
        }
        EXPECT_FALSE(notice.waiting);
        expectOnScreen(notice.whileWaiting,
                       QtSaveWaitNotice::waitingText(server ? conn().scalar("SELECT @@innodb_lock_wait_timeout").toInt()
                                                            : att::db::lockWaitSeconds()));
        EXPECT_EQ(window.findChild<QLabel*>("lblSaveWait"), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    // Clicks the window's button `button`, whose save meets rows that another client of the
    // server keeps locked (`lockingRead` in its open transaction), which lets go once the
    // save has been seen waiting for a second and a half.
    void clickWhileRowsHeld(QWidget& window, const char* button, const QString& lockingRead)
    {
        ASSERT_TRUE(showActive(window));
        LookingNotice notice(window);
        notice.before = onScreen(window);
        const att::test::RowsHeldAction held = att::test::actWhileRowsHeld(
            testDb(), lockingRead, 1500,
            [&] { QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton); }, &notice);
        EXPECT_EQ(held.holderFailure, "");
        EXPECT_FALSE(notice.waiting);
        expectOnScreen(notice.whileWaiting,
                       QtSaveWaitNotice::waitingText(conn().scalar("SELECT @@innodb_lock_wait_timeout").toInt()));
        EXPECT_EQ(window.findChild<QLabel*>("lblSaveWait"), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    att::platform::ScriptedPrompt prompt_;
    att::platform::PromptScope promptScope_{prompt_};
};
ATT_INSTANTIATE_DB_TEST(SaveWaitOnScreenDb);

TEST_P(SaveWaitOnScreenDb, TheHolidayEditAndTheHeaderChoiceShowTheirWaitOnTheScreen)
{
    conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2567/05/01', 'วันแรงงาน')");
    conn().exec("INSERT INTO CompanyList (com_index, com_Name, com_Address, com_Tel) VALUES "
                "(1, 'บริษัท ก', 'กรุงเทพ', '02'), (2, 'บริษัท ข', 'เชียงใหม่', '053')");

    {
        SCOPED_TRACE("the holiday window's edit");
        att::enrol::objHoliday holidays(conn(), true);
        holidays.findChild<QCheckBox*>("chkShow")->setChecked(true);
        holidays.showAll();
        auto* grid = holidays.findChild<QTableWidget*>("lvHoliday");
        ASSERT_EQ(grid->rowCount(), 1);
        grid->item(0, 2)->setText("วันแรงงานแห่งชาติ");
        clickWhileHeld(holidays, "cmdEdit");
        EXPECT_EQ(prompt_.last().text, "บันทึกรายการแก้ไขข้อมูลเรียบร้อยแล้ว");
        EXPECT_EQ(conn().scalar("SELECT hType FROM HolidayType").toString(), "วันแรงงานแห่งชาติ");
    }
    {
        SCOPED_TRACE("the report header chooser's choice");
        att::reports::objCompanyReport chooser(conn());
        chooser.show();
        chooser.view()->selectRow(1);
        ASSERT_EQ(chooser.currentRow(), 2);
        clickWhileHeld(chooser, "cmdChoose");
        EXPECT_EQ(prompt_.last().text, "เลือกข้อมูลบริษัทเรียบร้อยแล้ว");
        EXPECT_EQ(conn().scalar("SELECT com_Name FROM Company").toString(), "บริษัท ข");
    }
    if (GetParam() == att::test::Backend::MariaDB) {
        // Rows another client keeps locked (a processing run on another PC, say): the wait
        // for them is on the screen too, and the save goes through once they are free.
        SCOPED_TRACE("the holiday window's edit of a row another client keeps locked");
        att::enrol::objHoliday holidays(conn(), true);
        holidays.findChild<QCheckBox*>("chkShow")->setChecked(true);
        holidays.showAll();
        auto* grid = holidays.findChild<QTableWidget*>("lvHoliday");
        ASSERT_EQ(grid->rowCount(), 1);
        grid->item(0, 2)->setText("วันแรงงานสากล");
        clickWhileRowsHeld(holidays, "cmdEdit", "SELECT * FROM HolidayType FOR UPDATE");
        EXPECT_EQ(prompt_.last().text, "บันทึกรายการแก้ไขข้อมูลเรียบร้อยแล้ว");
        EXPECT_EQ(conn().scalar("SELECT hType FROM HolidayType").toString(), "วันแรงงานสากล");
    }
}

}  // namespace
