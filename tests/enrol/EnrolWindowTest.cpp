// The employee window's fingerprint work offscreen, against the simulated scanner:
// enrolment, duplicates, saving, verifying, deleting, a missing scanner.

#include "enrol/EnrollEmp.h"
#include "enrol/FingerPanel.h"
#include "enrol/FingerSession.h"
#include "enrol/FingerStore.h"
#include "enrol/TemplateStore.h"
#include "enrol/objEmpEnroll.h"
#include "platform/Clock.h"
#include "platform/ScriptedPrompt.h"
#include "platform/SimulatedScanner.h"
#include "tests/engine/EngineFixture.h"
#include "tests/shared/UiTestUtil.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QStyle>
#include <QStyleOptionButton>

using namespace att::enrol;
using namespace att::platform;
using att::test::whenModal;

namespace {

// Finger names by dot index; the grid checks below show that dot 1 lands as kIndexLeft and dot 6
// as kIndexRight, and the tests compare panel rows against these names.
const QString kThumbLeft = fingerName(0);
const QString kIndexLeft = fingerName(1);
const QString kIndexRight = fingerName(6);

// Each test gets a fresh database with employees 001 and 002, where only 002 has a stored
// template, for simulated finger 99. ATT_INSTANTIATE_DB_TEST runs every test once per backend, and
// GetParam() names that backend.
class EnrolWindow : public att::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The finger table must exist before storeFingerTemplates writes 002's row into it.
        ensureFingerTable(conn());
        conn().exec("INSERT INTO Employee (HumanID, InidialTH, Name) VALUES ('001', 'นาย', 'สมชาย ใจดี')");
        conn().exec("INSERT INTO Employee (HumanID, InidialTH, Name) VALUES ('002', 'นางสาว', 'สมศรี มีสุข')");
        // 002 has finger 99 stored.
        storeFingerTemplates(conn(), "002", {{kThumbLeft, SimulatedScanner::templateFor(99), "2566/01/01 08:00:00"}});
        // Pins the only stored row at FingerID 5, so a later save that numbers after the highest
        // id writes 6 and 7, as the first test expects.
        conn().exec("UPDATE DataFinger2 SET FingerID = 5");
    }
    void TearDown() override
    {
        // The window is destroyed first, while the database and store it was built on still exist.
        window_.reset();
        DbTest::TearDown();
    }

    // Reloads the store from the database on each open, so rows a test inserts beforehand count as
    // known prints. Passing readWrite false gives the read-only login.
    EnrollEmp& open(bool readWrite = true)
    {
        store_.load(conn());
        att::records::UserScope scope;
        scope.readWrite = readWrite;
        window_ = std::make_unique<EnrollEmp>(conn(), store_, scanner_, scope);
        window_->setEnrolStartDelay(5);
        window_->show();
        return *window_;
    }
    // Looks up a child widget by object name; it returns null when no such child exists.
    template <typename T>
    T* find(const char* name) const
    {
        return window_->findChild<T*>(QString::fromLatin1(name));
    }

    // Clicks dot `index` with `finger` presented four times; the enrolment window closes
    // itself once it has said how it went. Returns its status and finger labels.
    QStringList enrol(int index, int finger)
    {
        // All four samples are queued before the click, because the click opens the enrolment
        // window and the capture runs inside it.
        for (int i = 0; i < 4; ++i)
            scanner_.present(finger);
        QStringList labels;
        // The watch is armed before clickDot, since the click is what opens the window. The
        // callback records the status and finger labels, then closes the window with its own
        // button.
        auto watch = whenModal("objEmpEnroll", [&](QWidget* w) {
            auto* status = w->findChild<QLabel*>("lblStatus");
            (void)QTest::qWaitFor([&] {
                // Waits for one of three endings: completion, "Fail!!!" for a refused print, or
                // any text with "Unable". The wait's result is ignored, so a timeout still records
                // whatever the labels show.
                return status->text() == "ยืนยันการบันทึกลายนิ้วมือเสร็จสิ้น" || status->text() == "Fail!!!" ||
                       status->text().contains("Unable");
            },
                            30000);
            labels << status->text() << w->findChild<QLabel*>("lblFinger")->text();
            QTest::mouseClick(w->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
        });
        clickDot(index);
        EXPECT_TRUE(watch.done());
        return labels;
    }
    void clickDot(int index)
    {
        // The dots are QLabels named Picture3_0, Picture3_1 and so on. For example, index 6
        // becomes "Picture3_6".
        QTest::mouseClick(find<QLabel>(qPrintable(QStringLiteral("Picture3_%1").arg(index))), Qt::LeftButton);
    }
    // With a finger, the verify dialog presents it, then waits until the result list has a line.
    // With nullopt, nothing is presented, so the dialog is closed while the capture still waits.
    QStringList verify(std::optional<int> finger)
    {
        QStringList lines;
        auto watch = whenModal("objEmpVerify", [&](QWidget* w) {
            if (finger)
                scanner_.present(*finger);
            auto* list = w->findChild<QListWidget*>("lstResult");
            QTest::mouseClick(w->findChild<QPushButton*>("cmdVerify"), Qt::LeftButton);
            if (!finger) {
                // Waiting until the scanner asks for a finger makes sure the close really happens
                // mid-capture, not before the capture started.
                EXPECT_TRUE(scanner_.waitUntilWaiting(30000));
            } else {
                (void)QTest::qWaitFor([&] { return list->count() > 0; }, 30000);
            }
            for (int i = 0; i < list->count(); ++i)
                lines << list->item(i)->text();
            QTest::mouseClick(w->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
        });
        QTest::mouseClick(find<QPushButton>("btnverifile"), Qt::LeftButton);
        EXPECT_TRUE(watch.done());
        return lines;
    }
    // Checks the box in column 0 of a finger row; DeleteCheckedFingers acts on checked rows.
    void tick(int row) { find<QTableWidget>("lvFinger")->item(row, 0)->setCheckState(Qt::Checked); }
    // Every DataFinger2 row as strings, ordered by FingerID, so a test can compare whole rows
    // including the untouched row of 002.
    std::vector<QStringList> fingerRows()
    {
        std::vector<QStringList> out;
        for (const auto& r : conn().rows("SELECT FingerID, HumanID, FingerTypeName, PRIO, Last_Update FROM DataFinger2 "
                                         "ORDER BY FingerID")) {
            QStringList l;
            for (const QVariant& v : r)
                l << v.toString();
            out.push_back(l);
        }
        return out;
    }

    // Members are built in declaration order, so each scope follows the object it takes, and all
    // of them precede the window.
    ScriptedPrompt prompt_;
    PromptScope promptScope_{prompt_};
    // A fixed clock. Saved stamps read "2567/06/01 09:30:00", whose year is this clock's 2024 plus
    // 543.
    TestClock clock_{QDateTime(QDate(2024, 6, 1), QTime(9, 30, 0))};
    ClockScope clockScope_{clock_};
    SimulatedScanner scanner_;
    TemplateStore store_;
    std::unique_ptr<EnrollEmp> window_;
};
ATT_INSTANTIATE_DB_TEST(EnrolWindow);

}  // namespace

