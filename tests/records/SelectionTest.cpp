// The selection dialog's lists and moves, the hand-over it leaves, the period dialog's
// mode checks and the choice of the run.

#include "records/ProcessChoice.h"
#include "records/SelectionLists.h"
#include "tests/records/RecordsFixture.h"
#include "tests/support/FoldedCodes.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

using namespace att::records;
using att::engine::PeriodValues;
using att::engine::Selection;

namespace {

// Checks the selection dialog's list logic, the period dialog's checks, and the database queries
// that fill the lists. Small helpers build UserScope values and ListItems keyed by the id with a
// leading '*', and texts flattens items into key|text|sub strings for comparison. SelectionListsDb
// seeds the fixture workplace and checks what each scope may see. The SelectionMoves tests move
// items between the available and chosen lists. writeHandOver copies a tab's chosen items into a
// SelectionHandOver. ModeChecks, inclusiveDayCount and chooseRun cover the period dialog's boxes,
// its day count and the choice of the run.
UserScope scope(const QString& dep, const QString& pos)
{
    UserScope s;
    s.department = dep;
    s.position = pos;
    return s;
}

QStringList texts(const std::vector<ListItem>& items)
{
    // Each sub-column is joined with |, so an empty name appears as two bars in a row.
    QStringList out;
    for (const auto& i : items)
        out << i.key + '|' + i.text + '|' + i.sub.join('|');
    return out;
}

ListItem pos(const QString& id, const QString& name, const QString& dep)
{
    // A position item: the key is '*' plus PosID, the text is the position name, and the one
    // sub-column is the department.
    return {'*' + id, name, {dep}};
}

ListItem emp(const QString& id, const QString& name, const QString& posName, const QString& dep)
{
    // An employee item: the text is the code itself, and the sub-columns are name, position name
    // and department.
    return {'*' + id, id, {name, posName, dep}};
}

}  // namespace

class SelectionListsDb : public att::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        att::test::insertWorkplace(conn());
    }
};
ATT_INSTANTIATE_DB_TEST(SelectionListsDb);

TEST_P(SelectionListsDb, DepartmentsFollowTheScope)
{
    // A department of All shows all three departments whatever the position. A named department
    // limits the list to itself, and a department paired with a position it does not have gives
    // none.
    EXPECT_EQ(scopedDepartments(conn(), scope("All", "All")), (QStringList{"ขาย", "บัญชี", "ผลิต"}));
    EXPECT_EQ(scopedDepartments(conn(), scope("All", "หัวหน้า")), (QStringList{"ขาย", "บัญชี", "ผลิต"}));
    EXPECT_EQ(scopedDepartments(conn(), scope("ผลิต", "All")), (QStringList{"ผลิต"}));
    EXPECT_EQ(scopedDepartments(conn(), scope("ขาย", "หัวหน้า")), (QStringList{"ขาย"}));
    EXPECT_EQ(scopedDepartments(conn(), scope("ขาย", "ช่าง")), QStringList{});
}

// A user limited to one department (and position) sees only it, as stored, even where a
// server's table takes another department's name for the same (case, trailing spaces,
// tone marks).
TEST_P(SelectionListsDb, TheScopeKeepsOnlyItsDepartmentAndPositionAsStored)
{
    for (const att::test::FoldedPair& pair : att::test::kFoldedPairs) {
        SCOPED_TRACE(pair.trace());
        // The collation makes the pair's two names compare as equal, yet each user in scope must
        // see only the one stored as their own.
        att::test::recollate(conn(), "nPosition", pair.collation);
        conn().exec("DELETE FROM nPosition");
        conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName, WorkID) VALUES "
                    "('P1', ?, ?, '1'), ('P2', ?, ?, '1')",
                    {pair.stored, pair.stored, pair.other, pair.other});
        for (const QString& name : {pair.stored, pair.other}) {
            EXPECT_EQ(scopedDepartments(conn(), scope(name, "All")), QStringList{name});
            EXPECT_EQ(positionNamesOfDepartment(conn(), name, scope(name, name)), QStringList{name});
            EXPECT_EQ(positionNamesOfDepartment(conn(), name, scope("All", "All")), QStringList{name});
        }
    }
}

