// The employee window's records, the department window and the holiday window offscreen.

#include "enrol/EmployeeRecords.h"
#include "enrol/EnrollEmp.h"
#include "enrol/FingerPanel.h"
#include "enrol/FingerStore.h"
#include "enrol/TemplateStore.h"
#include "enrol/WeekSchedule.h"
#include "enrol/frmChangeDepPos.h"
#include "enrol/objEmpDep.h"
#include "enrol/objHoliday.h"
#include "engine/Calendar.h"
#include "engine/DayKeys.h"
#include "engine/MultiPeriod.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/ScriptedFileChooser.h"
#include "platform/ScriptedPrompt.h"
#include "platform/SimulatedScanner.h"
#include "records/EmployeeTree.h"
#include "shared/db/ColumnWidths.h"
#include "tests/enrol/StoredWeek.h"
#include "tests/shared/TypedText.h"
#include "tests/shared/UiTestUtil.h"
#include "tests/support/RowLockHolder.h"
#include "tests/support/ShownSaveWait.h"
#include "tests/support/SqliteFileHolder.h"
#include "tests/support/StoredForms.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QFileInfo>
#include <QListWidget>
#include <QTreeWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>

using namespace att::enrol;
using namespace att::platform;
using att::test::whenModal;

namespace {

class RecordsWindow : public att::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ensureFingerTable(conn());
        conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('101', 'ช่าง', 'ผลิต')");
        conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('102', 'ธุรการ', 'สำนักงาน')");
        conn().exec("INSERT INTO Employee (HumanID, InidialTH, Name, PosID, WorkStatus) VALUES ('007', 'นาย', 'สมชาย', '101', '2')");
    }
    void TearDown() override
    {
        window_.reset();
        DbTest::TearDown();
    }
    EnrollEmp& open(bool readWrite = true)
    {
        store_.load(conn());
        att::records::UserScope scope;
        scope.readWrite = readWrite;
        window_ = std::make_unique<EnrollEmp>(conn(), store_, scanner_, scope);
        window_->show();
        return *window_;
    }
    template <typename T>
    T* find(const char* name) const
    {
        T* w = window_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Selects the tree node whose first column reads `text`.
    void select(const QString& text)
    {
        auto* tree = find<QTreeView>("TreeView1");
        auto* model = qobject_cast<QStandardItemModel*>(tree->model());
        const auto found = model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchRecursive | Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        tree->setCurrentIndex(found.front());
    }
    // On the work-time tab: chooses the department and position, makes Monday a working
    // day of 8:00-17:00 and copies it to the whole week (not saved yet).
    void fillWeek(const QString& department, const QString& position)
    {
        auto choose = [](QComboBox* c, const QString& text) {
            c->setCurrentIndex(c->findText(text));
            ASSERT_GE(c->currentIndex(), 0) << text.toStdString();
            emit c->activated(c->currentIndex());
        };
        choose(find<QComboBox>("cmbDepartment2"), department);
        choose(find<QComboBox>("cmbPosition2"), position);
        auto* grid = find<QTableWidget>("lvTime");
        ASSERT_EQ(grid->rowCount(), 7);
        qobject_cast<QComboBox*>(grid->cellWidget(0, 1))->setCurrentText("ทำงาน");
        grid->item(0, 4)->setText("8:00");
        grid->item(0, 5)->setText("17:00");
        QTest::mouseClick(find<QPushButton>("cmdCopy"), Qt::LeftButton);
    }
    bool treeHas(const QString& text)
    {
        auto* model = qobject_cast<QStandardItemModel*>(find<QTreeView>("TreeView1")->model());
        return !model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchRecursive | Qt::MatchExactly).isEmpty();
    }

    ScriptedPrompt prompt_;
    PromptScope promptScope_{prompt_};
    TestClock clock_{QDateTime(QDate(2024, 6, 1), QTime(9, 30, 0))};
    ClockScope clockScope_{clock_};
    SimulatedScanner scanner_;
    TemplateStore store_;
    std::unique_ptr<EnrollEmp> window_;
};
ATT_INSTANTIATE_DB_TEST(RecordsWindow);

}  // namespace

TEST_P(RecordsWindow, NewFillSaveReloadAndDelete)
{
    EnrollEmp& w = open();
    EXPECT_FALSE(find<QPushButton>("btnsave")->isEnabled());
    QTest::mouseClick(find<QPushButton>("xbtnNEW"), Qt::LeftButton);
    EXPECT_EQ(find<QLineEdit>("txtHumanID")->text(), "008");
    EXPECT_TRUE(find<QRadioButton>("Option1")->isChecked());
    find<QLineEdit>("txtName")->setText("สมศรี");
    find<QComboBox>("cmbDepartment")->setCurrentText("สำนักงาน");
    find<QComboBox>("cmbPosition")->setCurrentText("ธุรการ");
    QTest::keyClicks(find<QLineEdit>("txtValueTime"), "0830");
    QTest::keyClicks(find<QLineEdit>("txtSalary"), "12000");
    find<QComboBox>("cmbTypeWork")->setCurrentIndex(1);

    prompt_.queueAnswer(Button::No);
    EXPECT_FALSE(w.SaveEmployee());
    EXPECT_EQ(prompt_.last().text, "ต้องการบันทึกข้อมูลพนักงานใช่หรือไม่");
    prompt_.queueAnswer(Button::Yes);
    ASSERT_TRUE(w.SaveEmployee()) << prompt_.last().text.toStdString();
    EXPECT_TRUE(find<QLineEdit>("txtHumanID")->text().isEmpty());
    EXPECT_FALSE(find<QPushButton>("btnsave")->isEnabled());
    EXPECT_TRUE(treeHas("สมศรี"));
    EXPECT_EQ(conn().scalar("SELECT ValueTime FROM Salary WHERE HumanID = '008'").toString(), "08:30");
    EXPECT_EQ(conn().scalar("SELECT Type_Work FROM Salary WHERE HumanID = '008'").toString(), "2");
    EXPECT_EQ(conn().scalar("SELECT PosID FROM Employee WHERE HumanID = '008'").toString(), "102");
    EXPECT_FALSE(conn().scalar("SELECT Last_Update FROM Finger_Update").toString().isEmpty());

    // Reload from the tree: the form, the status and the work-time tab.
    select("สมชาย");
    EXPECT_EQ(find<QLineEdit>("txtHumanID")->text(), "007");
    EXPECT_TRUE(find<QRadioButton>("Option2")->isChecked());
    EXPECT_TRUE(find<QPushButton>("btnsave")->isEnabled());
    EXPECT_EQ(find<QComboBox>("cmbTimeWork")->currentText(), "ไม่มีข้อมูลช่วงเวลาทำงาน");
    EXPECT_EQ(find<QTableWidget>("lvTime")->rowCount(), 7);
    select("สมศรี");
    EXPECT_EQ(find<QLineEdit>("txtValueTime")->text(), "08:30");
    EXPECT_EQ(find<QComboBox>("cmbTypeWork")->currentIndex(), 1);

    // A refusal keeps the form and writes nothing.
    find<QLineEdit>("txtHumanID")->setText("7");
    prompt_.queueAnswer(Button::Yes);
    EXPECT_FALSE(w.SaveEmployee());
    EXPECT_EQ(prompt_.last().text, "รหัสพนักงานซ้ำกับข้อมูลเดิม");
    EXPECT_EQ(find<QLineEdit>("txtName")->text(), "สมศรี");

    find<QLineEdit>("txtHumanID")->setText("008");
    prompt_.queueAnswer(Button::No);
    w.DeleteEmployee();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM Employee WHERE HumanID = '008'").toInt(), 1);
    prompt_.queueAnswer(Button::Yes);
    w.DeleteEmployee();
    EXPECT_TRUE(prompt_.last().text.startsWith("ต้องการลบข้อมูลพนักงานรหัส 008 สมศรี ใช่หรือไม่"))
        << prompt_.last().text.toStdString();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM Employee WHERE HumanID = '008'").toInt(), 0);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM Salary WHERE HumanID = '008'").toInt(), 0);
    EXPECT_FALSE(treeHas("สมศรี"));
}

TEST_P(RecordsWindow, WorkTimesSaveOnTheSecondTab)
{
    EnrollEmp& w = open();
    ASSERT_NO_FATAL_FAILURE(fillWeek("ผลิต", "ช่าง"));
    EXPECT_EQ(find<QComboBox>("cmbDepartment")->currentText(), "ผลิต");
    EXPECT_TRUE(find<QRadioButton>("optAddTime")->isChecked());
    auto* grid = find<QTableWidget>("lvTime");
    EXPECT_EQ(grid->item(0, 0)->text(), "วันจันทร์");
    EXPECT_EQ(grid->item(6, 5)->text(), "17:00");
    w.SaveWorkTimes();
    EXPECT_EQ(prompt_.last().text, "บันทึกข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM wSetTimeEmp WHERE PosID = '101'").toInt(), 7);
    EXPECT_TRUE(find<QRadioButton>("optEditTime")->isChecked());
    EXPECT_EQ(find<QPushButton>("cmdSaveTime")->text(), "แก้ไข");
    // The back office sees the position's schedule as a one-period work type.
    att::records::ImportRoundTime(conn());
    EXPECT_EQ(conn().scalar("SELECT WorkID FROM nPosition WHERE PosID = '101'").toString(), "1");
}

// After a save the grid shows Monday to Sunday, so the second row a person edits is Tuesday.
TEST_P(RecordsWindow, TheWeekGridKeepsMondayToSundayAfterASave)
{
    EnrollEmp& w = open();
    ASSERT_NO_FATAL_FAILURE(fillWeek("ผลิต", "ช่าง"));
    w.SaveWorkTimes();
    ASSERT_TRUE(find<QRadioButton>("optEditTime")->isChecked());
    auto* grid = find<QTableWidget>("lvTime");
    ASSERT_EQ(grid->rowCount(), 7);
    QStringList days;
    for (int r = 0; r < grid->rowCount(); ++r)
        days << grid->item(r, 0)->text();
    EXPECT_EQ(days, scheduleWeekdays());

    // Another window changes Wednesday meanwhile: the save of Tuesday leaves it as stored.
    conn().exec("UPDATE wSetTimeEmp SET wTimeLate = '08:45:00' WHERE PosID = '101' AND wDateType = 'วันพุธ'");
    grid->item(1, 3)->setText("08:15");
    w.SaveWorkTimes();
    EXPECT_EQ(prompt_.last().text, "บันทึกการแก้ไขข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
    EXPECT_EQ(conn().scalar("SELECT wTimeLate FROM wSetTimeEmp WHERE PosID = '101' AND wDateType = 'วันอังคาร'").toString(),
              "08:15:00");
    EXPECT_EQ(conn().scalar("SELECT wTimeLate FROM wSetTimeEmp WHERE PosID = '101' AND wDateType = 'วันพุธ'").toString(),
              "08:45:00");
    EXPECT_EQ(grid->item(1, 0)->text(), "วันอังคาร");
    EXPECT_EQ(grid->item(1, 3)->text(), "08:15:00");
}

// The first save of a week through the grid: Monday's lateness time 08:15 and start time
// 07:30 land in wTimeLate and wTimeStart. Rows are found by weekday, columns by header.
TEST_P(RecordsWindow, AFirstWeekSaveKeepsTheLateAndTheStartTime)
{
    EnrollEmp& w = open();
    ASSERT_NO_FATAL_FAILURE(fillWeek("ผลิต", "ช่าง"));
    ASSERT_TRUE(find<QRadioButton>("optAddTime")->isChecked());
    auto* grid = find<QTableWidget>("lvTime");
    auto column = [&](const QString& header) {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == header)
                return c;
        ADD_FAILURE() << header.toStdString();
        return 0;
    };
    int monday = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text() == "วันจันทร์")
            monday = r;
    ASSERT_GE(monday, 0);
    grid->item(monday, column("เวลามาสาย"))->setText("08:15");
    grid->item(monday, column("เวลาเริ่มต้น"))->setText("07:30");
    w.SaveWorkTimes();
    EXPECT_EQ(prompt_.last().text, "บันทึกข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
    const auto rows = conn().rows("SELECT wTimeLate, wTimeStart, wRecordIN1, wRecordOUT1 FROM wSetTimeEmp "
                                  "WHERE PosID = '101' AND wDateType = 'วันจันทร์'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), "08:15:00");
    EXPECT_EQ(rows[0][1].toString(), "07:30:00");
    EXPECT_EQ(rows[0][2].toString(), "08:00:00");
    EXPECT_EQ(rows[0][3].toString(), "17:00:00");
}

// An employee, position and week saved here are what the back office's tree shows and
// its processing run works over.
TEST_P(RecordsWindow, TheBackOfficeTreeAndRunSeeASavedEmployee)
{
    EnrollEmp& w = open();
    ASSERT_NO_FATAL_FAILURE(fillWeek("สำนักงาน", "ธุรการ"));
    w.SaveWorkTimes();
    ASSERT_EQ(prompt_.last().text, "บันทึกข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");

    QTest::mouseClick(find<QPushButton>("xbtnNEW"), Qt::LeftButton);
    find<QLineEdit>("txtName")->setText("สมศรี");
    find<QComboBox>("cmbDepartment")->setCurrentText("สำนักงาน");
    find<QComboBox>("cmbPosition")->setCurrentText("ธุรการ");
    prompt_.queueAnswer(Button::Yes);
    ASSERT_TRUE(w.SaveEmployee()) << prompt_.last().text.toStdString();

    // The back office's tree: the employee under its department and position.
    att::records::ImportRoundTime(conn());
    att::records::UserScope scope;
    scope.readWrite = true;
    const auto tree = att::records::buildEmployeeTree(conn(), scope);
    const att::records::TreeNode* employee = nullptr;
    std::function<void(const att::records::TreeNode&, QStringList)> walk = [&](const auto& n, QStringList path) {
        path << n.text;
        if (n.level == 3 && n.col1 == "008") {
            employee = &n;
            EXPECT_EQ(path.mid(1), (QStringList{"สำนักงาน", "ธุรการ", n.text}));
        }
        for (const auto& c : n.children)
            walk(c, path);
    };
    for (const auto& root : tree)
        walk(root, {});
    ASSERT_NE(employee, nullptr);
    EXPECT_EQ(employee->col2, "สมศรี");

    // A processing run over a Monday and the Tuesday after it.
    conn().exec("INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES ('IN', '02:00', '01:00')");
    conn().exec("INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES ('OUT', '01:00', '03:00')");
    const QDate monday(2024, 6, 3);
    const QString day = att::engine::dayKeyOf(monday);
    conn().exec("INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, StampStat, Process, Upload) "
                "VALUES ('T1', '008', ?, 'IN', '0', '1'), ('T1', '008', ?, 'OUT', '0', '1')",
                {day + " 07:52:00", day + " 17:04:00"});
    const auto result = att::engine::runMultiPeriod(conn(), att::engine::Selection::all(), monday,
                                                    monday.addDays(1), att::engine::systemCalendar());
    ASSERT_TRUE(result.ok) << result.failure.toStdString();
    const auto rows = conn().rows("SELECT wDate, wDateStatus, wRecordIN1, wRecordOUT1 FROM wDravole "
                                  "WHERE HumanID = '008' ORDER BY wDate");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].toString(), day);
    EXPECT_EQ(rows[0][1].toString(), "ทำงาน");
    EXPECT_EQ(rows[0][2].toString(), "07:52");
    EXPECT_EQ(rows[0][3].toString(), "17:04");
    EXPECT_EQ(rows[1][0].toString(), att::engine::dayKeyOf(monday.addDays(1)));
    EXPECT_TRUE(rows[1][2].toString().isEmpty());
}

