// The records manager window offscreen: the right, the tree and the panel, the search,
// the raw-punch tab, the commands that start other programs, the client update and the
// first activation.

#include "engine/Calendar.h"
#include "platform/Clock.h"
#include "platform/ScriptedPrompt.h"
#include "records/DayRecordView.h"
#include "records/Dravoler.h"
#include "records/EmployeeTree.h"
#include "shared/settings/RegEdit.h"
#include "shared/ui/QtThaiTexts.h"
#include "tests/records/DayKeyPickers.h"
#include "tests/records/DayRecordFixture.h"
#include "tests/records/RecordsFixture.h"
#include "tests/records/WindowTestSupport.h"
#include "tests/support/TestDb.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QPushButton>
#include <QDateEdit>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QApplication>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace att;
using namespace att::records;
using att::platform::Button;

namespace {

// Drives the records manager window against a test database seeded with a workplace and four
// punches: three for E001 over 05 and 06 January 2566 and one for E004. Each test opens the window
// through open(), whose services log started program names and count report, time and About
// windows. It then chooses tree nodes with choose() and loads a date range with showRange().
// Prompts are answered from a queue and read back from prompt, and punches() lists tblTransaction
// so that stored rows can be compared after saves and deletes. kRightCommands names the widgets
// that a read-only user must find disabled.
const char* const kRightCommands[] = {"btnProcess", "btnexport", "imgSave1", "imgDel1", "imgEdit1", "imgMoney",
                                      "XPButton4",  "btnSetting", "XPButton2", "XPButton3"};
// Menu actions that, like kRightCommands, are enabled only for a read-write scope.
const char* const kRightActions[] = {"mnuexport", "mnusetting", "mnuinput"};
// Commands that stay enabled for every user, read-only ones included.
const char* const kOpenCommands[] = {"btnReport", "BtnSearch", "cmdRecordTime", "btnExit"};
// Menu actions that stay enabled for every user.
const char* const kOpenActions[] = {"mnureport", "mnuUpdate", "mnuabout", "mnuexit"};

// Depth-first search for the first node of the given level whose column 1 holds col1, or an
// invalid index if none matches. In these tests level 3 is an employee and level 2 a position, so
// a position and an employee with the same code are told apart.
QModelIndex nodeOf(const QStandardItemModel& model, const QString& col1, int level, const QModelIndex& parent = {})
{
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex n = model.index(r, 0, parent);
        if (n.data(kLevelRole).toInt() == level && n.siblingAtColumn(1).data().toString() == col1)
            return n;
        if (QModelIndex found = nodeOf(model, col1, level, n); found.isValid())
            return found;
    }
    return {};
}

}  // namespace

// conn(), testDb(), prompt and runs come from the two base classes.
class DravolerWindow : public test::DbTest, protected test::WindowSeams {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::insertWorkplace(conn());
        test::punch(conn(), "1", "E001", "2566/01/05 08:01:00", "IN");
        test::punch(conn(), "2", "E001", "2566/01/05 17:02:00", "OUT");
        test::punch(conn(), "1", "E001", "2566/01/06 08:00:00", "IN");
        test::punch(conn(), "1", "E004", "2566/01/05 08:00:00", "IN");
    }

    // readWrite overrides the field of the passed scope. With show set to false the window stays
    // hidden, for tests that watch its first activation, and on lets a second connection back a
    // second window.
    std::unique_ptr<Dravoler> open(bool readWrite, UserScope scope = {}, bool show = true,
                                   db::Connection* on = nullptr)
    {
        scope.readWrite = readWrite;
        DravolerServices s;
        s.runs = &runs;
        // Each start is logged by name and returns programsStart, so a test can make every program
        // fail to start by setting it to false.
        s.startProgram = [this](const QString& name) {
            started << name;
            return programsStart;
        };
        s.showReports = [this](QWidget*) { ++reportsShown; };
        s.showTimeWindows = [this](QWidget*) { ++timeWindowsShown; };
        s.showAbout = [this](QWidget*) { ++aboutShown; };
        // Set for every window; ClientUpdateRunsOnceAndItsWindowEndsByItself expects the progress
        // window to close by itself.
        s.clientUpdatePassMs = 200;
        auto w = std::make_unique<Dravoler>(on ? *on : conn(), scope, s);
        if (show)
            w->show();
        return w;
    }

    void choose(Dravoler& w, const QString& col1, int level)
    {
        auto* tree = w.findChild<QTreeView*>("tvwColumns");
        const QModelIndex node = nodeOf(*w.treeModel(), col1, level);
        // ASSERT in a void helper only returns from the helper, so a missing node fails the test
        // with the code in the message while the caller goes on.
        ASSERT_TRUE(node.isValid()) << col1.toStdString();
        tree->setCurrentIndex(node);
    }

    // Each of lbDetailEmp_0 to _3 holds caption and value in one text, so an empty panel still
    // shows its four captions.
    QStringList labels(Dravoler& w)
    {
        QStringList out;
        for (int i = 0; i < 4; ++i)
            out << w.findChild<QLabel*>(QString("lbDetailEmp_%1").arg(i))->text();
        return out;
    }

    void showRange(Dravoler& w, const QDate& from, const QDate& to)
    {
        w.findChild<QDateEdit*>("dtpBegin")->setDate(from);
        w.findChild<QDateEdit*>("dtpEnd")->setDate(to);
        // The click on cmdRecordTime is what loads the grids for the range, as it does for a user.
        QTest::mouseClick(w.findChild<QPushButton*>("cmdRecordTime"), Qt::LeftButton);
    }

    QStringList punches()
    {
        QStringList out;
        // Rows come sorted by employee and then by stamp. The stamps are zero-padded text, so text
        // order is time order, and E001's three punches come before E004's one.
        for (const auto& r : conn().rows("SELECT TerminalID, HumanID, StampDateTime, StampStat FROM tblTransaction "
                                         "ORDER BY HumanID, StampDateTime"))
            out << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()}.join('|');
        return out;
    }

    // Names passed to startProgram, in call order.
    QStringList started;
    bool programsStart = true;
    // Counts of the windows the services were asked to show.
    int reportsShown = 0, timeWindowsShown = 0, aboutShown = 0;
};
// Runs every test once for each database backend; GetParam() yields the test::Backend, as the
// long-text test uses.
ATT_INSTANTIATE_DB_TEST(DravolerWindow);

