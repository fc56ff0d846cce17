// The Process command through its two dialogs, the dialogs on their own, and the
// text-file import dialog, offscreen.

#include "engine/Calendar.h"
#include "engine/HandOver.h"
#include "platform/Clock.h"
#include "platform/ScriptedFileChooser.h"
#include "platform/ScriptedPrompt.h"
#include "records/BetweenTimeDialog.h"
#include "records/Dravoler.h"
#include "records/objChooseDep.h"
#include "records/objSelectTime.h"
#include "records/frmtextfile.h"
#include "records/Outcome.h"
#include "records/DayRecordView.h"
#include "engine/MultiPeriod.h"
#include "engine/RunLock.h"
#include "engine/objProcess.h"
#include "tests/records/DayKeyPickers.h"
#include "tests/records/RecordsFixture.h"
#include "tests/records/WindowTestSupport.h"
#include "tests/support/RowLockHolder.h"
#include "tests/support/ShownSaveWait.h"
#include "tests/support/SqliteFileHolder.h"
#include "tests/support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

using namespace att;
using namespace att::records;
using att::platform::Button;
using Kind = att::engine::Selection::Kind;

namespace {

void click(QWidget* parent, const char* name)
{
    auto* b = parent->findChild<QAbstractButton*>(name);
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

void pick(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

// Shows the chosen raw punches, changes the first one's status and saves it (the question
// answered yes).
void saveFirstRawPunchAsOut(Dravoler* w, platform::ScriptedPrompt& prompt)
{
    QTest::mouseClick(w->findChild<QPushButton*>("cmdRecordTime"), Qt::LeftButton);
    RawPunchModel& m = *w->rawPunchModel();
    ASSERT_EQ(m.rowCount(), 2);
    m.setData(m.index(0, RawPunchModel::Status), "OUT");
    prompt.queueAnswer(Button::Yes);
    QTest::mouseClick(w->findChild<QPushButton*>("XPButton2"), Qt::LeftButton);
}

// Opens the time windows, sets every time to 01:30 and saves them.
void saveTimeWindows(Dravoler* w)
{
    test::onModal<objBetween_Time>([&](objBetween_Time* d) {
        for (int i = 1; i <= 4; ++i)
            d->findChild<QLineEdit*>(QString("MskTime%1").arg(i))->setText("0130");
        click(d, "Command1");
        d->reject();
    });
    QTest::mouseClick(w->findChild<QToolButton*>("btnSetting"), Qt::LeftButton);
}

void current(QTreeWidget* view, int row)
{
    view->setCurrentItem(view->topLevelItem(row));
}

QStringList column0(QTreeWidget* view)
{
    QStringList out;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        out << view->topLevelItem(i)->text(0);
    return out;
}

}  // namespace

class ProcessCommand : public test::DbTest, protected test::WindowSeams {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::insertWorkplace(conn());
        engine::gSelection = {};
        engine::gPeriod = {};
    }

    std::unique_ptr<Dravoler> open(ProcessRuns* withRuns, db::Connection* on = nullptr)
    {
        UserScope scope;
        scope.readWrite = true;
        DravolerServices s;
        s.runs = withRuns;
        auto w = std::make_unique<Dravoler>(on ? *on : conn(), scope, s);
        w->show();
        // The window's first activation sends a space to its focused control, as at the
        // program's start: it goes there now, not to a button a case clicks later.
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QCoreApplication::sendPostedEvents();
        return w;
    }

    // Answers the period dialog: dates and the mode boxes to click, then Process.
    void answerPeriod(const QDate& from, const QDate& to, std::vector<const char*> boxes)
    {
        test::onModal<objSelectTime>([=](objSelectTime* d) {
            d->findChild<QDateEdit*>("dtpBegin")->setDate(from);
            d->findChild<QDateEdit*>("dtpEnd")->setDate(to);
            for (const char* b : boxes)
                click(d, b);
            click(d, "cmdProcess");
        });
    }

    // The multi-period run of every employee over from..to, through the Process command.
    void runOver(Dravoler* w, const QDate& from, const QDate& to)
    {
        prompt.queueAnswer(Button::Yes);
        test::onModal<objChooseDep>([&](objChooseDep* d) {
            answerPeriod(from, to, {"Check3"});
            click(d, "cmdSumit");  // everybody
        });
        QTest::mouseClick(w->findChild<QToolButton*>("btnProcess"), Qt::LeftButton);
    }

    // Every row of the tables the window writes (punches, time windows, day records), as
    // text, sorted.
    QStringList storedWrites()
    {
        QStringList out;
        for (const char* table : {"tblTransaction", "BetweenTime", "wDravoleEmp", "wDravole"})
            for (const auto& r : conn().rows(QString("SELECT * FROM %1").arg(table))) {
                QStringList cells{table};
                for (const QVariant& v : r)
                    cells << (v.isNull() ? QString("NULL") : v.toString());
                out << cells.join('|');
            }
        out.sort();
        return out;
    }

    // Shows E001's processed days from..to in the grid, which it returns.
    DayRecordModel& showProcessed(Dravoler* w, const QDate& from, const QDate& to)
    {
        w->findChild<QLineEdit*>("Text2")->setText("E001");
        QTest::mouseClick(w->findChild<QPushButton*>("BtnSearch"), Qt::LeftButton);
        EXPECT_EQ(w->nid(), "E001");
        w->findChild<QCheckBox*>("chkPos")->setChecked(true);
        w->findChild<QRadioButton*>("opAllProcess")->setChecked(true);
        w->findChild<QDateEdit*>("dtpBegin")->setDate(from);
        w->findChild<QDateEdit*>("dtpEnd")->setDate(to);
        QTest::mouseClick(w->findChild<QPushButton*>("cmdRecordTime"), Qt::LeftButton);
        return *w->findChild<DayRecordView*>()->model();
    }

    // "wWorkStatus|wRecordIN1|wRecordOUT1" of E001's day, or the number of its rows.
    QString storedDay(const QString& key)
    {
        const auto r = conn().rows("SELECT wWorkStatus, wRecordIN1, wRecordOUT1 FROM wDravole WHERE HumanID = 'E001' "
                                   "AND wDate = ?",
                                   {key});
        return r.size() == 1 ? QStringList{r[0][0].toString(), r[0][1].toString(), r[0][2].toString()}.join('|')
                             : QString("%1 rows").arg(r.size());
    }

    // A write of the window that another program's lock can hold up: how it is done (again
    // after a refusal, the same), the table it writes, and what the window still shows
    // after a refusal.
    struct HeldWrite {
        const char* name;
        const char* table;
        std::function<void()> act;
        std::function<void()> kept;
        bool pleaseWait = false;  // told in the please-wait window's own line, not to the notice
    };
    // The window's saves, on E001's day that `grid` shows as the only row.
    std::vector<HeldWrite> windowSaves(Dravoler* w, DayRecordModel& grid)
    {
        return {
            {"the day-record grid's save", "wDravole",
             [w, &grid] {
                 if (grid.value(0, "info7") != "17:30") {
                     ASSERT_TRUE(grid.commitEdit(0, "info7", "17:30"));
                 }
                 QTest::mouseClick(w->findChild<QWidget*>("imgSave1"), Qt::LeftButton);
             },
             [&grid] {
                 EXPECT_EQ(grid.value(0, "info7"), "17:30");
                 EXPECT_TRUE(grid.modified());
             }},
            {"the raw punch status save", "tblTransaction",
             [this, w] {
                 w->findChild<QCheckBox*>("chkPos")->setChecked(true);
                 w->findChild<QRadioButton*>("opRawData")->setChecked(true);
                 saveFirstRawPunchAsOut(w, prompt);
             },
             [] {}},
            {"the time windows", "BetweenTime", [w] { saveTimeWindows(w); }, [] {}},
        };
    }
};
ATT_INSTANTIATE_DB_TEST(ProcessCommand);

TEST_P(ProcessCommand, PositionsAndMoreThanOnePeriodGoToTheMultiPeriodRun)
{
    auto w = open(&runs);
    prompt.queueAnswer(Button::Yes);
    test::onModal<objChooseDep>([&](objChooseDep* d) {
        click(d, "cmbdep_1");
        d->findChild<QTabBar*>("Tab1")->setCurrentIndex(1);
        EXPECT_TRUE(d->findChild<QWidget*>("frmColumn_1")->isVisible());
        EXPECT_FALSE(d->findChild<QWidget*>("frmColumn_0")->isVisible());
        pick(d->findChild<QComboBox*>("ComboDep"), "ขาย");
        auto* available = d->findChild<QTreeWidget*>("ListView1");
        EXPECT_EQ(column0(available), (QStringList{"พนักงานขาย", "หัวหน้า"}));
        current(available, 1);
        click(d, "cmdSelect_1");
        EXPECT_EQ(column0(d->findChild<QTreeWidget*>("ListView2")), QStringList{"หัวหน้า"});
        answerPeriod(QDate(2023, 1, 14), QDate(2023, 1, 15), {"Check3"});
        click(d, "cmdSumit");
    });
    QTest::mouseClick(w->findChild<QToolButton*>("btnProcess"), Qt::LeftButton);

    EXPECT_EQ(prompt.requests().first().title, "ยืนยัน");
    EXPECT_EQ(prompt.requests().first().text, "ต้องการประมวลผลข้อมูลจากตารางบันทึกเวลาเข้าออกของพนักงานใช่หรือไม่");
    ASSERT_EQ(runs.calls.size(), 1u);
    const auto& call = runs.calls[0];
    EXPECT_EQ(call.kind, RunKind::MultiPeriod);
    EXPECT_EQ(call.selection.kind, Kind::Positions);
    EXPECT_EQ(call.selection.items, QStringList{"P02"});
    EXPECT_EQ(call.period.dStart, QDate(2023, 1, 14));
    EXPECT_EQ(call.period.dStop, QDate(2023, 1, 15));
    EXPECT_EQ(engine::gSelectMode, "1");
    EXPECT_EQ(engine::gSelectCount, "1");
    EXPECT_EQ(engine::gSelPositions, (QStringList{"P02", ""}));
    EXPECT_FALSE(engine::gPeriod.ProcessTrue);
    EXPECT_TRUE(engine::gPeriod.chk_box3);
    EXPECT_TRUE(w->chkupdate());
}

TEST_P(ProcessCommand, EachModeDispatchesItsRun)
{
    struct Case {
        std::vector<const char*> boxes;
        RunKind run;
    } cases[] = {
        {{"Check1_0"}, RunKind::MultiPeriod},
        {{"Check1_0", "Check1_1"}, RunKind::OnePeriodOT},
        {{"Check1_0", "Check1_1", "Check3"}, RunKind::MultiPeriod},  // "มากว่า1ช่วง" clears the others
    };
    auto w = open(&runs);
    for (const Case& c : cases) {
        runs.calls.clear();
        prompt.queueAnswer(Button::Yes);
        test::onModal<objChooseDep>([&](objChooseDep* d) {
            answerPeriod(QDate(2023, 1, 1), QDate(2023, 1, 31), c.boxes);
            click(d, "cmdSumit");  // "ทั้งหมด"
        });
        QTest::mouseClick(w->findChild<QToolButton*>("btnProcess"), Qt::LeftButton);
        ASSERT_EQ(runs.calls.size(), 1u);
        EXPECT_EQ(runs.calls[0].kind, c.run);
        EXPECT_EQ(runs.calls[0].selection.kind, Kind::All);
        EXPECT_EQ(engine::gSelectMode, "ALL");
    }
}

TEST_P(ProcessCommand, NoOrAClosedDialogStartsNoRun)
{
    auto w = open(&runs);
    prompt.queueAnswer(Button::No);
    QTest::mouseClick(w->findChild<QToolButton*>("btnProcess"), Qt::LeftButton);
    EXPECT_FALSE(w->chkupdate());
    EXPECT_EQ(prompt.requests().size(), 1);

    // The selection dialog closed: the mark is set, no run.
    prompt.queueAnswer(Button::Yes);
    test::onModal<objChooseDep>([](objChooseDep* d) { d->reject(); });
    QTest::mouseClick(w->findChild<QToolButton*>("btnProcess"), Qt::LeftButton);
    EXPECT_TRUE(w->chkupdate());

    // Process without a mode, then the period dialog closed: no run.
    prompt.queueAnswer(Button::Yes);
    test::onModal<objChooseDep>([&](objChooseDep* d) {
        test::onModal<objSelectTime>([&](objSelectTime* t) {
            click(t, "cmdProcess");
            EXPECT_EQ(prompt.last().text, "กรุณาเลือกช่วง  1ช่วง หรือ 3 ช่วง ก่อน");
            EXPECT_EQ(prompt.last().title, "แจ้งเตือน");
            EXPECT_TRUE(t->isVisible());
            t->reject();
        });
        click(d, "cmdSumit");
    });
    QTest::mouseClick(w->findChild<QToolButton*>("btnProcess"), Qt::LeftButton);
    EXPECT_TRUE(runs.calls.empty());
    EXPECT_FALSE(engine::gPeriod.ProcessTrue);

    // Client Update after a confirmed Process does nothing.
    w->findChild<QAction*>("mnuUpdate")->trigger();
}

TEST_P(ProcessCommand, TimeWindowsOpenTheirDialog)
{
    auto w = open(&runs);
    int shown = 0;
    for (int i = 0; i < 2; ++i)
        test::onModal<objBetween_Time>([&](objBetween_Time* d) {
            ++shown;
            d->reject();
        });
    QTest::mouseClick(w->findChild<QToolButton*>("btnSetting"), Qt::LeftButton);
    w->findChild<QAction*>("mnusetting")->trigger();
    EXPECT_EQ(shown, 2);
}

TEST_P(ProcessCommand, TheEngineRunsWriteDayRecords)
{
    conn().exec("INSERT INTO BetweenTime VALUES ('IN', '02:00', '02:00'), ('OUT', '02:00', '02:00')");
    test::punch(conn(), "1", "E001", "2566/01/05 07:58:00", "IN");
    test::punch(conn(), "1", "E001", "2566/01/05 17:03:00", "OUT");
    auto w = open(nullptr);  // the engine's own runs
    struct Case {
        std::vector<const char*> boxes;
    } cases[] = {{{"Check3"}}, {{"Check1_0", "Check1_1"}}};
    for (const Case& c : cases) {
        conn().exec("DELETE FROM wDravoleEmp");
        prompt.queueAnswer(Button::Yes);
        test::onModal<objChooseDep>([&](objChooseDep* d) {
            click(d, "cmbdep_1");
            d->findChild<QTabBar*>("Tab1")->setCurrentIndex(2);
            pick(d->findChild<QComboBox*>("com1"), "ขาย");
            pick(d->findChild<QComboBox*>("com2"), "พนักงานขาย");
            auto* available = d->findChild<QTreeWidget*>("ListView3");
            EXPECT_EQ(column0(available), (QStringList{"E001", "E002", "E003", "E004", "E006"}));
            current(available, 0);
            click(d, "cmdSelect_2");
            answerPeriod(QDate(2023, 1, 5), QDate(2023, 1, 5), c.boxes);
            click(d, "cmdSumit");
        });
        QTest::mouseClick(w->findChild<QToolButton*>("btnProcess"), Qt::LeftButton);
        const auto rows = conn().rows("SELECT HumanID, wDate, wRecordIN1 FROM wDravoleEmp");
        ASSERT_EQ(rows.size(), 1u) << c.boxes.size() << " " << prompt.last().text.toStdString();
        EXPECT_EQ(rows[0][0].toString(), "E001");
        EXPECT_EQ(rows[0][1].toString(), "2566/01/05");
        EXPECT_EQ(rows[0][2].toString(), "07:58:00");
    }
}

TEST_P(ProcessCommand, SelectionDialogListsMovesAndWarnings)
{
    UserScope scope;
    scope.department = "ขาย";
    objChooseDep d(conn(), scope);
    d.show();
    auto* list1 = d.findChild<QListWidget*>("List1");
    ASSERT_EQ(list1->count(), 1);
    EXPECT_EQ(list1->item(0)->text(), "ขาย");
    EXPECT_EQ(d.findChild<QComboBox*>("ComboDep")->count(), 1);
    EXPECT_FALSE(d.findChild<QTabBar*>("Tab1")->isEnabled());
    for (int t = 0; t < 3; ++t)
        EXPECT_FALSE(d.findChild<QWidget*>(QString("frmColumn_%1").arg(t))->isVisible());

    click(&d, "cmbdep_1");
    EXPECT_TRUE(d.findChild<QWidget*>("frmColumn_0")->isVisible());
    click(&d, "cmdSumit");  // nothing chosen on the shown tab
    EXPECT_EQ(prompt.last().title, "Warning");
    EXPECT_EQ(prompt.last().text, "กรุณาระบุค่าที่ต้องการ");
    EXPECT_TRUE(d.isVisible());

    list1->setCurrentRow(0);
    click(&d, "cmdSelect_0");
    EXPECT_EQ(d.findChild<QListWidget*>("List2")->count(), 1);

    // A duplicate position is refused with its warning.
    d.findChild<QTabBar*>("Tab1")->setCurrentIndex(1);
    pick(d.findChild<QComboBox*>("ComboDep"), "ขาย");
    auto* lv1 = d.findChild<QTreeWidget*>("ListView1");
    current(lv1, 0);
    click(&d, "cmdSelect_1");
    pick(d.findChild<QComboBox*>("ComboDep"), "ขาย");
    current(lv1, 0);
    click(&d, "cmdSelect_1");
    EXPECT_EQ(prompt.last().text, "ตำแหน่งที่ถูกเลือกได้มีอยู่แล้ว");
    EXPECT_EQ(lv1->topLevelItemCount(), 2);
    EXPECT_EQ(d.findChild<QTreeWidget*>("ListView2")->topLevelItemCount(), 1);

    // OK takes only the shown tab.
    click(&d, "cmdSumit");
    ASSERT_TRUE(d.selection().has_value());
    EXPECT_EQ(d.selection()->kind, Kind::Positions);
    EXPECT_EQ(d.selection()->items, QStringList{"P01"});
    EXPECT_EQ(engine::gSelectMode, "1");
}

TEST_P(ProcessCommand, PeriodDialogCountsDaysAndKeepsModesApart)
{
    objSelectTime d;
    d.show();
    EXPECT_EQ(d.windowTitle(), "กำหนดช่วงวันที่ประมวลผล");
    EXPECT_EQ(d.findChild<QDateEdit*>("dtpBegin")->date(), QDate(2023, 1, 5));
    EXPECT_EQ(d.findChild<QDateEdit*>("dtpEnd")->date(), QDate(2023, 1, 6));
    auto* count = d.findChild<QLabel*>("lblDayCount");
    EXPECT_EQ(count->text(), "");
    d.findChild<QDateEdit*>("dtpEnd")->setDate(QDate(2023, 1, 14));
    EXPECT_EQ(count->text(), "10");
    d.findChild<QDateEdit*>("dtpBegin")->setDate(QDate(2023, 1, 15));
    EXPECT_EQ(count->text(), "0");

    auto box = [&](const char* n) { return d.findChild<QCheckBox*>(n); };
    EXPECT_FALSE(box("Check2_0")->isEnabled());
    EXPECT_FALSE(box("Check2_1")->isEnabled());
    click(&d, "Check1_1");  // "OT" without "1ช่วง"
    EXPECT_FALSE(box("Check1_1")->isChecked());
    click(&d, "Check1_0");
    click(&d, "Check1_1");
    EXPECT_TRUE(box("Check1_0")->isChecked() && box("Check1_1")->isChecked());
    click(&d, "Check3");
    EXPECT_FALSE(box("Check1_0")->isChecked() || box("Check1_1")->isChecked());
    click(&d, "Check1_0");
    EXPECT_FALSE(box("Check3")->isChecked());
}

TEST_P(ProcessCommand, PeriodDialogPickersStayWithinTheDaysTheKeysHold)
{
    for (auto calendar : {engine::Calendar::Christian, engine::Calendar::Buddhist}) {
        const bool buddhist = calendar == engine::Calendar::Buddhist;
        SCOPED_TRACE(buddhist ? "Buddhist" : "Christian");
        engine::CalendarScope scope(calendar);
        objSelectTime d;
        d.show();
        for (const char* name : {"dtpBegin", "dtpEnd"})
            test::expectDayKeyRange(d.findChild<QDateEdit*>(name), buddhist);
    }
}

// ---------------------------------------------------------------- import dialog

TEST_P(ProcessCommand, ImportDialogImportsAndOpensAgainAfterAFailure)
{
    const QString good = testDb().dir() + "/good.txt";
    const QString bad = testDb().dir() + "/bad.txt";
    QStringEncoder enc("windows-874");
    {
        QFile f(good);
        f.open(QIODevice::WriteOnly);
        f.write(enc(QString("E001;1;05/01/2566;08:00;IN\r\nสมชาย;1;05/01/2023;17:00;OUT\r\n")));
        QFile b(bad);
        b.open(QIODevice::WriteOnly);
        b.write(enc(QString("E002;1;05/01/2566;08:00;IN\r\nE002;1;05/01/2566;17:00;ออก\r\n")));
    }
    auto w = open(&runs);
    platform::ScriptedFileChooser chooser;
    platform::FileChooserScope chooserScope(chooser);

    // An empty path does nothing; a good file closes the dialog without a message.
    test::onModal<frmtextfile>([&](frmtextfile* d) {
        EXPECT_EQ(d->windowTitle(), "Find text File");
        click(d, "bltOk");
        EXPECT_TRUE(d->isVisible());
        // Browse goes through the file chooser; a cancelled choice keeps the path.
        click(d, "bltBrowse");
        EXPECT_TRUE(d->findChild<QLineEdit*>("txtDataPath")->text().isEmpty());
        chooser.queueAnswer(good);
        click(d, "bltBrowse");
        EXPECT_EQ(chooser.last().filter, "Text File (*.txt)");
        EXPECT_EQ(d->findChild<QLineEdit*>("txtDataPath")->text(), good);
        click(d, "bltOk");
    });
    w->findChild<QAction*>("mnuinput")->trigger();
    EXPECT_TRUE(prompt.requests().isEmpty());
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM tblTransaction").toInt(), 2);

    // A bad line: the rows before it stay, the message says so, the dialog opens again.
    int shown = 0;
    test::onModal<frmtextfile>([&](frmtextfile* d) {
        ++shown;
        d->findChild<QLineEdit*>("txtDataPath")->setText(bad);
        test::onModal<frmtextfile>([&](frmtextfile* again) {
            ++shown;
            EXPECT_EQ(again->findChild<QLineEdit*>("txtDataPath")->text(), bad);
            click(again, "bltCancel");
        });
        click(d, "bltOk");
    });
    w->findChild<QAction*>("mnuinput")->trigger();
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(prompt.last().title, "Error");
    EXPECT_TRUE(prompt.last().text.contains("บรรทัดที่ 2")) << prompt.last().text.toStdString();
    EXPECT_TRUE(prompt.last().text.contains("ก่อนบรรทัดนี้แล้ว 1 รายการ")) << prompt.last().text.toStdString();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM tblTransaction").toInt(), 3);

    // Lines after the empty line that ended the data: imported up to it, and told.
    const QString gap = testDb().dir() + "/gap.txt";
    {
        QFile f(gap);
        f.open(QIODevice::WriteOnly);
        f.write(enc(QString("E003;1;05/01/2566;08:00;IN\r\n\r\nE004;1;05/01/2566;08:00;IN\r\n")));
    }
    test::onModal<frmtextfile>([&](frmtextfile* d) {
        d->findChild<QLineEdit*>("txtDataPath")->setText(gap);
        click(d, "bltOk");
    });
    w->findChild<QAction*>("mnuinput")->trigger();
    ASSERT_EQ(prompt.requests().size(), 2);
    EXPECT_EQ(prompt.last().icon, platform::Icon::Information);
    EXPECT_TRUE(prompt.last().text.contains("อีก 1 บรรทัด")) << prompt.last().text.toStdString();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM tblTransaction").toInt(), 4);
}

// ---------------------------------------------------------------- the status bar's outcome

// After an import and a run the status bar says what they did, counted, and keeps it
// until the next one: a repeat import reads differently from the first, a run names its
// employees and days, and a failure is never told as done.
TEST_P(ProcessCommand, StatusBarTellsWhatTheImportAndTheRunDid)
{
    conn().exec("INSERT INTO BetweenTime VALUES ('IN', '02:00', '02:00'), ('OUT', '02:00', '02:00')");
    // Two employees' punches over Thursday and Friday 5-6 January 2023; one line twice.
    const QString file = testDb().dir() + "/punches.txt";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringEncoder("windows-874")(QString("E001;1;05/01/2566;07:58;IN\r\n"
                                                      "E001;1;05/01/2566;17:03;OUT\r\n"
                                                      "E001;1;05/01/2566;17:03;OUT\r\n"
                                                      "E002;1;05/01/2566;08:10;IN\r\n"
                                                      "E002;1;05/01/2566;17:00;OUT\r\n"
                                                      "E001;1;06/01/2566;08:00;IN\r\n"
                                                      "E001;1;06/01/2566;17:00;OUT\r\n")));
    }
    auto w = open(nullptr);  // the engine's own runs
    auto* outcome = w->findChild<QLabel*>("lblOutcome");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->text(), "");
    const auto importFile = [&](const QString& path, bool fails = false) {
        test::onModal<frmtextfile>([&, fails](frmtextfile* d) {
            d->findChild<QLineEdit*>("txtDataPath")->setText(path);
            if (fails)  // the dialog opens again for another file
                test::onModal<frmtextfile>([](frmtextfile* again) { again->reject(); });
            click(d, "bltOk");
        });
        w->findChild<QAction*>("mnuinput")->trigger();
    };

    importFile(file);
    EXPECT_EQ(w->outcomeText(), "นำเข้า 6 รายการ ซ้ำ 1 รายการ");
    importFile(file);
    EXPECT_EQ(w->outcomeText(), "นำเข้า 0 รายการ ซ้ำ 7 รายการ");
    EXPECT_TRUE(prompt.requests().isEmpty());  // success adds no message box

    // The run over the position พนักงานขาย (E001, E002, E003, E006) for the two days.
    prompt.queueAnswer(Button::Yes);
    test::onModal<objChooseDep>([&](objChooseDep* d) {
        click(d, "cmbdep_1");
        d->findChild<QTabBar*>("Tab1")->setCurrentIndex(1);
        pick(d->findChild<QComboBox*>("ComboDep"), "ขาย");
        current(d->findChild<QTreeWidget*>("ListView1"), 0);
        click(d, "cmdSelect_1");
        answerPeriod(QDate(2023, 1, 5), QDate(2023, 1, 6), {"Check3"});
        click(d, "cmdSumit");
    });
    QTest::mouseClick(w->findChild<QToolButton*>("btnProcess"), Qt::LeftButton);
    const int employees = conn().scalar("SELECT COUNT(DISTINCT HumanID) FROM wDravole").toInt();
    const int days = conn().scalar("SELECT COUNT(*) FROM (SELECT DISTINCT HumanID, wDate FROM wDravole) d").toInt();
    EXPECT_EQ(employees, 4);
    EXPECT_EQ(days, 8);
    EXPECT_EQ(w->outcomeText(), "ประมวลผล พนักงาน 4 คน 8 วัน วันที่ 05/01/2023 ถึง 06/01/2023");
    // Kept while other commands run.
    QTest::mouseClick(w->findChild<QPushButton*>("cmdRecordTime"), Qt::LeftButton);
    EXPECT_EQ(w->outcomeText(), "ประมวลผล พนักงาน 4 คน 8 วัน วันที่ 05/01/2023 ถึง 06/01/2023");

    // An import that stops at a bad line says so, with what went in before it.
    const QString bad = testDb().dir() + "/bad.txt";
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("E005;1;05/01/2566;08:00;IN\r\nE005;1;05/01/2566;17:00;LATE\r\n");
    }
    importFile(bad, true);
    EXPECT_EQ(w->outcomeText(), "นำเข้าไม่ครบ หยุดที่บรรทัดที่ผิดพลาด: นำเข้า 1 รายการ ซ้ำ 0 รายการ");
    EXPECT_EQ(prompt.last().title, "Error");
}