TEST_P(SelectionListsDb, PositionListsAreLimitedOnlyWhenTheScopeNamesBoth)
{
    // The positions are narrowed to the scope's position only when neither the department nor the
    // position is All.
    EXPECT_EQ(texts(positionsOfDepartment(conn(), "ขาย", scope("All", "หัวหน้า"))),
              (QStringList{"*P01|พนักงานขาย|ขาย", "*P02|หัวหน้า|ขาย"}));
    EXPECT_EQ(texts(positionsOfDepartment(conn(), "ขาย", scope("ขาย", "All"))),
              (QStringList{"*P01|พนักงานขาย|ขาย", "*P02|หัวหน้า|ขาย"}));
    EXPECT_EQ(texts(positionsOfDepartment(conn(), "ขาย", scope("ขาย", "หัวหน้า"))), (QStringList{"*P02|หัวหน้า|ขาย"}));
    EXPECT_EQ(positionNamesOfDepartment(conn(), "บัญชี", scope("All", "All")),
              (QStringList{"ธุรการ", "พนักงานบัญชี", "สมุห์บัญชี"}));
    EXPECT_EQ(positionNamesOfDepartment(conn(), "ขาย", scope("ขาย", "หัวหน้า")), (QStringList{"หัวหน้า"}));
    // Equality, not a pattern.
    EXPECT_TRUE(positionNamesOfDepartment(conn(), "%", scope("All", "All")).isEmpty());
}

TEST_P(SelectionListsDb, EmployeesOfAPositionNameComeFromEveryDepartment)
{
    // The two positions named พนักงานขาย, P01 in ขาย and P04 in ผลิต, both contribute. Spaces
    // around the query still match, and blank names come back as stored while null names come back
    // empty. P02, coded like a position but employed as P03, is not listed.
    EXPECT_EQ(texts(employeesOfPositionName(conn(), " พนักงานขาย ")),
              (QStringList{"*E001|E001|สมชาย|พนักงานขาย|ขาย", "*E002|E002||พนักงานขาย|ขาย", "*E003|E003||พนักงานขาย|ขาย",
                           "*E004|E004|สมหญิง|พนักงานขาย|ผลิต", "*E006|E006|   |พนักงานขาย|ขาย"}));
    EXPECT_TRUE(employeesOfPositionName(conn(), "พนักงาน%").empty());
}

TEST(SelectionMoves, DepartmentLists)
{
    SelectionLists l;
    l.List1 = {"ขาย", "บัญชี", "ผลิต"};
    // A highlighted entry moves to the end of the other list, so the order follows the moves
    // rather than the original list.
    l.SelectList(1);
    EXPECT_EQ(l.List1, (QStringList{"ขาย", "ผลิต"}));
    EXPECT_EQ(l.List2, (QStringList{"บัญชี"}));
    l.RemoveList(0);
    EXPECT_EQ(l.List1, (QStringList{"ขาย", "ผลิต", "บัญชี"}));
    EXPECT_TRUE(l.List2.isEmpty());
    l.SelectAllList();
    // The second call finds List1 empty and leaves List2 as it was.
    l.SelectAllList();  // nothing left to move
    EXPECT_TRUE(l.List1.isEmpty());
    EXPECT_EQ(l.List2, (QStringList{"ขาย", "ผลิต", "บัญชี"}));
    l.RemoveAllList();
    EXPECT_EQ(l.List1, (QStringList{"ขาย", "ผลิต", "บัญชี"}));

    // Nothing highlighted: the receiving list only loses its blank rows.
    l.List1 = {"ขาย", " "};
    l.List2 = {"", "ผลิต", "  "};
    // With nothing highlighted, the moves only drop blank and space-only entries from the
    // receiving list. Index 7 is past the end of List2, so nothing moves.
    l.SelectList(std::nullopt);
    EXPECT_EQ(l.List2, (QStringList{"ผลิต"}));
    EXPECT_EQ(l.List1, (QStringList{"ขาย", " "}));
    l.RemoveList(std::nullopt);
    EXPECT_EQ(l.List1, (QStringList{"ขาย"}));
    l.RemoveList(7);
    EXPECT_EQ(l.List2, (QStringList{"ผลิต"}));
}

