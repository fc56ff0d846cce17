// The employee window's form when the database moved on under it: after a save refused
// because the employee changed since the form was filled, a click in the tree (on the
// employee still highlighted, or another and back) shows the employee again from the
// database; on a server that goes away and comes back (a MariaDB server of the test's
// own), the form's unsaved edits are saved at the next action, which opens the connection
// again, and a change that reached the database before the loss is not written over; after
// a restart while the form waits, the first save works.

#include "enrol/EnrollEmp.h"
#include "enrol/FingerStore.h"
#include "enrol/TemplateStore.h"
#include "platform/Clock.h"
#include "platform/ScriptedPrompt.h"
#include "platform/SimulatedScanner.h"
#include "shared/ui/ReopenOnInput.h"
#include "tests/support/PrivateMariaDb.h"
#include "tests/support/TestDb.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace att::enrol;
using namespace att::platform;

namespace {

// Two employees of one position; the form's window on `conn`.
class FormWindow {
public:
    explicit FormWindow(att::db::Connection& conn) : conn_(conn) {}
    static void insertEmployees(att::db::Connection& conn)
    {
        ensureFingerTable(conn);
        conn.exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('101', 'ช่าง', 'ผลิต')");
        conn.exec("INSERT INTO Employee (HumanID, InidialTH, Name, PosID, Tel, WorkStatus) "
                  "VALUES ('007', 'นาย', 'สมชาย', '101', '0811111111', '2')");
        conn.exec("INSERT INTO Employee (HumanID, InidialTH, Name, PosID, Tel, WorkStatus) "
                  "VALUES ('008', 'นาง', 'สมศรี', '101', '0822222222', '2')");
    }
    EnrollEmp& open()
    {
        store_.load(conn_);
        att::records::UserScope scope;
        scope.readWrite = true;
        window_ = std::make_unique<EnrollEmp>(conn_, store_, scanner_, scope);
        window_->resize(1000, 700);
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }
    template <typename T>
    T* find(const char* name) const
    {
        return window_->findChild<T*>(QString::fromLatin1(name));
    }
    QModelIndex node(const QString& text) const
    {
        auto* model = qobject_cast<QStandardItemModel*>(find<QTreeView>("TreeView1")->model());
        const auto found =
            model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchRecursive | Qt::MatchExactly);
        return found.isEmpty() ? QModelIndex() : found.front();
    }
    // A click of the mouse on the employee's node, as the clerk makes it.
    void click(const QString& text)
    {
        auto* tree = find<QTreeView>("TreeView1");
        const QModelIndex n = node(text);
        ASSERT_TRUE(n.isValid()) << text.toStdString();
        tree->scrollTo(n);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(n).center());
        QApplication::processEvents();
    }
    QString tel() const { return find<QLineEdit>("txtTel")->text(); }
    // Types a telephone into the form and presses the save button, answering Yes.
    PromptRequest saveTelephone(const QString& tel)
    {
        find<QLineEdit>("txtTel")->setText(tel);
        prompt_.clear();
        prompt_.queueAnswer(Button::Yes);
        QTest::mouseClick(find<QPushButton>("btnsave"), Qt::LeftButton);
        return prompt_.last();
    }
    void reset() { window_.reset(); }

    ScriptedPrompt prompt_;
    PromptScope promptScope_{prompt_};
    TestClock clock_{QDateTime(QDate(2024, 6, 1), QTime(9, 30, 0))};
    ClockScope clockScope_{clock_};

private:
    att::db::Connection& conn_;
    SimulatedScanner scanner_;
    TemplateStore store_;
    std::unique_ptr<EnrollEmp> window_;
};

class StaleForm : public att::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        FormWindow::insertEmployees(conn());
    }
    QString storedTel(const QString& code)
    {
        return conn().scalar("SELECT Tel FROM Employee WHERE HumanID = ?", {code}).toString();
    }
    // Opens the window on สมชาย, whose stored telephone it shows.
    void showSomchai(FormWindow& f)
    {
        conn().exec("UPDATE Employee SET Tel = '0811111111' WHERE HumanID = '007'");
        f.open();
        f.click("สมชาย");
        ASSERT_EQ(f.tel(), "0811111111");
    }
};
ATT_INSTANTIATE_DB_TEST(StaleForm);

TEST_P(StaleForm, AClickInTheTreeAfterTheRefusalShowsTheEmployeeAgain)
{
    struct Case {
        const char* name;
        QStringList clicks;  // after the refusal
    };
    for (const Case& c : {Case{"the highlighted employee", {"สมชาย"}}, Case{"another and back", {"สมศรี", "สมชาย"}}}) {
        SCOPED_TRACE(c.name);
        FormWindow f(conn());
        ASSERT_NO_FATAL_FAILURE(showSomchai(f));
        // Another window saves a new telephone while this form still shows the old one.
        conn().exec("UPDATE Employee SET Tel = '0899999999' WHERE HumanID = '007'");
        const PromptRequest refused = f.saveTelephone("0800000000");
        EXPECT_TRUE(refused.text.contains("007")) << refused.text.toStdString();
        EXPECT_EQ(storedTel("007"), "0899999999");
        ASSERT_EQ(f.tel(), "0800000000");

        for (const QString& name : c.clicks)
            f.click(name);
        EXPECT_EQ(f.tel(), "0899999999");
        EXPECT_EQ(f.saveTelephone("0800000000").text.contains("007"), false);
        EXPECT_EQ(storedTel("007"), "0800000000");
        // With the form as loaded, a click on the highlighted employee keeps the form.
        f.click("สมชาย");
        f.find<QLineEdit>("txtTel")->setText("0833333333");
        f.click("สมชาย");
        EXPECT_EQ(f.tel(), "0833333333");
        f.reset();
    }
}

