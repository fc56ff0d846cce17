// The day-record tab on a screen (offscreen): its controls by name, the edit panel, the
// overtime boxes, typing into time cells and the drop-down cells.

#include "records/DayRecordView.h"
#include "platform/ScriptedPrompt.h"
#include "tests/records/DayRecordFixture.h"
#include "tests/shared/PastedText.h"
#include "tests/shared/TypedText.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace att::records;
using att::test::storedDay;
using att::test::weekRequest;

class DayRecordViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        att::test::insertDayWorkplace(db.conn());
        storedDay(db.conn(), "wDravoleEmp", "E100", att::test::dayKey(2), "", {"08:00:00", "12:00:00"}, "");
        prompt.setEmptyQueueAnswer(att::platform::Button::Ok);
        view.resize(1100, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    template <typename W>
    W* child(const char* name)
    {
        W* w = view.findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QModelIndex cell(int row, const QString& key) { return model()->index(row, model()->columnOf(key)); }
    DayRecordModel* model() { return view.model(); }

    // Types into a cell's editor and commits it with Enter.
    void type(int row, const QString& key, const QString& keys)
    {
        QTableView* grid = view.grid();
        grid->setCurrentIndex(cell(row, key));
        grid->edit(cell(row, key));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, grid);
        auto* line = qobject_cast<QLineEdit*>(editor);
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(editor, keys);
        typed = line->text();
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the commit is queued
    }

    att::test::TestDb db{att::test::Backend::SQLite};
    att::platform::ScriptedPrompt prompt;
    att::platform::PromptScope promptScope{prompt};
    DayRecordView view{db.conn()};
    QString typed;  // the editor's text before the commit
};

TEST_F(DayRecordViewTest, ControlsAndEditPanel)
{
    for (const char* name : {"imgSave1", "imgMoney", "imgDel1", "imgEdit1", "XPButton1"})
        child<QPushButton>(name);
    EXPECT_TRUE(child<QPushButton>("imgPrint")->isHidden());
    EXPECT_EQ(view.objectName(), "picRecordTimeEmp");
    EXPECT_EQ(view.grid()->objectName(), "igEditRecordTime");
    EXPECT_EQ(view.grid()->toolTip(), "รูปแบบการแก้ไขข้อมูลเวลาเข้าออก ''(hh:mm)'' เช่น 09:45");
    EXPECT_EQ(child<QLineEdit>("Text1_1")->toolTip(), "เวลา ออก1");
    EXPECT_EQ(child<QLineEdit>("Text1_6")->toolTip(), "");

    auto* frame = child<QGroupBox>("Frame5");
    EXPECT_FALSE(frame->isVisible());
    child<QPushButton>("imgMoney")->click();
    EXPECT_TRUE(frame->isVisible());
    child<QPushButton>("imgMoney")->click();
    EXPECT_FALSE(frame->isVisible());

    view.setWritable(false);
    for (const char* name : {"imgSave1", "imgMoney", "imgDel1", "imgEdit1"})
        EXPECT_FALSE(child<QPushButton>(name)->isEnabled()) << name;
}

TEST_F(DayRecordViewTest, LoadFillsGridAndStatusList)
{
    ASSERT_TRUE(view.load(weekRequest()));
    EXPECT_EQ(view.grid()->model()->rowCount(), 7);
    auto* combo = child<QComboBox>("Combo1");
    EXPECT_EQ(combo->count(), 14);
    EXPECT_EQ(combo->currentText(), "");
    EXPECT_EQ(view.grid()->columnWidth(model()->columnOf("info3")), 80);
    EXPECT_TRUE(view.grid()->isColumnHidden(model()->columnOf("info12")));
    EXPECT_FALSE(child<QCheckBox>("chkOT_3")->isVisible());
    EXPECT_TRUE(child<QCheckBox>("chkOT_2")->isVisible());
    EXPECT_EQ(cell(1, "info6").data(Qt::BackgroundRole).value<QColor>(), kRowGreen);

    // The panel through its controls: Select All, a status and a time.
    child<QPushButton>("imgMoney")->click();
    child<QCheckBox>("Check1")->click();
    combo->setEditText("ลาป่วย");
    child<QLineEdit>("Text1_2")->setText("13:00");
    child<QPushButton>("XPButton1")->click();
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(model()->value(r, "info5"), "ลาป่วย");
        EXPECT_EQ(model()->value(r, "info8"), "13:00");
    }

    // A new load clears Select All.
    ASSERT_TRUE(view.load(weekRequest()));
    EXPECT_FALSE(child<QCheckBox>("Check1")->isChecked());
}