TEST(SelectionMoves, PositionLists)
{
    SelectionLists l;
    l.ListView1 = {pos("P01", "พนักงานขาย", "ขาย"), pos("P02", "หัวหน้า", "ขาย")};
    EXPECT_EQ(l.selectPosition(1), MoveResult::Moved);
    EXPECT_EQ(texts(l.ListView2), (QStringList{"*P02|หัวหน้า|ขาย"}));

    // The combo refilled the available list: the chosen one is there again.
    l.ListView1 = {pos("P01", "พนักงานขาย", "ขาย"), pos("P02", "หัวหน้า", "ขาย")};
    // A key that is already chosen is refused with Duplicate, and both lists stay as they were.
    EXPECT_EQ(l.selectPosition(1), MoveResult::Duplicate);
    EXPECT_EQ(duplicatePositionMessage(), "ตำแหน่งที่ถูกเลือกได้มีอยู่แล้ว");
    EXPECT_EQ(l.ListView1.size(), 2u);
    EXPECT_EQ(l.ListView2.size(), 1u);

    // ">>" skips the one already chosen without a word and empties the available list.
    l.selectAllPositions();
    EXPECT_TRUE(l.ListView1.empty());
    EXPECT_EQ(texts(l.ListView2), (QStringList{"*P02|หัวหน้า|ขาย", "*P01|พนักงานขาย|ขาย"}));

    // "<" of a position of another department than the combo shows: it does not come back.
    l.removePosition(0, "ผลิต");
    EXPECT_TRUE(l.ListView1.empty());
    EXPECT_EQ(l.ListView2.size(), 1u);
    // Of the shown department: it comes back, once.
    l.ListView1 = {pos("P01", "พนักงานขาย", "ขาย")};
    // P01 is already in ListView1, so returning it does not add a second copy.
    l.removePosition(0, "ขาย");
    EXPECT_EQ(texts(l.ListView1), (QStringList{"*P01|พนักงานขาย|ขาย"}));
    EXPECT_TRUE(l.ListView2.empty());
    l.removePosition(std::nullopt, "ขาย");

    // No current item: the chosen list loses items with a blank text or department.
    l.ListView2 = {pos("P09", " ", "ขาย"), pos("P08", "ช่าง", ""), pos("P03", "ช่าง", "ผลิต")};
    EXPECT_EQ(l.selectPosition(std::nullopt), MoveResult::Nothing);
    EXPECT_EQ(texts(l.ListView2), (QStringList{"*P03|ช่าง|ผลิต"}));

    l.ListView2 = {pos("P03", "ช่าง", "ผลิต"), pos("P04", "พนักงานขาย", "ผลิต"), pos("P02", "หัวหน้า", "ขาย")};
    l.ListView1.clear();
    // Only the items of the shown department come back; P02 of ขาย is dropped from both lists.
    l.removeAllPositions("ผลิต");
    EXPECT_TRUE(l.ListView2.empty());
    EXPECT_EQ(texts(l.ListView1), (QStringList{"*P03|ช่าง|ผลิต", "*P04|พนักงานขาย|ผลิต"}));
}

TEST(SelectionMoves, EmployeeLists)
{
    SelectionLists l;
    l.ListView3 = {emp("E001", "สมชาย", "พนักงานขาย", "ขาย"), emp("E004", "สมหญิง", "พนักงานขาย", "ผลิต")};
    // Employees follow the position rules, keyed by code, with the duplicate refused the same way.
    EXPECT_EQ(l.selectEmployee(0), MoveResult::Moved);
    l.ListView3.insert(l.ListView3.begin(), emp("E001", "สมชาย", "พนักงานขาย", "ขาย"));
    EXPECT_EQ(l.selectEmployee(0), MoveResult::Duplicate);
    EXPECT_EQ(duplicateEmployeeMessage(), "พนักงานที่ถูกเลือกได้มีอยู่แล้ว");
    l.selectAllEmployees();
    EXPECT_EQ(l.ListView4.size(), 2u);
    EXPECT_TRUE(l.ListView3.empty());

    // Back only when both combos show the employee's position and department.
    l.removeEmployee(1, "ขาย", "พนักงานขาย");  // E004 is of ผลิต
    EXPECT_TRUE(l.ListView3.empty());
    // E001's position and department match both combos, so it comes back; E004 is simply dropped.
    l.removeAllEmployees("ขาย", "พนักงานขาย");
    EXPECT_EQ(texts(l.ListView3), (QStringList{"*E001|E001|สมชาย|พนักงานขาย|ขาย"}));
    EXPECT_TRUE(l.ListView4.empty());
}