// Enrols dot 1 with print 11 and dot 6 with print 12 for 001, then saves them and checks the ids,
// stamps and bytes written.
TEST_P(EnrolWindow, EnrolsTwoFingersAndSavesThemWithTheNextFingerIds)
{
    EnrollEmp& w = open();
    w.ShowEmployee("001");
    EXPECT_EQ(enrol(1, 11), (QStringList{"ยืนยันการบันทึกลายนิ้วมือเสร็จสิ้น", "สิ้นสุดการสแกน"}));
    EXPECT_EQ(enrol(6, 12), (QStringList{"ยืนยันการบันทึกลายนิ้วมือเสร็จสิ้น", "สิ้นสุดการสแกน"}));
    EXPECT_EQ(w.panel().gridNames(), (QStringList{kIndexLeft, kIndexRight}));
    EXPECT_TRUE(w.panel().enrolled(1));
    // 3 = 002's loaded template plus the two new enrolments.
    EXPECT_EQ(store_.count(), 3);
    // Each enrolment initializes and terminates the scanner exactly once: two enrolments give 2
    // and 2.
    EXPECT_EQ(scanner_.initializeCount(), 2);
    EXPECT_EQ(scanner_.terminateCount(), 2);
    EXPECT_EQ(scanner_.param(kParamSecurity), 110000);

    // An enrolled dot opens nothing.
    clickDot(1);
    // The count stays at 2, showing that a click on an enrolled dot never reached the scanner.
    EXPECT_EQ(scanner_.initializeCount(), 2);

    // The return value is the number of finger rows written, here the two new ones.
    EXPECT_EQ(w.StoreFingerTemplates(), 2);
    EXPECT_EQ(prompt_.last().title, "บันทึก");
    EXPECT_EQ(prompt_.last().text, "ข้อมูลถูกจัดเก็บเรียบร้อย");
    // Row 5 of 002 is unchanged; the new rows take ids 6 and 7, PRIO 0 and the clock's stamp.
    EXPECT_EQ(fingerRows(), (std::vector<QStringList>{{"5", "002", kThumbLeft, "0", "2566/01/01 08:00:00"},
                                                      {"6", "001", kIndexLeft, "0", "2567/06/01 09:30:00"},
                                                      {"7", "001", kIndexRight, "0", "2567/06/01 09:30:00"}}));
    EXPECT_EQ(conn().scalar("SELECT DataFinger FROM DataFinger2 WHERE FingerID = 7").toByteArray(),
              SimulatedScanner::templateFor(12));
    // Saved enrolments stay in the store when another employee is shown; nothing new is written twice.
    w.ShowEmployee("002");
    // Saved enrolments are kept, so the count stays 3, and a second save finds nothing new and
    // returns 0.
    EXPECT_EQ(store_.count(), 3);
    EXPECT_EQ(w.StoreFingerTemplates(), 0);

    // The code box empty: the save says so and writes nothing.
    find<QLineEdit>("txtHumanID")->clear();
    // With the code box empty, the save shows an error prompt instead of writing.
    w.StoreFingerTemplates();
    EXPECT_EQ(prompt_.last().title, "ข้อผิดพลาด");
    EXPECT_EQ(prompt_.last().text, "ไม่ได้กำหนดชื่อและรหัสพนักงาน");
}

