// The time-windows dialog and the table BetweenTime: loading, checking and saving the
// boxes, and saves over rows that another window changed since the dialog opened (on one
// connection, and two saves at once).

#include "records/BetweenTime.h"
#include "records/BetweenTimeDialog.h"

#include "platform/ScriptedPrompt.h"
#include "shared/db/LockedSave.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/SaveRace.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace att;
using namespace att::records;

namespace {

// The rows of BetweenTime, "type before after", sorted.
QStringList storedRows(db::Connection& conn)
{
    QStringList out;
    for (const auto& r : conn.rows("SELECT Time_Type, Time_Del, Time_Add FROM BetweenTime"))
        out << QStringLiteral("%1 %2 %3").arg(r[0].toString(), r[1].toString(), r[2].toString());
    // The SELECT has no ORDER BY, so the order depends on the backend; sorting makes lists
    // comparable, and "IN …" sorts before "OUT …", which is why every expected list names IN
    // first.
    out.sort();
    return out;
}

// The two rows a complete table holds; used as a starting table and, in one case below, as the
// change another window makes.
const char* const kBothRows = "INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES ('IN', '01:00', '00:30'), "
                              "('OUT', '01:00', '01:00')";
const QString kSaved = QStringLiteral("saved");

// Collapses a save result into one text, "saved" or its refusal, so a race can compare what each
// side said as plain strings.
QString saidBy(const TimeWindowsSave& s) { return s.saved ? kSaved : s.refusal; }

}  // namespace

class TimeWindowsDialog : public test::DbTest {
protected:
    // The rows a save leaves: IN 01:00 before, 00:30 after; OUT 01:00 either side.
    void storeBoth() { conn().exec(kBothRows); }
    QStringList rows() { return storedRows(conn()); }
    // Boxes are found by object name: MskTime1 and 2 show the IN row's Time_Del and Time_Add,
    // MskTime3 and 4 the OUT row's, as the load test shows (01:00, 00:30, 00:15, 02:00).
    static QLineEdit* box(QWidget& d, int n) { return d.findChild<QLineEdit*>(QStringLiteral("MskTime%1").arg(n)); }
    // Clears the masked box, then puts the cursor at its start so the digits fill the mask from
    // the left; "0100" is shown as "01:00" because the mask supplies the colon.
    static void type(QWidget& d, int n, const QString& digits)
    {
        QLineEdit* b = box(d, n);
        b->selectAll();
        QTest::keyClick(b, Qt::Key_Backspace);
        b->setCursorPosition(0);
        QTest::keyClicks(b, digits);
    }
    static void click(QWidget& d, const char* name) { QTest::mouseClick(d.findChild<QPushButton*>(name), Qt::LeftButton); }