// Only a refusal because the employee changed elsewhere loads it again at a click: a save
// refused for what the form holds leaves the form as typed, and once corrected it saves
// what was typed.
TEST_P(StaleForm, AClickAfterARefusalOfTheFormKeepsWhatWasTyped)
{
    const struct {
        const char* field;
        const char* typed;
        const char* refusal;
        const char* corrected;
    } cases[] = {
        {"txtSalary", "abc", "จำนวนเงินต้องเป็นตัวเลข", "15000"},
        {"txtValueTime", "25:00", "กรุณากำหนดรูปแบบข้อมูลช่วงเวลาทำงาน  (HH:mm) ตัวอย่าง 08:00 ใหม่อีกครั้ง", "08:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        FormWindow f(conn());
        ASSERT_NO_FATAL_FAILURE(showSomchai(f));
        auto* field = f.find<QLineEdit>(c.field);
        ASSERT_NE(field, nullptr);
        field->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(f.saveTelephone("0800000000").text, QString::fromUtf8(c.refusal));
        EXPECT_EQ(storedTel("007"), "0811111111");

        f.click("สมชาย");
        EXPECT_EQ(f.tel(), "0800000000");
        EXPECT_EQ(field->text(), QString::fromUtf8(c.typed));
        field->setText(QString::fromUtf8(c.corrected));
        EXPECT_NE(f.saveTelephone("0800000000").text, QString::fromUtf8(c.refusal));
        EXPECT_EQ(storedTel("007"), "0800000000");
        f.reset();
    }
}

class LostServerForm : public att::test::PrivateServerTest {
protected:
    void SetUp() override
    {
        PrivateServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FormWindow::insertEmployees(*conn_);
        form_ = std::make_unique<FormWindow>(*conn_);
    }
    void TearDown() override
    {
        form_.reset();
        PrivateServerTest::TearDown();
    }
    QString storedTel(const QString& code)
    {
        auto reader = att::db::Connection::open(cs_);
        return reader->scalar("SELECT Tel FROM Employee WHERE HumanID = ?", {code}).toString();
    }
    QString connectionText()
    {
        const auto* label = form_->find<QLabel>("lblConnection");
        return label ? label->text() : QString("no label");
    }

    std::unique_ptr<FormWindow> form_;
};

TEST_F(LostServerForm, TheFormTypedBeforeARestartIsSavedAfterIt)
{
    form_->open();
    form_->click("สมชาย");
    ASSERT_TRUE(server_->stop());
    PromptRequest told = form_->saveTelephone("0800000000");
    EXPECT_TRUE(told.text.startsWith("บันทึกข้อมูลพนักงานไม่สำเร็จ")) << told.text.toStdString();
    told = form_->saveTelephone("0800000000");
    EXPECT_TRUE(told.text.contains("cannot be opened again")) << told.text.toStdString();
    EXPECT_EQ(connectionText(), att::shared::ReopenOnInput::stillLostText());
    EXPECT_EQ(form_->tel(), "0800000000");

    ASSERT_TRUE(server_->start()) << server_->error().toStdString();
    told = form_->saveTelephone("0800000000");
    EXPECT_EQ(connectionText(), att::shared::ReopenOnInput::reopenedText());
    EXPECT_FALSE(told.text.contains("007")) << told.text.toStdString();
    EXPECT_EQ(storedTel("007"), "0800000000");
}

TEST_F(LostServerForm, AChangeThatReachedTheDatabaseBeforeTheLossIsNotWrittenOver)
{
    form_->open();
    form_->click("สมชาย");
    // The form's save reached the server just before it went away, with the telephone then
    // on the form; the window never heard of it. The clerk then types another number.
    conn_->exec("UPDATE Employee SET Tel = '0800000000' WHERE HumanID = '007'");
    ASSERT_TRUE(server_->stop());
    EXPECT_TRUE(form_->saveTelephone("0800000000").text.startsWith("บันทึกข้อมูลพนักงานไม่สำเร็จ"));
    ASSERT_TRUE(server_->start()) << server_->error().toStdString();

    const PromptRequest told = form_->saveTelephone("0855555555");
    EXPECT_EQ(connectionText(), att::shared::ReopenOnInput::reopenedText());
    EXPECT_TRUE(told.text.contains("007")) << told.text.toStdString();
    EXPECT_EQ(storedTel("007"), "0800000000");
    // Shown again from the tree, the form saves.
    form_->click("สมชาย");
    EXPECT_EQ(form_->tel(), "0800000000");
    form_->saveTelephone("0855555555");
    EXPECT_EQ(storedTel("007"), "0855555555");
}

// The server restarts while the form waits with an unsaved edit: the first save stores it
// and says that the connection was opened again; a save before, with nothing lost, says
// nothing of the connection.
TEST_F(LostServerForm, TheFirstSaveAfterARestartWorks)
{
    form_->open();
    form_->click("สมชาย");
    EXPECT_FALSE(form_->saveTelephone("0811110000").text.contains("ไม่สำเร็จ"));
    EXPECT_EQ(storedTel("007"), "0811110000");
    form_->click("สมชาย");  // a saved form is cleared
    ASSERT_EQ(form_->tel(), "0811110000");
    EXPECT_EQ(connectionText(), "");

    ASSERT_TRUE(server_->stop());
    ASSERT_TRUE(server_->start()) << server_->error().toStdString();
    const PromptRequest told = form_->saveTelephone("0800000000");
    EXPECT_FALSE(told.text.contains("ไม่สำเร็จ")) << told.text.toStdString();
    EXPECT_EQ(storedTel("007"), "0800000000");
    EXPECT_EQ(connectionText(), att::shared::ReopenOnInput::reopenedText());
}

}  // namespace