TEST_P(DravolerWindow, CommandsFollowTheRight)
{
    // Opened twice, so each of the two clicks below counts once per pass and both totals at the
    // end are 2.
    for (bool readWrite : {true, false}) {
        SCOPED_TRACE(readWrite ? "read and write" : "read only");
        auto w = open(readWrite);
        EXPECT_EQ(w->windowTitle(), "Horvane Records Manage");
        for (const char* name : kRightCommands) {
            auto* c = w->findChild<QWidget*>(name);
            ASSERT_TRUE(c) << name;
            EXPECT_EQ(c->isEnabled(), readWrite) << name;
        }
        for (const char* name : kRightActions)
            EXPECT_EQ(w->findChild<QAction*>(name)->isEnabled(), readWrite) << name;
        for (const char* name : kOpenCommands)
            EXPECT_TRUE(w->findChild<QWidget*>(name)->isEnabled()) << name;
        for (const char* name : kOpenActions)
            EXPECT_TRUE(w->findChild<QAction*>(name)->isEnabled()) << name;

        // A read-only user can still open the reports and the About box.
        QTest::mouseClick(w->findChild<QToolButton*>("btnReport"), Qt::LeftButton);
        w->findChild<QAction*>("mnuabout")->trigger();
    }
    EXPECT_EQ(reportsShown, 2);
    EXPECT_EQ(aboutShown, 2);
}

TEST_P(DravolerWindow, HandlersCheckTheRightToo)
{
    // Enabling a control by hand stands for a stray enable. The handlers themselves must refuse a
    // read-only user, so no prompt, program start, time window, update or punch change may follow.
    auto w = open(false);
    // Controls switched on by mistake still do nothing for a read-only user.
    for (const char* name : {"btnProcess", "XPButton4", "btnexport", "btnSetting"}) {
        auto* b = w->findChild<QToolButton*>(name);
        b->setEnabled(true);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    for (const char* name : kRightActions) {
        auto* a = w->findChild<QAction*>(name);
        a->setEnabled(true);
        a->trigger();
    }
    choose(*w, "E001", 3);
    showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 5));
    ASSERT_EQ(w->rawPunchModel()->rowCount(), 2);
    // Marking a punch directly in the model gives the delete something to delete, so an unchanged
    // table is due to the right and not to an empty selection.
    w->rawPunchModel()->punches()[0].marked = true;
    for (const char* name : {"XPButton2", "XPButton3"}) {
        auto* b = w->findChild<QPushButton*>(name);
        b->setEnabled(true);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    EXPECT_TRUE(prompt.requests().isEmpty());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(timeWindowsShown, 0);
    EXPECT_FALSE(w->chkupdate());
    // Four is the fixture's punch count, so nothing was deleted or rewritten away.
    EXPECT_EQ(punches().size(), 4);
}

TEST_P(DravolerWindow, TreeAndEmployeePanel)
{
    QTemporaryDir dir;
    const QString defaultPicture = dir.filePath("nobody.png");
    {
        QFile f(defaultPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The default picture is solid blue, so a node without an employee can be told apart from
        // E001's photo, which the test expects to be red.
        f.write(test::pngOf(Qt::blue));
    }
    settings::RegWritePath("HKCU\\virez\\picpathfalse", defaultPicture);

    auto w = open(true);
    QStandardItemModel& tree = *w->treeModel();
    ASSERT_EQ(tree.rowCount(), 3);
    EXPECT_EQ(tree.index(0, 0).data().toString(), "ไม่สามารถระบุช่วงเวลาทำงานได้");
    EXPECT_EQ(tree.index(1, 0).data().toString(), "การทำงานประเภท  1 ช่วงเวลา");
    EXPECT_EQ(tree.index(2, 0).data().toString(), "การทำงานประเภท 2 - 3 ช่วงเวลา");
    EXPECT_EQ(labels(*w), (QStringList{"รหัสพนักงาน :", "ชื่อ :", "แผนก :", "ตำแหน่ง :"}));
    // Checks the fixture's work type for position P02 before the test relies on a P02 position
    // node.
    EXPECT_EQ(conn().scalar("SELECT WorkID FROM nPosition WHERE PosID = 'P02'").toString(), "2");

    auto* photo = w->findChild<QLabel*>("imgEmp");
    choose(*w, "E001", 3);
    EXPECT_EQ(w->nid(), "E001");
    EXPECT_EQ(labels(*w), (QStringList{"รหัสพนักงาน :E001", "ชื่อ :สมชาย", "แผนก/ฝ่าย :ขาย", "ตำแหน่ง :พนักงานขาย"}));
    EXPECT_EQ(photo->pixmap().toImage().pixelColor(3, 3), QColor(Qt::red));

    // The position node P02 names no employee, though an employee has the code P02.
    showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 6));
    EXPECT_EQ(w->rawPunchModel()->rowCount(), 3);
    // Level 2 picks the position node P02 rather than the employee whose code is also P02.
    choose(*w, "P02", 2);
    EXPECT_EQ(w->nid(), "");
    EXPECT_EQ(labels(*w), (QStringList{"รหัสพนักงาน :", "ชื่อ :", "แผนก/ฝ่าย :", "ตำแหน่ง :"}));
    EXPECT_EQ(photo->pixmap().toImage().pixelColor(3, 3), QColor(Qt::blue));
    EXPECT_EQ(w->rawPunchModel()->rowCount(), 0);  // choosing a node empties the grid
    EXPECT_TRUE(w->findChild<QRadioButton*>("opRawData")->isChecked());

    // The employee with that code is found from its own node.
    choose(*w, "P02", 3);
    EXPECT_EQ(w->nid(), "P02");
    EXPECT_EQ(labels(*w)[1], "ชื่อ :ปลอม");
    // The registry value is removed so that it does not reach later tests.
    settings::RegDeletePath("HKCU\\virez\\picpathfalse");
}