// A new employee whose save fails after the Employee row (the finger rows, the change
// stamp): nothing of the employee is left in the database, the form keeps what was typed
// and the enrolled finger, and Save once more writes it all.
TEST_P(EnrolWindow, AFailedSaveOfANewEmployeeKeepsTheFormAndWritesNothing)
{
    // Each case blocks inserts into one table that the save writes after the Employee row.
    const struct {
        const char* what;
        const char* table;
    } failures[] = {{"finger rows", "DataFinger2"}, {"change stamp", "Finger_Update"}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        // The window is dropped before SetUp builds a fresh database. Replacing the store keeps
        // the previous case's enrolment from being treated as a known print.
        window_.reset();
        SetUp();  // a fresh database for each case
        store_ = TemplateStore();
        // A position row is needed so the department and position combos have entries to select.
        conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('101', 'ช่าง', 'ผลิต')");
        EnrollEmp& w = open();
        QTest::mouseClick(find<QPushButton>("xbtnNEW"), Qt::LeftButton);
        // New proposes the next code after 001 and 002, which is 003.
        ASSERT_EQ(find<QLineEdit>("txtHumanID")->text(), "003");
        find<QLineEdit>("txtName")->setText("สมหญิง");
        find<QComboBox>("cmbDepartment")->setCurrentText("ผลิต");
        find<QComboBox>("cmbPosition")->setCurrentText("ช่าง");
        QTest::keyClicks(find<QLineEdit>("txtSalary"), "12000");
        QTest::keyClicks(find<QLineEdit>("txtRelax"), "6");
        ASSERT_EQ(enrol(1, 11).first(), "ยืนยันการบันทึกลายนิ้วมือเสร็จสิ้น");
        // Makes every insert into the chosen table fail, using the trigger that is dropped by name
        // further down.
        att::test::refuseInserts(conn(), f.table, "1 = 1");

        // The queued Yes answers the save's confirmation prompt.
        prompt_.queueAnswer(Button::Yes);
        EXPECT_FALSE(w.SaveEmployee());
        EXPECT_EQ(prompt_.last().title, "ข้อผิดพลาด");
        EXPECT_TRUE(prompt_.last().text.startsWith("บันทึกข้อมูลพนักงานไม่สำเร็จ")) << prompt_.last().text.toStdString();
        // No partial employee may remain in any of these tables after the failure.
        for (const char* table : {"Employee", "Salary", "DateRelax", "tbl_Userimage", "DataFinger2"})
            EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE HumanID = '003'").arg(table)).toInt(), 0)
                << table;
        EXPECT_EQ(find<QLineEdit>("txtHumanID")->text(), "003");
        EXPECT_EQ(find<QLineEdit>("txtName")->text(), "สมหญิง");
        EXPECT_EQ(find<QComboBox>("cmbPosition")->currentText(), "ช่าง");
        EXPECT_EQ(find<QLineEdit>("txtSalary")->text(), "12000");
        EXPECT_EQ(find<QLineEdit>("txtRelax")->text(), "6");
        // The unsaved enrolment survives the failed save, so the retry writes the finger row.
        EXPECT_EQ(w.panel().gridNames(), QStringList{kIndexLeft});
        EXPECT_TRUE(find<QPushButton>("btnsave")->isEnabled());

        // With the trigger gone, the same form saves, and each table gets exactly one row for 003.
        conn().exec("DROP TRIGGER att_refuse");
        prompt_.queueAnswer(Button::Yes);
        EXPECT_TRUE(w.SaveEmployee()) << prompt_.last().text.toStdString();
        for (const char* table : {"Employee", "Salary", "DateRelax", "DataFinger2"})
            EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE HumanID = '003'").arg(table)).toInt(), 1)
                << table;
        EXPECT_EQ(conn().scalar("SELECT Name FROM Employee WHERE HumanID = '003'").toString(), "สมหญิง");
    }
}

