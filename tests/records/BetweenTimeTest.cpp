// The time-windows dialog and the table BetweenTime.

#include "records/BetweenTime.h"
#include "records/BetweenTimeDialog.h"

#include "platform/ScriptedPrompt.h"
#include "tests/engine/EngineFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace att;
using namespace att::records;

class TimeWindowsDialog : public test::DbTest {
protected:
    // The rows a save leaves: IN 01:00 before, 00:30 after; OUT 01:00 either side.
    void storeBoth()
    {
        conn().exec("INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES ('IN', '01:00', '00:30'), "
                    "('OUT', '01:00', '01:00')");
    }
    QStringList rows()
    {
        QStringList out;
        for (const auto& r : conn().rows("SELECT Time_Type, Time_Del, Time_Add FROM BetweenTime"))
            out << QStringLiteral("%1 %2 %3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        out.sort();
        return out;
    }
    static QLineEdit* box(QWidget& d, int n) { return d.findChild<QLineEdit*>(QStringLiteral("MskTime%1").arg(n)); }
    static void type(QWidget& d, int n, const QString& digits)
    {
        QLineEdit* b = box(d, n);
        b->selectAll();
        QTest::keyClick(b, Qt::Key_Backspace);
        b->setCursorPosition(0);
        QTest::keyClicks(b, digits);
    }
    static void click(QWidget& d, const char* name) { QTest::mouseClick(d.findChild<QPushButton*>(name), Qt::LeftButton); }

    platform::ScriptedPrompt prompt_;
    platform::PromptScope scope_{prompt_};
};

TEST_P(TimeWindowsDialog, LoadsBothRowsOrNothing)
{
    conn().exec("INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES ('IN', '01:00', '00:30')");
    {
        objBetween_Time d(conn());
        EXPECT_EQ(d.windowTitle(), "กำหนดช่วงเวลาการประมวลผล");
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(box(d, n)->displayText(), "__:__") << n;  // only the IN row: all unfilled
    }
    conn().exec("INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES ('OUT', '00:15', '02:00')");
    objBetween_Time d(conn());
    EXPECT_EQ(box(d, 1)->displayText(), "01:00");
    EXPECT_EQ(box(d, 2)->displayText(), "00:30");
    EXPECT_EQ(box(d, 3)->displayText(), "00:15");
    EXPECT_EQ(box(d, 4)->displayText(), "02:00");
}

TEST_P(TimeWindowsDialog, SavesBothRowsEachTimeAsTwoRows)
{
    conn().exec("INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES ('IN', '01:00', '00:30')");
    for (int round = 0; round < 2; ++round) {
        objBetween_Time d(conn());
        d.show();
        type(d, 1, "0100");
        type(d, 2, "0030");
        type(d, 3, "0015");
        type(d, 4, round == 0 ? "0200" : "0300");
        click(d, "Command1");
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(prompt_.last().title, "ผลการทำงาน");
        EXPECT_EQ(prompt_.last().text, "ทำการบันทึกข้อมูลเรียบร้อยแล้ว");
    }
    EXPECT_EQ(rows(), (QStringList{"IN 01:00 00:30", "OUT 00:15 03:00"}));
}

TEST_P(TimeWindowsDialog, RefusesWhatIsNotATime)
{
    storeBoth();
    const QStringList before = rows();
    struct Case {
        int box;
        const char* digits;
    };
    for (const Case& c : {Case{1, "9999"}, Case{2, "2400"}, Case{3, "0160"}, Case{4, "1"}, Case{4, ""}}) {
        SCOPED_TRACE(c.digits);
        objBetween_Time d(conn());
        d.show();
        type(d, c.box, c.digits);
        prompt_.clear();
        click(d, "Command1");
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(prompt_.requests().size(), 1);
        EXPECT_EQ(prompt_.last().title, "แจ้งเตือน");
        EXPECT_EQ(rows(), before);
    }
    EXPECT_THROW(saveTimeWindows(conn(), {"99:99", "00:30", "01:00", "01:00"}), std::invalid_argument);
    EXPECT_EQ(rows(), before);
}

TEST_P(TimeWindowsDialog, CloseLeavesTheTableAsItWas)
{
    storeBoth();
    objBetween_Time d(conn());
    d.show();
    type(d, 1, "0500");
    click(d, "Command2");
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(rows(), (QStringList{"IN 01:00 00:30", "OUT 01:00 01:00"}));
    EXPECT_TRUE(prompt_.requests().isEmpty());
}

TEST_P(TimeWindowsDialog, AFailedSaveKeepsTheOldRowsAndTheDialog)
{
    storeBoth();
    // The second row of the save is refused: the first must not stay either.
    test::refuseInserts(conn(), "BetweenTime", "NEW.Time_Type = 'OUT'");
    objBetween_Time d(conn());
    d.show();
    type(d, 1, "0200");
    click(d, "Command1");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(prompt_.last().title, "ผิดพลาด");
    EXPECT_EQ(rows(), (QStringList{"IN 01:00 00:30", "OUT 01:00 01:00"}));
}

ATT_INSTANTIATE_DB_TEST(TimeWindowsDialog);