TEST_P(RecordsWindow, AReadOnlyLoginDisablesTheWritingControls)
{
    open(false);
    select("สมชาย");
    for (const char* name : {"btnsave", "xbtnNEW", "xbtnDel", "cmdDep", "cmdSaveTime", "btndelfinger"})
        EXPECT_FALSE(window_->findChild<QWidget*>(name)->isEnabled()) << name;
    EXPECT_FALSE(find<QComboBox>("cmbListRecord")->isEnabled());
    EXPECT_FALSE(find<QComboBox>("cmbDepartment")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("btnverifile")->isEnabled());
}

TEST_P(RecordsWindow, TheDepartmentWindowSavesAndDeletesWithItsMessages)
{
    conn().exec("DELETE FROM Employee");
    att::records::UserScope scope;
    scope.readWrite = true;
    objEmpDep dep(conn(), scope);
    dep.show();
    auto* chkDep = dep.findChild<QCheckBox*>("chkDep");
    auto* chkPos = dep.findChild<QCheckBox*>("chkPos");
    chkDep->setChecked(true);
    chkPos->setChecked(true);
    dep.findChild<QLineEdit*>("txtDepName")->setText("คลัง");
    dep.SaveDepPos();
    EXPECT_EQ(prompt_.last().text, "ยังไม่ระบุข้อมูลตำแหน่งของแผนก 'คลัง' ");
    dep.findChild<QLineEdit*>("txtPosName")->setText("พนักงานคลัง");
    dep.findChild<QLineEdit*>("txtDepRemark")->setText("a");
    dep.findChild<QLineEdit*>("txtPosRemark")->setText("b");
    dep.SaveDepPos();
    EXPECT_EQ(prompt_.last().title, "บันทึก");
    EXPECT_EQ(prompt_.last().text, "บันทึกข้อมูลเรียบร้อย");
    EXPECT_EQ(conn().scalar("SELECT PosID FROM nPosition WHERE DepartmentName = 'คลัง'").toString(), "103");
    EXPECT_EQ(conn().scalar("SELECT pComment FROM nPosition WHERE PosID = '103'").toString(), "a/voravor/b");

    dep.findChild<QRadioButton*>("optDep")->setChecked(true);
    dep.findChild<QRadioButton*>("optPos")->setChecked(true);
    dep.findChild<QComboBox*>("cmbDep")->setCurrentText("คลัง");
    dep.SetPos();
    prompt_.queueAnswer(Button::Yes);
    dep.DelDepAndPos();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM nPosition WHERE DepartmentName = 'คลัง'").toInt(), 0);

    conn().exec("INSERT INTO Employee (HumanID, Name, PosID) VALUES ('1', 'x', '101')");
    dep.findChild<QComboBox*>("cmbDep")->setCurrentText("ผลิต");
    dep.SetPos();
    prompt_.queueAnswer(Button::Yes);
    dep.DelDepAndPos();
    EXPECT_EQ(prompt_.last().title, "คำเตือน");
    EXPECT_EQ(prompt_.last().text, "ไม่สามารถลบข้อมูลตำแหน่งได้เนื่องจากมีการเชื่อมโยงกับพนักงานในฐานข้อมูล");

    prompt_.queueAnswer(Button::No);
    dep.reject();
    EXPECT_TRUE(dep.isVisible());
    prompt_.queueAnswer(Button::Yes);
    dep.reject();
    EXPECT_FALSE(dep.isVisible());
}

// A refusal of the database that quotes a Thai value (a key taken by a Thai name) is told
// as every refusal of the database is: the window's headline, the Thai reason with
// "nothing saved", the database's own text last; and nothing is saved. The site's own rule
// here: one position of a name in the whole company (on SQLite a trigger that words its
// refusal as the server does).
TEST_P(RecordsWindow, ADatabaseRefusalQuotingAThaiValueSaysInThaiThatNothingWasSaved)
{
    if (GetParam() == att::test::Backend::MariaDB)
        conn().exec("CREATE UNIQUE INDEX one_position_name ON nPosition (PositionName)");
    else
        conn().exec("CREATE TRIGGER one_position_name BEFORE INSERT ON nPosition "
                    "WHEN EXISTS (SELECT 1 FROM nPosition WHERE PositionName = NEW.PositionName) "
                    "BEGIN SELECT RAISE(ABORT, 'Duplicate entry ''ช่าง'' for key ''one_position_name'''); END");
    att::records::UserScope scope;
    scope.readWrite = true;
    objEmpDep dep(conn(), scope);
    dep.show();
    dep.findChild<QCheckBox*>("chkDep")->setChecked(true);
    dep.findChild<QCheckBox*>("chkPos")->setChecked(true);
    dep.findChild<QLineEdit*>("txtDepName")->setText("ฝ่ายขาย");
    dep.findChild<QLineEdit*>("txtPosName")->setText("ช่าง");
    prompt_.clear();
    QTest::mouseClick(dep.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().title, "ข้อผิดพลาด");
    const QStringList lines = prompt_.last().text.split('\n');
    ASSERT_EQ(lines.size(), 3) << prompt_.last().text.toStdString();
    EXPECT_EQ(lines[0], "บันทึกข้อมูลไม่สำเร็จ");
    EXPECT_EQ(lines[1], "ฐานข้อมูลแจ้งข้อผิดพลาด จึงยังไม่ได้บันทึกข้อมูลใด ๆ");
    EXPECT_TRUE(lines[2].startsWith("รายละเอียด: ") && lines[2].contains("'ช่าง'")) << lines[2].toStdString();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM nPosition WHERE DepartmentName = 'ฝ่ายขาย'").toInt(), 0);
}

TEST_P(RecordsWindow, TheHolidayDialogSavesListsAndRefusesADuplicate)
{
    att::engine::CalendarScope calendar(att::engine::Calendar::Christian);
    objHoliday holidays(conn(), true);
    holidays.show();
    auto pick = [&](const QString& text) {
        return whenModal("frmdis", [text](QWidget* d) {
            auto* desc = d->findChild<QLineEdit*>("txtDesc");
            EXPECT_EQ(desc->text(), "วันแม่");
            desc->setText(text);
            QTest::mouseClick(d->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
    };
    {
        auto w = pick("ปีใหม่");
        holidays.datePicked(QDate(2010, 1, 1));
    }
    EXPECT_EQ(holidays.findChild<QLabel*>("lblDate")->text(), "วันที่  01/01/2010");
    holidays.saveHoliday();
    EXPECT_EQ(prompt_.last().text, "บันทึกข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(conn().scalar("SELECT hDate FROM HolidayType").toString(), "2553/01/01");
    auto* grid = holidays.findChild<QTableWidget*>("lvHoliday");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 1)->text(), "01/01/2010");

    {
        auto w = pick("ซ้ำ");
        holidays.datePicked(QDate(2010, 1, 1));
    }
    holidays.saveHoliday();
    EXPECT_EQ(prompt_.last().text, "ข้อมูลวันหยุดซ้ำกรุณาเลือกหรือแก้ไขข้อมูลอีกครั้ง");
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM HolidayType").toInt(), 1);

    grid->item(0, 2)->setText("วันขึ้นปีใหม่");
    holidays.editDescriptions();
    EXPECT_EQ(conn().scalar("SELECT hType FROM HolidayType").toString(), "วันขึ้นปีใหม่");
    // Another window changes it since: a save that leaves the row as this window shows it
    // does not write it back.
    conn().exec("UPDATE HolidayType SET hType = 'ปีใหม่สากล'");
    holidays.editDescriptions();
    EXPECT_EQ(conn().scalar("SELECT hType FROM HolidayType").toString(), "ปีใหม่สากล");
    // Nor does a delete take the row it no longer shows; shown again, it goes.
    grid->item(0, 0)->setCheckState(Qt::Checked);
    prompt_.queueAnswer(Button::Yes);
    holidays.deleteChecked();
    EXPECT_EQ(prompt_.last().text, "ข้อมูลวันหยุดวันที่ 01/01/2010 ในฐานข้อมูลถูกเปลี่ยนแปลงหรือลบไปหลังจากเปิดขึ้นมาแสดง "
                                   "(เช่น แก้ไขจากหน้าต่างอื่น) จึงไม่ได้ลบข้อมูลใด ๆ กรุณาแสดงข้อมูลวันหยุดอีกครั้ง");
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM HolidayType").toInt(), 1);
    holidays.showAll();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 2)->text(), "ปีใหม่สากล");
    grid->item(0, 0)->setCheckState(Qt::Checked);
    prompt_.queueAnswer(Button::Yes);
    holidays.deleteChecked();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM HolidayType").toInt(), 0);
}

// Pictures for a person to look at: only when ATT_SCREENSHOT_DIR names a folder.
TEST_P(RecordsWindow, Screenshots)
{
    const QString dir = qEnvironmentVariable("ATT_SCREENSHOT_DIR");
    if (dir.isEmpty() || GetParam() != att::test::Backend::SQLite)
        GTEST_SKIP() << "set ATT_SCREENSHOT_DIR";
    QDir().mkpath(dir);
    EnrollEmp& w = open();
    w.resize(1100, 720);
    select("สมชาย");
    EXPECT_TRUE(w.grab().save(QDir(dir).filePath("EnrollEmp-employee.png")));
    window_->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
    EXPECT_TRUE(w.grab().save(QDir(dir).filePath("EnrollEmp-worktimes.png")));
    att::records::UserScope scope;
    scope.readWrite = true;
    objEmpDep dep(conn(), scope);
    dep.show();
    EXPECT_TRUE(dep.grab().save(QDir(dir).filePath("objEmpDep.png")));
    objHoliday holidays(conn(), true);
    holidays.show();
    EXPECT_TRUE(holidays.grab().save(QDir(dir).filePath("objHoliday.png")));
}


// ---- What a save, a delete and the other windows write: only what the clerk chose and saw

