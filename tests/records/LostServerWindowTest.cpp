// The records window on a server that goes away and comes back (a MariaDB server of the
// test's own, stopped and started between the load and the save): the typed corrections
// stay in the grid, the next action opens the connection again and says so, the save then
// writes them; a day that the lost save may already have written is left to the save's
// check of what changed since the load, so it is never written twice. A restart while the
// window waits for its user costs nothing: the first save, the first processing run and
// the first report window after it work at the first press.

#include "engine/Calendar.h"
#include "records/DayRecordView.h"
#include "records/Dravoler.h"
#include "records/EmployeeTree.h"
#include "records/objChooseDep.h"
#include "records/objSelectTime.h"
#include "reports/mMainReport.h"
#include "shared/ui/ReopenOnInput.h"
#include "tests/records/DayRecordFixture.h"
#include "tests/records/RecordsFixture.h"
#include "tests/records/WindowTestSupport.h"
#include "tests/support/PrivateMariaDb.h"

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace att;
using namespace att::records;

namespace {

class LostServerWindow : public test::PrivateServerTest, protected test::WindowSeams {
protected:
    void SetUp() override
    {
        PrivateServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::insertWorkplace(*conn_);
        // 05/01 and 06/01/2566 processed; 07/01 and 08/01 have no day record yet.
        for (int day : {5, 6})
            test::storedDay(*conn_, "wDravole", "E001", QString("2566/01/%1").arg(day, 2, 10, QChar('0')), "ปกติ",
                            {"08:01", "12:05", "12:57", "17:07"}, "1", "08:14", "00:00", day);
        conn_->exec("UPDATE wDravole SET wDateStatus = ?", {test::kWork});
    }
    void TearDown() override
    {
        reports_.reset();
        window_.reset();
        PrivateServerTest::TearDown();
    }

    // The records window; its runs are recorded, or the engine's own with `engineRuns`.
    Dravoler& open(bool engineRuns = false)
    {
        UserScope scope;
        scope.readWrite = true;
        DravolerServices s;
        s.runs = engineRuns ? nullptr : &runs;
        s.startProgram = [](const QString&) { return true; };
        s.showReports = [this, scope](QWidget*) {
            reports_ = std::make_unique<reports::mMainReport>(*conn_, scope);
            reports_->show();
        };
        s.showTimeWindows = [](QWidget*) {};
        s.showAbout = [](QWidget*) {};
        window_ = std::make_unique<Dravoler>(*conn_, scope, s);
        window_->show();
        return *window_;
    }
    // E001's processed days 05/01 to 08/01/2566 in the grid.
    DayRecordModel& showDays(Dravoler& w)
    {
        auto* tree = w.findChild<QTreeView*>("tvwColumns");
        const auto found = w.treeModel()->match(w.treeModel()->index(0, 1), Qt::DisplayRole, "E001", 1,
                                                Qt::MatchRecursive | Qt::MatchExactly);
        EXPECT_FALSE(found.isEmpty());
        if (!found.isEmpty())
            tree->setCurrentIndex(found.front().siblingAtColumn(0));
        w.findChild<QRadioButton*>("opAllProcess")->setChecked(true);
        w.findChild<QDateEdit*>("dtpBegin")->setDate(QDate(2023, 1, 5));
        w.findChild<QDateEdit*>("dtpEnd")->setDate(QDate(2023, 1, 8));
        QTest::mouseClick(w.findChild<QPushButton*>("cmdRecordTime"), Qt::LeftButton);
        return *w.findChild<DayRecordView*>()->model();
    }
    platform::PromptRequest save(Dravoler& w)
    {
        prompt.clear();
        QTest::mouseClick(w.findChild<QWidget*>("imgSave1"), Qt::LeftButton);
        return prompt.last();
    }
    QString connectionText(Dravoler& w)
    {
        const auto* label = w.findChild<QLabel*>("lblConnection");
        return label ? label->text() : QString("no label");
    }
    // What is stored for a day, read on a connection of its own.
    QString stored(const QString& key)
    {
        auto reader = db::Connection::open(cs_);
        const auto r = reader->rows("SELECT wRecordIN1, wRecordOUT1 FROM wDravole WHERE HumanID = 'E001' AND wDate = ?",
                                    {key});
        return r.size() == 1 ? r[0][0].toString() + "|" + r[0][1].toString() : QString("%1 rows").arg(r.size());
    }