// The run's line for each way a run ends.
TEST(RunOutcome, EachEndingIsToldAsItIs)
{
    engine::RunResult done;
    done.employees = 60;
    done.daysWritten = 1860;
    engine::RunResult skipped = done;
    skipped.daysSkipped = 2;
    engine::RunResult failed = done;
    failed.ok = false;
    failed.employees = 12;
    failed.daysWritten = 372;
    engine::RunResult lost = failed;  // the connection lost at 1030: its block, 1001-1030, undone
    lost.employees = 0;
    lost.daysWritten = 0;
    for (int code = 1001; code <= 1030; ++code)
        lost.undone << QString::number(code);
    lost.employeesNotReached = 30;
    engine::RunResult busy;
    busy.ok = false;
    busy.otherRun = true;
    const struct {
        engine::RunResult result;
        engine::Calendar calendar;
        QString text;
    } cases[] = {
        {done, engine::Calendar::Buddhist, "ประมวลผล พนักงาน 60 คน 1860 วัน วันที่ 01/12/2569 ถึง 31/12/2569"},
        {done, engine::Calendar::Christian, "ประมวลผล พนักงาน 60 คน 1860 วัน วันที่ 01/12/2026 ถึง 31/12/2026"},
        {skipped, engine::Calendar::Christian,
         "ประมวลผล พนักงาน 60 คน 1860 วัน วันที่ 01/12/2026 ถึง 31/12/2026 ไม่ได้ประมวลผล 2 วันเพราะอ่านเวลาไม่ได้"},
        {failed, engine::Calendar::Christian,
         "การประมวลผลหยุดลงเพราะเกิดข้อผิดพลาด บันทึกผลการประมวลผลแล้ว พนักงาน 12 คน 372 วัน วันที่ 01/12/2026 ถึง "
         "31/12/2026"},
        {lost, engine::Calendar::Buddhist,
         "การประมวลผลหยุดลงเพราะเกิดข้อผิดพลาด ยังไม่ได้บันทึกผลการประมวลผลของพนักงานคนใด วันที่ 01/12/2569 ถึง "
         "31/12/2569 ยกเลิกการประมวลผลของพนักงาน 30 คน (รหัส 1001 ถึง 1030) ข้อมูลของพนักงานเหล่านี้ยังเป็นข้อมูลเดิม "
         "ยังไม่ได้ประมวลผลพนักงานอีก 30 คน"},
        {busy, engine::Calendar::Christian, "ไม่ได้ประมวลผล"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runOutcomeText(c.result, QDate(2026, 12, 1), QDate(2026, 12, 31), c.calendar), c.text);
}

TEST_P(ProcessCommand, AFirstDayAfterTheLastIsRefusedAndRunsNothing)
{
    engine::CalendarScope buddhist{engine::Calendar::Buddhist};
    auto w = open(&runs);
    prompt.queueAnswer(Button::Yes);
    test::onModal<objChooseDep>([&](objChooseDep* d) {
        test::onModal<objSelectTime>([&](objSelectTime* t) {
            t->findChild<QDateEdit*>("dtpBegin")->setDate(QDate(2026, 12, 20));
            t->findChild<QDateEdit*>("dtpEnd")->setDate(QDate(2026, 12, 16));
            click(t, "Check3");
            click(t, "cmdProcess");
            EXPECT_EQ(prompt.last().title, "แจ้งเตือน");
            EXPECT_EQ(prompt.last().text, reversedRangeMessage(QDate(2026, 12, 20), QDate(2026, 12, 16)));
            EXPECT_TRUE(prompt.last().text.contains("20/12/2569")) << prompt.last().text.toStdString();
            EXPECT_TRUE(prompt.last().text.contains("16/12/2569")) << prompt.last().text.toStdString();
            EXPECT_TRUE(t->isVisible());  // the supervisor chooses again or closes it
            t->reject();
        });
        click(d, "cmdSumit");
    });
    QTest::mouseClick(w->findChild<QToolButton*>("btnProcess"), Qt::LeftButton);
    EXPECT_TRUE(runs.calls.empty());
    EXPECT_EQ(w->outcomeText(), "");
}

TEST_P(ProcessCommand, ARunThatLeftEmployeesOutSaysHowManyAndWhy)
{
    runs.result.employees = 60;
    runs.result.employeesChosen = 60;
    runs.result.daysWritten = 156;
    runs.result.daysWithoutSchedule = 24;
    runs.result.employeesWithoutSchedule = 8;
    auto w = open(&runs);
    prompt.queueAnswer(Button::Yes);
    test::onModal<objChooseDep>([&](objChooseDep* d) {
        answerPeriod(QDate(2026, 12, 1), QDate(2026, 12, 3), {"Check3"});
        click(d, "cmdSumit");
    });
    QTest::mouseClick(w->findChild<QToolButton*>("btnProcess"), Qt::LeftButton);
    ASSERT_EQ(runs.calls.size(), 1u);
    const QString why = "ไม่ได้ประมวลผลพนักงาน 8 คน รวม 24 วัน เพราะตำแหน่งของพนักงานไม่มีตารางเวลาทำงานประจำสัปดาห์ของวันนั้น";
    EXPECT_EQ(w->outcomeText(), "ประมวลผล พนักงาน 60 คน 156 วัน วันที่ 01/12/2026 ถึง 03/12/2026 " + why);
    EXPECT_EQ(prompt.last().text, why);
    EXPECT_EQ(prompt.last().icon, platform::Icon::Warning);

    // A run without such days adds neither.
    runs.result.daysWithoutSchedule = runs.result.employeesWithoutSchedule = 0;
    prompt.clear();
    prompt.queueAnswer(Button::Yes);
    test::onModal<objChooseDep>([&](objChooseDep* d) {
        answerPeriod(QDate(2026, 12, 1), QDate(2026, 12, 3), {"Check3"});
        click(d, "cmdSumit");
    });
    QTest::mouseClick(w->findChild<QToolButton*>("btnProcess"), Qt::LeftButton);
    EXPECT_EQ(w->outcomeText(), "ประมวลผล พนักงาน 60 คน 156 วัน วันที่ 01/12/2026 ถึง 03/12/2026");
    EXPECT_EQ(prompt.requests().size(), 1);  // the question before the run only
}

// The one-period run through the window, over an employee whose position has no weekly
// schedule: the stored day stays as it was, and the window says how many and why.
TEST_P(ProcessCommand, AOnePeriodRunLeavesDaysWithoutScheduleAsStoredAndSaysSo)
{
    conn().exec("INSERT INTO BetweenTime VALUES ('IN', '02:00', '02:00'), ('OUT', '02:00', '02:00')");
    conn().exec("INSERT INTO wDravole (wID, HumanID, wDateType, wDate, wDateStatus, wWorkStatus, wRecordIN1, "
                "wRecordOUT1, wProcessed) VALUES (1, 'E007', 'วันพุธ', '2569/12/02', 'ทำงาน', 'ปกติ', '06:48', "
                "'19:13', '1')");
    test::punch(conn(), "1", "E007", "2569/12/02 06:48:51", "IN", "1");
    test::punch(conn(), "1", "E007", "2569/12/02 19:13:27", "OUT", "1");
    const auto stored = [&] {
        QStringList rows;
        for (const char* table : {"wDravole", "wDravoleEmp", "tblTransaction"})
            for (const QStringList& r : conn().readText(QStringLiteral("SELECT * FROM %1").arg(table)))
                rows << table + QStringLiteral(": ") + r.join('|');
        rows.sort();
        return rows.join('\n').toStdString();
    };
    const std::string before = stored();
    ASSERT_NE(before.find("|ทำงาน|ปกติ|06:48|19:13|"), std::string::npos) << before;
    auto w = open(nullptr);  // the engine's own runs
    prompt.queueAnswer(Button::Yes);
    test::onModal<objChooseDep>([&](objChooseDep* d) {
        click(d, "cmbdep_1");
        d->findChild<QTabBar*>("Tab1")->setCurrentIndex(2);
        pick(d->findChild<QComboBox*>("com1"), "ผลิต");
        pick(d->findChild<QComboBox*>("com2"), "ช่าง");
        auto* available = d->findChild<QTreeWidget*>("ListView3");
        ASSERT_EQ(column0(available).value(0), "E007");
        current(available, 0);
        click(d, "cmdSelect_2");
        answerPeriod(QDate(2026, 12, 1), QDate(2026, 12, 3), {"Check1_0", "Check1_1"});
        click(d, "cmdSumit");
    });
    QTest::mouseClick(w->findChild<QToolButton*>("btnProcess"), Qt::LeftButton);

    EXPECT_EQ(stored(), before);
    const QString why = "ไม่ได้ประมวลผลพนักงาน 1 คน รวม 3 วัน เพราะตำแหน่งของพนักงานไม่มีตารางเวลาทำงานประจำสัปดาห์ของวันนั้น";
    EXPECT_EQ(w->outcomeText().toStdString(),
              ("ประมวลผล พนักงาน 1 คน 0 วัน วันที่ 01/12/2026 ถึง 03/12/2026 " + why).toStdString());
    EXPECT_EQ(prompt.last().text.toStdString(), why.toStdString());
    EXPECT_EQ(prompt.last().icon, platform::Icon::Warning);
}

// One window: a run over the days on screen shows them again when nothing is unsaved;
// with unsaved edits the save leaves those days as the run wrote them.
TEST_P(ProcessCommand, ARunOverTheDaysOnScreenIsNeverUndoneByTheirSave)
{
    conn().exec("INSERT INTO BetweenTime VALUES ('IN', '02:00', '02:00'), ('OUT', '02:00', '02:00')");
    for (const char* stamp : {"2566/01/05 08:01:00", "2566/01/05 17:07:00", "2566/01/06 07:58:00",
                              "2566/01/06 17:03:00"})
        test::punch(conn(), "1", "E001", stamp, QString(stamp).endsWith("17:07:00") || QString(stamp).endsWith("17:03:00")
                                                      ? "OUT"
                                                      : "IN");
    auto w = open(nullptr);  // the engine's own runs
    runOver(w.get(), QDate(2023, 1, 5), QDate(2023, 1, 6));
    ASSERT_EQ(storedDay("2566/01/05"), "ปกติ|08:01|17:07");

    // Show E001's processed days and save them once.
    DayRecordModel& grid = showProcessed(w.get(), QDate(2023, 1, 5), QDate(2023, 1, 6));
    ASSERT_EQ(grid.rowCountOf(), 2);
    QTest::mouseClick(w->findChild<QWidget*>("imgSave1"), Qt::LeftButton);
    ASSERT_EQ(prompt.last().text, "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");

    // The punches of 05/01 go, and a run over that day makes it absent; the grid shows it.
    conn().exec("DELETE FROM tblTransaction WHERE StampDateTime LIKE '2566/01/05%'");
    runOver(w.get(), QDate(2023, 1, 5), QDate(2023, 1, 5));
    EXPECT_EQ(storedDay("2566/01/05"), "ขาดงาน||");
    EXPECT_EQ(grid.value(0, "info5"), "ขาดงาน");
    EXPECT_EQ(grid.value(0, "info6"), "");
    // A change of 06/01 saves without bringing 05/01's old times back.
    ASSERT_TRUE(grid.commitEdit(1, "info7", "17:30"));
    prompt.clear();
    QTest::mouseClick(w->findChild<QWidget*>("imgSave1"), Qt::LeftButton);
    EXPECT_EQ(prompt.last().text, "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(storedDay("2566/01/05"), "ขาดงาน||");
    EXPECT_EQ(storedDay("2566/01/06"), "ปกติ|07:58|17:30");

    // With an unsaved edit on screen the run leaves the grid as it is, and the save judges
    // what the run wrote like any other change: a run that wrote the day again as it was
    // (here a run over 06/01 with nothing unsaved first, so that the second writes it
    // again as it is) does not stop the edit.
    runOver(w.get(), QDate(2023, 1, 6), QDate(2023, 1, 6));
    ASSERT_EQ(storedDay("2566/01/06"), "ปกติ|07:58|17:03");
    ASSERT_EQ(grid.value(1, "info7"), "17:03");
    const auto wholeRow = [&] {
        QStringList out;
        for (const auto& r : conn().rows("SELECT * FROM wDravole WHERE HumanID = 'E001' AND wDate = '2566/01/06'"))
            for (const QVariant& v : r)
                out << (v.isNull() ? QString("NULL") : v.toString());
        return out;
    };
    const QStringList before = wholeRow();
    ASSERT_TRUE(grid.commitEdit(1, "info6", "07:45"));
    runOver(w.get(), QDate(2023, 1, 6), QDate(2023, 1, 6));
    ASSERT_EQ(wholeRow(), before);
    EXPECT_EQ(grid.value(1, "info6"), "07:45");
    prompt.clear();
    QTest::mouseClick(w->findChild<QWidget*>("imgSave1"), Qt::LeftButton);
    EXPECT_EQ(prompt.last().text, "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(storedDay("2566/01/06"), "ปกติ|07:45|17:03");
}

// A run from the window over a range with unsaved edits on screen: the save refuses an
// edited day only where the run changed its statuses or times, writes the edited day
// the run wrote again as it was, and counts the days not edited that the run changed,
// exactly as it does after a run from another program.
TEST_P(ProcessCommand, ARunFromTheWindowIsJudgedLikeAnyOtherChange)
{
    conn().exec("INSERT INTO BetweenTime VALUES ('IN', '02:00', '02:00'), ('OUT', '02:00', '02:00')");
    const QDate first(2026, 12, 1), last(2026, 12, 15);
    const auto key = [](int day) { return QString("2569/12/%1").arg(day, 2, 10, QChar('0')); };
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        if (d.dayOfWeek() > 5)
            continue;
        const QString k = key(d.day());
        test::punch(conn(), "1", "E001", k + " 08:02:00", "IN");
        test::punch(conn(), "1", "E001", k + " 17:04:00", "OUT");
        test::punch(conn(), "1", "E002", k + " 08:10:00", "IN");
    }
    auto w = open(nullptr);  // the engine's own runs
    runOver(w.get(), first, last);
    ASSERT_EQ(storedDay(key(9)), "ปกติ|08:02|17:04");
    DayRecordModel& grid = showProcessed(w.get(), first, last);
    ASSERT_EQ(grid.rowCountOf(), 15);

    // Unsaved corrections of 09/12 and 10/12; meanwhile earlier punches come in for 10/12
    // and 14/12, and the run over everybody's 01/12-15/12 changes those two days alone.
    ASSERT_TRUE(grid.commitEdit(8, "info7", "17:30"));
    ASSERT_TRUE(grid.commitEdit(9, "info6", "07:50"));
    test::punch(conn(), "1", "E001", key(10) + " 07:40:00", "IN");
    test::punch(conn(), "1", "E001", key(14) + " 07:30:00", "IN");
    std::map<QString, QString> wasStored;
    for (int d = 1; d <= 15; ++d)
        wasStored[key(d)] = storedDay(key(d));
    runOver(w.get(), first, last);
    ASSERT_EQ(storedDay(key(10)), "ปกติ|07:40|17:04");
    ASSERT_EQ(storedDay(key(14)), "ปกติ|07:30|17:04");
    for (int d = 1; d <= 15; ++d) {
        if (d != 10 && d != 14) {
            ASSERT_EQ(storedDay(key(d)), wasStored[key(d)]) << d;
        }
    }
    EXPECT_EQ(grid.value(8, "info7"), "17:30");  // the edits are still on screen

    prompt.clear();
    QTest::mouseClick(w->findChild<QWidget*>("imgSave1"), Qt::LeftButton);
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(prompt.last().title, "คำเตือน");
    const QString told = prompt.last().text;
    EXPECT_TRUE(told.startsWith("บันทึกวันอื่นลงฐานข้อมูลเรียบร้อยแล้ว แต่ไม่ได้บันทึกวันที่ต่อไปนี้"))
        << told.toStdString();
    for (int d = 1; d <= 15; ++d)
        EXPECT_EQ(told.contains(QString("%1/12/2026").arg(d, 2, 10, QChar('0'))), d == 10) << d << told.toStdString();
    EXPECT_TRUE(told.endsWith("วันที่ไม่ได้แก้ไข 1 วัน ถูกเปลี่ยนในฐานข้อมูลหลังจากแสดงข้อมูล จึงคงไว้ตามที่บันทึกในฐานข้อมูล "
                              "กด \"แสดงข้อมูลเวลา\" เพื่อแสดงข้อมูลล่าสุดของวันเหล่านั้น"))
        << told.toStdString();
    EXPECT_EQ(storedDay(key(9)), "ปกติ|08:02|17:30");
    EXPECT_EQ(storedDay(key(10)), "ปกติ|07:40|17:04");
    EXPECT_EQ(storedDay(key(14)), "ปกติ|07:30|17:04");
    EXPECT_EQ(grid.value(9, "info6"), "07:50");  // kept for the supervisor to redo
}

// ---------------------------------------------------------------- writes that wait too long

// Every write of the window that waits for rows another connection holds past the wait
// (on a server the session's lock wait of a second, on an SQLite file a busy wait of a
// second) is told in Thai, never in the driver's English, and says what really happened:
// the punch status save, the time windows and the punch import wrote nothing, a run says
// whose work it stored and undid. Nothing is written.
TEST_P(ProcessCommand, WritesThatWaitPastTheLockWaitAreToldInThai)
{
    const bool server = GetParam() == test::Backend::MariaDB;
    conn().exec("INSERT INTO BetweenTime VALUES ('IN', '02:00', '02:00'), ('OUT', '02:00', '02:00')");
    test::punch(conn(), "1", "E001", "2566/01/05 08:01:00", "IN");
    test::punch(conn(), "1", "E001", "2566/01/05 17:02:00", "OUT");
    const QString file = testDb().dir() + "/punches.txt";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringEncoder("windows-874")(QString("E002;1;05/01/2566;08:00;IN\r\n")));
    }
    std::unique_ptr<db::Connection> windowConn;
    if (server) {
        windowConn = testDb().openAnother();
        windowConn->exec("SET SESSION innodb_lock_wait_timeout = 1");
        windowConn->exec("SET SESSION lock_wait_timeout = 1");
    } else {
        windowConn = db::Connection::open(testDb().connectionString() + ";Timeout=1000");
    }
    auto w = open(nullptr, windowConn.get());  // the engine's own runs
    const QString waited = "ข้อมูลที่จะบันทึกถูกงานอื่นบนฐานข้อมูล เช่น การประมวลผลหรือโปรแกรมอื่น ล็อกไว้นานเกินเวลาที่รอได้ "
                           "จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาลองบันทึกอีกครั้งเมื่องานนั้นเสร็จแล้ว";
    const auto stored = [&] { return storedWrites(); };
    struct Case {
        const char* name;
        const char* table;  // what the other connection holds
        std::function<void()> act;
        QString told;
    };
    const Case cases[] = {
        {"the raw punch status save", "tblTransaction",
         [&] {
             w->findChild<QLineEdit*>("Text2")->setText("E001");
             QTest::mouseClick(w->findChild<QPushButton*>("BtnSearch"), Qt::LeftButton);
             w->findChild<QCheckBox*>("chkPos")->setChecked(true);
             w->findChild<QDateEdit*>("dtpBegin")->setDate(QDate(2023, 1, 5));
             w->findChild<QDateEdit*>("dtpEnd")->setDate(QDate(2023, 1, 5));
             saveFirstRawPunchAsOut(w.get(), prompt);
         },
         "แก้ไขข้อมูลไม่สำเร็จ\n" + waited},
        {"the time windows", "BetweenTime",
         [&] { saveTimeWindows(w.get()); },
         "บันทึกช่วงเวลาไม่สำเร็จ ข้อมูลเดิมยังอยู่\n" + waited},
        {"the punch import", "tblTransaction",
         [&] {
             test::onModal<frmtextfile>([&](frmtextfile* d) {
                 d->findChild<QLineEdit*>("txtDataPath")->setText(file);
                 test::onModal<frmtextfile>([&](frmtextfile* again) { click(again, "bltCancel"); });
                 click(d, "bltOk");
             });
             w->findChild<QAction*>("mnuinput")->trigger();
         },
         waited + "\r\nไม่ได้นำเข้าข้อมูลลงเวลาเลย"},
        {"a processing run", "tblTransaction", [&] { runOver(w.get(), QDate(2023, 1, 5), QDate(2023, 1, 5)); },
         "การประมวลผลหยุดลงเพราะเกิดข้อผิดพลาด\nยังไม่ได้บันทึกผลการประมวลผลของพนักงานคนใด\n"
         "ยกเลิกการประมวลผลของพนักงาน 1 คน (รหัส E001) ข้อมูลของพนักงานเหล่านี้ยังเป็นข้อมูลเดิม\n"
         "ยังไม่ได้ประมวลผลพนักงานอีก 8 คน\n"
         "E001: ข้อมูลที่จะบันทึกถูกงานอื่นบนฐานข้อมูล เช่น การบันทึกจากหน้าต่างอื่นหรือโปรแกรมอื่น "
         "ล็อกไว้นานเกินเวลาที่รอได้ กรุณาประมวลผลอีกครั้งเมื่องานนั้นเสร็จแล้ว"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = stored();
        const auto holder = testDb().openAnother();
        holder->beginWrite();
        if (server)
            holder->rows(QString("SELECT * FROM %1 FOR UPDATE").arg(c.table));
        else
            holder->exec(QString("DELETE FROM %1 WHERE 1 = 0").arg(c.table));
        prompt.clear();
        c.act();
        holder->rollback();
        ASSERT_FALSE(prompt.requests().isEmpty());
        EXPECT_EQ(prompt.last().text.toStdString(), c.told.toStdString());
        EXPECT_EQ(stored(), before);
    }
}

// On an SQLite file that another program keeps writing (a process of its own that holds the
// file's write lock), every write of the window waits up to the figure of its connection
// (here the connection string's Timeout of 2 s), counted from the write's first busy
// answer and no longer however the driver runs it: it is refused in Thai, nothing is
// written, the grid keeps its edit, the wait was told meanwhile (the wait cursor and text),
// and the same write goes through once the other program let go.
TEST_P(ProcessCommand, OnAnSQLiteFileAnotherProgramHoldsEveryWriteWaitsUpToItsFigure)
{
    if (GetParam() != test::Backend::SQLite)
        GTEST_SKIP() << "another program's hold of an SQLite file (a server's lock waits: above)";
    conn().exec("INSERT INTO BetweenTime VALUES ('IN', '02:00', '02:00'), ('OUT', '02:00', '02:00')");
    for (const char* stamp : {"2566/01/05 08:01:00", "2566/01/06 07:58:00"})
        test::punch(conn(), "1", "E001", stamp, "IN");
    for (const char* stamp : {"2566/01/05 17:02:00", "2566/01/06 17:03:00"})
        test::punch(conn(), "1", "E001", stamp, "OUT");
    const auto windowConn = db::Connection::open(testDb().connectionString() + ";Timeout=2000");
    auto w = open(nullptr, windowConn.get());
    runOver(w.get(), QDate(2023, 1, 5), QDate(2023, 1, 5));
    const auto stored = [&] { return storedWrites(); };
    DayRecordModel& grid = showProcessed(w.get(), QDate(2023, 1, 5), QDate(2023, 1, 5));
    ASSERT_EQ(grid.rowCountOf(), 1);
    std::vector<HeldWrite> cases = windowSaves(w.get(), grid);
    cases.push_back(
        {"a processing run", "", [&] { runOver(w.get(), QDate(2023, 1, 6), QDate(2023, 1, 6)); }, [] {}, true});
    const QString file = db::connectionAttribute(testDb().connectionString(), "Database");
    for (const HeldWrite& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = stored();
        prompt.clear();
        // What the please-wait window says meanwhile, looked at whenever the wait lets the
        // window thread's events run.
        QStringList shown;
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<engine::objProcess*>(top); window && window->isVisible())
                    if (shown.isEmpty() || shown.last() != window->label()->text())
                        shown << window->label()->text();
        });
        look.start();
        const test::HeldAction held = test::actWhileHeld(file, 2000, c.act);
        look.stop();
        ASSERT_EQ(held.holderFailure, "");
        ASSERT_FALSE(prompt.requests().isEmpty());
        EXPECT_TRUE(prompt.last().text.contains("ล็อกไว้นานเกินเวลาที่รอได้")) << prompt.last().text.toStdString();
        EXPECT_GE(held.tookMs, 2000) << "gave up before the figure";
        if (c.pleaseWait) {
            EXPECT_EQ(held.told, QStringList());
            EXPECT_TRUE(shown.contains(engine::objProcess::otherWriteText(2))) << shown.join(" | ").toStdString();
        } else {
            EXPECT_EQ(held.told, QStringList({"waits up to 2 s", "wait over"}));
        }
        EXPECT_EQ(stored(), before);
        c.kept();
        // The file free again, the same write goes through.
        prompt.clear();
        c.act();
        ASSERT_FALSE(prompt.requests().isEmpty());
        EXPECT_FALSE(prompt.last().text.contains("ล็อกไว้")) << prompt.last().text.toStdString();
        EXPECT_NE(stored(), before);
    }
}