namespace {

// Two departments with a position of the same name, a sales employee whose position has
// a week, and employees in two departments.
class ClerkChoices : public RecordsWindow {
protected:
    void SetUp() override
    {
        RecordsWindow::SetUp();
        for (const char* row : {"('103', 'พนักงานขาย', 'ฝ่ายขาย')", "('104', 'พนักงานผลิตกะเช้า', 'ฝ่ายผลิต')",
                                "('108', 'หัวหน้าแผนก', 'สำนักงาน')", "('109', 'หัวหน้าแผนก', 'ฝ่ายขาย')"})
            conn().exec(QStringLiteral("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES %1").arg(row));
        conn().exec("INSERT INTO Employee (HumanID, InidialTH, Name, PosID, Tel, WorkStatus, WorkStart) "
                    "VALUES ('1003', 'นาง', 'สมหญิง', '103', '0811111111', '1', '')");
        conn().exec("INSERT INTO Employee (HumanID, InidialTH, Name, PosID, WorkStatus, BirthDay, WorkStart) "
                    "VALUES ('1005', 'นาย', 'มานะ', '101', '1', '05/03/1990', '01/04/2015')");
        conn().exec("INSERT INTO Employee (HumanID, InidialTH, Name, PosID, WorkStatus) "
                    "VALUES ('1010', 'นาย', 'ปิติ', '103', '1')");
        const Schedule empty = loadSchedule(conn(), "ฝ่ายขาย", "พนักงานขาย");
        std::vector<ScheduleRow> week = empty.rows;
        for (ScheduleRow& r : week) {
            r[1] = "ทำงาน";
            r[3] = "08:15";
            r[4] = "08:00";
            r[5] = "17:00";
        }
        ASSERT_EQ(saveScheduleOf(conn(), true, empty.posId, week, empty.rows).outcome, ScheduleOutcome::Saved);
    }
    // Shows the holiday window with every holiday listed; returns its grid.
    static QTableWidget* listAllHolidays(objHoliday& holidays)
    {
        holidays.show();
        holidays.findChild<QCheckBox*>("chkShow")->setChecked(true);
        holidays.showAll();
        return holidays.findChild<QTableWidget*>("lvHoliday");
    }
    // The holidays stored, "hDate|hType", sorted.
    QStringList storedHolidays()
    {
        QStringList out;
        for (const auto& r : conn().rows("SELECT hDate, hType FROM HolidayType"))
            out << r[0].toString() + '|' + r[1].toString();
        out.sort();
        return out;
    }
    // Picks `date` in the holiday window and confirms `description` in its detail dialog.
    static void pickHoliday(objHoliday& holidays, const QDate& date, const QString& description)
    {
        auto describe = whenModal("frmdis", [description](QWidget* d) {
            d->findChild<QLineEdit*>("txtDesc")->setText(description);
            QTest::mouseClick(d->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        holidays.datePicked(date);
    }
    // Opens the editor of the holiday grid's description cell of `row`.
    static QLineEdit* editDescription(QTableWidget* grid, int row)
    {
        grid->editItem(grid->item(row, 2));
        return qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, 2)));
    }
    // Ends an edit of a grid cell with Enter: the grid takes the editor's text.
    static void enter(QLineEdit* editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the delegate commits in a posted call
    }
    void choose(const char* combo, const QString& text)
    {
        auto* c = find<QComboBox>(combo);
        c->setCurrentIndex(c->findText(text));
        ASSERT_GE(c->currentIndex(), 0) << combo << " " << text.toStdString();
        emit c->activated(c->currentIndex());
    }
    static QStringList items(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    QString column(const QString& column, const QString& code)
    {
        return conn().scalar(QStringLiteral("SELECT %1 FROM Employee WHERE HumanID = ?").arg(column), {code}).toString();
    }
    // A connection of this program whose wait for a lock another holds runs out after a
    // second: on a server its row-lock wait, on an SQLite file its busy wait.
    std::unique_ptr<att::db::Connection> openImpatient()
    {
        if (GetParam() == att::test::Backend::MariaDB) {
            auto conn = testDb().openAnother();
            conn->exec("SET SESSION innodb_lock_wait_timeout = 1");
            return conn;
        }
        return att::db::Connection::open(testDb().connectionString() + ";Timeout=1000");
    }
    // Another program's transaction, which keeps the rows `statement` writes (on an SQLite
    // file, the whole file) locked until it is released.
    class HeldRows {
    public:
        HeldRows(const att::test::TestDb& db, const QString& statement) : conn_(db.openAnother())
        {
            conn_->beginWrite();
            conn_->exec(statement);
        }
        ~HeldRows() { release(); }
        void release()
        {
            if (conn_->inTransaction())
                conn_->rollback();
        }

    private:
        std::unique_ptr<att::db::Connection> conn_;
    };
    // Changes only the telephone of the employee on the form and saves it.
    bool saveTelephone(EnrollEmp& w, const QString& tel)
    {
        find<QLineEdit>("txtTel")->setText(tel);
        prompt_.queueAnswer(Button::Yes);
        return w.SaveEmployee();
    }
    // A holiday added, a description edited, a holiday deleted in the holiday window: how
    // each is prepared and done, what the window keeps when it is refused, and what it
    // stores once it goes through.
    struct HolidayAction {
        const char* name;
        std::function<void(objHoliday&, QTableWidget*)> prepare, act, kept;
        QStringList done;  // what the action stores once it goes through
    };
    std::vector<HolidayAction> holidayActions()
    {
        return {
            {"an added holiday",
             [](objHoliday& w, QTableWidget*) { pickHoliday(w, QDate(2026, 5, 1), "วันแรงงาน"); },
             [](objHoliday& w, QTableWidget*) { w.saveHoliday(); },
             [](objHoliday& w, QTableWidget*) {
                 EXPECT_EQ(w.findChild<QLabel*>("lblDate")->text(), "วันที่  01/05/2026");
                 EXPECT_EQ(w.findChild<QLabel*>("lblDesc")->text(), "วันแรงงาน");
             },
             {"2569/04/13|สงกรานต์", "2569/05/01|วันแรงงาน"}},
            {"an edited description", [](objHoliday&, QTableWidget* grid) { grid->item(0, 2)->setText("วันสงกรานต์"); },
             [](objHoliday& w, QTableWidget*) { w.editDescriptions(); },
             [](objHoliday&, QTableWidget* grid) { EXPECT_EQ(grid->item(0, 2)->text(), "วันสงกรานต์"); },
             {"2569/04/13|วันสงกรานต์"}},
            {"a deleted holiday", [](objHoliday&, QTableWidget* grid) { grid->item(0, 0)->setCheckState(Qt::Checked); },
             [this](objHoliday& w, QTableWidget*) {
                 prompt_.queueAnswer(Button::Yes);
                 w.deleteChecked();
             },
             [](objHoliday&, QTableWidget* grid) {
                 ASSERT_EQ(grid->rowCount(), 1);
                 EXPECT_EQ(grid->item(0, 0)->checkState(), Qt::Checked);
             },
             {}},
        };
    }
};
ATT_INSTANTIATE_DB_TEST(ClerkChoices);

}  // namespace

// A position chosen in the form before an employee is clicked does not stay in the lists:
// the employee shows with its own department and that department's positions, and a save
// that changes the telephone keeps its position.
TEST_P(ClerkChoices, AnEmployeeShowsWithItsOwnPositionsAndASaveKeepsThePosition)
{
    EnrollEmp& w = open();
    const struct {
        const char* position;
        const char* tel;
    } staleChoices[] = {
        {"หัวหน้าแผนก", "0822222222"},  // the employee's department has a position of this name too
        {"ธุรการ", "0833333333"},        // it has none
    };
    for (const auto& c : staleChoices) {
        SCOPED_TRACE(c.position);
        ASSERT_NO_FATAL_FAILURE(choose("cmbDepartment", "สำนักงาน"));
        ASSERT_NO_FATAL_FAILURE(choose("cmbPosition", c.position));
        select("สมหญิง");
        for (const auto& [department, position] : {std::pair{"cmbDepartment", "cmbPosition"},
                                                   std::pair{"cmbDepartment2", "cmbPosition2"}}) {
            EXPECT_EQ(find<QComboBox>(department)->currentText(), "ฝ่ายขาย") << department;
            EXPECT_EQ(find<QComboBox>(position)->currentText(), "พนักงานขาย") << position;
            EXPECT_EQ(items(find<QComboBox>(position)), (QStringList{"พนักงานขาย", "หัวหน้าแผนก"})) << position;
        }
        EXPECT_EQ(find<QComboBox>("cmbTimeWork")->currentText(), "103");
        ASSERT_TRUE(saveTelephone(w, c.tel)) << prompt_.last().text.toStdString();
        EXPECT_EQ(column("PosID", "1003"), "103");
        EXPECT_EQ(column("Tel", "1003"), c.tel);
    }
    // A position the clerk does choose for the employee is written.
    select("สมหญิง");
    ASSERT_NO_FATAL_FAILURE(choose("cmbPosition", "หัวหน้าแผนก"));
    ASSERT_TRUE(saveTelephone(w, "0844444444")) << prompt_.last().text.toStdString();
    EXPECT_EQ(column("PosID", "1003"), "109");
}

// The work-time tab of a clicked employee shows that employee's position and its week, and
// a change is saved to that position only.
TEST_P(ClerkChoices, TheWorkTimeTabSavesToThePositionItShows)
{
    EnrollEmp& w = open();
    ASSERT_NO_FATAL_FAILURE(choose("cmbDepartment", "สำนักงาน"));
    ASSERT_NO_FATAL_FAILURE(choose("cmbPosition", "หัวหน้าแผนก"));
    select("สมหญิง");
    EXPECT_EQ(find<QComboBox>("cmbPosition2")->currentText(), "พนักงานขาย");
    EXPECT_TRUE(find<QRadioButton>("optEditTime")->isChecked());
    auto* grid = find<QTableWidget>("lvTime");
    ASSERT_EQ(grid->rowCount(), 7);
    ASSERT_EQ(grid->item(0, 0)->text(), "วันจันทร์");
    EXPECT_EQ(grid->item(0, 3)->text(), "08:15:00");
    grid->item(0, 3)->setText("08:30");
    w.SaveWorkTimes();
    EXPECT_EQ(prompt_.last().text, "บันทึกการแก้ไขข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM wSetTimeEmp WHERE PosID = '109'").toInt(), 0);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM wSetTimeEmp WHERE PosID = '103'").toInt(), 7);
    EXPECT_EQ(conn().scalar("SELECT wTimeLate FROM wSetTimeEmp WHERE PosID = '103' AND wDateType = 'วันจันทร์'").toString(),
              "08:30:00");

    // Another department chosen on the tab: its empty position list names no position, and
    // the grid still on screen is not saved for any.
    ASSERT_NO_FATAL_FAILURE(choose("cmbDepartment2", "สำนักงาน"));
    grid->item(0, 3)->setText("09:00");
    prompt_.clear();
    w.SaveWorkTimes();
    EXPECT_TRUE(prompt_.requests().isEmpty());
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM wSetTimeEmp WHERE PosID <> '103'").toInt(), 0);
    EXPECT_EQ(conn().scalar("SELECT wTimeLate FROM wSetTimeEmp WHERE PosID = '103' AND wDateType = 'วันจันทร์'").toString(),
              "08:30:00");
}

// A weekday another window changed since the tab showed the week refuses the save, named,
// and the grid keeps what was typed; shown again, the week saves, and a later save is
// judged against what the earlier one stored.
TEST_P(ClerkChoices, TheWorkTimeTabRefusesAWeekdayChangedSinceItShowedIt)
{
    EnrollEmp& w = open();
    select("สมหญิง");
    auto* grid = find<QTableWidget>("lvTime");
    ASSERT_EQ(grid->rowCount(), 7);
    ASSERT_EQ(grid->item(0, 0)->text(), "วันจันทร์");
    const auto monday = [&] {
        return conn().rows("SELECT wRecordIN1, wRecordOUT1 FROM wSetTimeEmp WHERE PosID = '103' AND wDateType = 'วันจันทร์'")
            .at(0);
    };
    grid->item(0, 4)->setText("07:45");
    conn().exec("UPDATE wSetTimeEmp SET wRecordOUT1 = '16:00:00' WHERE PosID = '103' AND wDateType = 'วันจันทร์'");
    prompt_.clear();
    w.SaveWorkTimes();
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().text, "ข้อมูลเวลาเข้าออกงานของ วันจันทร์ ในฐานข้อมูลถูกเปลี่ยนแปลงหลังจากเปิดขึ้นมาแสดง "
                                   "(เช่น บันทึกจากหน้าต่างอื่น) จึงไม่ได้บันทึกข้อมูลใด ๆ "
                                   "กรุณาเลือกตำแหน่งงานเพื่อแสดงข้อมูลอีกครั้ง");
    EXPECT_EQ(grid->item(0, 4)->text(), "07:45");
    EXPECT_EQ(grid->item(0, 5)->text(), "17:00:00");
    EXPECT_EQ(monday()[0].toString(), "08:00:00");
    EXPECT_EQ(monday()[1].toString(), "16:00:00");

    ASSERT_NO_FATAL_FAILURE(choose("cmbPosition2", "พนักงานขาย"));
    EXPECT_EQ(grid->item(0, 5)->text(), "16:00:00");
    grid->item(0, 4)->setText("07:45");
    w.SaveWorkTimes();
    EXPECT_EQ(prompt_.last().text, "บันทึกการแก้ไขข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
    EXPECT_EQ(monday()[0].toString(), "07:45:00");
    EXPECT_EQ(monday()[1].toString(), "16:00:00");
    grid->item(0, 4)->setText("07:50");
    w.SaveWorkTimes();
    EXPECT_EQ(prompt_.last().text, "บันทึกการแก้ไขข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
    EXPECT_EQ(monday()[0].toString(), "07:50:00");
}

// The holiday window's first save after it lists the holidays writes only the rows changed
// in it; a row another window changed since it was listed refuses the save, named by its
// date, and keeps what was typed; listed again, it saves.
TEST_P(ClerkChoices, TheHolidayWindowWritesOnlyItsChangesOverWhatItShowed)
{
    conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2569/04/13', 'สงกรานต์'), "
                "(2, '2569/04/14', 'สงกรานต์')");
    att::engine::CalendarScope calendar(att::engine::Calendar::Christian);
    objHoliday holidays(conn(), true);
    QTableWidget* grid = listAllHolidays(holidays);
    const auto description = [&](const QString& date) -> QTableWidgetItem* {
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, 1)->text() == date)
                return grid->item(row, 2);
        ADD_FAILURE() << date.toStdString();
        return nullptr;
    };
    const auto stored = [&](const char* key) {
        return conn().scalar("SELECT hType FROM HolidayType WHERE hDate = ?", {QString::fromLatin1(key)}).toString();
    };
    ASSERT_EQ(grid->rowCount(), 2);
    conn().exec("UPDATE HolidayType SET hType = 'วันครอบครัว' WHERE hDate = '2569/04/14'");
    description("13/04/2026")->setText("วันสงกรานต์");
    holidays.editDescriptions();
    EXPECT_EQ(prompt_.last().text, "บันทึกรายการแก้ไขข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(stored("2569/04/13"), "วันสงกรานต์");
    EXPECT_EQ(stored("2569/04/14"), "วันครอบครัว");

    description("14/04/2026")->setText("หยุดชดเชย");
    holidays.editDescriptions();
    EXPECT_EQ(prompt_.last().text, "ข้อมูลวันหยุดวันที่ 14/04/2026 ในฐานข้อมูลถูกเปลี่ยนแปลงหรือลบไปหลังจากเปิดขึ้นมาแสดง "
                                   "(เช่น แก้ไขจากหน้าต่างอื่น) จึงไม่ได้บันทึกรายการแก้ไขใด ๆ กรุณาแสดงข้อมูลวันหยุดอีกครั้ง");
    EXPECT_EQ(description("14/04/2026")->text(), "หยุดชดเชย");
    EXPECT_EQ(stored("2569/04/14"), "วันครอบครัว");

    holidays.showAll();
    EXPECT_EQ(description("14/04/2026")->text(), "วันครอบครัว");
    description("14/04/2026")->setText("หยุดชดเชย");
    holidays.editDescriptions();
    EXPECT_EQ(prompt_.last().text, "บันทึกรายการแก้ไขข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(stored("2569/04/14"), "หยุดชดเชย");
    EXPECT_EQ(stored("2569/04/13"), "วันสงกรานต์");
}

// A date stored twice (by hand): each grid row is its own stored row. Editing either
// description saves it and keeps the other row as stored, before and after the list is
// shown again; a row another window changed since is refused, named by its date.
TEST_P(ClerkChoices, TheHolidayWindowEditsEachRowOfADateStoredTwice)
{
    conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2569/04/13', 'สงกรานต์'), "
                "(3, '2569/04/13', 'วันผู้สูงอายุ')");
    att::engine::CalendarScope calendar(att::engine::Calendar::Christian);
    objHoliday holidays(conn(), true);
    QTableWidget* grid = listAllHolidays(holidays);
    ASSERT_EQ(grid->rowCount(), 2);
    const auto stored = [&] {
        return conn().rows("SELECT hID, hType FROM HolidayType ORDER BY hID");
    };
    const auto edit = [&](const QString& shown, const QString& text) {
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, 2)->text() == shown)
                grid->item(row, 2)->setText(text);
        holidays.editDescriptions();
    };
    const QString saved = "บันทึกรายการแก้ไขข้อมูลเรียบร้อยแล้ว";
    const struct {
        bool showAgain;
        const char* shown;
        const char* text;
        const char* meanwhile;
        QString said;
        const char* first;  // hType of hID 1 after
        const char* third;  // hType of hID 3 after
    } steps[] = {
        {false, "วันผู้สูงอายุ", "วันผู้สูงอายุไทย", "", saved, "สงกรานต์", "วันผู้สูงอายุไทย"},
        {false, "สงกรานต์", "วันสงกรานต์", "", saved, "วันสงกรานต์", "วันผู้สูงอายุไทย"},
        {true, "วันผู้สูงอายุไทย", "ผู้สูงอายุ", "", saved, "วันสงกรานต์", "ผู้สูงอายุ"},
        {false, "ผู้สูงอายุ", "วันครอบครัว", "UPDATE HolidayType SET hType = 'อื่น' WHERE hID = 3",
         "ข้อมูลวันหยุดวันที่ 13/04/2026 ในฐานข้อมูลถูกเปลี่ยนแปลงหรือลบไปหลังจากเปิดขึ้นมาแสดง "
         "(เช่น แก้ไขจากหน้าต่างอื่น) จึงไม่ได้บันทึกรายการแก้ไขใด ๆ กรุณาแสดงข้อมูลวันหยุดอีกครั้ง",
         "วันสงกรานต์", "อื่น"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        if (step.showAgain)
            holidays.showAll();
        if (*step.meanwhile)
            conn().exec(step.meanwhile);
        edit(step.shown, step.text);
        EXPECT_EQ(prompt_.last().text, step.said);
        const auto rows = stored();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0][1].toString(), step.first);
        EXPECT_EQ(rows[1][1].toString(), step.third);
    }
}

