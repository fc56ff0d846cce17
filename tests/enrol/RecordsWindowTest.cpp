// The employee window's records, the department window and the holiday window offscreen.

#include "enrol/EmployeeRecords.h"
#include "enrol/EnrollEmp.h"
#include "enrol/FingerPanel.h"
#include "enrol/FingerStore.h"
#include "enrol/TemplateStore.h"
#include "enrol/WeekSchedule.h"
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
#include "tests/shared/UiTestUtil.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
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
    EXPECT_EQ(prompt_.last().text, "ต้องการลบข้อมูลพนักงานใช่หรือไม่");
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

    grid->item(1, 3)->setText("08:15");
    w.SaveWorkTimes();
    EXPECT_EQ(prompt_.last().text, "บันทึกการแก้ไขข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว");
    EXPECT_EQ(conn().scalar("SELECT wTimeLate FROM wSetTimeEmp WHERE PosID = '101' AND wDateType = 'วันอังคาร'").toString(),
              "08:15:00");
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
    dep.DelDepAndPos();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM nPosition WHERE DepartmentName = 'คลัง'").toInt(), 0);

    conn().exec("INSERT INTO Employee (HumanID, Name, PosID) VALUES ('1', 'x', '101')");
    dep.findChild<QComboBox*>("cmbDep")->setCurrentText("ผลิต");
    dep.SetPos();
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

TEST_P(RecordsWindow, APhotoComesThroughTheFileChooserAndABadOneIsRefused)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("me.png"), bad = dir.filePath("me.jpg");
    QImage img(6, 6, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(good));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no picture");
    f.close();
    ScriptedFileChooser chooser;
    FileChooserScope scope(chooser);
    setProgramFolder(dir.path());  // no client-update program there: the save says nothing of it

    EnrollEmp& w = open();
    for (const QString& file : {bad, good}) {
        select("สมชาย");
        chooser.queueAnswer(file);
        QTest::mouseClick(find<QPushButton>("Command1"), Qt::LeftButton);
        EXPECT_EQ(chooser.last().title, "เลือกรูปภาพ");
        prompt_.clear();
        prompt_.queueAnswer(Button::Yes);
        const bool saved = w.SaveEmployee();
        EXPECT_EQ(saved, file == good) << file.toStdString();
        EXPECT_EQ(prompt_.requests().size(), file == good ? 1 : 2) << prompt_.last().text.toStdString();
    }
    setProgramFolder({});
    QFile read(good);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(loadPhoto(conn(), "007"), read.readAll());
}