TEST_P(EnrolWindow, ADuplicatePrintIsRefusedWithItsMessage)
{
    EnrollEmp& w = open();
    w.ShowEmployee("001");
    const struct {
        const char* what;
        int index, finger;
    } cases[] = {{"another employee's finger", 2, 99}, {"the same print for a second finger", 3, 11}};
    ASSERT_EQ(enrol(1, 11).first(), "ยืนยันการบันทึกลายนิ้วมือเสร็จสิ้น");
    for (const auto& c : cases) {
        // The prompt log is cleared so that exactly one duplicate prompt can be counted per case.
        prompt_.clear();
        const int before = store_.count();
        const int terminated = scanner_.terminateCount();
        EXPECT_EQ(enrol(c.index, c.finger), (QStringList{"Fail!!!", "Try Again"})) << c.what;
        ASSERT_EQ(prompt_.requests().size(), 1) << c.what;
        EXPECT_EQ(prompt_.last().title, "ลายมือซ้ำ");
        EXPECT_EQ(prompt_.last().text, "ลายมือนี้มีอยู่แล้ว กรุณาตรวจสอบดูว่าเป็นชื่อใคร");
        EXPECT_EQ(prompt_.last().icon, Icon::Critical);
        EXPECT_EQ(store_.count(), before) << c.what;
        EXPECT_FALSE(w.panel().enrolled(c.index)) << c.what;
        // A refused enrolment still terminates the scanner once.
        EXPECT_EQ(scanner_.terminateCount(), terminated + 1) << c.what;
    }
    EXPECT_EQ(w.panel().gridNames(), QStringList{kIndexLeft});
}

TEST_P(EnrolWindow, UnsavedEnrolmentsLeaveTheStoreWhenAnotherEmployeeIsShown)
{
    EnrollEmp& w = open();
    w.ShowEmployee("001");
    // Two unsaved enrolments raise the store from 1 to 3. Showing 002 drops them back to 002's
    // single template.
    enrol(1, 11);
    enrol(2, 12);
    EXPECT_EQ(store_.count(), 3);
    w.ShowEmployee("002");
    EXPECT_EQ(store_.count(), 1);
    EXPECT_EQ(w.panel().gridNames(), QStringList{kThumbLeft});
    // Neither print counts as a duplicate any more.
    w.ShowEmployee("001");
    // Print 12 enrols again because the dropped entry is no longer compared against.
    EXPECT_EQ(enrol(1, 12).first(), "ยืนยันการบันทึกลายนิ้วมือเสร็จสิ้น");
}