// On a server, every save of the window that meets rows another client keeps locked in an
// open transaction (a processing run on another PC, any program) shows the wait from about
// a second, with the figure it waits (the session's lock wait, here 3 s): the wait cursor
// and the Thai text, taken away when the save ends. Held past that figure, the save is
// refused in Thai not before it, nothing is written and the grid keeps its edit; held
// shorter than the figure (now 30 s), the save waits and stores.
TEST_P(ProcessCommand, OnAServerEverySaveShowsItsWaitForLockedRowsUpToItsFigure)
{
    if (GetParam() != test::Backend::MariaDB)
        GTEST_SKIP() << "an SQLite file has no row locks (another program's hold of it: above)";
    conn().exec("INSERT INTO BetweenTime VALUES ('IN', '02:00', '02:00'), ('OUT', '02:00', '02:00')");
    test::punch(conn(), "1", "E001", "2566/01/05 08:01:00", "IN");
    test::punch(conn(), "1", "E001", "2566/01/05 17:02:00", "OUT");
    const auto windowConn = testDb().openAnother();
    const auto figure = [&](int seconds) {
        windowConn->exec("SET SESSION innodb_lock_wait_timeout = ?", {seconds});
    };
    auto w = open(nullptr, windowConn.get());
    runOver(w.get(), QDate(2023, 1, 5), QDate(2023, 1, 5));
    DayRecordModel& grid = showProcessed(w.get(), QDate(2023, 1, 5), QDate(2023, 1, 5));
    ASSERT_EQ(grid.rowCountOf(), 1);
    const QString nothingShown = "cursor: none | shown: nothing";
    for (const HeldWrite& c : windowSaves(w.get(), grid)) {
        SCOPED_TRACE(c.name);
        const QString hold = QString("SELECT * FROM %1 FOR UPDATE").arg(c.table);
        const QStringList before = storedWrites();
        figure(3);
        prompt.clear();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        {
            test::ShownSaveWait shown;
            const test::RowsHeldAction held = test::actWhileRowsHeld(testDb(), hold, 3000, c.act, &shown);
            ASSERT_EQ(held.holderFailure, "");
            ASSERT_FALSE(prompt.requests().isEmpty());
            EXPECT_TRUE(prompt.last().text.contains("ล็อกไว้นานเกินเวลาที่รอได้")) << prompt.last().text.toStdString();
            EXPECT_GE(held.tookMs, 3000) << "gave up before the figure";
            EXPECT_GE(held.firstToldMs, 900) << "told before the server's first second of waiting ran out";
            EXPECT_EQ(held.told, QStringList({"waits up to 3 s", "wait over"}));
            EXPECT_EQ(shown.whileWaiting, test::ShownSaveWait::waiting(3));
            EXPECT_EQ(shown.afterTheWait, nothingShown);
            EXPECT_EQ(storedWrites(), before);
            c.kept();
        }
        // A hold shorter than the figure: the save waits, then stores.
        figure(30);
        prompt.clear();
        const test::RowsHeldAction held = test::actWhileRowsHeld(testDb(), hold, 1500, c.act);
        ASSERT_EQ(held.holderFailure, "");
        ASSERT_FALSE(prompt.requests().isEmpty());
        EXPECT_FALSE(prompt.last().text.contains("ล็อกไว้")) << prompt.last().text.toStdString();
        EXPECT_EQ(held.told, QStringList({"waits up to 30 s", "wait over"}));
        EXPECT_NE(storedWrites(), before);
        EXPECT_EQ(test::ShownSaveWait::look(), nothingShown);
    }
}