// The tree opens wide enough for its longest node (a long position name among them);
// every node also shows its whole text on hovering. A width the user chose is kept.
TEST_P(DravolerWindow, TreeTextsAreWholeAtTheDefaultWidth)
{
    // A long position name with one employee under it, so the widest node text is long enough to
    // test the tree's default width.
    test::position(conn(), "P08", "พนักงานรักษาความปลอดภัยอาคารสำนักงาน", "ขาย", "1");
    test::employee(conn(), "E009", "มั่นคง", "Mankong", "P08");
    auto w = open(true);
    w->resize(1366, 768);
    QApplication::processEvents();
    auto* tree = w->findChild<QTreeView*>("tvwColumns");
    tree->expandAll();
    QApplication::processEvents();
    // Each node's indent is allowed for through visualRect().left(), plus one icon width, and the
    // text's advance must end inside the viewport.
    const QFontMetrics metrics(tree->font());
    int nodes = 0;
    std::function<void(const QModelIndex&, int)> check = [&](const QModelIndex& parent, int depth) {
        for (int r = 0; r < w->treeModel()->rowCount(parent); ++r) {
            const QModelIndex node = w->treeModel()->index(r, 0, parent);
            const QString text = node.data().toString();
            EXPECT_EQ(node.data(Qt::ToolTipRole).toString(), text);
            const QRect cell = tree->visualRect(node);
            EXPECT_LE(cell.left() + tree->iconSize().width() + metrics.horizontalAdvance(text), tree->viewport()->width())
                << text.toStdString();
            ++nodes;
            check(node, depth + 1);
        }
    };
    check({}, 0);
    // More than ten nodes guards against the walk passing over an empty or collapsed tree.
    EXPECT_GT(nodes, 10);

    // A width stored beforehand, here 150, wins over the computed width. It is deleted afterwards
    // so that it does not reach later tests.
    settings::RegWriteDWordPath("HKCU\\SOFTWARE\\QIV Zentilo\\Horvane\\TreeWidth", 150);
    auto chosen = open(true);
    EXPECT_EQ(chosen->findChild<QSplitter*>("splTree")->sizes().value(0), 150);
    settings::RegDeletePath("HKCU\\SOFTWARE\\QIV Zentilo\\Horvane\\TreeWidth");
}

TEST_P(DravolerWindow, SearchChoosesTheEmployee)
{
    auto w = open(false);
    auto* text = w->findChild<QLineEdit*>("Text2");
    // Return in the search box runs the search. The text is not an employee code, yet it finds
    // E002, so the search looks at more than the code.
    QTest::keyClicks(text, "john");
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(w->nid(), "E002");
    // On an offscreen platform there may be no focus widget at all, so either outcome is accepted.
    EXPECT_TRUE(w->findChild<QTreeView*>("tvwColumns")->hasFocus() || !QApplication::focusWidget());

    text->setText("ไม่มีใคร");
    QTest::mouseClick(w->findChild<QPushButton*>("BtnSearch"), Qt::LeftButton);
    // A search with no match leaves the chosen employee as it was.
    EXPECT_EQ(w->nid(), "E002");
}

TEST_P(DravolerWindow, RawPunchesShowInBothCalendarsAndByTerminal)
{
    auto w = open(true);
    choose(*w, "E001", 3);
    // lbDateTotal counts the days of the range: the default range is one day, and 05 to 06 January
    // gives 2.
    EXPECT_EQ(w->findChild<QLabel*>("lbDateTotal")->text(), "1");
    showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 6));
    EXPECT_EQ(w->findChild<QLabel*>("lbDateTotal")->text(), "2");
    RawPunchModel& m = *w->rawPunchModel();
    ASSERT_EQ(m.rowCount(), 3);
    // Dates show as dd/MM/yyyy in the Christian era; under the Buddhist scope below, the same day
    // reads 05/01/2566, 543 years on.
    EXPECT_EQ(m.index(0, 0).data().toString(), "05/01/2023");
    EXPECT_EQ(m.index(0, 1).data().toString(), "08:01:00");
    EXPECT_EQ(m.index(1, 2).data().toString(), "OUT");
    EXPECT_EQ(m.index(2, 0).data().toString(), "06/01/2023");
    auto* view = w->findChild<QTableView*>("igTimeInOut");
    EXPECT_TRUE(view->isColumnHidden(4));
    EXPECT_EQ(view->columnWidth(0), 100);

    {
        engine::CalendarScope buddhist(engine::Calendar::Buddhist);
        showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 6));
        EXPECT_EQ(m.index(0, 0).data().toString(), "05/01/2566");
    }

    // One terminal; a terminal without punches gives an empty grid.
    auto* combo = w->findChild<QComboBox*>("cmbComSelect");
    EXPECT_TRUE(combo->isHidden());
    // The terminal box appears only once opComSelect is chosen.
    QTest::mouseClick(w->findChild<QRadioButton*>("opComSelect"), Qt::LeftButton);
    EXPECT_FALSE(combo->isHidden());
    EXPECT_EQ(combo->count(), 2);
    // Setting the edit text is enough to filter. Terminal 2 holds only E001's 17:02:00 punch, and
    // terminal 9 holds none.
    combo->setEditText("2");
    showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 6));
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.index(0, 1).data().toString(), "17:02:00");
    combo->setEditText("9");
    showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 6));
    EXPECT_EQ(m.rowCount(), 0);

    // A range that ends before it begins shows nothing; without the condition box only
    // a notice.
    QTest::mouseClick(w->findChild<QRadioButton*>("opComAll"), Qt::LeftButton);
    showRange(*w, QDate(2023, 1, 6), QDate(2023, 1, 5));
    EXPECT_EQ(m.rowCount(), 0);
    showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 5));
    EXPECT_EQ(m.rowCount(), 2);
    // Ticking chkPos disables opRawData. With no condition chosen, the next load only shows the
    // notice, and the grid keeps the two rows of the last load.
    QTest::mouseClick(w->findChild<QCheckBox*>("chkPos"), Qt::LeftButton);
    EXPECT_FALSE(w->findChild<QRadioButton*>("opRawData")->isEnabled());
    showRange(*w, QDate(2023, 1, 6), QDate(2023, 1, 6));
    EXPECT_EQ(prompt.last().text, "กรุณาเลือกเงื่อนไข");
    EXPECT_EQ(m.rowCount(), 2);
}