TEST_P(EnrolWindow, VerifyNamesTheEmployeeOfTheFirstMatch)
{
    // A print, 77, whose code 777 has no Employee row, stored at FingerID 6 next to 002's row 5.
    conn().exec("INSERT INTO DataFinger2 (FingerID, HumanID, FingerTypeName, DataFinger, PRIO) VALUES (6, '777', ?, ?, '0')",
                {kThumbLeft, SimulatedScanner::templateFor(77)});
    open();
    const struct {
        const char* what;
        int finger;
        QStringList lines;
    } cases[] = {
        {"employee found", 99, {"ตรวจสอบลายนิ้วมือถูกต้อง", "นางสาวสมศรี มีสุข"}},
        {"code without an employee", 77, {"คุณ 777", "ตรวจสอบลายนิ้วมือถูกต้อง"}},
        {"no match", 55, {"ไม่พบลายนิ้วมือของท่าน"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verify(c.finger), c.lines) << c.what;
    // Every verify pairs one initialize with one terminate.
    EXPECT_EQ(scanner_.initializeCount(), scanner_.terminateCount());

    // Blank entries are passed over: a deleted employee is not found.
    store_.BlankEmployeeTemplates("002");
    EXPECT_EQ(verify(99), QStringList{"ไม่พบลายนิ้วมือของท่าน"});
}

TEST_P(EnrolWindow, VerifyWithAnEmptyStoreAndClosingMidCaptureCancels)
{
    conn().exec("DELETE FROM DataFinger2");
    open();
    EXPECT_EQ(verify(5), QStringList{"ไม่พบลายนิ้วมือของท่าน"});
    // Closing while the capture waits for a finger ends it; the window thread never blocked.
    EXPECT_TRUE(verify(std::nullopt).isEmpty());
    EXPECT_FALSE(scanner_.waitingForFinger());
    EXPECT_FALSE(scanner_.initialized());
}

TEST_P(EnrolWindow, DeletingFingersOfAShownEmployeeDeletesRowsAndBlanksTheStore)
{
    // Three rows for 001 plus 002's row gives 4 rows, which is still the count after the No
    // answer.
    storeFingerTemplates(conn(), "001",
                         {{kIndexLeft, SimulatedScanner::templateFor(11), "x"},
                          {kIndexRight, SimulatedScanner::templateFor(12), "x"},
                          {kThumbLeft, SimulatedScanner::templateFor(13), "x"}});
    EnrollEmp& w = open();
    w.ShowEmployee("001");
    ASSERT_EQ(w.panel().gridNames(), (QStringList{kIndexLeft, kIndexRight, kThumbLeft}));

    // Nothing ticked: the example window.
    auto chk = whenModal("frmchk", [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "เลือกนิ้วที่ต้องการลบ");
        QTest::mouseClick(d->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    });
    w.DeleteCheckedFingers();
    EXPECT_TRUE(chk.done());

    // Rows 0 and 1 are kIndexLeft and kIndexRight, in the grid order asserted above.
    tick(0);
    tick(1);
    EXPECT_TRUE(find<QPushButton>("btndelfinger")->isEnabled());
    prompt_.queueAnswer(Button::No);
    w.DeleteCheckedFingers();
    EXPECT_EQ(prompt_.last().text, "ต้องการลบข้อมูลลายนิ้วมือใช่หรือไม่");
    EXPECT_EQ(prompt_.last().title, "ยืนยัน");
    EXPECT_EQ(fingerRows().size(), 4u);

    // The Yes answer deletes the rows. The store keeps both entries as blanks instead of removing
    // them, so exactly 2 are blank.
    prompt_.queueAnswer(Button::Yes);
    w.DeleteCheckedFingers();
    EXPECT_EQ(w.panel().gridNames(), QStringList{kThumbLeft});
    EXPECT_FALSE(w.panel().enrolled(1));
    EXPECT_EQ(storedFingerNames(conn(), "001"), QList<QString>{kThumbLeft});
    int blank = 0;
    for (int i = 0; i < store_.count(); ++i)
        blank += store_.at(i).blank() ? 1 : 0;
    EXPECT_EQ(blank, 2);
    // The deleted prints can be enrolled again.
    EXPECT_EQ(enrol(1, 11).first(), "ยืนยันการบันทึกลายนิ้วมือเสร็จสิ้น");
}

TEST_P(EnrolWindow, DeletingBeforeAnyEmployeeWasShownChangesOnlyThePanel)
{
    // No employee is shown; the code is only typed in. Deleting the one ticked row, the fresh
    // enrolment of print 21, empties the panel but leaves the stored row and all three store
    // entries intact.
    storeFingerTemplates(conn(), "001", {{kIndexLeft, SimulatedScanner::templateFor(11), "x"}});
    EnrollEmp& w = open();
    find<QLineEdit>("txtHumanID")->setText("001");
    enrol(2, 21);
    tick(0);
    prompt_.queueAnswer(Button::Yes);
    w.DeleteCheckedFingers();
    EXPECT_EQ(w.panel().rowCount(), 0);
    EXPECT_EQ(storedFingerNames(conn(), "001").size(), 1);
    // 3 = 002's template, 001's stored print 11, and the new print 21.
    EXPECT_EQ(store_.count(), 3);
    for (int i = 0; i < store_.count(); ++i)
        EXPECT_FALSE(store_.at(i).blank());
}

TEST_P(EnrolWindow, AMissingScannerClosesOnlyTheEnrolmentWindow)
{
    // With the scanner disconnected, the enrolment window reports through one prompt and closes,
    // leaving the employee window open with no modal active.
    scanner_.setConnected(false);
    EnrollEmp& w = open();
    w.ShowEmployee("001");
    clickDot(1);  // the window shows, says so and closes itself
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().title, "Device return code");
    EXPECT_EQ(prompt_.last().text, "Device not connected");
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.panel().enrolled(1));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // An unreadable finger is told in the enrolment window itself.
    scanner_.setConnected(true);
    // A capture error is shown in the enrolment window's status label instead of a prompt; this
    // test closes the window itself.
    scanner_.presentError(kUnableToCapture);
    QString status;
    auto watch = whenModal("objEmpEnroll", [&](QWidget* d) {
        auto* label = d->findChild<QLabel*>("lblStatus");
        (void)QTest::qWaitFor([&] { return label->text() == "Unable to capture"; }, 30000);
        status = label->text();
        d->close();
    });
    clickDot(1);
    EXPECT_EQ(status, "Unable to capture");
}