TEST_F(DayRecordViewTest, OvertimeBoxesAddColumnsAndTimeCellsStayFiltered)
{
    ASSERT_TRUE(view.load(weekRequest()));
    auto* box = child<QCheckBox>("chkOT_0");
    box->click();
    ASSERT_TRUE(model()->hasColumn("OT1"));
    const int ot = model()->columnOf("OT1");
    EXPECT_EQ(view.grid()->columnWidth(ot), 20);
    EXPECT_EQ(cell(1, "OT1").data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(cell(1, "OT1").flags().testFlag(Qt::ItemIsUserCheckable));

    // With OT1 in front of it, IN1 still takes only digits and separators.
    type(1, "info6", "0a7b.3x0");
    EXPECT_EQ(typed, "07.30");
    EXPECT_EQ(model()->value(1, "info6"), "07:30");
    type(1, "info17", "q1730");
    EXPECT_EQ(typed, "1730");
    EXPECT_EQ(model()->value(1, "info17"), "17:30");
    // The totals are no time cell: letters get in and the commit empties them.
    type(1, "info18", "ab");
    EXPECT_EQ(typed, "ab");
    EXPECT_EQ(model()->value(1, "info18"), "");

    box->click();
    EXPECT_FALSE(model()->hasColumn("OT1"));
    // A load unchecks the box through the model.
    box->click();
    ASSERT_TRUE(view.load(weekRequest()));
    EXPECT_FALSE(box->isChecked());
}

TEST_F(DayRecordViewTest, WorkStatusIsChosenFromTheList)
{
    ASSERT_TRUE(view.load(weekRequest()));
    QTableView* grid = view.grid();
    grid->setCurrentIndex(cell(2, "info5"));
    grid->edit(cell(2, "info5"));
    auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 14);
    EXPECT_EQ(list->currentText(), "ขาดงาน");
    list->setCurrentIndex(list->findText("สัมมนา"));
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(model()->value(2, "info5"), "สัมมนา");
    EXPECT_EQ(model()->rowColour(2), QColor(223, 255, 255));

    grid->setCurrentIndex(cell(2, "info4"));
    grid->edit(cell(2, "info4"));
    list = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), "วันหยุด");

    QTest::keyClick(list, Qt::Key_Escape);
    QCoreApplication::processEvents();

    // Weekday and date open no editor.
    grid->setCurrentIndex(cell(2, "info3"));
    grid->edit(cell(2, "info3"));
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

TEST_F(DayRecordViewTest, TypedTimeThatCannotBeReadIsRefusedAndTheCellKeepsItsValue)
{
    ASSERT_TRUE(view.load(weekRequest()));
    prompt.clear();
    type(1, "info6", "25:99");
    EXPECT_EQ(typed, "25:99");
    EXPECT_EQ(model()->value(1, "info6"), "08:00");
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(prompt.last().title, "Error Formatting");
    EXPECT_FALSE(model()->modified());
    type(1, "info6", "8.10");
    EXPECT_EQ(model()->value(1, "info6"), "08:10");
    EXPECT_TRUE(model()->modified());
}