// 10 December stored twice: ticking one of its rows and deleting deletes that row only;
// the other stays stored and in the grid, and its description is edited and saved.
TEST_P(ClerkChoices, TheHolidayWindowDeletesOnlyTheTickedRowOfADateStoredTwice)
{
    conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2569/12/10', 'วันรัฐธรรมนูญ'), "
                "(2, '2569/12/10', 'หยุดชดเชย')");
    att::engine::CalendarScope calendar(att::engine::Calendar::Christian);
    objHoliday holidays(conn(), true);
    QTableWidget* grid = listAllHolidays(holidays);
    ASSERT_EQ(grid->rowCount(), 2);
    const auto stored = [&] {
        QStringList out;
        for (const auto& r : conn().rows("SELECT hID, hDate, hType FROM HolidayType"))
            out << r[0].toString() + '|' + r[1].toString() + '|' + r[2].toString();
        return out;
    };
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, 2)->text() == "วันรัฐธรรมนูญ")
            grid->item(row, 0)->setCheckState(Qt::Checked);
    prompt_.clear();
    prompt_.queueAnswer(Button::Yes);
    QTest::mouseClick(holidays.findChild<QPushButton*>("cmdDelete"), Qt::LeftButton);
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().title, "ยืนยัน");
    EXPECT_EQ(stored(), QStringList{"2|2569/12/10|หยุดชดเชย"});
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 1)->text(), "10/12/2026");
    EXPECT_EQ(grid->item(0, 2)->text(), "หยุดชดเชย");

    grid->item(0, 2)->setText("วันหยุดชดเชย");
    QTest::mouseClick(holidays.findChild<QPushButton*>("cmdEdit"), Qt::LeftButton);
    EXPECT_EQ(prompt_.last().text, "บันทึกรายการแก้ไขข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(stored(), QStringList{"2|2569/12/10|วันหยุดชดเชย"});
}

// 1 May stored twice with one number, as another program wrote it, in a holiday table
// whose collation takes the two descriptions as equal ('Labour' and 'labour', 'Labour' and
// 'Labour '; a server's table made before the suite): ticking one and deleting deletes
// that one, and editing one writes that one; the other stays as stored.
TEST_P(ClerkChoices, TheHolidayWindowWritesTheRowShownWhateverTheTablesCollation)
{
    att::engine::CalendarScope calendar(att::engine::Calendar::Christian);
    const struct {
        const char* collation;
        QString a, b;
    } tables[] = {
        {"utf8mb4_general_ci", "Labour", "labour"},
        {"utf8mb4_general_ci", "Labour", "Labour "},
        {"latin1_swedish_ci", "Labour", "labour"},
        {"utf8mb3_general_ci", "วันแรงงาน", "วันแรงงาน "},
    };
    for (const auto& t : tables) {
        for (const bool deleting : {true, false}) {
            for (const QString& target : {t.a, t.b}) {
                const QString other = target == t.a ? t.b : t.a;
                SCOPED_TRACE(std::string(t.collation) + (deleting ? " deleting '" : " editing '") +
                             target.toStdString() + "'");
                att::test::recollate(conn(), "HolidayType", t.collation);
                conn().exec("DELETE FROM HolidayType");
                conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2569/05/01', ?), "
                            "(1, '2569/05/01', ?)",
                            {t.a, t.b});
                objHoliday holidays(conn(), true);
                QTableWidget* grid = listAllHolidays(holidays);
                ASSERT_EQ(grid->rowCount(), 2);
                for (int row = 0; row < grid->rowCount(); ++row)
                    if (grid->item(row, 2)->text() == target) {
                        if (deleting)
                            grid->item(row, 0)->setCheckState(Qt::Checked);
                        else
                            grid->item(row, 2)->setText("May Day");
                    }
                prompt_.clear();
                if (deleting)
                    prompt_.queueAnswer(Button::Yes);
                QTest::mouseClick(holidays.findChild<QPushButton*>(deleting ? "cmdDelete" : "cmdEdit"),
                                  Qt::LeftButton);
                ASSERT_FALSE(prompt_.requests().empty());
                EXPECT_NE(prompt_.last().title, "ข้อผิดพลาด") << prompt_.last().text.toStdString();
                QStringList expected = deleting ? QStringList{"2569/05/01|" + other}
                                                : QStringList{"2569/05/01|" + other, "2569/05/01|May Day"};
                expected.sort();
                EXPECT_EQ(storedHolidays(), expected);
            }
        }
    }
}

// A delete from a window that shows an older state: since it listed 1 May, another window
// (of another PC) deleted it and added it again with another description, or changed its
// description while another program stored the date a second time. The ticked row is no
// longer stored as it shows it: the delete is refused naming the date, deletes nothing and
// the other window's rows stay; listed again, the rows of that date go.
TEST_P(ClerkChoices, TheHolidayWindowDeletesNoRowItDidNotShow)
{
    att::engine::CalendarScope calendar(att::engine::Calendar::Christian);
    const auto rowOf = [](QTableWidget* grid, const QString& date) {
        const QList<QTableWidgetItem*> found = grid->findItems(date, Qt::MatchExactly);
        return found.isEmpty() ? -1 : found.front()->row();
    };
    const auto tick = [&](QTableWidget* grid, const QString& date) {
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, 1)->text() == date)
                grid->item(row, 0)->setCheckState(Qt::Checked);
    };
    const struct {
        const char* name;
        std::function<void(objHoliday&, QTableWidget*)> meanwhile;
        QStringList afterwards;  // what the other window and program leave stored
    } cases[] = {
        {"deleted and added again with another description",
         [&](objHoliday& other, QTableWidget* grid) {
             tick(grid, "01/05/2026");
             prompt_.queueAnswer(Button::Yes);
             other.deleteChecked();
             pickHoliday(other, QDate(2026, 5, 1), "วันแรงงานแห่งชาติ");
             other.saveHoliday();
         },
         {"2569/04/13|สงกรานต์", "2569/05/01|วันแรงงานแห่งชาติ"}},
        {"its description changed and the date stored a second time",
         [&](objHoliday& other, QTableWidget* grid) {
             grid->item(rowOf(grid, "01/05/2026"), 2)->setText("วันแรงงานแห่งชาติ");
             other.editDescriptions();
             conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (9, '2569/05/01', 'หยุดชดเชย')");
         },
         {"2569/04/13|สงกรานต์", "2569/05/01|วันแรงงานแห่งชาติ", "2569/05/01|หยุดชดเชย"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        conn().exec("DELETE FROM HolidayType");
        conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2569/04/13', 'สงกรานต์'), "
                    "(2, '2569/05/01', 'วันแรงงาน')");
        objHoliday holidays(conn(), true);
        QTableWidget* grid = listAllHolidays(holidays);
        ASSERT_EQ(grid->rowCount(), 2);
        {
            const std::unique_ptr<att::db::Connection> otherPc = testDb().openAnother();
            objHoliday other(*otherPc, true);
            c.meanwhile(other, listAllHolidays(other));
        }
        ASSERT_EQ(storedHolidays(), c.afterwards);

        tick(grid, "01/05/2026");
        prompt_.clear();
        prompt_.queueAnswer(Button::Yes);
        QTest::mouseClick(holidays.findChild<QPushButton*>("cmdDelete"), Qt::LeftButton);
        ASSERT_EQ(prompt_.requests().size(), 2);
        EXPECT_EQ(prompt_.last().text,
                  "ข้อมูลวันหยุดวันที่ 01/05/2026 ในฐานข้อมูลถูกเปลี่ยนแปลงหรือลบไปหลังจากเปิดขึ้นมาแสดง "
                  "(เช่น แก้ไขจากหน้าต่างอื่น) จึงไม่ได้ลบข้อมูลใด ๆ กรุณาแสดงข้อมูลวันหยุดอีกครั้ง");
        EXPECT_EQ(storedHolidays(), c.afterwards);
        EXPECT_EQ(grid->rowCount(), 2);

        holidays.showAll();
        tick(grid, "01/05/2026");
        prompt_.queueAnswer(Button::Yes);
        QTest::mouseClick(holidays.findChild<QPushButton*>("cmdDelete"), Qt::LeftButton);
        EXPECT_EQ(storedHolidays(), QStringList{"2569/04/13|สงกรานต์"});
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 1)->text(), "13/04/2026");
    }
}

// An SQLite file keeps in the number column what a row written by hand put there and reads
// it back converted ('' and 'x' as NULL, 1.5 as 1): such a holiday's description is edited,
// saved in its row (which keeps its number as stored), edited again and listed with it.
TEST_P(ClerkChoices, TheHolidayWindowEditsARowWhoseNumberReadsConverted)
{
    if (GetParam() != att::test::Backend::SQLite)
        GTEST_SKIP() << "a server's number column holds only numbers";
    att::engine::CalendarScope calendar(att::engine::Calendar::Christian);
    const auto stored = [&] {
        QStringList out;
        for (const auto& r : conn().rows("SELECT CAST(hID AS TEXT), hDate, hType FROM HolidayType ORDER BY hDate"))
            out << r[0].toString() + '|' + r[1].toString() + '|' + r[2].toString();
        return out;
    };
    for (const QVariant& number : {QVariant(""), QVariant("x"), QVariant(1.5)}) {
        const QString n = number.toString();
        SCOPED_TRACE(n.toStdString());
        conn().exec("DELETE FROM HolidayType");
        conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (?, '2569/04/13', 'สงกรานต์')", {number});
        conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2569/04/14', 'สงกรานต์')");
        objHoliday holidays(conn(), true);
        QTableWidget* grid = listAllHolidays(holidays);
        ASSERT_EQ(grid->rowCount(), 2);
        const auto april13 = [&] { return grid->findItems("13/04/2026", Qt::MatchExactly).value(0)->row(); };
        for (const char* text : {"วันสงกรานต์", "สงกรานต์ (หยุดชดเชย)"}) {
            grid->item(april13(), 2)->setText(text);
            holidays.editDescriptions();
            EXPECT_EQ(prompt_.last().text, "บันทึกรายการแก้ไขข้อมูลเรียบร้อยแล้ว");
            EXPECT_EQ(stored(), (QStringList{n + "|2569/04/13|" + text, "1|2569/04/14|สงกรานต์"}));
        }
        holidays.showAll();
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->item(april13(), 2)->text(), "สงกรานต์ (หยุดชดเชย)");
    }
}

// What a window says when a lock another program holds outlasts the wait.
const QString kLockWaitRanOut = "ข้อมูลที่จะบันทึกถูกงานอื่นบนฐานข้อมูล เช่น การประมวลผลหรือโปรแกรมอื่น "
                                "ล็อกไว้นานเกินเวลาที่รอได้ จึงยังไม่ได้บันทึกข้อมูลใด ๆ "
                                "กรุณาลองบันทึกอีกครั้งเมื่องานนั้นเสร็จแล้ว";
// Whether `text` holds a Latin letter: the driver's or the server's English.
bool showsEnglishError(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x80; });
}