TEST_P(EnrolWindow, ClosingTheEnrolmentWindowMidCaptureCancelsIt)
{
    EnrollEmp& w = open();
    w.ShowEmployee("001");
    // Only one of the four samples is queued, so the capture stops waiting for the second.
    scanner_.present(11);  // one sample of four
    bool waited = false;
    auto watch = whenModal("objEmpEnroll", [&](QWidget* d) {
        auto* finger = d->findChild<QLabel*>("lblFinger");
        // The first sample is told, and the capture waits for the second.
        waited = QTest::qWaitFor(
            [&] { return finger->text() == "สแกนลายนิ้วมือครั้งที่ 1" && scanner_.waitingForFinger(); }, 30000);
        QTest::mouseClick(d->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    });
    clickDot(1);
    EXPECT_TRUE(waited);
    EXPECT_FALSE(scanner_.waitingForFinger());
    EXPECT_FALSE(scanner_.initialized());
    // Closing cancels the enrolment: the store keeps only 002's template.
    EXPECT_EQ(store_.count(), 1);
}

TEST_P(EnrolWindow, AReadOnlyLoginCannotWriteFingers)
{
    storeFingerTemplates(conn(), "001", {{kIndexLeft, SimulatedScanner::templateFor(11), "x"}});
    // The read-only login disables save and delete.
    EnrollEmp& w = open(false);
    w.ShowEmployee("001");
    EXPECT_FALSE(find<QPushButton>("btnsave")->isEnabled());
    tick(0);
    EXPECT_FALSE(find<QPushButton>("btndelfinger")->isEnabled());
    // Called past the disabled buttons, the logic still refuses.
    prompt_.queueAnswer(Button::Yes);
    // Deletion is also refused when called directly, and the stored row remains.
    w.DeleteCheckedFingers();
    EXPECT_EQ(storedFingerNames(conn(), "001").size(), 1);
    // Enrolment still runs, but the save writes 0 rows, leaving the 2 rows of 002 and 001.
    enrol(2, 22);
    EXPECT_EQ(w.StoreFingerTemplates(), 0);
    EXPECT_EQ(fingerRows().size(), 2u);
}

// Pictures for a person to look at: only when ATT_SCREENSHOT_DIR names a folder.
TEST_P(EnrolWindow, Screenshots)
{
    const QString dir = qEnvironmentVariable("ATT_SCREENSHOT_DIR");
    // Pictures are only taken on SQLite, and only when a folder is named.
    if (dir.isEmpty() || GetParam() != att::test::Backend::SQLite)
        GTEST_SKIP() << "set ATT_SCREENSHOT_DIR";
    QDir().mkpath(dir);
    storeFingerTemplates(conn(), "001", {{kIndexLeft, SimulatedScanner::templateFor(11), "x"}});
    EnrollEmp& w = open();
    w.resize(640, 420);
    w.ShowEmployee("001");
    EXPECT_TRUE(w.grab().save(QDir(dir).filePath("EnrollEmp-fingers.png")));
    scanner_.present(12);
    auto watch = whenModal("objEmpEnroll", [&](QWidget* d) {
        (void)QTest::qWaitFor([&] { return scanner_.pendingPresentations() == 0 && scanner_.waitingForFinger(); }, 30000);
        QTest::qWait(100);
        EXPECT_TRUE(d->grab().save(QDir(dir).filePath("objEmpEnroll-frame.png")));
        d->close();
    });
    clickDot(6);
    // With nothing ticked, deleting shows the help window, which is captured here.
    auto frmchk = whenModal("frmchk", [&](QWidget* d) {
        EXPECT_TRUE(d->grab().save(QDir(dir).filePath("frmchk.png")));
        d->close();
    });
    w.DeleteCheckedFingers();
    auto verifyShot = whenModal("objEmpVerify", [&](QWidget* d) {
        scanner_.present(11);
        auto* list = d->findChild<QListWidget*>("lstResult");
        QTest::mouseClick(d->findChild<QPushButton*>("cmdVerify"), Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return list->count() > 0; }, 30000);
        QTest::qWait(100);
        EXPECT_TRUE(d->grab().save(QDir(dir).filePath("objEmpVerify.png")));
        d->close();
    });
    QTest::mouseClick(find<QPushButton>("btnverifile"), Qt::LeftButton);
}