TEST_P(DravolerWindow, RawPunchStatusSaveAndDelete)
{
    auto w = open(true);
    choose(*w, "E001", 3);
    showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 6));
    RawPunchModel& m = *w->rawPunchModel();
    auto* save = w->findChild<QPushButton*>("XPButton2");
    auto* remove = w->findChild<QPushButton*>("XPButton3");

    // A bad status stops the save before anything is written.
    m.setData(m.index(0, RawPunchModel::Status), "out");
    m.setData(m.index(1, RawPunchModel::Status), "In/Out");
    // Yes is queued so that the save would go on if every status passed; only the bad one stops
    // it.
    prompt.queueAnswer(Button::Yes);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(prompt.last().title, "ผิดพลาด");
    EXPECT_EQ(prompt.last().text, "รูปแบบข้อมูลการแก้ไขไม่ถูกต้อง กรุณาตรวจสอบ");
    EXPECT_EQ(punches()[0], "1|E001|2566/01/05 08:01:00|IN");

    // No: nothing written.
    m.setData(m.index(1, RawPunchModel::Status), "in");
    m.setData(m.index(2, RawPunchModel::Status), "in");  // stored as "IN" already
    prompt.queueAnswer(Button::No);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(punches()[0], "1|E001|2566/01/05 08:01:00|IN");

    prompt.queueAnswer(Button::Yes);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(prompt.last().text, "บันทึกเสร็จเรียบร้อย !!!");
    // Row 0 typed out is stored as OUT and row 1 as IN, so typed statuses are stored in upper
    // case.
    EXPECT_EQ(punches().mid(0, 3), (QStringList{"1|E001|2566/01/05 08:01:00|OUT", "2|E001|2566/01/05 17:02:00|IN",
                                                "1|E001|2566/01/06 08:00:00|IN"}));
    // The grid shows what is stored, also where the typed text was stored already.
    EXPECT_EQ(m.index(0, 2).data().toString(), "OUT");
    EXPECT_EQ(m.index(1, 2).data().toString(), "IN");
    EXPECT_EQ(m.index(2, 2).data().toString(), "IN");

    // Delete with nothing ticked says so.
    prompt.queueAnswer(Button::Yes);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(prompt.last().text, "ไม่มีข้อมูลเวลาที่ถูกเลือก จึงไม่ได้ลบข้อมูลใด");
    EXPECT_EQ(punches().size(), 4);

    // The delete reads the Mark column's check state. Row 2 is E001's 06 January punch.
    m.setData(m.index(2, RawPunchModel::Mark), Qt::Checked, Qt::CheckStateRole);
    prompt.queueAnswer(Button::Yes);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(prompt.last().text, "ลบเวลาเสร็จเรียบร้อย !!!");
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_FALSE(punches().contains("1|E001|2566/01/06 08:00:00|IN"));

    // A punch removed meanwhile: the delete says so and removes nothing.
    m.setData(m.index(0, RawPunchModel::Mark), Qt::Checked, Qt::CheckStateRole);
    m.setData(m.index(1, RawPunchModel::Mark), Qt::Checked, Qt::CheckStateRole);
    // The failure message names the missing punch as the grid shows it, 05/01/2023 17:02:00, not
    // in the stored Buddhist form.
    conn().exec("DELETE FROM tblTransaction WHERE StampDateTime = '2566/01/05 17:02:00'");
    prompt.queueAnswer(Button::Yes);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(prompt.last().title, "ผิดพลาด");
    EXPECT_TRUE(prompt.last().text.startsWith("ลบเวลาไม่สำเร็จ")) << prompt.last().text.toStdString();
    EXPECT_TRUE(prompt.last().text.contains("05/01/2023 17:02:00")) << prompt.last().text.toStdString();
    EXPECT_TRUE(punches().contains("1|E001|2566/01/05 08:01:00|OUT"));
    // The grid is not reloaded after the failed delete, so it still lists the punch that vanished.
    EXPECT_EQ(m.rowCount(), 2);
}

TEST_P(DravolerWindow, OtherProgramsStartFromTheirNames)
{
    auto w = open(true);
    QTest::mouseClick(w->findChild<QToolButton*>("XPButton4"), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QToolButton*>("btnexport"), Qt::LeftButton);
    w->findChild<QAction*>("mnuexport")->trigger();
    // The export button and its menu action start the same program, so its name appears twice.
    EXPECT_EQ(started, (QStringList{"Drubex.exe", "ExportQIV.exe", "ExportQIV.exe"}));
    EXPECT_TRUE(prompt.requests().isEmpty());

    // A missing terminal tool is told; a missing export program is passed over.
    programsStart = false;
    QTest::mouseClick(w->findChild<QToolButton*>("XPButton4"), Qt::LeftButton);
    // Only the terminal tool's failure adds a prompt; the export's failure adds none, so the count
    // stays at 1.
    EXPECT_EQ(prompt.requests().size(), 1);
    QTest::mouseClick(w->findChild<QToolButton*>("btnexport"), Qt::LeftButton);
    EXPECT_EQ(prompt.requests().size(), 1);

    QTest::mouseClick(w->findChild<QToolButton*>("btnSetting"), Qt::LeftButton);
    w->findChild<QAction*>("mnusetting")->trigger();
    // btnSetting and mnusetting each open the time windows once.
    EXPECT_EQ(timeWindowsShown, 2);
}

TEST_P(DravolerWindow, ClientUpdateRunsOnceAndItsWindowEndsByItself)
{
    auto w = open(false);
    bool progressShown = false;
    // onModal catches the modal dialog as it opens; its object name is compared exactly as
    // written.
    test::onModal<QDialog>([&](QDialog* d) { progressShown = d->objectName() == "objClientPorgressBar"; });
    w->findChild<QAction*>("mnuUpdate")->trigger();  // returns when the progress window has closed
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(started, QStringList{"VERidoduv.exe"});
    // chkupdate reports that the update has run, so the second trigger starts nothing, for a
    // read-only user as well.
    EXPECT_TRUE(w->chkupdate());
    w->findChild<QAction*>("mnuUpdate")->trigger();
    EXPECT_EQ(started, QStringList{"VERidoduv.exe"});
}

TEST_P(DravolerWindow, FirstActivationTypesOneSpaceIntoThisWindowOnly)
{
    // Opened hidden so that the show and activation below are the window's first.
    auto w = open(true, {}, false);
    auto* text = w->findChild<QLineEdit*>("Text2");
    text->setFocus();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // The short wait lets events sent on activation arrive before the text is read.
    QTest::qWait(50);
    EXPECT_EQ(text->text(), " ");

    // Another window comes and goes: nothing more is typed.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::qWait(50);
    EXPECT_EQ(text->text(), " ");
}