// A holiday added, a description edited or a holiday deleted while another program keeps
// the holidays locked past the wait: the window says so in Thai, nothing is written, the
// window keeps what was picked, typed or ticked, and the same action goes through once the
// other program let go.
TEST_P(ClerkChoices, TheHolidayWindowTellsALockHeldPastTheWaitInThai)
{
    att::engine::CalendarScope calendar(att::engine::Calendar::Christian);
    for (const HolidayAction& c : holidayActions()) {
        SCOPED_TRACE(c.name);
        conn().exec("DELETE FROM HolidayType");
        conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2569/04/13', 'สงกรานต์')");
        const QStringList before = storedHolidays();
        const auto impatient = openImpatient();
        objHoliday holidays(*impatient, true);
        QTableWidget* grid = listAllHolidays(holidays);
        ASSERT_EQ(grid->rowCount(), 1);
        c.prepare(holidays, grid);
        HeldRows held(testDb(), "UPDATE HolidayType SET hType = 'ถือไว้' WHERE hID = 1");
        prompt_.clear();
        c.act(holidays, grid);
        EXPECT_EQ(prompt_.last().title, "ข้อผิดพลาด");
        EXPECT_TRUE(prompt_.last().text.endsWith("\n" + kLockWaitRanOut)) << prompt_.last().text.toStdString();
        EXPECT_FALSE(showsEnglishError(prompt_.last().text)) << prompt_.last().text.toStdString();
        c.kept(holidays, grid);
        held.release();
        EXPECT_EQ(storedHolidays(), before);
        c.act(holidays, grid);
        EXPECT_EQ(storedHolidays(), c.done);
    }
}

// The employee form and the work-time tab save while another program keeps the rows they
// write locked past the wait: the window says so in Thai under its own headline, nothing is
// written, the form and the grid keep what was typed, and a later save goes through.
TEST_P(ClerkChoices, TheEmployeeWindowTellsALockHeldPastTheWaitInThai)
{
    const auto impatient = openImpatient();
    store_.load(conn());
    att::records::UserScope scope;
    scope.readWrite = true;
    window_ = std::make_unique<EnrollEmp>(*impatient, store_, scanner_, scope);
    const auto closeFirst = qScopeGuard([&] { window_.reset(); });  // before its connection
    window_->show();
    select("สมหญิง");
    const auto tel = [&] { return column("Tel", "1003"); };
    const auto mondayIn = [&] {
        return conn().scalar("SELECT wRecordIN1 FROM wSetTimeEmp WHERE PosID = '103' AND wDateType = 'วันจันทร์'").toString();
    };
    auto* grid = find<QTableWidget>("lvTime");
    ASSERT_EQ(grid->item(0, 0)->text(), "วันจันทร์");

    {
        SCOPED_TRACE("the employee");
        find<QLineEdit>("txtTel")->setText("0822222222");
        HeldRows held(testDb(), "UPDATE Employee SET Post = '10110' WHERE HumanID = '1003'");
        prompt_.clear();
        prompt_.queueAnswer(Button::Yes);
        EXPECT_FALSE(window_->SaveEmployee());
        EXPECT_EQ(prompt_.last().text, "บันทึกข้อมูลพนักงานไม่สำเร็จ\n" + kLockWaitRanOut);
        EXPECT_FALSE(showsEnglishError(prompt_.last().text)) << prompt_.last().text.toStdString();
        EXPECT_EQ(find<QLineEdit>("txtTel")->text(), "0822222222");
        EXPECT_EQ(find<QLineEdit>("txtName")->text(), "สมหญิง");
        held.release();
        EXPECT_EQ(tel(), "0811111111");
        prompt_.queueAnswer(Button::Yes);
        EXPECT_TRUE(window_->SaveEmployee()) << prompt_.last().text.toStdString();
        EXPECT_EQ(tel(), "0822222222");
    }
    {
        SCOPED_TRACE("the week");
        select("สมหญิง");
        grid->item(0, 4)->setText("07:45");
        HeldRows held(testDb(), "UPDATE wSetTimeEmp SET wOTstate = 'x' WHERE PosID = '103'");
        prompt_.clear();
        window_->SaveWorkTimes();
        EXPECT_EQ(prompt_.last().text, "บันทึกข้อมูลเวลาไม่สำเร็จ\n" + kLockWaitRanOut);
        EXPECT_FALSE(showsEnglishError(prompt_.last().text)) << prompt_.last().text.toStdString();
        EXPECT_EQ(grid->item(0, 4)->text(), "07:45");
        held.release();
        EXPECT_EQ(mondayIn(), "08:00:00");
        window_->SaveWorkTimes();
        EXPECT_EQ(prompt_.last().text, "บันทึกการแก้ไขข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
        EXPECT_EQ(mondayIn(), "07:45:00");
    }
}

// What is typed or pasted into a text box of the enrolment windows stops at the width of
// the column the box writes.
TEST_P(ClerkChoices, TheTextBoxesTakeNoMoreThanTheirColumnsHold)
{
    conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2569/04/13', 'สงกรานต์')");
    open();
    att::records::UserScope scope;
    scope.readWrite = true;
    objEmpDep departments(conn(), scope);
    departments.findChild<QCheckBox*>("chkDep")->setChecked(true);
    departments.findChild<QCheckBox*>("chkPos")->setChecked(true);
    frmdis detail("01/05/2026");
    objHoliday holidays(conn(), true);
    QLineEdit* cell = editDescription(listAllHolidays(holidays), 0);
    ASSERT_NE(cell, nullptr);
    const struct {
        const char* name;
        QWidget* box;
        int width;
        bool digitsOnly = false;
    } boxes[] = {
        {"txtHumanID", find<QLineEdit>("txtHumanID"), 100, true},
        {"cmbInidialTH", find<QComboBox>("cmbInidialTH"), 100},
        {"txtName", find<QLineEdit>("txtName"), 255},
        {"cmbInidialEN", find<QComboBox>("cmbInidialEN"), 100},
        {"txtNameEN", find<QLineEdit>("txtNameEN"), 255},
        {"txtAddress", find<QPlainTextEdit>("txtAddress"), 16383},
        {"cmbCountry", find<QComboBox>("cmbCountry"), 255},
        {"txtPost", find<QLineEdit>("txtPost"), 100},
        {"txtTel", find<QLineEdit>("txtTel"), 100},
        {"cmbBlood", find<QComboBox>("cmbBlood"), 100},
        {"txtRelax", find<QLineEdit>("txtRelax"), 100},
        {"txtDepName", departments.findChild<QLineEdit*>("txtDepName"), 255},
        {"txtPosName", departments.findChild<QLineEdit*>("txtPosName"), 255},
        {"txtDepRemark", departments.findChild<QLineEdit*>("txtDepRemark"), 16383},
        {"txtPosRemark", departments.findChild<QLineEdit*>("txtPosRemark"), 16383},
        {"txtDesc", detail.findChild<QLineEdit*>("txtDesc"), 255},
        {"the holiday grid's description", cell, 255},
    };
    // Counted in characters as the server counts them: a face is one (the code box takes
    // digits only).
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        for (const QString& filler : {QString("1"), QString::fromUtf8("\U0001F600")}) {
            const QString pasted = filler.repeated(b.width + 10);
            QGuiApplication::clipboard()->setText(pasted);
            QString text;
            if (auto* combo = qobject_cast<QComboBox*>(b.box)) {
                combo->lineEdit()->clear();
                combo->lineEdit()->paste();
                QTest::keyClicks(combo->lineEdit(), "22");
                text = combo->currentText();
            } else if (auto* line = qobject_cast<QLineEdit*>(b.box)) {
                line->clear();
                line->paste();
                QTest::keyClicks(line, "22");
                text = line->text();
            } else if (auto* plain = qobject_cast<QPlainTextEdit*>(b.box)) {
                plain->clear();
                plain->paste();
                QTest::keyClicks(plain, "22");
                text = plain->toPlainText();
            } else {
                ADD_FAILURE() << "no such box";
            }
            EXPECT_EQ(text, b.digitsOnly && filler != "1" ? "22" : filler.repeated(b.width));
        }
    }
}

// A face (a character outside the Basic Multilingual Plane) typed or pasted past the width
// of a holiday's description in the grid is kept whole or not at all: the grid shows, keeps
// as stored and stores the same text on every database, so that the row's next edit and
// its delete go through as they would for any other text.
TEST_P(ClerkChoices, AFacePastTheWidthOfADescriptionIsStoredAsTheGridShowsIt)
{
    att::engine::CalendarScope calendar(att::engine::Calendar::Christian);
    const QString face = QString::fromUtf8("\U0001F600");
    const QString start(252, u'ก');
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "pasted");
        conn().exec("DELETE FROM HolidayType");
        conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2569/04/13', ?), "
                    "(2, '2569/04/14', 'สงกรานต์')",
                    {start});
        objHoliday holidays(conn(), true);
        QTableWidget* grid = listAllHolidays(holidays);
        const int april13 = grid->findItems("13/04/2026", Qt::MatchExactly).value(0)->row();
        const int april14 = grid->findItems("14/04/2026", Qt::MatchExactly).value(0)->row();
        QLineEdit* cell = editDescription(grid, april13);
        ASSERT_NE(cell, nullptr);
        cell->end(false);
        if (typed) {
            att::test::typeCharacters(cell, face + face + "ok");
        } else {
            QGuiApplication::clipboard()->setText(face + face + "ok");
            cell->paste();
        }
        enter(cell);
        const QString shown = start + face + face + "o";
        EXPECT_EQ(grid->item(april13, 2)->text(), shown);
        prompt_.clear();
        holidays.editDescriptions();
        EXPECT_EQ(prompt_.last().text, "บันทึกรายการแก้ไขข้อมูลเรียบร้อยแล้ว");
        EXPECT_EQ(storedHolidays(), (QStringList{"2569/04/13|" + shown, "2569/04/14|สงกรานต์"}));

        // What the grid keeps as stored is what was stored.
        grid->item(april14, 2)->setText("วันครอบครัว");
        holidays.editDescriptions();
        EXPECT_EQ(prompt_.last().text, "บันทึกรายการแก้ไขข้อมูลเรียบร้อยแล้ว");
        grid->item(april13, 0)->setCheckState(Qt::Checked);
        prompt_.clear();
        prompt_.queueAnswer(Button::Yes);
        QTest::mouseClick(holidays.findChild<QPushButton*>("cmdDelete"), Qt::LeftButton);
        EXPECT_EQ(prompt_.last().title, "ยืนยัน");
        EXPECT_EQ(storedHolidays(), QStringList{"2569/04/14|วันครอบครัว"});
        ASSERT_EQ(grid->rowCount(), 1);
    }

    // Half a character that reaches the save in another way is refused in Thai, naming the
    // date, and nothing is stored.
    objHoliday holidays(conn(), true);
    QTableWidget* grid = listAllHolidays(holidays);
    ASSERT_EQ(grid->rowCount(), 1);
    grid->item(0, 2)->setText("วันครอบครัว" + face.left(1));
    prompt_.clear();
    holidays.editDescriptions();
    EXPECT_EQ(prompt_.last().text, att::db::halfCharacterText("วันหยุด วันที่ 14/04/2026"));
    EXPECT_EQ(storedHolidays(), QStringList{"2569/04/14|วันครอบครัว"});
}

// An SQLite file keeps a text longer than its column holds: the windows show it whole and
// leave it so while the clerk does not edit it, so that it stops no save of the rest of the
// form; edited and still too long, it refuses the save naming its field and its limit,
// nothing is written and the form keeps it.
TEST_P(ClerkChoices, AStoredTextLongerThanItsColumnIsShownWholeAndKeptUntilEdited)
{
    if (GetParam() != att::test::Backend::SQLite)
        GTEST_SKIP() << "a server's column holds no longer text";
    att::engine::CalendarScope calendar(att::engine::Calendar::Christian);
    const QString long300 = QString("ก").repeated(300);
    {
        SCOPED_TRACE("the holiday window");
        conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2569/04/13', ?), "
                    "(2, '2569/04/14', 'สงกรานต์')",
                    {long300});
        objHoliday holidays(conn(), true);
        QTableWidget* grid = listAllHolidays(holidays);
        const int april13 = grid->findItems("13/04/2026", Qt::MatchExactly).value(0)->row();
        const int april14 = grid->findItems("14/04/2026", Qt::MatchExactly).value(0)->row();
        EXPECT_EQ(grid->item(april13, 2)->text(), long300);
        QLineEdit* cell = editDescription(grid, april13);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(), long300);
        cell->end(false);
        QTest::keyClicks(cell, "x");
        enter(cell);
        EXPECT_EQ(grid->item(april13, 2)->text(), long300);

        grid->item(april14, 2)->setText("วันครอบครัว");
        holidays.editDescriptions();
        EXPECT_EQ(prompt_.last().text, "บันทึกรายการแก้ไขข้อมูลเรียบร้อยแล้ว");
        const QStringList saved = {"2569/04/13|" + long300, "2569/04/14|วันครอบครัว"};
        EXPECT_EQ(storedHolidays(), saved);

        cell = editDescription(grid, april13);
        ASSERT_NE(cell, nullptr);
        cell->end(false);
        QTest::keyClick(cell, Qt::Key_Backspace);
        enter(cell);
        holidays.editDescriptions();
        EXPECT_EQ(prompt_.last().text, att::db::tooLongText("วันหยุด วันที่ 13/04/2026", 255));
        EXPECT_EQ(grid->item(april13, 2)->text(), long300.left(299));
        EXPECT_EQ(storedHolidays(), saved);
        grid->item(april13, 2)->setText(long300.left(255));
        holidays.editDescriptions();
        EXPECT_EQ(storedHolidays(), (QStringList{"2569/04/13|" + long300.left(255), "2569/04/14|วันครอบครัว"}));
    }
    {
        SCOPED_TRACE("the employee form");
        const QString blood = QString(150, 'O');
        conn().exec("UPDATE Employee SET Name = ?, Blood = ? WHERE HumanID = '1003'", {long300, blood});
        EnrollEmp& w = open();
        select(long300);
        auto* name = find<QLineEdit>("txtName");
        EXPECT_EQ(name->text(), long300);
        EXPECT_EQ(find<QComboBox>("cmbBlood")->currentText(), blood);
        EXPECT_TRUE(saveTelephone(w, "0822222222")) << prompt_.last().text.toStdString();
        EXPECT_EQ(column("Tel", "1003"), "0822222222");
        EXPECT_EQ(column("Name", "1003"), long300);
        EXPECT_EQ(column("Blood", "1003"), blood);

        select(long300);
        name->end(false);
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClicks(name, "xy");
        EXPECT_EQ(name->text(), long300.left(299));
        prompt_.queueAnswer(Button::Yes);
        EXPECT_FALSE(w.SaveEmployee());
        EXPECT_EQ(prompt_.last().text, att::db::tooLongText("ชื่อ-สกุล", 255));
        EXPECT_EQ(name->text(), long300.left(299));
        EXPECT_EQ(column("Name", "1003"), long300);
    }
    {
        SCOPED_TRACE("the department window");
        conn().exec("UPDATE nPosition SET DepartmentName = ? WHERE DepartmentName = 'สำนักงาน'", {long300});
        att::records::UserScope scope;
        scope.readWrite = true;
        objEmpDep departments(conn(), scope);
        departments.findChild<QCheckBox*>("chkDep")->setChecked(true);
        departments.findChild<QRadioButton*>("optDep")->setChecked(true);
        auto* list = departments.findChild<QComboBox*>("cmbDep");
        list->setCurrentIndex(list->findText(long300));
        ASSERT_EQ(list->currentText(), long300);
        departments.findChild<QCheckBox*>("chkPos")->setChecked(true);
        departments.findChild<QLineEdit*>("txtPosName")->setText("เลขานุการ");
        departments.SaveDepPos();
        EXPECT_EQ(prompt_.last().text, "บันทึกข้อมูลเรียบร้อย");
        EXPECT_EQ(conn().scalar("SELECT DepartmentName FROM nPosition WHERE PositionName = 'เลขานุการ'").toString(), long300);
    }
}