// The cells a save writes and the edit panel's status box take no more characters than
// their columns hold, typed or pasted; a longer text that a file keeps is shown whole, in
// a cell's editor and in the status box.
TEST_F(DayRecordViewTest, TextBoxesTakeNoMoreThanTheirColumnsHold)
{
    const QString longTotal(60, QChar('9'));
    const QString longWord(300, QChar(u'ค'));
    db.conn().exec("UPDATE wDravoleEmp SET wTotalTime = ? WHERE wDate = ?", {longTotal, att::test::dayKey(2)});
    db.conn().exec("INSERT INTO LeaveState (LeaveID, LeaveType, setColor) VALUES (99, ?, '')", {longWord});
    ASSERT_TRUE(view.load(weekRequest()));
    QTableView* grid = view.grid();
    const auto editorOf = [&](int row, const QString& key) {
        grid->setCurrentIndex(cell(row, key));
        grid->edit(cell(row, key));
        return qobject_cast<QLineEdit*>(QApplication::focusWidget());
    };

    QLineEdit* total = editorOf(1, "info18");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->text(), longTotal);
    total->end(false);
    QTest::keyClicks(total, "9");
    EXPECT_EQ(total->text(), longTotal);  // shown whole, never longer
    QTest::keyClick(total, Qt::Key_Escape);

    total = editorOf(2, "info19");
    ASSERT_NE(total, nullptr);
    QTest::keyClicks(total, QString(60, QChar('8')));
    EXPECT_EQ(total->text(), QString(50, QChar('8')));
    QTest::keyClick(total, Qt::Key_Escape);

    auto* status = child<QComboBox>("Combo1");
    child<QPushButton>("imgMoney")->click();
    status->lineEdit()->clear();
    QTest::keyClicks(status->lineEdit(), QString(300, QChar('x')));
    EXPECT_EQ(status->currentText(), QString(255, QChar('x')));
    status->setCurrentIndex(status->findText(longWord));
    EXPECT_EQ(status->currentText(), longWord);

    // A face is one character, as the server counts it: 50 of them fill a cell of 50.
    const QString face = QString::fromUtf8("\U0001F600");
    total = editorOf(2, "info19");
    ASSERT_NE(total, nullptr);
    att::test::typeCharacters(total, face.repeated(60));
    EXPECT_EQ(total->text(), face.repeated(50));
    total->clear();
    QGuiApplication::clipboard()->setText(QString(49, '8') + face + face);
    total->paste();
    EXPECT_EQ(total->text(), QString(49, '8') + face);
    QTest::keyClick(total, Qt::Key_Escape);
}

// A paste into a cell's editor keeps what fits its column and leaves the cursor right after
// it, as in any other limited box.
TEST_F(DayRecordViewTest, APasteIntoACellKeepsWhatFitsItsColumn)
{
    ASSERT_TRUE(view.load(weekRequest()));
    QTableView* grid = view.grid();
    grid->setCurrentIndex(cell(1, "info18"));
    grid->edit(cell(1, "info18"));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    att::test::checkPastes({[&](const QString& text, int at) {
                                editor->setText(text);
                                editor->setCursorPosition(at);
                            },
                            [&] { editor->paste(); }, [&] { return editor->text(); },
                            [&] { return editor->cursorPosition(); }},
                           50);
    QTest::keyClick(editor, Qt::Key_Escape);
}

// A status another program stored as a blob of a word's bytes shows as that word; a save
// after an edit of another cell of its day leaves it as stored, bytes and type.
TEST_F(DayRecordViewTest, AStatusStoredAsABlobStaysSoWhenAnotherCellIsEdited)
{
    using att::test::dayKey;
    for (int day : {2, 3})
        storedDay(db.conn(), "wDravole", "E100", dayKey(day), "ปกติ", {"08:00", "12:00", "13:00", "17:00"}, "1",
                  "08:00", "00:00", day);
    db.conn().exec("UPDATE wDravole SET wWorkStatus = X'E0B89BE0B881E0B895E0B8B4'");
    const auto status = [&](int day) {
        const auto r = db.conn().rows("SELECT typeof(wWorkStatus), hex(wWorkStatus) FROM wDravole WHERE wDate = ?",
                                      {dayKey(day)});
        return r.size() == 1 ? (r[0][0].toString() + " " + r[0][1].toString()).toStdString() : "not one row";
    };
    const std::string blob = "blob E0B89BE0B881E0B895E0B8B4";
    ASSERT_EQ(status(2), blob);
    ASSERT_TRUE(view.load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 3})));
    EXPECT_EQ(model()->data(cell(0, "info5")).toString(), "ปกติ");
    EXPECT_EQ(model()->rowColour(0), kRowGreen);  // the colour of the word

    type(0, "info7", "12:30");
    EXPECT_EQ(model()->value(0, "info7"), "12:30");
    prompt.clear();
    child<QPushButton>("imgSave1")->click();
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(prompt.last().title, "ผลการทำงาน");
    EXPECT_EQ(prompt.last().text, "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(db.conn().scalar("SELECT wRecordOUT1 FROM wDravole WHERE wDate = ?", {dayKey(2)}).toString(), "12:30");
    EXPECT_EQ(status(2), blob);
    EXPECT_EQ(status(3), blob);
    EXPECT_EQ(model()->data(cell(0, "info5")).toString(), "ปกติ");

    // The status changed in its cell is written as the word chosen.
    view.grid()->setCurrentIndex(cell(0, "info5"));
    view.grid()->edit(cell(0, "info5"));
    auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->findText("ลาป่วย"), 0);
    list->setCurrentIndex(list->findText("ลาป่วย"));
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(model()->value(0, "info5"), "ลาป่วย");
    prompt.clear();
    child<QPushButton>("imgSave1")->click();
    EXPECT_EQ(prompt.last().text, "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
    EXPECT_EQ(status(2), "text " + QString("ลาป่วย").toUtf8().toHex().toUpper().toStdString());
    EXPECT_EQ(status(3), blob);
}