    // The scripted prompt records every message the dialog shows; scope_ is declared after it, so
    // it is built after prompt_ and destroyed before it.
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
    // The second round opens on what the first saved, so its change of box 4 from 02:00 to 03:00
    // is judged against stored rows it read itself and is not refused.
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
    // Exactly two rows remain although an IN row existed before the first save: a save replaces
    // rows rather than adding beside them.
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
    // 9999, 2400 and 0160 put hours or minutes out of range; "1" and "" leave the mask unfilled.
    for (const Case& c : {Case{1, "9999"}, Case{2, "2400"}, Case{3, "0160"}, Case{4, "1"}, Case{4, ""}}) {
        SCOPED_TRACE(c.digits);
        objBetween_Time d(conn());
        d.show();
        type(d, c.box, c.digits);
        // Cleared after typing, so the single request counted below is the warning from the save
        // click alone.
        prompt_.clear();
        click(d, "Command1");
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(prompt_.requests().size(), 1);
        EXPECT_EQ(prompt_.last().title, "แจ้งเตือน");
        EXPECT_EQ(rows(), before);
    }
    // The check also lives in saveTimeWindows itself: called without the dialog, a bad time throws
    // before anything is written.
    EXPECT_THROW(saveTimeWindows(conn(), readTimeWindows(conn()), {"99:99", "00:30", "01:00", "01:00"}),
                 std::invalid_argument);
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
    // Command2 rejects without asking or telling anything.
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

// A save judged against what its window read: a row the window changed is written only
// over the row as it was read; a row it did not change keeps what is stored; the table
// always ends with exactly the IN and the OUT row.
TEST_P(TimeWindowsDialog, ASaveWritesOnlyOverTheRowsAsTheWindowReadThem)
{
    struct Case {
        const char* name;
        const char* start;      // the rows when the window opens
        const char* meanwhile;  // another window's or program's change before the save
        TimeWindowTexts typed;
        const char* said;  // "saved", or a line the refusal holds
        QStringList after;
    };
    const char* const inOnly = "INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES ('IN', '01:00', '00:30')";
    // Example, first case: the window read IN as 01:00/00:30 and the user typed 01:00/00:45, so IN
    // differs from what was read; IN is meanwhile stored as 02:00/00:30, so the save is refused,
    // quoting "02:00 + 00:30", and nothing changes. In the second case only OUT was typed
    // differently, so the stored IN 02:00 is kept.
    const Case cases[] = {
        {"the same row changed", kBothRows, "UPDATE BetweenTime SET Time_Del = '02:00' WHERE Time_Type = 'IN'",
         {"01:00", "00:45", "01:00", "01:00"}, "ช่วงเวลาเข้างาน (1. IN) ขณะนี้เป็น -- 02:00 + 00:30",
         {"IN 02:00 00:30", "OUT 01:00 01:00"}},
        {"the other row changed", kBothRows, "UPDATE BetweenTime SET Time_Del = '02:00' WHERE Time_Type = 'IN'",
         {"01:00", "00:30", "01:00", "02:00"}, "saved", {"IN 02:00 00:30", "OUT 01:00 02:00"}},
        {"the same values typed", kBothRows, "UPDATE BetweenTime SET Time_Del = '02:00' WHERE Time_Type = 'IN'",
         {"02:00", "00:30", "01:00", "01:00"}, "saved", {"IN 02:00 00:30", "OUT 01:00 01:00"}},
        {"a changed row removed", kBothRows, "DELETE FROM BetweenTime WHERE Time_Type = 'OUT'",
         {"01:00", "00:30", "00:15", "01:00"}, "ช่วงเวลาออกงาน (2.OUT) ถูกลบออกจากฐานข้อมูล", {"IN 01:00 00:30"}},
        {"an unchanged row removed", kBothRows, "DELETE FROM BetweenTime WHERE Time_Type = 'OUT'",
         {"03:00", "00:30", "01:00", "01:00"}, "saved", {"IN 03:00 00:30", "OUT 01:00 01:00"}},
        {"nothing shown, both stored since", "", kBothRows, {"02:00", "02:00", "02:00", "02:00"},
         "ช่วงเวลาออกงาน (2.OUT) ขณะนี้เป็น -- 01:00 + 01:00", {"IN 01:00 00:30", "OUT 01:00 01:00"}},
        {"nothing shown, a row missing", inOnly, "", {"02:00", "02:00", "00:15", "00:15"}, "saved",
         {"IN 02:00 02:00", "OUT 00:15 00:15"}},
        {"rows twice and strangers", kBothRows,
         "INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES ('IN', '09:00', '09:00'), ('X', '', '')",
         {"01:00", "00:30", "00:15", "01:00"}, "saved", {"IN 01:00 00:30", "OUT 00:15 01:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database per case, on the suite's backend, so each case starts from an empty
        // table.
        db_ = std::make_unique<test::TestDb>(GetParam());
        if (*c.start)
            conn().exec(c.start);
        // The read stands for the window opening; the statement run between it and the save stands
        // for another window's change.
        const StoredTimeWindows loaded = readTimeWindows(conn());
        if (*c.meanwhile)
            conn().exec(c.meanwhile);
        const TimeWindowsSave saved = saveTimeWindows(conn(), loaded, c.typed);
        // A refusal holds more lines than the case names, so only containment of the expected line
        // is checked.
        if (QByteArray(c.said) == "saved") {
            EXPECT_TRUE(saved.saved) << saved.refusal.toStdString();
        } else {
            EXPECT_FALSE(saved.saved);
            EXPECT_TRUE(saved.refusal.contains(QString::fromUtf8(c.said))) << saved.refusal.toStdString();
        }
        EXPECT_EQ(rows(), c.after);
    }
}

// The dialog tells the refusal and stays with what was typed; the user reopens it.
TEST_P(TimeWindowsDialog, ARefusedSaveKeepsWhatWasTyped)
{
    storeBoth();
    objBetween_Time d(conn());
    d.show();
    // Changed after the dialog has read the rows but before the user saves, as another window
    // would.
    conn().exec("UPDATE BetweenTime SET Time_Add = '00:10' WHERE Time_Type = 'IN'");
    type(d, 1, "0200");
    type(d, 4, "0300");
    click(d, "Command1");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(prompt_.last().title, "แจ้งเตือน");
    EXPECT_EQ(prompt_.last().text,
              "ช่วงเวลาการประมวลผลในฐานข้อมูลถูกเปลี่ยนจากหน้าต่างอื่นหลังจากเปิดขึ้นมาแสดง จึงไม่ได้บันทึกข้อมูลใด ๆ\n"
              "ช่วงเวลาเข้างาน (1. IN) ขณะนี้เป็น -- 01:00 + 00:10\n"
              "กรุณาปิดหน้าต่างนี้แล้วเปิดขึ้นมาใหม่เพื่อแสดงข้อมูลล่าสุด แล้วแก้ไขอีกครั้ง");
    const QStringList typed{"02:00", "00:30", "01:00", "03:00"};
    // The refused dialog keeps exactly what was typed, including box 4's 03:00, so nothing is lost
    // before reopening.
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(box(d, n)->displayText(), typed[n - 1]) << n;
    EXPECT_EQ(rows(), (QStringList{"IN 01:00 00:10", "OUT 01:00 01:00"}));

    objBetween_Time again(conn());
    again.show();
    type(again, 1, "0200");
    click(again, "Command1");
    EXPECT_EQ(again.result(), QDialog::Accepted);
    // The reopened dialog reads 00:10, so a save that changes only box 1 keeps the other window's
    // 00:10.
    EXPECT_EQ(rows(), (QStringList{"IN 02:00 00:10", "OUT 01:00 01:00"}));
}

ATT_INSTANTIATE_DB_TEST(TimeWindowsDialog);

// ---------------------------------------------------------------- two saves at once

namespace {

struct TimeWindowsRace {
    const char* name;
    bool startEmpty;
    TimeWindowTexts first, second;  // what each window's user typed
    QString firstSaid, secondSaid;
    QStringList after;
};

// The whole refusal when only the IN row differs from what the second window read; TheSameRow
// expects it of its second save.
const QString kInChanged = QStringLiteral(
    "ช่วงเวลาการประมวลผลในฐานข้อมูลถูกเปลี่ยนจากหน้าต่างอื่นหลังจากเปิดขึ้นมาแสดง จึงไม่ได้บันทึกข้อมูลใด ๆ\n"
    "ช่วงเวลาเข้างาน (1. IN) ขณะนี้เป็น -- 02:00 + 00:30\n"
    "กรุณาปิดหน้าต่างนี้แล้วเปิดขึ้นมาใหม่เพื่อแสดงข้อมูลล่าสุด แล้วแก้ไขอีกครั้ง");

const std::vector<TimeWindowsRace>& timeWindowsRaces()
{
    // Static and shared: the race's two sides run in different programs, and the first finds its
    // race in this same table by name.
    static const std::vector<TimeWindowsRace> all = {
        {"TheSameRow", false, {"02:00", "00:30", "01:00", "01:00"}, {"01:00", "00:45", "01:00", "01:00"}, kSaved,
         kInChanged, {"IN 02:00 00:30", "OUT 01:00 01:00"}},
        {"TwoRows", false, {"02:00", "00:30", "01:00", "01:00"}, {"01:00", "00:30", "01:00", "02:00"}, kSaved, kSaved,
         {"IN 02:00 00:30", "OUT 01:00 02:00"}},
        // Both windows opened on an empty table: the second finds the rows the first wrote.
        {"TheFirstRows", true, {"02:00", "00:30", "01:00", "01:00"}, {"03:00", "03:00", "03:00", "03:00"}, kSaved,
         QStringLiteral(
             "ช่วงเวลาการประมวลผลในฐานข้อมูลถูกเปลี่ยนจากหน้าต่างอื่นหลังจากเปิดขึ้นมาแสดง จึงไม่ได้บันทึกข้อมูลใด ๆ\n"
             "ช่วงเวลาเข้างาน (1. IN) ขณะนี้เป็น -- 02:00 + 00:30\n"
             "ช่วงเวลาออกงาน (2.OUT) ขณะนี้เป็น -- 01:00 + 01:00\n"
             "กรุณาปิดหน้าต่างนี้แล้วเปิดขึ้นมาใหม่เพื่อแสดงข้อมูลล่าสุด แล้วแก้ไขอีกครั้ง"),
         {"IN 02:00 00:30", "OUT 01:00 01:00"}},
    };
    return all;
}

// Both windows open on the rows every race but TheFirstRows starts from.
StoredTimeWindows opened(bool startEmpty)
{
    StoredTimeWindows w;
    if (!startEmpty) {
        w.in = TimeWindowRow{"01:00", "00:30"};
        w.out = TimeWindowRow{"01:00", "01:00"};
    }
    return w;
}

}  // namespace

class TimeWindowsRaceTest : public test::DbTest {};
ATT_INSTANTIATE_DB_TEST(TimeWindowsRaceTest);

TEST_P(TimeWindowsRaceTest, TheSecondSaveIsJudgedAgainstTheFirst)
{
    for (const TimeWindowsRace& race : timeWindowsRaces()) {
        SCOPED_TRACE(race.name);
        db_ = std::make_unique<test::TestDb>(GetParam());
        if (!race.startEmpty)
            conn().exec(kBothRows);
        const StoredTimeWindows shown = readTimeWindows(conn());
        ASSERT_EQ(shown, opened(race.startEmpty));
        // The lambda is the second save, run here against the rows read above; the first runs in a
        // program started for TimeWindowsRaceFirst.Runs with this race's name, held before its
        // commit.
        const test::RaceResult r = test::runRace(
            testDb(), "TimeWindowsRaceFirst.Runs", QString::fromLatin1(race.name),
            [&](db::Connection& c) { return saidBy(saveTimeWindows(c, shown, race.second)); });
        ASSERT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
        // The second save must have waited on the first rather than run beside it; otherwise both
        // would be judged against the same stored rows.
        EXPECT_TRUE(r.secondWaited);
        EXPECT_EQ(r.first.toStdString(), race.firstSaid.toStdString());
        EXPECT_EQ(r.second.toStdString(), race.secondSaid.toStdString());
        EXPECT_EQ(storedRows(conn()), race.after);
    }
}

// The first save of a race, in the program the race starts (skipped otherwise): held
// just before its commit.
TEST(TimeWindowsRaceFirst, Runs)
{
    const QString name = test::raceCase();
    // Run directly as a normal test, no race name is set, so there is nothing to do.
    if (name.isEmpty())
        GTEST_SKIP() << "runs as the first save of TimeWindowsRaceTest's races";
    const auto race = std::find_if(timeWindowsRaces().begin(), timeWindowsRaces().end(),
                                   [&](const TimeWindowsRace& r) { return name == QLatin1String(r.name); });
    ASSERT_NE(race, timeWindowsRaces().end()) << name.toStdString();
    std::unique_ptr<db::Connection> conn = test::raceConnection();
    bool held = false;
    // The hook fires at each locked step; holding only at the first Commit means a unit that runs
    // again commits without waiting a second time.
    db::setLockedStepHook([&](db::LockedStep s) {
        if (s == db::LockedStep::Commit && !held) {
            held = true;
            test::holdUntilReleased();
        }
    });
    QString said;
    try {
        said = saidBy(saveTimeWindows(*conn, opened(race->startEmpty), race->first));
    } catch (const db::DbError& e) {
        said = "DbError: " + e.text();
    }
    // Cleared before reporting: the hook captures the local held by reference and must not outlive
    // it.
    db::setLockedStepHook({});
    test::reportFirst(said);
}