TEST(SelectionHandOver, OkOfEachTab)
{
    SelectionLists l;
    // A tab with an empty chosen list yields no selection.
    EXPECT_FALSE(l.chosen(0).has_value());
    EXPECT_FALSE(l.chosen(1).has_value());
    EXPECT_FALSE(l.chosen(2).has_value());

    l.List2 = {"ขาย"};
    l.ListView2 = {pos("101", "a", "ขาย"), pos("105", "b", "ขาย")};
    l.ListView4 = {emp("E001", "สมชาย", "x", "y")};

    att::engine::SelectionHandOver h;
    h.SelEmployees = {"old"};
    // The mode becomes the tab number and the count the number of items. The tab's own list
    // receives the keys without '*', followed by one empty entry that selectionFromHandOver leaves
    // out when reading back.
    writeHandOver(*l.chosen(1), h);
    EXPECT_EQ(h.SelectMode, "1");
    EXPECT_EQ(h.SelectCount, "2");
    EXPECT_EQ(h.SelPositions, (QStringList{"101", "105", ""}));
    EXPECT_EQ(h.SelEmployees, QStringList{"old"});  // other lists untouched
    EXPECT_EQ(att::engine::selectionFromHandOver(h).items, (QStringList{"101", "105"}));

    writeHandOver(*l.chosen(0), h);
    EXPECT_EQ(h.SelectMode, "0");
    EXPECT_EQ(h.SelDepartments, (QStringList{"ขาย", ""}));
    writeHandOver(*l.chosen(2), h);
    EXPECT_EQ(h.SelectMode, "2");
    EXPECT_EQ(h.SelectCount, "1");
    EXPECT_EQ(h.SelEmployees, (QStringList{"E001", ""}));

    // "ALL" changes the mode only.
    writeHandOver(Selection::all(), h);
    EXPECT_EQ(h.SelectMode, "ALL");
    EXPECT_EQ(h.SelectCount, "1");
    EXPECT_EQ(h.SelPositions, (QStringList{"101", "105", ""}));
}

TEST(PeriodDialogChecks, ModesExcludeEachOther)
{
    ModeChecks m;
    // clickedOne unticks OT unless box 1 is ticked.
    m.ot1 = true;  // "OT" ticked alone
    m.clickedOne();
    EXPECT_FALSE(m.ot1);

    m.box1 = true;
    m.clickedOne();
    m.ot1 = true;
    m.clickedOne();
    EXPECT_TRUE(m.box1 && m.ot1);

    // Ticking box 3 clears box 1 and its OT.
    m.box3 = true;  // "มากว่า1ช่วง" clears both
    m.clickedThree();
    EXPECT_FALSE(m.box1 || m.ot1);
    EXPECT_TRUE(m.box3);

    // Ticking box 1 clears box 3, and box 1 unticked takes its OT with it.
    m.box1 = true;
    m.clickedOne();
    EXPECT_FALSE(m.box3);
    m.box1 = false;  // unticking "1ช่วง" unticks its "OT"
    m.ot1 = true;
    m.clickedOne();
    EXPECT_FALSE(m.any());

    m.box2 = true;
    m.box1 = true;
    // Ticking box 2 clears box 1, while unticking box 3 leaves the other boxes alone.
    m.clickedTwo();
    EXPECT_FALSE(m.box1);
    m.box3 = false;
    m.clickedThree();  // unticking changes nothing else
    EXPECT_TRUE(m.box2);
}

TEST(PeriodDialogChecks, DayCountIncludesBothDays)
{
    // The count is end minus start plus one: the same day gives 1, a day earlier 0, five days
    // earlier -4, and a span across the year boundary counts both days.
    EXPECT_EQ(inclusiveDayCount(QDate(2023, 1, 15), QDate(2023, 1, 15)), 1);
    EXPECT_EQ(inclusiveDayCount(QDate(2023, 1, 15), QDate(2023, 1, 14)), 0);
    EXPECT_EQ(inclusiveDayCount(QDate(2023, 1, 15), QDate(2023, 1, 10)), -4);
    EXPECT_EQ(inclusiveDayCount(QDate(2023, 12, 31), QDate(2024, 1, 1)), 2);
}

TEST(ProcessDispatch, TheFirstModeThatHoldsChoosesTheRun)
{
    // The run is decided in order. An unconfirmed dialog gives None. Box 1 with OT gives
    // OnePeriodOT, box 1 alone gives MultiPeriod, box 2 gives TwoPeriods and box 3 gives
    // MultiPeriod. OT without box 1 chooses nothing, and with every box ticked the first rule
    // wins.
    struct Case {
        bool confirmed, box1, ot1, box2, box3;
        RunKind run;
    } cases[] = {
        {true, true, true, false, false, RunKind::OnePeriodOT},
        {true, true, false, false, false, RunKind::MultiPeriod},
        {true, false, false, true, false, RunKind::TwoPeriods},
        {true, false, false, false, true, RunKind::MultiPeriod},
        {true, true, true, true, true, RunKind::OnePeriodOT},
        {true, false, true, false, false, RunKind::None},
        {true, false, false, false, false, RunKind::None},
        {false, true, false, false, false, RunKind::None},
    };
    for (const Case& c : cases) {
        PeriodValues p;
        p.ProcessTrue = c.confirmed;
        p.chk_box1 = c.box1;
        p.chk_ot1 = c.ot1;
        p.chk_box2 = c.box2;
        p.chk_box3 = c.box3;
        EXPECT_EQ(chooseRun(p), c.run) << c.confirmed << c.box1 << c.ot1 << c.box2 << c.box3;
    }
}