TEST_P(DravolerWindow, UnsavedGridEditsAreSavedDiscardedOrKeptBeforeTheyWouldBeLost)
{
    enum class Action { SwitchEmployee, ShowAgain, Exit };
    struct Case {
        const char* what;
        Action action;
        Button answer;
    };
    // Every action paired with every answer. Each case checks both the stored value and what the
    // window shows afterwards.
    const Case cases[] = {
        {"switch, save", Action::SwitchEmployee, Button::Yes},
        {"switch, discard", Action::SwitchEmployee, Button::No},
        {"switch, stay", Action::SwitchEmployee, Button::Cancel},
        {"show again, save", Action::ShowAgain, Button::Yes},
        {"show again, discard", Action::ShowAgain, Button::No},
        {"show again, stay", Action::ShowAgain, Button::Cancel},
        {"exit, save", Action::Exit, Button::Yes},
        {"exit, discard", Action::Exit, Button::No},
        {"exit, stay", Action::Exit, Button::Cancel},
    };
    // The captions of the buttons of the programs' message boxes, with the toolkit's texts
    // in Thai as the programs install them.
    QHash<int, QString> captions;
    {
        // A translator installed only while the box is built, so the captions are the Thai ones
        // the programs show. The question text must end with these three captions.
        shared::QtThaiTranslator thai;
        QApplication::installTranslator(&thai);
        QMessageBox box;
        for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            captions.insert(b, box.addButton(b)->text());
        QApplication::removeTranslator(&thai);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // wDravole is emptied on each pass so that a save in one case cannot reach the next case's
        // expected empty value.
        conn().exec("DELETE FROM wDravole");
        auto w = open(true);
        DayRecordModel& grid = *w->findChild<DayRecordView*>()->model();
        choose(*w, "E001", 3);
        showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 5));
        ASSERT_EQ(grid.rowCountOf(), 1);
        // 8.05 is typed with a dot; a save stores it as 08:05, as the expected values show.
        ASSERT_TRUE(grid.commitEdit(0, "info6", "8.05"));
        // Prompts from loading are cleared so that requests().first() below is the question about
        // the unsaved edit.
        prompt.clear();

        prompt.queueAnswer(c.answer);
        prompt.queueAnswer(Button::Ok);  // the save's result
        bool closed = false;
        switch (c.action) {
        case Action::SwitchEmployee: choose(*w, "E002", 3); break;
        case Action::ShowAgain: QTest::mouseClick(w->findChild<QPushButton*>("cmdRecordTime"), Qt::LeftButton); break;
        // close() is called directly, so its return value tells whether the close was accepted.
        case Action::Exit: closed = w->close(); break;
        }
        ASSERT_GE(prompt.requests().size(), 1);
        const platform::PromptRequest asked = prompt.requests().first();
        EXPECT_EQ(asked.title, "ยืนยัน");
        EXPECT_TRUE(asked.text.startsWith("ตารางแสดงช่วงเวลามีการแก้ไขที่ยังไม่ได้บันทึก")) << asked.text.toStdString();
        EXPECT_EQ(asked.buttons, Button::Yes | Button::No | Button::Cancel);
        // Each button is named by the caption the program's message box gives it.
        EXPECT_TRUE(asked.text.endsWith(QStringLiteral("\n%1: บันทึก   %2: ไม่บันทึก   %3: กลับไปแก้ไขต่อ")
                                            .arg(captions.value(QMessageBox::Yes), captions.value(QMessageBox::No),
                                                 captions.value(QMessageBox::Cancel))))
            << asked.text.toStdString();

        const QVariant saved = conn().scalar("SELECT wRecordIN1 FROM wDravole WHERE HumanID = 'E001'");
        // Only Yes writes; after No or Cancel, wRecordIN1 reads as empty in the emptied table.
        EXPECT_EQ(saved.toString(), c.answer == Button::Yes ? "08:05" : "");
        const bool stayed = c.answer == Button::Cancel;
        switch (c.action) {
        case Action::SwitchEmployee:
            EXPECT_EQ(w->nid(), stayed ? "E001" : "E002");
            EXPECT_EQ(w->findChild<QTreeView*>("tvwColumns")->currentIndex().siblingAtColumn(1).data().toString(),
                      stayed ? "E001" : "E002");
            // Switching empties the day grid for E002, who has no stored days here; staying keeps
            // E001's one row.
            EXPECT_EQ(grid.rowCountOf(), stayed ? 1 : 0);
            break;
        case Action::ShowAgain:
            ASSERT_EQ(grid.rowCountOf(), 1);
            // Shown again after a save: the stored row; after a discard: the row as before.
            EXPECT_EQ(grid.value(0, "info6"), c.answer == Button::No ? "" : "08:05");
            // Only Cancel leaves the grid marked modified; save and discard both reload it.
            EXPECT_EQ(grid.modified(), stayed);
            break;
        case Action::Exit:
            // Staying makes close() return false and keeps the window visible.
            EXPECT_EQ(closed, !stayed);
            EXPECT_EQ(w->isVisible(), stayed);
            break;
        }
        if (stayed) {
            EXPECT_EQ(grid.value(0, "info6"), "08:05");
        }
    }

    // Nothing changed, or a read-only user who can save nothing: no question.
    prompt.clear();
    // A writable window with no edit, and a read-only window with an edit it cannot save. Neither
    // switching employees nor closing may ask anything.
    for (bool readWrite : {true, false}) {
        auto w = open(readWrite);
        choose(*w, "E001", 3);
        showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 5));
        if (!readWrite) {
            w->findChild<DayRecordView*>()->model()->commitEdit(0, "info6", "09:00");
        }
        choose(*w, "E002", 3);
        EXPECT_TRUE(w->close());
    }
    EXPECT_TRUE(prompt.requests().isEmpty());
}

TEST_P(DravolerWindow, DatePickersFollowTheCalendar)
{
    for (auto calendar : {engine::Calendar::Christian, engine::Calendar::Buddhist}) {
        const bool buddhist = calendar == engine::Calendar::Buddhist;
        SCOPED_TRACE(buddhist ? "Buddhist" : "Christian");
        engine::CalendarScope scope(calendar);
        auto w = open(true);
        auto* begin = w->findChild<QDateEdit*>("dtpBegin");
        auto* end = w->findChild<QDateEdit*>("dtpEnd");
        // The begin date is the same day in both calendars; only its shown text changes with the
        // era.
        EXPECT_EQ(begin->date(), QDate(2023, 1, 5));
        EXPECT_EQ(begin->findChild<QLineEdit*>()->text(), buddhist ? "05/01/2566" : "05/01/2023");

        // Typed in the calendar's era, the range shows the stored punches of those days.
        choose(*w, "E001", 3);
        end->setFocus();
        // Typing from the day section fills day, month and year in turn, with the year in the
        // calendar's own era.
        end->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(end, buddhist ? "06012566" : "06012023");
        QTest::keyClick(end, Qt::Key_Return);
        EXPECT_EQ(end->date(), QDate(2023, 1, 6));
        // lbDateTotal follows the typed end date before any click, counting the two days 05 and 06
        // January.
        EXPECT_EQ(w->findChild<QLabel*>("lbDateTotal")->text(), "2");
        QTest::mouseClick(w->findChild<QPushButton*>("cmdRecordTime"), Qt::LeftButton);
        EXPECT_EQ(w->rawPunchModel()->rowCount(), 3);
        EXPECT_EQ(w->rawPunchModel()->index(2, RawPunchModel::Date).data().toString(),
                  buddhist ? "06/01/2566" : "06/01/2023");

        // They go no further than the days the day keys hold.
        test::expectDayKeyRange(begin, buddhist);
        test::expectDayKeyRange(end, buddhist);
    }
}