// A processing run that finds another run on the same server database, and an import that
// finds another import, wait for it: the please-wait window says so, with the longest wait,
// under the wait cursor, and goes back to its own line once the other let go (the run or
// the import then goes ahead) or the wait ran out (nothing is written, and the window says
// why). The other's lock is held by a connection of its own thread, which lets go once the
// test has seen the window say the wait (bounded only to end a hang).
TEST_P(ProcessCommand, AWaitForAnotherRunOrImportIsToldInThePleaseWaitWindow)
{
    if (GetParam() != test::Backend::MariaDB)
        GTEST_SKIP() << "an SQLite file has no run or import lock: its write lock serialises them";
    conn().exec("INSERT INTO BetweenTime VALUES ('IN', '02:00', '02:00'), ('OUT', '02:00', '02:00')");
    test::punch(conn(), "1", "E001", "2566/01/05 08:01:00", "IN");
    const QString file = testDb().dir() + "/punches.txt";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringEncoder("windows-874")(QString("E002;1;05/01/2566;08:00;IN\r\n")));
    }
    auto w = open(nullptr);  // the engine's own runs
    const int runWait = engine::runLockWaitSeconds();
    struct Case {
        const char* name;
        const char* lock;  // the other's named lock
        int runWaitSeconds;
        bool letGo;  // the other lets go once the wait is seen; else it keeps the lock
        std::function<void()> act;
        QString waitText;
        std::function<void()> check;  // what the act did
    };
    const auto importFile = [&] {
        test::onModal<frmtextfile>([&](frmtextfile* d) {
            d->findChild<QLineEdit*>("txtDataPath")->setText(file);
            click(d, "bltOk");
        });
        w->findChild<QAction*>("mnuinput")->trigger();
    };
    const auto processed = [&] { return conn().scalar("SELECT COUNT(*) FROM wDravole").toInt(); };
    const Case cases[] = {
        {"a run, the other run ends", "att_run_", 30, true,
         [&] { runOver(w.get(), QDate(2023, 1, 5), QDate(2023, 1, 5)); },
         "กำลังรอให้การประมวลผลอื่นบนฐานข้อมูลนี้เสร็จ\n(ไม่เกิน 30 วินาที)...",
         [&] { EXPECT_GT(processed(), 0); }},
        {"a run, the other run goes on", "att_run_", 2, false,
         [&] { runOver(w.get(), QDate(2023, 1, 5), QDate(2023, 1, 5)); },
         "กำลังรอให้การประมวลผลอื่นบนฐานข้อมูลนี้เสร็จ\n(ไม่เกิน 2 วินาที)...",
         [&] {
             EXPECT_EQ(processed(), 0);
             ASSERT_FALSE(prompt.requests().isEmpty());
             EXPECT_EQ(prompt.last().text, engine::otherRunMessage());
         }},
        {"an import, the other import ends", "att_import_", 30, true, importFile,
         "กำลังรอให้การนำเข้าข้อมูลลงเวลาอื่นบนฐานข้อมูลนี้เสร็จ\n(ไม่เกิน 10 นาที)...",
         [&] { EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM tblTransaction WHERE HumanID = 'E002'").toInt(), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn().exec("DELETE FROM wDravole");
        engine::setRunLockWaitSeconds(c.runWaitSeconds);
        prompt.clear();
        // The other holds its lock from a thread of its own.
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false, letGo = false;
        QString otherFailure;
        const QString name = QString("CONCAT('%1', MD5(COALESCE(DATABASE(), '')))").arg(c.lock);
        std::thread other([&] {
            try {
                const auto o = testDb().openAnother();
                const bool got = o->scalar(QString("SELECT GET_LOCK(%1, 0)").arg(name)).toInt() == 1;
                {
                    std::lock_guard lock(mutex);
                    held = got;
                    if (!got)
                        otherFailure = "the lock was not free";
                    changed.notify_all();
                }
                std::unique_lock lock(mutex);
                changed.wait_for(lock, std::chrono::minutes(2), [&] { return letGo; });
                lock.unlock();
                o->scalar(QString("SELECT RELEASE_LOCK(%1)").arg(name));
            } catch (const db::DbError& e) {
                std::lock_guard lock(mutex);
                otherFailure = e.text();
                changed.notify_all();
            }
        });
        {
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::minutes(1), [&] { return held || !otherFailure.isEmpty(); });
        }
        // What the please-wait window shows while the act runs, looked at on the window
        // thread whenever its events run (the wait lets them through).
        QStringList shown;
        bool waitCursor = false;
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<engine::objProcess*>(top);
                if (!window || !window->isVisible())
                    continue;
                const QString text = window->label()->text();
                if (shown.isEmpty() || shown.last() != text)
                    shown << text;
                if (text == c.waitText) {
                    const QCursor* cursor = QGuiApplication::overrideCursor();
                    waitCursor = waitCursor || (cursor && cursor->shape() == Qt::WaitCursor);
                    if (c.letGo) {
                        std::lock_guard lock(mutex);
                        letGo = true;
                        changed.notify_all();
                    }
                }
            }
        });
        look.start();
        QElapsedTimer took;
        took.start();
        c.act();
        const qint64 tookMs = took.elapsed();
        look.stop();
        {
            std::lock_guard lock(mutex);
            letGo = true;
            changed.notify_all();
        }
        other.join();
        EXPECT_EQ(otherFailure, "");
        EXPECT_TRUE(shown.contains(c.waitText)) << shown.join(" | ").toStdString();
        EXPECT_TRUE(waitCursor);
        // The cursor comes back after the wait.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        if (!c.letGo) {  // the wait ran out at its bound, not before
            EXPECT_GE(tookMs, qint64(c.runWaitSeconds) * 1000);
        }
        c.check();
    }
    engine::setRunLockWaitSeconds(runWait);
}