// The view on every database.
class DayRecordViewDb : public att::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        att::test::insertDayWorkplace(conn());
        prompt.setEmptyQueueAnswer(att::platform::Button::Ok);
        view = std::make_unique<DayRecordView>(conn());
        view->resize(1100, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    template <typename W>
    W* child(const char* name)
    {
        W* w = view->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    att::platform::ScriptedPrompt prompt;
    att::platform::PromptScope promptScope{prompt};
    std::unique_ptr<DayRecordView> view;
};
ATT_INSTANTIATE_DB_TEST(DayRecordViewDb);

// A face (a character outside the Basic Multilingual Plane) typed or pasted past the width
// of the edit panel's status box is kept whole or not at all: the save stores what the grid
// shows, and the day's next save is judged against it as against any other text.
TEST_P(DayRecordViewDb, AFacePastTheWidthOfTheStatusIsStoredAsTheGridShowsIt)
{
    using att::test::dayKey;
    const QString face = QString::fromUtf8("\U0001F600");
    const QString start(252, QChar(u'ค'));
    const QString shown = start + face + face + "o";
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "pasted");
        conn().exec("DELETE FROM wDravole");
        for (int day : {2, 3})
            att::test::storedDay(conn(), "wDravole", "E100", dayKey(day), "ปกติ", {"08:00", "12:00", "13:00", "17:00"},
                                 "1", "08:00", "00:00", day - 1);
        ASSERT_TRUE(view->load(weekRequest("E100", true, {2024, 1, 2}, {2024, 1, 4})));
        if (child<QGroupBox>("Frame5")->isHidden())
            child<QPushButton>("imgMoney")->click();
        QLineEdit* status = child<QComboBox>("Combo1")->lineEdit();
        status->setText(start);
        status->setFocus();
        if (typed) {
            att::test::typeCharacters(status, face + face + "ok");
        } else {
            QGuiApplication::clipboard()->setText(face + face + "ok");
            status->paste();
        }
        EXPECT_EQ(status->text(), shown);
        view->model()->setChecked(1, "info1", true);
        child<QPushButton>("XPButton1")->click();
        EXPECT_EQ(view->model()->value(1, "info5"), shown);
        prompt.clear();
        child<QPushButton>("imgSave1")->click();
        EXPECT_EQ(prompt.last().text, "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
        EXPECT_EQ(conn().scalar("SELECT wWorkStatus FROM wDravole WHERE wDate = ?", {dayKey(3)}).toString(), shown);

        // What the grid keeps as stored is what was stored: the day saves again.
        ASSERT_TRUE(view->model()->commitEdit(1, "info7", "12:30"));
        prompt.clear();
        child<QPushButton>("imgSave1")->click();
        EXPECT_EQ(prompt.last().text, "บันทึกลงฐานข้อมูลเรียบร้อยแล้ว");
        EXPECT_EQ(conn().scalar("SELECT wRecordOUT1 FROM wDravole WHERE wDate = ?", {dayKey(3)}).toString(), "12:30");
        EXPECT_EQ(conn().scalar("SELECT wWorkStatus FROM wDravole WHERE wDate = ?", {dayKey(3)}).toString(), shown);
    }
}