TEST_P(DravolerWindow, TreePaneWidthIsKeptBetweenRuns)
{
    auto w = open(true);
    auto* splitter = w->findChild<QSplitter*>("splTree");
    ASSERT_NE(splitter, nullptr);
    // The tree must sit in the splitter's first pane, since sizes()[0] is read as the tree's
    // width.
    EXPECT_EQ(splitter->widget(0)->findChild<QTreeView*>("tvwColumns") != nullptr, true);
    const QList<int> before = splitter->sizes();
    // Moving 90 pixels from the second pane to the first keeps the total. setSizes alone does not
    // emit splitterMoved, because Qt emits it only for handle moves.
    splitter->setSizes({before[0] + 90, before[1] - 90});
    emit splitter->splitterMoved(before[0] + 90, 1);  // as a drag of the handle says it
    // The first window is destroyed before the second opens, so the second window's width can only
    // come from what was stored.
    w.reset();

    auto again = open(true);
    EXPECT_EQ(again->findChild<QSplitter*>("splTree")->sizes().value(0), before[0] + 90);
}

TEST_P(DravolerWindow, ImportDialogOpensCentredOnTheWindow)
{
    auto w = open(true);
    w->setGeometry(40, 60, 1000, 700);
    QCoreApplication::processEvents();
    QPoint centre, windowCentre = w->frameGeometry().center();
    test::onModal<QDialog>([&](QDialog* d) {
        centre = d->frameGeometry().center();
        d->reject();
    });
    w->findChild<QAction*>("mnuinput")->trigger();
    // A Manhattan distance of 40 allows for the window frame and for rounding.
    EXPECT_LE((centre - windowCentre).manhattanLength(), 40)
        << centre.x() << "," << centre.y() << " vs " << windowCentre.x() << "," << windowCentre.y();
}

// ---- the day-record save in two windows at once, the tree after Cancel, the end

TEST_P(DravolerWindow, TwoWindowsNeverWriteOverEachOthersSavedDays)
{
    // The Buddhist calendar holds for the whole test, so stored keys such as 2566/01/05 and the
    // messages carry the Buddhist year.
    engine::CalendarScope buddhist{engine::Calendar::Buddhist};
    const QStringList times{"08:01", "12:05", "12:57", "17:07"};
    // Days 5, 6 and 9 are stored with the same four times. Their total is
    // (12:05−08:01)+(17:07−12:57) = 4:04+4:10 = 08:14.
    for (int day : {5, 6, 9})
        test::storedDay(conn(), "wDravole", "E001", QString("2566/01/%1").arg(day, 2, 10, QChar('0')), "ปกติ", times,
                        "1", "08:14", "00:00", day);
    // As a save leaves them: a save that writes what is stored changes nothing.
    conn().exec("UPDATE wDravole SET wDateStatus = ?", {test::kWork});
    // A second connection makes window B a separate client of the same database.
    std::unique_ptr<db::Connection> second = testDb().openAnother();
    auto a = open(true);
    auto b = open(true, {}, true, second.get());
    auto showProcessed = [&](Dravoler& w) {
        choose(w, "E001", 3);
        w.findChild<QRadioButton*>("opAllProcess")->setChecked(true);
        showRange(w, QDate(2023, 1, 5), QDate(2023, 1, 9));
    };
    showProcessed(*a);
    showProcessed(*b);
    DayRecordModel& gridA = *a->findChild<DayRecordView*>()->model();
    DayRecordModel& gridB = *b->findChild<DayRecordView*>()->model();
    // Five rows for 05 to 09 January: the three stored days plus 07 and 08, which have no stored
    // rows.
    ASSERT_EQ(gridA.rowCountOf(), 5);
    ASSERT_EQ(gridB.value(4, "info7"), "12:05");
    auto saveIn = [&](Dravoler& w) {
        prompt.clear();
        QTest::mouseClick(w.findChild<QWidget*>("imgSave1"), Qt::LeftButton);
        return prompt.last();
    };
    auto stored = [&](const QString& key) {
        const auto r = conn().rows("SELECT wRecordIN1, wRecordOUT1, wTotalTime FROM wDravole WHERE HumanID = 'E001' "
                                   "AND wDate = ?",
                                   {key});
        return r.size() == 1 ? QStringList{r[0][0].toString(), r[0][1].toString(), r[0][2].toString()}.join('|')
                             : QString("%1 rows").arg(r.size());
    };

    // B corrects 05/01 IN1 and 09/01 OUT1 and saves.
    ASSERT_TRUE(gridB.commitEdit(0, "info6", "09:00"));
    // Row 4 is 09 January.
    ASSERT_TRUE(gridB.commitEdit(4, "info7", "12:30"));
    EXPECT_EQ(saveIn(*b).text, "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");

    // A, not shown again, changes 05/01 OUT1 and 06/01 OUT1 and saves: 05/01, changed by
    // B too, stays as B saved it and is named; A's change of 06/01 is written with its own
    // total; the days B wrote and A did not edit (09/01, and the weekend B stored as new
    // rows) are left as B wrote them.
    ASSERT_TRUE(gridA.commitEdit(0, "info7", "13:00"));
    ASSERT_TRUE(gridA.commitEdit(1, "info7", "12:10"));
    const platform::PromptRequest told = saveIn(*a);
    EXPECT_EQ(told.title, "คำเตือน");
    EXPECT_TRUE(told.text.contains("05/01/2566")) << told.text.toStdString();
    for (const char* notNamed : {"06/01/2566", "07/01/2566", "08/01/2566", "09/01/2566"})
        EXPECT_FALSE(told.text.contains(notNamed)) << told.text.toStdString();
    // The count of three matches the days B wrote that A left unedited: 07/01, 08/01 and 09/01.
    EXPECT_TRUE(told.text.contains("วันที่ไม่ได้แก้ไข 3 วัน")) << told.text.toStdString();
    // 05/01 keeps B's save: IN1 09:00 gives (12:05−09:00)+4:10 = 3:05+4:10 = 07:15.
    EXPECT_EQ(stored("2566/01/05"), "09:00|12:05|07:15");
    // B's 09/01 OUT1 12:30 gives (12:30−08:01)+4:10 = 4:29+4:10 = 08:39, not overwritten by A.
    EXPECT_EQ(stored("2566/01/09"), "08:01|12:30|08:39");
    // A's 06/01 OUT1 12:10 gives 4:09+4:10 = 08:19.
    EXPECT_EQ(stored("2566/01/06"), "08:01|12:10|08:19");
    EXPECT_EQ(gridA.value(0, "info7"), "13:00");  // kept for the supervisor to redo

    // A shows the records again (dropping its unsaved edit) and redoes the change.
    prompt.clear();
    prompt.queueAnswer(Button::No);
    QTest::mouseClick(a->findChild<QPushButton*>("cmdRecordTime"), Qt::LeftButton);
    // No discards A's edit, and the reload brings B's 09:00 into row 0.
    ASSERT_EQ(gridA.value(0, "info6"), "09:00");
    ASSERT_TRUE(gridA.commitEdit(0, "info7", "13:00"));
    EXPECT_EQ(saveIn(*a).text, "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
    // With B's IN1 kept, (13:00−09:00)+4:10 = 08:10.
    EXPECT_EQ(stored("2566/01/05"), "09:00|13:00|08:10");
    EXPECT_EQ(stored("2566/01/09"), "08:01|12:30|08:39");

    // B's grid is now behind A's saves: its next save writes none of A's days back.
    ASSERT_TRUE(gridB.commitEdit(4, "info6", "07:55"));
    // A warning again, because B's grid holds days that A changed after B loaded them.
    EXPECT_EQ(saveIn(*b).title, "คำเตือน");
    EXPECT_EQ(stored("2566/01/05"), "09:00|13:00|08:10");
    EXPECT_EQ(stored("2566/01/06"), "08:01|12:10|08:19");
    // B's IN1 07:55 on 09/01 gives (12:30−07:55)+4:10 = 4:35+4:10 = 08:45. 05/01 and 06/01 keep
    // A's saves.
    EXPECT_EQ(stored("2566/01/09"), "07:55|12:30|08:45");
}

// A day stored twice shows one of its rows in the window; each save through the window
// writes that row and leaves the other as stored.
TEST_P(DravolerWindow, ADayStoredTwiceIsSavedIntoTheRowTheWindowShows)
{
    for (const char* in : {"08:01", "09:30"})
        test::storedDay(conn(), "wDravole", "E001", "2566/01/05", "ปกติ", {in, "12:05", "12:57", "17:07"}, "1",
                        "08:14", "00:00", 5);
    auto w = open(true);
    choose(*w, "E001", 3);
    w->findChild<QRadioButton*>("opAllProcess")->setChecked(true);
    showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 5));
    DayRecordModel& grid = *w->findChild<DayRecordView*>()->model();
    ASSERT_EQ(grid.rowCountOf(), 1);
    const QString shownIn = grid.value(0, "info6");
    // The test does not fix which of the two rows is shown; it reads the shown one and expects the
    // other to stay as stored.
    const QString otherIn = shownIn == "08:01" ? "09:30" : "08:01";
    const auto stored = [&] {
        QStringList out;
        for (const auto& r : conn().rows("SELECT wRecordIN1, wRecordOUT1 FROM wDravole WHERE HumanID = 'E001'"))
            out << r[0].toString() + "|" + r[1].toString();
        out.sort();
        return out;
    };
    // Two saves in a row, so the second save must find the same row after the first one changed
    // it.
    for (const char* out : {"12:30", "12:45"}) {
        SCOPED_TRACE(out);
        ASSERT_TRUE(grid.commitEdit(0, "info7", out));
        prompt.clear();
        QTest::mouseClick(w->findChild<QWidget*>("imgSave1"), Qt::LeftButton);
        EXPECT_EQ(prompt.last().text, "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
        QStringList expected{shownIn + "|" + out, otherIn + "|12:05"};
        expected.sort();
        EXPECT_EQ(stored(), expected);
    }
}