// The photo button shows its whole caption, with the style's button margin on either
// side (drawn, its Thai runs wider than measured), at the window's own size and larger,
// and covers none of its neighbours.
TEST_P(EnrolWindow, PhotoButtonShowsItsWholeCaption)
{
    // Runs on SQLite only; the window's layout is the same on either database.
    if (GetParam() != att::test::Backend::SQLite)
        GTEST_SKIP() << "the same window on either database";
    EnrollEmp& w = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* button = find<QPushButton>("Command1");
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->text(), "พาธรูป/ไม่เกิน 10 k");
    QStyleOptionButton opt;
    opt.initFrom(button);
    // The caption needs its measured width plus the button margin on each side.
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, button);
    const QRect labelArea = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
    const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 2 * margin;
    const QSize defaultSize = w.size();
    for (const QSize size : {defaultSize, QSize(1200, 800)}) {
        SCOPED_TRACE(size.width());
        w.resize(size);
        QTest::qWait(50);
        // The option's rect is refreshed after each resize; otherwise the label area would be
        // measured at the size it had when initFrom ran.
        opt.rect = button->rect();
        EXPECT_GE(button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width(), needed)
            << "button " << button->width() << ", label area at first " << labelArea.width();
        QWidget* page = button->parentWidget();
        // The button must lie inside its parent page and overlap none of the three named
        // neighbours at either size.
        EXPECT_TRUE(page->rect().contains(button->geometry()));
        for (const char* neighbour : {"imgPhoto", "dtBirthDay", "cmdDep"}) {
            auto* other = find<QWidget>(neighbour);
            ASSERT_NE(other, nullptr) << neighbour;
            EXPECT_FALSE(button->geometry().intersects(other->geometry())) << neighbour;
        }
    }
}