// The move window refuses a move whose target position another window deleted, or one of
// whose employees another window moved, since it showed them: the refusal is shown, nobody
// moves, and the lists show the employees where they are stored.
TEST_P(ClerkChoices, TheMoveWindowRefusesWhatChangedSinceItShowedIt)
{
    att::records::UserScope scope;
    scope.readWrite = true;
    frmChangeDepPos mover(conn(), scope);
    mover.show();
    const auto pick = [&](const char* combo, const QString& text) {
        auto* c = mover.findChild<QComboBox*>(combo);
        c->setCurrentIndex(c->findText(text));
        ASSERT_GE(c->currentIndex(), 0) << text.toStdString();
        emit c->activated(c->currentIndex());
    };
    const auto select = [&](const char* list, const QString& text) {
        const auto found = mover.findChild<QListWidget*>(list)->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << list << " " << text.toStdString();
        found.front()->setSelected(true);
    };
    const auto names = [&](const char* list) {
        QStringList out;
        const auto* l = mover.findChild<QListWidget*>(list);
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    };
    const auto showBoth = [&] {
        pick("cmbDep1", "ฝ่ายขาย");
        select("lstPos1", "พนักงานขาย");
        pick("cmbDep2", "ฝ่ายผลิต");
        select("lstPos2", "พนักงานผลิตกะเช้า");
    };
    ASSERT_NO_FATAL_FAILURE(showBoth());
    ASSERT_EQ(names("lstEmp1"), (QStringList{"สมหญิง", "ปิติ"}));

    // The target deleted meanwhile.
    conn().exec("DELETE FROM nPosition WHERE PosID = '104'");
    ASSERT_NO_FATAL_FAILURE(select("lstEmp1", "สมหญิง"));
    prompt_.clear();
    QTest::mouseClick(mover.findChild<QPushButton*>("cmdMoveEmp"), Qt::LeftButton);
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().text, "ไม่พบตำแหน่งงานที่เลือกในแผนกนี้ อาจถูกลบไปหลังจากเปิดขึ้นมาแสดง จึงไม่ได้ย้ายพนักงานใด ๆ");
    EXPECT_EQ(column("PosID", "1003"), "103");
    EXPECT_TRUE(names("lstPos2").isEmpty());
    EXPECT_TRUE(names("lstEmp2").isEmpty());

    // An employee moved elsewhere meanwhile: the move of every employee listed moves nobody.
    conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('104', 'พนักงานผลิตกะเช้า', 'ฝ่ายผลิต')");
    ASSERT_NO_FATAL_FAILURE(showBoth());
    conn().exec("UPDATE Employee SET PosID = '101' WHERE HumanID = '1010'");
    prompt_.clear();
    QTest::mouseClick(mover.findChild<QPushButton*>("cmdMovePos"), Qt::LeftButton);
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().text, "พนักงานรหัส 1010 ถูกย้ายตำแหน่งหรือลบไปหลังจากเปิดขึ้นมาแสดง (เช่น ย้ายจากหน้าต่างอื่น) "
                                   "จึงไม่ได้ย้ายพนักงานใด ๆ กรุณาเลือกตำแหน่งงานเพื่อแสดงรายชื่อพนักงานอีกครั้ง");
    EXPECT_EQ(column("PosID", "1003"), "103");
    EXPECT_EQ(column("PosID", "1010"), "101");
    EXPECT_EQ(names("lstEmp1"), QStringList{"สมหญิง"});
    EXPECT_TRUE(names("lstEmp2").isEmpty());

    // As the lists show them now, they move.
    prompt_.clear();
    QTest::mouseClick(mover.findChild<QPushButton*>("cmdMovePos"), Qt::LeftButton);
    EXPECT_TRUE(prompt_.requests().isEmpty());
    EXPECT_EQ(column("PosID", "1003"), "104");
    EXPECT_EQ(names("lstEmp2"), QStringList{"สมหญิง"});
}

// A date the database holds empty shows "not set" and stays empty unless the clerk sets
// it; a stored date stays as it was; a new employee's dates start today.
TEST_P(ClerkChoices, AnEmptyStoredDateStaysEmptyAndANewEmployeeStartsToday)
{
    EnrollEmp& w = open();
    auto* birth = find<QDateEdit>("dtBirthDay");
    auto* start = find<QDateEdit>("dtWorkStart");
    select("สมหญิง");  // BirthDay NULL, WorkStart ''
    EXPECT_EQ(birth->text(), "ไม่ระบุ");
    EXPECT_EQ(start->text(), "ไม่ระบุ");
    ASSERT_TRUE(saveTelephone(w, "0822222222")) << prompt_.last().text.toStdString();
    EXPECT_EQ(column("COALESCE(BirthDay, '')", "1003"), "");
    EXPECT_EQ(column("WorkStart", "1003"), "");

    select("มานะ");
    EXPECT_EQ(birth->date(), QDate(1990, 3, 5));
    ASSERT_TRUE(saveTelephone(w, "0833333333")) << prompt_.last().text.toStdString();
    EXPECT_EQ(column("BirthDay", "1005"), "05/03/1990");
    EXPECT_EQ(column("WorkStart", "1005"), "01/04/2015");

    // Set by the clerk: written.
    select("สมหญิง");
    start->setDate(QDate(2020, 1, 2));
    ASSERT_TRUE(saveTelephone(w, "0844444444")) << prompt_.last().text.toStdString();
    EXPECT_EQ(column("WorkStart", "1003"), "02/01/2020");
    EXPECT_EQ(column("COALESCE(BirthDay, '')", "1003"), "");

    QTest::mouseClick(find<QPushButton>("xbtnNEW"), Qt::LeftButton);
    EXPECT_EQ(birth->date(), QDate(2024, 6, 1));
    const QString code = find<QLineEdit>("txtHumanID")->text();
    find<QLineEdit>("txtName")->setText("วีระ");
    ASSERT_NO_FATAL_FAILURE(choose("cmbDepartment", "ฝ่ายขาย"));
    ASSERT_NO_FATAL_FAILURE(choose("cmbPosition", "พนักงานขาย"));
    prompt_.queueAnswer(Button::Yes);
    ASSERT_TRUE(w.SaveEmployee()) << prompt_.last().text.toStdString();
    EXPECT_EQ(column("BirthDay", code), "01/06/2024");
    EXPECT_EQ(column("WorkStart", code), "01/06/2024");
}

// A move made in the move window is shown in the form behind it, and a save from that form
// keeps it; a form whose employee another window changed since it loaded writes nothing.
TEST_P(ClerkChoices, AMoveOrAnotherWindowsSaveIsNotUndoneByAnOpenForm)
{
    EnrollEmp& w = open();
    select("สมหญิง");
    ASSERT_EQ(find<QComboBox>("cmbPosition")->currentText(), "พนักงานขาย");
    {
        auto mover = whenModal("frmChangeDepPos", [](QWidget* d) {
            auto pick = [d](const char* combo, const QString& text) {
                auto* c = d->findChild<QComboBox*>(combo);
                c->setCurrentIndex(c->findText(text));
                emit c->activated(c->currentIndex());
            };
            auto select = [d](const char* list, const QString& text) {
                const auto found = d->findChild<QListWidget*>(list)->findItems(text, Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1) << list;
                found.front()->setSelected(true);
            };
            pick("cmbDep1", "ฝ่ายขาย");
            select("lstPos1", "พนักงานขาย");
            select("lstEmp1", "สมหญิง");
            pick("cmbDep2", "ฝ่ายผลิต");
            select("lstPos2", "พนักงานผลิตกะเช้า");
            QTest::mouseClick(d->findChild<QPushButton*>("cmdMoveEmp"), Qt::LeftButton);
            QTest::mouseClick(d->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
        });
        auto* list = find<QComboBox>("cmbListRecord");
        list->setCurrentIndex(4);
        emit list->activated(4);
    }
    EXPECT_EQ(column("PosID", "1003"), "104");
    EXPECT_EQ(find<QComboBox>("cmbDepartment")->currentText(), "ฝ่ายผลิต");
    EXPECT_EQ(find<QComboBox>("cmbPosition")->currentText(), "พนักงานผลิตกะเช้า");
    ASSERT_TRUE(saveTelephone(w, "0822222222")) << prompt_.last().text.toStdString();
    EXPECT_EQ(column("PosID", "1003"), "104");

    // A second Pellisar window moves the employee back and changes the telephone while the
    // first still shows what it loaded.
    select("สมหญิง");
    TemplateStore otherStore;
    otherStore.load(conn());
    att::records::UserScope scope;
    scope.readWrite = true;
    EnrollEmp other(conn(), otherStore, scanner_, scope);
    other.ShowEmployee("1003");
    auto* otherPosition = other.findChild<QComboBox*>("cmbPosition");
    otherPosition->setCurrentIndex(otherPosition->findText("พนักงานผลิตกะเช้า"));
    auto* otherDepartment = other.findChild<QComboBox*>("cmbDepartment");
    otherDepartment->setCurrentIndex(otherDepartment->findText("ฝ่ายขาย"));
    emit otherDepartment->activated(otherDepartment->currentIndex());
    otherPosition->setCurrentIndex(otherPosition->findText("พนักงานขาย"));
    other.findChild<QLineEdit*>("txtTel")->setText("0899999999");
    prompt_.queueAnswer(Button::Yes);
    ASSERT_TRUE(other.SaveEmployee()) << prompt_.last().text.toStdString();
    ASSERT_EQ(column("PosID", "1003"), "103");

    EXPECT_FALSE(saveTelephone(w, "0800000000"));
    EXPECT_TRUE(prompt_.last().text.contains("1003")) << prompt_.last().text.toStdString();
    EXPECT_EQ(column("PosID", "1003"), "103");
    EXPECT_EQ(column("Tel", "1003"), "0899999999");
    // Shown again, the employee saves.
    select("ปิติ");
    select("สมหญิง");
    ASSERT_TRUE(saveTelephone(w, "0800000000")) << prompt_.last().text.toStdString();
    EXPECT_EQ(column("PosID", "1003"), "103");
    EXPECT_EQ(column("Tel", "1003"), "0800000000");
}

// The delete names the code and the employee it deletes (the code in the box, whoever the
// tree shows), says that punches and day records stay, and says when no employee has the
// code.
// A field of the employee form the clerk leaves as it showed it keeps what is stored, in
// the form it is stored in, when another field is saved: NULL, a blob another program left,
// an ID card or bank number its box's mask shows otherwise, a pay type or work status the
// form has no choice for, a word in the number column UseKeys.
TEST_P(ClerkChoices, AFieldTheClerkLeftKeepsItsStoredForm)
{
    const std::vector<att::test::StoredValue> fields = {
        {"Employee", "InidialTH", "X'E0B899E0B8B2E0B8A2'", true},
        {"Employee", "Address", "NULL", false},
        {"Employee", "Blood", "NULL", false},
        {"Employee", "NumPeople", "'12-34'", false},
        {"Employee", "NumBank", "X'FF01'", true},
        {"Employee", "WorkStatus", "'7'", false},
        {"Employee", "UseKeys", "'yes'", true},
        {"Salary", "Salary", "'15,000'", false},
        {"Salary", "Type_Work", "'01'", false},
        {"Salary", "ValueTime", "'8'", false},
        {"DateRelax", "dRelax", "NULL", false},
    };
    conn().exec("INSERT INTO Salary (HumanID, Salary, Type_Work, ValueTime) VALUES ('1010', '', '', '')");
    conn().exec("INSERT INTO DateRelax (HumanID, dRelax) VALUES ('1010', '')");
    const std::vector<std::string> before = att::test::storeForms(conn(), fields, "HumanID = '1010'");
    EnrollEmp& w = open();
    select("ปิติ");
    ASSERT_TRUE(saveTelephone(w, "0855555555")) << prompt_.last().text.toStdString();
    EXPECT_EQ(column("Tel", "1010"), "0855555555");
    EXPECT_EQ(att::test::storedForms(conn(), fields, "HumanID = '1010'"), before);
}

TEST_P(ClerkChoices, TheEmployeeDeleteNamesWhatItDeletesAndWhatStays)
{
    conn().exec("INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, StampStat, Process, Upload) "
                "VALUES ('T1', '1005', '2567/06/03 08:00:00', 'IN', '0', '1')");
    conn().exec("INSERT INTO wDravole (HumanID, wDate) VALUES ('1005', '2567/06/03')");
    EnrollEmp& w = open();
    select("ปิติ");
    auto* code = find<QLineEdit>("txtHumanID");
    ASSERT_EQ(code->text(), "1010");
    code->setText("1005");

    prompt_.clear();
    prompt_.queueAnswer(Button::No);
    w.DeleteEmployee();
    ASSERT_EQ(prompt_.requests().size(), 1);
    const auto asked = prompt_.last();
    EXPECT_EQ(asked.title, "ยืนยัน");
    EXPECT_TRUE(asked.text.startsWith("ต้องการลบข้อมูลพนักงานรหัส 1005 มานะ ใช่หรือไม่")) << asked.text.toStdString();
    EXPECT_TRUE(asked.text.contains("ข้อมูลการลงเวลาและข้อมูลเวลาทำงานรายวันของรหัสนี้ยังคงอยู่"));
    EXPECT_EQ(column("Name", "1005"), "มานะ");

    prompt_.queueAnswer(Button::Yes);
    w.DeleteEmployee();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM Employee WHERE HumanID = '1005'").toInt(), 0);
    EXPECT_EQ(column("Name", "1010"), "ปิติ");
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM tblTransaction WHERE HumanID = '1005'").toInt(), 1);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM wDravole WHERE HumanID = '1005'").toInt(), 1);

    select("ปิติ");
    code->setText("4242");
    prompt_.clear();
    w.DeleteEmployee();
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().text, "ไม่มีพนักงานรหัส 4242 ในฐานข้อมูล ไม่มีข้อมูลที่จะลบ");
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM Employee").toInt(), 3);
}