// A day that shows a text as long as the database keeps (longer than its column on an
// SQLite file) is saved through the window like any other: on raw days its own and the
// next day's edits, on processed days the totals of a summary; the text stays as it was.
TEST_P(DravolerWindow, ALongerTextADayShowsIsSavedBackWithTheDaysEdits)
{
    // On SQLite 300 characters go past the column's declared length, which SQLite does not
    // enforce; other backends get 255.
    const QString longStatus(GetParam() == test::Backend::SQLite ? 300 : 255, QChar(u'ข'));
    // The days are stored in wDravoleEmp, and the saves are read back from wDravole.
    test::storedDay(conn(), "wDravoleEmp", "E001", "2566/01/05", longStatus, {"08:00:00", "12:00:00"}, "", "", "", 1);
    test::storedDay(conn(), "wDravoleEmp", "E001", "2566/01/06", "", {"08:00:00", "12:00:00"}, "", "", "", 2);
    auto w = open(true);
    choose(*w, "E001", 3);
    showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 6));
    DayRecordModel& grid = *w->findChild<DayRecordView*>()->model();
    ASSERT_EQ(grid.rowCountOf(), 2);
    ASSERT_EQ(grid.value(0, "info5"), longStatus);
    auto* view = w->findChild<QTableView*>("igEditRecordTime");
    // Edits go through the view's own editor with keystrokes, so 1230 is parsed as a user's typing
    // would be and becomes 12:30.
    const auto type = [&](int row, const QString& key, const QString& keys) {
        const QModelIndex at = grid.index(row, grid.columnOf(key));
        view->setCurrentIndex(at);
        view->edit(at);
        QLineEdit* editor = nullptr;  // the open one: a closed editor goes later
        for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    const auto save = [&] {
        prompt.clear();
        QTest::mouseClick(w->findChild<QWidget*>("imgSave1"), Qt::LeftButton);
        // Any number of messages other than one is returned as text, so the comparison shows it.
        return prompt.requests().size() == 1 ? prompt.last().text : QString("%1 messages").arg(prompt.requests().size());
    };
    const auto stored = [&](const QString& key) {
        const auto r = conn().rows("SELECT wWorkStatus, wRecordOUT1, wTotalTime FROM wDravole WHERE HumanID = 'E001' "
                                   "AND wDate = ?",
                                   {key});
        if (r.size() != 1)
            return QString("%1 rows").arg(r.size()).toStdString();
        const QString status = r[0][0].toString() == longStatus ? QString("(the long status)") : r[0][0].toString();
        return QStringList{status, r[0][1].toString(), r[0][2].toString()}.join('|').toStdString();
    };

    // Raw days: OUT1 of the long day and of the next one.
    type(0, "info7", "1230");
    type(1, "info7", "1240");
    EXPECT_EQ(save(), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
    // 08:00 to 12:30 gives 04:30, and 08:00 to 12:40 gives 04:40. The second day was stored with
    // an empty status and comes back with a status filled in.
    EXPECT_EQ(stored("2566/01/05"), "(the long status)|12:30|04:30");
    EXPECT_EQ(stored("2566/01/06"), "ปกติ|12:40|04:40");

    // Processed days: the long day's total as another program left it, then สรุปเวลา.
    conn().exec("UPDATE wDravole SET wTotalTime = '99:00' WHERE wDate = '2566/01/05'");
    ASSERT_TRUE(w->findChild<QRadioButton*>("opAllProcess")->isChecked());
    QTest::mouseClick(w->findChild<QPushButton*>("cmdRecordTime"), Qt::LeftButton);
    ASSERT_EQ(grid.value(0, "info18"), "99:00");
    QTest::mouseClick(w->findChild<QWidget*>("imgEdit1"), Qt::LeftButton);
    ASSERT_EQ(grid.value(0, "info18"), "04:30");
    EXPECT_EQ(save(), "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(stored("2566/01/05"), "(the long status)|12:30|04:30");
    EXPECT_EQ(stored("2566/01/06"), "ปกติ|12:40|04:40");
}

TEST_P(DravolerWindow, CancelKeepsTheTreeOnTheEmployeeOnScreen)
{
    auto w = open(true);
    auto* tree = w->findChild<QTreeView*>("tvwColumns");
    tree->expandAll();
    choose(*w, "E001", 3);
    showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 5));
    DayRecordModel& grid = *w->findChild<DayRecordView*>()->model();
    ASSERT_TRUE(grid.commitEdit(0, "info6", "8.05"));

    const QModelIndex other = nodeOf(*w->treeModel(), "E002", 3);
    tree->scrollTo(other);
    prompt.clear();
    prompt.queueAnswer(Button::Cancel);
    // The click goes through the viewport at the node's centre, the same path a user's click
    // takes, and that is the change Cancel must undo.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(other).center());
    QApplication::processEvents();

    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(w->nid(), "E001");
    EXPECT_EQ(tree->currentIndex().siblingAtColumn(1).data().toString(), "E001");
    const QModelIndexList selected = tree->selectionModel()->selectedRows();
    // Exactly one selected row, E001's, so the click on E002 left no second highlight.
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].siblingAtColumn(1).data().toString(), "E001");
    // The unsaved edit stays in the grid in its stored form.
    EXPECT_EQ(grid.value(0, "info6"), "08:05");
}