    std::unique_ptr<Dravoler> window_;
    std::unique_ptr<reports::mMainReport> reports_;
};

TEST_F(LostServerWindow, TheCorrectionsTypedBeforeARestartAreSavedAfterIt)
{
    Dravoler& w = open();
    DayRecordModel& grid = showDays(w);
    ASSERT_EQ(grid.rowCountOf(), 4);
    ASSERT_TRUE(grid.commitEdit(0, "info6", "09:00"));
    ASSERT_TRUE(grid.commitEdit(3, "info6", "08:30"));
    ASSERT_TRUE(grid.commitEdit(3, "info7", "17:00"));

    // Told in Thai: the connection lost and nothing saved; the database layer's own text
    // on the last line.
    const auto toldLost = [](const platform::PromptRequest& told) {
        const QStringList lines = told.text.split('\n');
        ASSERT_EQ(lines.size(), 3) << told.text.toStdString();
        EXPECT_EQ(lines[0], "บันทึกลงฐานข้อมูลไม่สำเร็จ");
        EXPECT_EQ(lines[1], "การเชื่อมต่อกับเซิร์ฟเวอร์ฐานข้อมูลขาดไป จึงยังไม่ได้บันทึกข้อมูลใด ๆ "
                            "โปรแกรมจะเชื่อมต่อใหม่เมื่อสั่งงานครั้งถัดไป กรุณาบันทึกอีกครั้ง");
        EXPECT_TRUE(lines[2].startsWith("รายละเอียด: ")) << lines[2].toStdString();
    };
    ASSERT_TRUE(server_->stop());
    platform::PromptRequest told = save(w);
    EXPECT_EQ(told.title, "ผิดพลาด");
    toldLost(told);
    // Still down at the next action: said so, and the edits stay.
    told = save(w);
    toldLost(told);
    EXPECT_TRUE(told.text.contains("cannot be opened again")) << told.text.toStdString();
    EXPECT_EQ(connectionText(w), shared::ReopenOnInput::stillLostText());
    EXPECT_EQ(grid.value(0, "info6"), "09:00");
    EXPECT_TRUE(grid.modified());

    ASSERT_TRUE(server_->start()) << server_->error().toStdString();
    told = save(w);
    EXPECT_EQ(connectionText(w), shared::ReopenOnInput::reopenedText());
    EXPECT_EQ(told.text, "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(stored("2566/01/05"), "09:00|12:05");
    EXPECT_EQ(stored("2566/01/08"), "08:30|17:00");
    EXPECT_FALSE(grid.modified());
    // The grid goes on with the same connection, open again.
    EXPECT_FALSE(conn_->lost());
    ASSERT_TRUE(grid.commitEdit(1, "info7", "12:10"));
    EXPECT_EQ(save(w).text, "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(stored("2566/01/06"), "08:01|12:10");
}

TEST_F(LostServerWindow, ADayTheLostSaveMayHaveWrittenIsNotWrittenAgain)
{
    Dravoler& w = open();
    DayRecordModel& grid = showDays(w);
    ASSERT_EQ(grid.rowCountOf(), 4);
    ASSERT_TRUE(grid.commitEdit(1, "info7", "12:10"));
    ASSERT_TRUE(grid.commitEdit(3, "info6", "08:30"));
    ASSERT_TRUE(grid.commitEdit(3, "info7", "17:00"));

    // The save's write of 08/01 reached the server just before it went away: the day's
    // record is there, but the window never heard that it was committed.
    conn_->exec("INSERT INTO wDravole (wID, HumanID, wDateType, wDate, wDateStatus, wWorkStatus, wRecordIN1, "
                "wRecordOUT1, wProcessed) VALUES (8, 'E001', '', '2566/01/08', ?, 'ปกติ', '08:30', '17:00', '1')",
                {test::kWork});
    ASSERT_TRUE(server_->stop());
    EXPECT_EQ(save(w).title, "ผิดพลาด");
    ASSERT_TRUE(server_->start()) << server_->error().toStdString();

    const platform::PromptRequest told = save(w);
    EXPECT_EQ(connectionText(w), shared::ReopenOnInput::reopenedText());
    EXPECT_TRUE(told.text.contains("08/01/2023")) << told.text.toStdString();
    EXPECT_FALSE(told.text.contains("06/01/2023")) << told.text.toStdString();
    EXPECT_EQ(stored("2566/01/08"), "08:30|17:00");  // as the lost save wrote it
    EXPECT_EQ(stored("2566/01/06"), "08:01|12:10");
}

// The server restarts while the window waits with unsaved corrections: the first save
// writes them. The status label says nothing while nothing happened to the connection, says
// "opened again" once the save opened it, and changes as soon as a later step meets the
// server gone again.
TEST_F(LostServerWindow, TheFirstSaveAfterARestartWorks)
{
    Dravoler& w = open();
    DayRecordModel& grid = showDays(w);
    ASSERT_EQ(grid.rowCountOf(), 4);
    ASSERT_TRUE(grid.commitEdit(1, "info7", "12:10"));
    EXPECT_EQ(save(w).text, "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(connectionText(w), "");

    ASSERT_TRUE(grid.commitEdit(0, "info6", "09:00"));
    ASSERT_TRUE(grid.commitEdit(3, "info6", "08:30"));
    ASSERT_TRUE(grid.commitEdit(3, "info7", "17:00"));
    ASSERT_TRUE(server_->stop());
    ASSERT_TRUE(server_->start()) << server_->error().toStdString();
    EXPECT_EQ(save(w).text, "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(connectionText(w), shared::ReopenOnInput::reopenedText());
    EXPECT_EQ(stored("2566/01/05"), "09:00|12:05");
    EXPECT_EQ(stored("2566/01/06"), "08:01|12:10");
    EXPECT_EQ(stored("2566/01/08"), "08:30|17:00");
    EXPECT_FALSE(grid.modified());

    // Restarted again: a step that no action began (the grid shown again by the program)
    // meets the lost server, and the label says so at once.
    ASSERT_TRUE(server_->stop());
    ASSERT_TRUE(server_->start()) << server_->error().toStdString();
    grid.reload();
    EXPECT_EQ(connectionText(w), shared::ReopenOnInput::lostText());
    // Down at the next action (the days shown again): said so, not "opened again".
    ASSERT_TRUE(server_->stop());
    prompt.clear();
    QTest::mouseClick(w.findChild<QPushButton*>("cmdRecordTime"), Qt::LeftButton);
    EXPECT_EQ(prompt.last().title, "ผิดพลาด");
    EXPECT_EQ(connectionText(w), shared::ReopenOnInput::stillLostText());
}

TEST_F(LostServerWindow, TheFirstRunAfterARestartWorks)
{
    conn_->exec("INSERT INTO BetweenTime VALUES ('IN', '02:00', '02:00'), ('OUT', '02:00', '02:00')");
    test::punch(*conn_, "1", "E001", "2566/01/04 07:58:00", "IN");
    test::punch(*conn_, "1", "E001", "2566/01/04 17:03:00", "OUT");
    Dravoler& w = open(true);
    ASSERT_TRUE(server_->stop());
    ASSERT_TRUE(server_->start()) << server_->error().toStdString();

    prompt.queueAnswer(platform::Button::Yes);
    test::onModal<objChooseDep>([](objChooseDep* d) {
        test::onModal<objSelectTime>([](objSelectTime* t) {
            t->findChild<QDateEdit*>("dtpBegin")->setDate(QDate(2023, 1, 4));
            t->findChild<QDateEdit*>("dtpEnd")->setDate(QDate(2023, 1, 4));
            QTest::mouseClick(t->findChild<QAbstractButton*>("Check3"), Qt::LeftButton);
            QTest::mouseClick(t->findChild<QAbstractButton*>("cmdProcess"), Qt::LeftButton);
        });
        QTest::mouseClick(d->findChild<QAbstractButton*>("cmdSumit"), Qt::LeftButton);  // every employee
    });
    QTest::mouseClick(w.findChild<QToolButton*>("btnProcess"), Qt::LeftButton);

    for (const platform::PromptRequest& r : prompt.requests())
        EXPECT_NE(r.title, "ผิดพลาด") << r.text.toStdString();
    EXPECT_EQ(connectionText(w), shared::ReopenOnInput::reopenedText());
    auto reader = db::Connection::open(cs_);
    const auto rows = reader->rows("SELECT wRecordIN1 FROM wDravoleEmp WHERE HumanID = 'E001' AND wDate = '2566/01/04'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), "07:58:00");
}

TEST_F(LostServerWindow, TheFirstReportWindowAfterARestartShowsItsLists)
{
    Dravoler& w = open();
    ASSERT_TRUE(server_->stop());
    ASSERT_TRUE(server_->start()) << server_->error().toStdString();
    prompt.clear();
    QTest::mouseClick(w.findChild<QToolButton*>("btnReport"), Qt::LeftButton);
    ASSERT_TRUE(reports_);
    EXPECT_TRUE(prompt.requests().isEmpty()) << prompt.last().text.toStdString();
    auto texts = [&](const char* name) {
        QStringList out;
        const auto* list = reports_->findChild<QListWidget*>(name);
        for (int i = 0; list && i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    };
    EXPECT_EQ(texts("List1"), (QStringList{"ขาย", "บัญชี", "ผลิต"}));
    EXPECT_EQ(texts("lstResults"),
              (QStringList{"พนักงานขาย", "หัวหน้า", "ช่าง", "พนักงานขาย", "ธุรการ", "สมุห์บัญชี", "พนักงานบัญชี"}));
    EXPECT_EQ(connectionText(w), shared::ReopenOnInput::reopenedText());
}

}  // namespace