// The department window deletes only the department and position its lists show, after a
// question that names them.
TEST_P(ClerkChoices, TheDepartmentDeleteAsksNamingWhatItDeletesAndNothingHidden)
{
    conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('110', 'หัวหน้าแผนก', 'ฝ่ายทดสอบ')");
    att::records::UserScope scope;
    scope.readWrite = true;
    objEmpDep dep(conn(), scope);
    dep.show();
    auto* sideBar = dep.findChild<QTreeWidget*>("vbrDep");
    const auto groups = sideBar->findItems("ฝ่ายทดสอบ", Qt::MatchExactly);
    ASSERT_EQ(groups.size(), 1);
    ASSERT_EQ(groups.front()->childCount(), 1);
    emit sideBar->itemClicked(groups.front()->child(0), 0);
    ASSERT_EQ(dep.findChild<QComboBox*>("cmbPos")->currentText(), "หัวหน้าแผนก");

    // "แผนกงานใหม่" hides the lists: nothing is deleted.
    dep.findChild<QRadioButton*>("optNewDep")->setChecked(true);
    dep.findChild<QLineEdit*>("txtDepName")->setText("แผนกใหม่");
    prompt_.clear();
    QTest::mouseClick(dep.findChild<QPushButton*>("cmdDelete"), Qt::LeftButton);
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().text, "กรุณาเลือกแผนก/ฝ่ายและตำแหน่งงานให้ครบถ้วนอีกครั้ง");
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM nPosition WHERE PosID = '110'").toInt(), 1);

    // Shown again, the question names the position and its department; No keeps it.
    emit sideBar->itemClicked(groups.front()->child(0), 0);
    prompt_.clear();
    prompt_.queueAnswer(Button::No);
    QTest::mouseClick(dep.findChild<QPushButton*>("cmdDelete"), Qt::LeftButton);
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().title, "ยืนยัน");
    EXPECT_TRUE(prompt_.last().text.startsWith(
        "ต้องการลบตำแหน่งงาน 'หัวหน้าแผนก' ของแผนก 'ฝ่ายทดสอบ' พร้อมช่วงเวลาทำงานของตำแหน่งนี้ใช่หรือไม่"))
        << prompt_.last().text.toStdString();
    EXPECT_TRUE(prompt_.last().text.contains("แผนกนี้จะถูกลบไปด้วย"));
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM nPosition WHERE PosID = '110'").toInt(), 1);
    prompt_.queueAnswer(Button::Yes);
    QTest::mouseClick(dep.findChild<QPushButton*>("cmdDelete"), Qt::LeftButton);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM nPosition WHERE PosID = '110'").toInt(), 0);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM nPosition WHERE PositionName = 'หัวหน้าแผนก'").toInt(), 2);
}

// Only a date whose description was confirmed with "ตกลง" is stored, and the calendar
// offers only the years the day keys hold, in either calendar.
TEST_P(ClerkChoices, AHolidayIsStoredOnTheConfirmedDateInTheKeyedYearsOnly)
{
    for (const auto calendar : {att::engine::Calendar::Christian, att::engine::Calendar::Buddhist}) {
        SCOPED_TRACE(int(calendar));
        conn().exec("DELETE FROM HolidayType");
        att::engine::CalendarScope scope(calendar);
        objHoliday holidays(conn(), true);
        holidays.show();
        auto answer = [](bool ok) {
            return whenModal("frmdis", [ok](QWidget* d) {
                QTest::mouseClick(d->findChild<QPushButton*>(ok ? "cmdOK" : "cmdCancel"), Qt::LeftButton);
            });
        };
        {
            auto w = answer(true);
            holidays.datePicked(QDate(2024, 12, 15));
        }
        {
            auto w = answer(false);
            holidays.datePicked(QDate(2024, 12, 22));
        }
        const QString year = calendar == att::engine::Calendar::Christian ? "2024" : "2567";
        EXPECT_EQ(holidays.findChild<QLabel*>("lblDate")->text(), "วันที่  15/12/" + year);
        holidays.saveHoliday();
        EXPECT_EQ(prompt_.last().text, "บันทึกข้อมูลเรียบร้อยแล้ว");
        const auto rows = conn().rows("SELECT hDate, hType FROM HolidayType");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].toString(), "2567/12/15");
        EXPECT_EQ(rows[0][1].toString(), "วันแม่");

        auto* picker = holidays.findChild<QCalendarWidget*>("DTPicker1");
        EXPECT_EQ(picker->minimumDate(), QDate(1958, 1, 1));
        EXPECT_EQ(picker->maximumDate(), QDate(2499, 12, 31));
        picker->setSelectedDate(QDate(2600, 12, 24));
        EXPECT_LE(picker->selectedDate().year(), 2499);
        // A date of another year that reaches the window anyway is refused, not stored.
        for (const QDate& date : {QDate(2600, 12, 24), QDate(1950, 12, 20)}) {
            {
                auto w = answer(true);
                holidays.datePicked(date);
            }
            holidays.saveHoliday();
            EXPECT_EQ(prompt_.last().text, att::engine::keyedDaysMessage());
        }
        EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM HolidayType").toInt(), 1);
    }
}