// A load of the chosen employee that fails (here a table it reads is away, as when the
// server is down) changes nothing of the window: the tree goes back to the employee the
// panel and the grids show, so that "แสดงข้อมูลเวลา" shows that one, and a click on
// the employee that failed loads it once the database answers again.
TEST_P(DravolerWindow, AFailedLoadLeavesTheTreeOnTheEmployeeShown)
{
    auto w = open(true);
    auto* tree = w->findChild<QTreeView*>("tvwColumns");
    tree->expandAll();
    const auto click = [&](const QString& code) {
        const QModelIndex node = nodeOf(*w->treeModel(), code, 3);
        tree->scrollTo(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(node).center());
        QApplication::processEvents();
    };
    // The current index comes first, then each selected row, so {E001, E001} means the current
    // index and the single selection agree.
    const auto highlighted = [&] {
        QStringList out{tree->currentIndex().siblingAtColumn(1).data().toString()};
        for (const QModelIndex& row : tree->selectionModel()->selectedRows())
            out << row.siblingAtColumn(1).data().toString();
        return out;
    };
    click("E001");
    showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 6));
    ASSERT_EQ(w->rawPunchModel()->rowCount(), 3);

    // With the table renamed, loading E004 fails with a database error.
    conn().exec("ALTER TABLE tbl_Userimage RENAME TO tbl_Userimage_away");
    prompt.clear();
    click("E004");
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(prompt.last().title, "ผิดพลาด");
    EXPECT_EQ(w->nid(), "E001");
    EXPECT_EQ(labels(*w)[0], "รหัสพนักงาน :E001");
    EXPECT_EQ(highlighted(), (QStringList{"E001", "E001"}));
    EXPECT_EQ(w->rawPunchModel()->rowCount(), 3);  // the grid keeps E001's punches
    showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 5));
    EXPECT_EQ(w->rawPunchModel()->rowCount(), 2);  // E001's, not E004's one punch

    conn().exec("ALTER TABLE tbl_Userimage_away RENAME TO tbl_Userimage");
    click("E004");
    // Still only the one earlier error: the successful load asks nothing.
    EXPECT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(w->nid(), "E004");
    EXPECT_EQ(labels(*w)[0], "รหัสพนักงาน :E004");
    EXPECT_EQ(highlighted(), (QStringList{"E004", "E004"}));
    showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 5));
    EXPECT_EQ(w->rawPunchModel()->rowCount(), 1);
}

TEST_P(DravolerWindow, ClosingTheWindowClosesTheReportWindowsToo)
{
    for (bool unsaved : {true, false}) {
        SCOPED_TRACE(unsaved ? "unsaved edits, Cancel" : "nothing unsaved");
        auto w = open(true);
        // Two plain main windows stand for the report windows. Closing the records window must
        // close them, and Cancel must keep them open.
        QMainWindow reports, viewer;
        reports.show();
        viewer.show();
        // closed is expected only when the close goes through.
        QSignalSpy closed(w.get(), &Dravoler::closed);
        choose(*w, "E001", 3);
        showRange(*w, QDate(2023, 1, 5), QDate(2023, 1, 5));
        if (unsaved) {
            ASSERT_TRUE(w->findChild<DayRecordView*>()->model()->commitEdit(0, "info6", "8.05"));
            prompt.queueAnswer(Button::Cancel);
        }
        QTest::mouseClick(w->findChild<QToolButton*>("btnExit"), Qt::LeftButton);
        EXPECT_EQ(w->isVisible(), unsaved);
        EXPECT_EQ(reports.isVisible(), unsaved);
        EXPECT_EQ(viewer.isVisible(), unsaved);
        EXPECT_EQ(closed.size(), unsaved ? 0 : 1);
    }
}