// A picture is checked when it is chosen: one that cannot be used is refused with the
// true reason and the form keeps its photo; a large picture within the limits is taken,
// stored in a form every program that shows photos can decode.
TEST_P(ClerkChoices, APictureIsCheckedWhenChosenAndALargeOneIsScaled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("me.png"), notPicture = dir.filePath("me.jpg"),
                  big = dir.filePath("big.jpg"), bigFile = dir.filePath("heavy.bmp"), tooManyPixels = dir.filePath("wide.bmp");
    QImage small(6, 6, QImage::Format_RGB32);
    small.fill(Qt::blue);
    ASSERT_TRUE(small.save(good));
    {
        QFile f(notPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture");
    }
    {
        // 8000 x 8000 pixels in colour, about a megabyte on disk.
        QImage huge(8000, 8000, QImage::Format_Indexed8);
        huge.setColorTable({qRgb(200, 120, 40)});
        huge.fill(0);
        ASSERT_TRUE(huge.save(big, "JPG", 50));
        ASSERT_LT(QFileInfo(big).size(), kMaxPhotoBytes);
    }
    {
        // Over 5 MB, though almost nothing on disk: a picture followed by a hole.
        ASSERT_TRUE(small.save(bigFile, "BMP"));
        QFile f(bigFile);
        ASSERT_TRUE(f.resize(kMaxPhotoBytes + 1));
    }
    {
        // A bitmap header of 12000 x 12000 pixels without its pixels.
        QByteArray header(54, '\0');
        auto put32 = [&](int at, quint32 v) {
            for (int i = 0; i < 4; ++i)
                header[at + i] = char((v >> (8 * i)) & 0xff);
        };
        header[0] = 'B';
        header[1] = 'M';
        put32(2, 54);
        put32(10, 54);
        put32(14, 40);
        put32(18, 12000);
        put32(22, 12000);
        header[26] = 1;
        header[28] = 24;
        QFile f(tooManyPixels);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(header);
    }
    ScriptedFileChooser chooser;
    FileChooserScope chooserScope(chooser);
    setProgramFolder(dir.path());  // no client-update program there: the save says nothing of it

    EnrollEmp& w = open();
    auto* photo = find<QLabel>("imgPhoto");
    select("สมหญิง");
    chooser.queueAnswer(good);
    QTest::mouseClick(find<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(chooser.last().title, "เลือกรูปภาพ");
    const QImage shown = photo->pixmap().toImage();

    const struct {
        QString file;
        const char* reason;
    } refusals[] = {
        {notPicture, "ไฟล์ที่เลือกไม่ใช่รูปภาพ"},
        {bigFile, "เกิน 5 MB"},
        {tooManyPixels, "12000 x 12000 จุด"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.file.toStdString());
        prompt_.clear();
        chooser.queueAnswer(r.file);
        QTest::mouseClick(find<QPushButton>("Command1"), Qt::LeftButton);
        ASSERT_EQ(prompt_.requests().size(), 1);
        EXPECT_TRUE(prompt_.last().text.contains(QString::fromUtf8(r.reason))) << prompt_.last().text.toStdString();
        EXPECT_EQ(photo->pixmap().toImage(), shown);
    }
    // The picture chosen before the refusals is the one saved.
    ASSERT_TRUE(saveTelephone(w, "0822222222")) << prompt_.last().text.toStdString();
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(loadPhoto(conn(), "1003"), goodFile.readAll());

    select("มานะ");
    prompt_.clear();
    const int limit = QImageReader::allocationLimit();
    chooser.queueAnswer(big);
    QTest::mouseClick(find<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_TRUE(prompt_.requests().isEmpty()) << prompt_.last().text.toStdString();
    EXPECT_EQ(QImageReader::allocationLimit(), limit);  // the program's own limit is left as it was
    ASSERT_TRUE(saveTelephone(w, "0833333333")) << prompt_.last().text.toStdString();
    const auto stored = loadPhoto(conn(), "1005");
    ASSERT_TRUE(stored);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(*stored));  // as the back office and the time clock decode it
    // Scaled when the toolkit's memory limit keeps the whole picture from being decoded.
    const bool decodesWhole = qint64(QImageReader::allocationLimit()) * 1024 * 1024 >= 8000LL * 8000 * 4;
    EXPECT_EQ(decoded.size(), decodesWhole ? QSize(8000, 8000) : QSize(kStoredPhotoSide, kStoredPhotoSide));
    setProgramFolder({});
}

// A week stored with two Monday rows (wID 1 at 08:00, wID 8 at 09:00), a status the drop-down
// does not list (Thursday's "ทำงาน " with a trailing space) and NULLs (Friday's status, every
// time but IN1/OUT1). The tab shows every row; each save writes only the row changed in the
// grid, to the row it was read from, and keeps what the grid could not show, in that row
// too (a status as stored, a NULL).
TEST_P(RecordsWindow, TheWorkTimeTabWritesEachChangedRowToItsOwnStoredRowOnly)
{
    att::test::storeWeekWithTwoMondays(conn());
    QStringList expected = att::test::storedWeek(conn());

    EnrollEmp& w = open();
    for (const auto& [name, text] : {std::pair{"cmbDepartment2", "ผลิต"}, std::pair{"cmbPosition2", "ช่าง"}}) {
        auto* list = find<QComboBox>(name);
        list->setCurrentIndex(list->findText(QString::fromUtf8(text)));
        ASSERT_GE(list->currentIndex(), 0) << name;
        emit list->activated(list->currentIndex());
    }
    auto* grid = find<QTableWidget>("lvTime");
    const auto status = [&](int row) { return qobject_cast<QComboBox*>(grid->cellWidget(row, 1))->currentText(); };
    ASSERT_EQ(grid->rowCount(), 8);
    ASSERT_EQ(grid->item(1, 0)->text(), "วันจันทร์");
    ASSERT_EQ(grid->item(1, 4)->text(), "09:00:00");
    ASSERT_EQ(grid->item(4, 0)->text(), "วันพฤหัสบดี");
    EXPECT_EQ(status(4), "ทำงาน ");

    const struct {
        const char* name;
        int row, cell;
        const char* typed;
        int storedRow, storedCell;  // where it lands in storedWeek()
        const char* stored;
    } edits[] = {
        {"the first Monday's IN1", 0, 4, "07:00", 0, 5, "07:00:00"},
        {"Monday's OUT2", 0, 7, "18:00", 0, 8, "18:00:00"},
        {"Thursday's OUT2", 4, 7, "18:00", 3, 8, "18:00:00"},
        {"Friday's IN1", 5, 4, "07:30", 4, 5, "07:30:00"},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        grid->item(e.row, e.cell)->setText(QString::fromLatin1(e.typed));
        w.SaveWorkTimes();
        EXPECT_EQ(prompt_.last().text, "บันทึกการแก้ไขข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
        QStringList cells = expected[e.storedRow].split('|');
        cells[e.storedCell] = QString::fromLatin1(e.stored);
        expected[e.storedRow] = cells.join('|');
        EXPECT_EQ(att::test::storedWeek(conn()).join('\n').toStdString(), expected.join('\n').toStdString());
        ASSERT_EQ(grid->rowCount(), 8);
        EXPECT_EQ(status(4), "ทำงาน ");
    }
}

// The second Monday row stored with a NULL wID, or with the first Monday's: the tab writes
// a change of it to that one row; a change another window made to the row since refuses
// the save, naming Monday, and once the position is chosen again the tab shows that
// change and saves.
TEST_P(RecordsWindow, TheWorkTimeTabEditsAWeekRowWhoseWIdIsNullOrShared)
{
    const auto choose = [&](const char* name, const char* text) {
        auto* list = find<QComboBox>(name);
        list->setCurrentIndex(list->findText(QString::fromUtf8(text)));
        ASSERT_GE(list->currentIndex(), 0) << name;
        emit list->activated(list->currentIndex());
    };
    for (const char* wId : {"NULL", "1"}) {
        SCOPED_TRACE(wId);
        conn().exec("DELETE FROM wSetTimeEmp");
        att::test::storeWeekWithTwoMondays(conn());
        conn().exec(QStringLiteral("UPDATE wSetTimeEmp SET wID = %1 WHERE wID = 8").arg(QString::fromLatin1(wId)));
        QStringList expected = att::test::storedWeek(conn());
        // The stored row whose IN1 is `in1` gets `value` in cell `cell` of storedWeek().
        const auto expect = [&](const QString& in1, int cell, const QString& value) {
            for (QString& line : expected) {
                QStringList cells = line.split('|');
                if (cells[1] == "วันจันทร์" && cells[5] == in1) {
                    cells[cell] = value;
                    line = cells.join('|');
                    return;
                }
            }
            ADD_FAILURE() << in1.toStdString();
        };

        EnrollEmp& w = open();
        ASSERT_NO_FATAL_FAILURE(choose("cmbDepartment2", "ผลิต"));
        ASSERT_NO_FATAL_FAILURE(choose("cmbPosition2", "ช่าง"));
        auto* grid = find<QTableWidget>("lvTime");
        ASSERT_EQ(grid->rowCount(), 8);
        // The grid row of the Monday whose IN1 is `in1`.
        const auto monday = [&](const QString& in1) {
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->item(r, 0)->text() == "วันจันทร์" && grid->item(r, 4)->text() == in1)
                    return r;
            return -1;
        };
        ASSERT_GE(monday("09:00:00"), 0);
        grid->item(monday("09:00:00"), 4)->setText("09:30");
        w.SaveWorkTimes();
        EXPECT_EQ(prompt_.last().text, "บันทึกการแก้ไขข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
        expect("09:00:00", 5, "09:30:00");
        EXPECT_EQ(att::test::storedWeek(conn()).join('\n').toStdString(), expected.join('\n').toStdString());

        // Another window changes that row's OUT1.
        conn().exec("UPDATE wSetTimeEmp SET wRecordOUT1 = '16:00:00' WHERE wRecordIN1 = '09:30:00'");
        expect("09:30:00", 6, "16:00:00");
        ASSERT_GE(monday("09:30:00"), 0);
        grid->item(monday("09:30:00"), 4)->setText("09:45");
        w.SaveWorkTimes();
        EXPECT_EQ(prompt_.last().text, "ข้อมูลเวลาเข้าออกงานของ วันจันทร์ ในฐานข้อมูลถูกเปลี่ยนแปลงหลังจากเปิดขึ้นมาแสดง "
                                       "(เช่น บันทึกจากหน้าต่างอื่น) จึงไม่ได้บันทึกข้อมูลใด ๆ "
                                       "กรุณาเลือกตำแหน่งงานเพื่อแสดงข้อมูลอีกครั้ง");
        EXPECT_EQ(att::test::storedWeek(conn()).join('\n').toStdString(), expected.join('\n').toStdString());

        ASSERT_NO_FATAL_FAILURE(choose("cmbPosition2", "ช่าง"));
        ASSERT_GE(monday("09:30:00"), 0);
        EXPECT_EQ(grid->item(monday("09:30:00"), 5)->text(), "16:00:00");
        grid->item(monday("09:30:00"), 4)->setText("09:45");
        w.SaveWorkTimes();
        EXPECT_EQ(prompt_.last().text, "บันทึกการแก้ไขข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
        expect("09:30:00", 5, "09:45:00");
        EXPECT_EQ(att::test::storedWeek(conn()).join('\n').toStdString(), expected.join('\n').toStdString());
    }
}

// On an SQLite file that another program keeps writing (a process of its own that holds the
// file's write lock), the holiday window's add, edit and delete and the employee form's save
// wait up to the figure of their connection (the string's Timeout of 2 s) from their first
// busy answer and no longer: the window says in Thai that nothing was saved, keeps what was
// picked, typed or ticked, the wait was told meanwhile, and the action goes through once
// the other program let go.
TEST_P(ClerkChoices, OnAnSQLiteFileAnotherProgramHoldsTheSavesWaitUpToTheirFigure)
{
    if (GetParam() != att::test::Backend::SQLite)
        GTEST_SKIP() << "another program's hold of an SQLite file (a server's lock waits: above)";
    att::engine::CalendarScope calendar(att::engine::Calendar::Christian);
    const QString file = att::db::connectionAttribute(testDb().connectionString(), "Database");
    const auto patient = att::db::Connection::open(testDb().connectionString() + ";Timeout=2000");
    const auto refusedInTime = [&](const att::test::HeldAction& held) {
        ASSERT_EQ(held.holderFailure, "");
        EXPECT_TRUE(prompt_.last().text.endsWith(kLockWaitRanOut)) << prompt_.last().text.toStdString();
        EXPECT_GE(held.tookMs, 2000) << "gave up before the figure";
        EXPECT_EQ(held.told, QStringList({"waits up to 2 s", "wait over"}));
    };
    for (const HolidayAction& c : holidayActions()) {
        SCOPED_TRACE(c.name);
        conn().exec("DELETE FROM HolidayType");
        conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2569/04/13', 'สงกรานต์')");
        const QStringList before = storedHolidays();
        objHoliday holidays(*patient, true);
        QTableWidget* grid = listAllHolidays(holidays);
        ASSERT_EQ(grid->rowCount(), 1);
        c.prepare(holidays, grid);
        prompt_.clear();
        refusedInTime(att::test::actWhileHeld(file, 2000, [&] { c.act(holidays, grid); }));
        EXPECT_EQ(storedHolidays(), before);
        c.kept(holidays, grid);
        c.act(holidays, grid);
        EXPECT_EQ(storedHolidays(), c.done);
    }
    {
        SCOPED_TRACE("the employee form");
        store_.load(conn());
        att::records::UserScope scope;
        scope.readWrite = true;
        window_ = std::make_unique<EnrollEmp>(*patient, store_, scanner_, scope);
        const auto closeFirst = qScopeGuard([&] { window_.reset(); });  // before its connection
        window_->show();
        select("สมหญิง");
        find<QLineEdit>("txtTel")->setText("0822222222");
        prompt_.clear();
        bool saved = true;
        refusedInTime(att::test::actWhileHeld(file, 2000, [&] {
            prompt_.queueAnswer(Button::Yes);
            saved = window_->SaveEmployee();
        }));
        EXPECT_FALSE(saved);
        EXPECT_EQ(find<QLineEdit>("txtTel")->text(), "0822222222");
        EXPECT_EQ(column("Tel", "1003"), "0811111111");
        prompt_.queueAnswer(Button::Yes);
        EXPECT_TRUE(window_->SaveEmployee()) << prompt_.last().text.toStdString();
        EXPECT_EQ(column("Tel", "1003"), "0822222222");
    }
}

// On a server, while another client keeps the rows a save writes locked in an open
// transaction (a processing run on another PC, any program), the holiday window's add, edit
// and delete, the employee form's save and the work-time tab's save show the wait from
// about a second, with the figure they wait (the session's lock wait, here 3 s): the wait
// cursor and the Thai text, taken away when the save ends. Held past that figure, the save
// is refused in Thai not before it, nothing is written and the window keeps what was
// picked, typed or ticked; held shorter than the figure (now 30 s), the save waits and
// stores.
TEST_P(ClerkChoices, OnAServerSavesShowTheirWaitForLockedRowsUpToTheirFigure)
{
    if (GetParam() != att::test::Backend::MariaDB)
        GTEST_SKIP() << "an SQLite file has no row locks (another program's hold of it: above)";
    att::engine::CalendarScope calendar(att::engine::Calendar::Christian);
    const auto windowConn = testDb().openAnother();
    const auto figure = [&](int seconds) {
        windowConn->exec("SET SESSION innodb_lock_wait_timeout = ?", {seconds});
    };
    const QString nothingShown = "cursor: none | shown: nothing";
    // The windows' notice, made as a program's start makes it: it knows the windows made
    // active since (the wait shows in the one used last when a question just closed).
    att::test::ShownSaveWait shown;
    // Held past the figure: refused there in Thai, the wait shown meanwhile.
    const auto refusedAtTheFigure = [&](const QString& hold, const std::function<void()>& act) {
        figure(3);
        prompt_.clear();
        shown.whileWaiting = shown.afterTheWait = "not told";
        const att::test::RowsHeldAction held = att::test::actWhileRowsHeld(testDb(), hold, 3000, act, &shown);
        ASSERT_EQ(held.holderFailure, "");
        EXPECT_TRUE(prompt_.last().text.endsWith("\n" + kLockWaitRanOut)) << prompt_.last().text.toStdString();
        EXPECT_GE(held.tookMs, 3000) << "gave up before the figure";
        EXPECT_GE(held.firstToldMs, 900) << "told before the server's first second of waiting ran out";
        EXPECT_EQ(held.told, QStringList({"waits up to 3 s", "wait over"}));
        EXPECT_EQ(shown.whileWaiting, att::test::ShownSaveWait::waiting(3));
        EXPECT_EQ(shown.afterTheWait, nothingShown);
    };
    // Held shorter than the figure: waited for.
    const auto waitedFor = [&](const QString& hold, const std::function<void()>& act) {
        figure(30);
        prompt_.clear();
        const att::test::RowsHeldAction held = att::test::actWhileRowsHeld(testDb(), hold, 1500, act);
        ASSERT_EQ(held.holderFailure, "");
        EXPECT_FALSE(!prompt_.requests().isEmpty() && prompt_.last().text.contains(kLockWaitRanOut))
            << prompt_.last().text.toStdString();
        EXPECT_EQ(held.told, QStringList({"waits up to 30 s", "wait over"}));
    };
    for (const HolidayAction& c : holidayActions()) {
        SCOPED_TRACE(c.name);
        conn().exec("DELETE FROM HolidayType");
        conn().exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2569/04/13', 'สงกรานต์')");
        const QStringList before = storedHolidays();
        objHoliday holidays(*windowConn, true);
        QTableWidget* grid = listAllHolidays(holidays);
        ASSERT_EQ(grid->rowCount(), 1);
        holidays.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&holidays));
        c.prepare(holidays, grid);
        const QString hold = "SELECT * FROM HolidayType FOR UPDATE";
        refusedAtTheFigure(hold, [&] { c.act(holidays, grid); });
        EXPECT_EQ(storedHolidays(), before);
        c.kept(holidays, grid);
        waitedFor(hold, [&] { c.act(holidays, grid); });
        EXPECT_EQ(storedHolidays(), c.done);
    }

    store_.load(conn());
    att::records::UserScope scope;
    scope.readWrite = true;
    window_ = std::make_unique<EnrollEmp>(*windowConn, store_, scanner_, scope);
    const auto closeFirst = qScopeGuard([&] { window_.reset(); });  // before its connection
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    select("สมหญิง");
    {
        SCOPED_TRACE("the employee");
        find<QLineEdit>("txtTel")->setText("0822222222");
        const QString hold = "SELECT * FROM Employee WHERE HumanID = '1003' FOR UPDATE";
        bool saved = true;
        const auto save = [&] {
            prompt_.queueAnswer(Button::Yes);
            saved = window_->SaveEmployee();
        };
        refusedAtTheFigure(hold, save);
        EXPECT_FALSE(saved);
        EXPECT_EQ(find<QLineEdit>("txtTel")->text(), "0822222222");
        EXPECT_EQ(column("Tel", "1003"), "0811111111");
        waitedFor(hold, save);
        EXPECT_TRUE(saved) << prompt_.last().text.toStdString();
        EXPECT_EQ(column("Tel", "1003"), "0822222222");
    }
    {
        SCOPED_TRACE("the week");
        const auto mondayIn = [&] {
            return conn()
                .scalar("SELECT wRecordIN1 FROM wSetTimeEmp WHERE PosID = '103' AND wDateType = 'วันจันทร์'")
                .toString();
        };
        select("สมหญิง");
        auto* grid = find<QTableWidget>("lvTime");
        ASSERT_EQ(grid->item(0, 0)->text(), "วันจันทร์");
        grid->item(0, 4)->setText("07:45");
        const QString hold = "SELECT * FROM wSetTimeEmp WHERE PosID = '103' FOR UPDATE";
        const auto save = [&] { window_->SaveWorkTimes(); };
        refusedAtTheFigure(hold, save);
        EXPECT_EQ(prompt_.last().text, "บันทึกข้อมูลเวลาไม่สำเร็จ\n" + kLockWaitRanOut);
        EXPECT_EQ(grid->item(0, 4)->text(), "07:45");
        EXPECT_EQ(mondayIn(), "08:00:00");
        waitedFor(hold, save);
        EXPECT_EQ(prompt_.last().text, "บันทึกการแก้ไขข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
        EXPECT_EQ(mondayIn(), "07:45:00");
    }
}
