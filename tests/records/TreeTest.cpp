// The employee tree: work types from the schedules, the tree under each scope, the
// search, the employee panel's lookup, and the work-status words.

#include "records/EmployeeTree.h"
#include "records/WorkStatusWords.h"
#include "shared/app/Login.h"
#include "tests/records/RecordsFixture.h"
#include "tests/support/TestDb.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace att::records;
using att::test::insertWorkplace;

namespace {

// The tree as indented lines "text|col1" (employees also "|col2|col3").
QStringList outline(const std::vector<TreeNode>& nodes, int depth = 0)
{
    // Walks the nodes depth first, indenting two spaces per level and putting each node's children
    // right below it, so an employee three levels down gets six spaces, as in "
    // สมชาย|E001|สมชาย|Somchai".
    QStringList out;
    for (const TreeNode& n : nodes) {
        QString line = QString(depth * 2, ' ') + n.text + '|' + n.col1;
        // Only level 3 rows, the employees, add col2 and col3; headings, departments and positions
        // show text and col1 alone, so a heading with an empty col1 ends in a bare '|'.
        if (n.level == 3)
            line += '|' + n.col2 + '|' + n.col3;
        out << line;
        out += outline(n.children, depth + 1);
    }
    return out;
}

// Sets only the department and position; every other UserScope field keeps its default.
UserScope scope(const QString& dep, const QString& pos)
{
    UserScope s;
    s.department = dep;
    s.position = pos;
    return s;
}

}  // namespace

class EmployeeTreeDb : public att::test::DbTest {
protected:
    void SetUp() override
    {
        // The base setup comes first because the workplace rows are written through conn().
        DbTest::SetUp();
        insertWorkplace(conn());
    }
    // Reads the stored WorkID of one PosID as text, with the code bound as a parameter, so tests
    // compare it with "0", "1" or "2".
    QString workId(const QString& pos) { return conn().scalar("SELECT WorkID FROM nPosition WHERE PosID = ?", {pos}).toString(); }
};
ATT_INSTANTIATE_DB_TEST(EmployeeTreeDb);

TEST_P(EmployeeTreeDb, WorkTypesFollowTheSchedules)
{
    // WorkID is read only after ImportRoundTime, since the expected types are what that import
    // writes.
    ImportRoundTime(conn());
    const std::pair<const char*, const char*> expected[] = {
        {"P01", "1"},  // one pair on working days, days off skipped
        {"P02", "2"},  // two pairs
        {"P03", "0"},  // no schedule at all
        {"P04", "1"},  // blanks around the times are trimmed
        {"P05", "2"},  // only days off: kept
        {"P06", "0"},  // the last deciding row wins; a row without a day status is skipped
        {"P07", "1"},  // half pairs and missing times decide nothing: kept
    };
    for (const auto& [pos, type] : expected)
        EXPECT_EQ(workId(pos), type) << pos;
}

TEST_P(EmployeeTreeDb, WorkTypesMatchThePositionExactly)
{
    // "P_1" as a pattern would match P01; only its own rows count.
    att::test::position(conn(), "P_1", "ทดลอง", "ขาย", "1");
    // The underscore is a single-character wildcard in SQL LIKE, so a pattern match would give P_1
    // the schedule of P01; the expected 0 beside P01's 1 shows each position is matched by its
    // exact code.
    ImportRoundTime(conn());
    EXPECT_EQ(workId("P_1"), "0");
    EXPECT_EQ(workId("P01"), "1");
}

TEST_P(EmployeeTreeDb, TreeUnderEachScope)
{
    ImportRoundTime(conn());
    // Every expected outline below is built on these three heading texts, so they are checked
    // verbatim first.
    const QString t0 = workTypeText(0), t1 = workTypeText(1), t2 = workTypeText(2);
    EXPECT_EQ(t0, "ไม่สามารถระบุช่วงเวลาทำงานได้");
    EXPECT_EQ(t1, "การทำงานประเภท  1 ช่วงเวลา");
    EXPECT_EQ(t2, "การทำงานประเภท 2 - 3 ช่วงเวลา");

    // The three work-type headings appear in every case, even when empty. A department filter
    // drops the other departments entirely, while a position filter keeps the departments and
    // empties them, as under t0 in the "every department, one position name" case.
    struct Case {
        const char* name;
        UserScope scope;
        QStringList tree;
    } cases[] = {
        {"everything",
         scope("All", "All"),
         {t0 + "|", "  บัญชี|", "    สมุห์บัญชี|P06", "  ผลิต|", "    ช่าง|P03", "      วิชัย|E007|วิชัย|Wichai",
          "      ปลอม|P02|ปลอม|Plom",
          t1 + "|", "  ขาย|", "    พนักงานขาย|P01", "      สมชาย|E001|สมชาย|Somchai", "      John|E002||John",
          "  บัญชี|", "    พนักงานบัญชี|P07", "      ละเอียด|E008|ละเอียด|Laiad",
          "  ผลิต|", "    พนักงานขาย|P04", "      สมหญิง|E004|สมหญิง|Somying",
          t2 + "|", "  ขาย|", "    หัวหน้า|P02", "      มานะ|E005|มานะ|Mana", "  บัญชี|", "    ธุรการ|P05"}},
        {"one department",
         scope("ขาย", "All"),
         {t0 + "|", t1 + "|", "  ขาย|", "    พนักงานขาย|P01", "      สมชาย|E001|สมชาย|Somchai",
          "      John|E002||John", t2 + "|", "  ขาย|", "    หัวหน้า|P02", "      มานะ|E005|มานะ|Mana"}},
        {"one department and position",
         scope("ขาย", "หัวหน้า"),
         {t0 + "|", t1 + "|", t2 + "|", "  ขาย|", "    หัวหน้า|P02", "      มานะ|E005|มานะ|Mana"}},
        {"every department, one position name",
         scope("All", "พนักงานขาย"),
         {t0 + "|", "  บัญชี|", "  ผลิต|", t1 + "|", "  ขาย|", "    พนักงานขาย|P01",
          "      สมชาย|E001|สมชาย|Somchai", "      John|E002||John", "  บัญชี|", "  ผลิต|", "    พนักงานขาย|P04",
          "      สมหญิง|E004|สมหญิง|Somying", t2 + "|", "  ขาย|", "  บัญชี|"}},
        {"a department with an empty position", scope("ขาย", ""), {t0 + "|", t1 + "|", t2 + "|"}},
    };
    // Joining each side into one string makes a failure print the whole tree, labelled by the case
    // name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outline(buildEmployeeTree(conn(), c.scope)).join('\n').toStdString(), c.tree.join('\n').toStdString());
    }
}

TEST_P(EmployeeTreeDb, SearchFindsEmployeesByCodeThenNameThenEnglishName)
{
    ImportRoundTime(conn());
    QStandardItemModel model;
    fillTreeModel(model, buildEmployeeTree(conn(), UserScope{}));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Main");

    // Each case gives the search text and the code expected in column 1 of the hit, empty when
    // nothing should be found. "E00" expects E007 because its employee sits under t0, before E001;
    // "P0" passes the positions P06 and P03 above and lands on the employee coded P02.
    struct Case {
        QString text, humanId;
    } cases[] = {
        {"e004", "E004"},    // code, letter case ignored
        {"E00", "E007"},     // the first in tree order
        {"สม", "E001"},      // name
        {"john", "E002"},    // English name
        {"Plo", "P02"},      // an employee whose code looks like a position
        {"P0", "P02"},       // positions are never found, only employees
        {"ไม่มี", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const QModelIndex found = findInTree(model, c.text);
        if (c.humanId.isEmpty()) {
            EXPECT_FALSE(found.isValid()) << c.text.toStdString();
            continue;
        }
        ASSERT_TRUE(found.isValid()) << c.text.toStdString();
        // A hit must be an employee row, level 3, before its code is read from column 1.
        EXPECT_EQ(found.data(kLevelRole).toInt(), 3);
        EXPECT_EQ(found.siblingAtColumn(1).data().toString(), c.humanId) << c.text.toStdString();
    }
}

TEST_P(EmployeeTreeDb, LookupGivesDetailsAndPhoto)
{
    // An unknown code gives an empty optional; the photo is a second optional inside the result.
    const auto e = lookupEmployee(conn(), "E001");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->name, "สมชาย");
    EXPECT_EQ(e->departmentName, "ขาย");
    EXPECT_EQ(e->positionName, "พนักงานขาย");
    ASSERT_TRUE(e->photo.has_value());
    EXPECT_EQ(*e->photo, att::test::pngOf(Qt::red));
    EXPECT_EQ(e->photoSize, e->photo->size());

    const auto noPhoto = lookupEmployee(conn(), "E004");
    ASSERT_TRUE(noPhoto.has_value());
    EXPECT_FALSE(noPhoto->photo.has_value());

    EXPECT_FALSE(lookupEmployee(conn(), "สมชาย").has_value());  // never by name
    // As a LIKE pattern this would match E001, so the empty result shows the code is compared
    // exactly.
    EXPECT_FALSE(lookupEmployee(conn(), "E0%").has_value());
}

TEST_P(EmployeeTreeDb, WorkStatusWordsFollowLeaveIdAndGiveTheirColours)
{
    // The table is emptied first so only the three rows inserted here decide the list.
    conn().exec("DELETE FROM LeaveState");
    conn().exec("INSERT INTO LeaveState VALUES (3, 'ก-ลา', 'ส้ม'), (1, 'ฮ-ปกติ', 'เขียว'), (2, 'ข-ขาด', 'ม่วง')");
    // Rows go in with ids 3, 1, 2 and the words come back in id order, which is neither the
    // insertion order nor the sorted order of the words.
    EXPECT_EQ(workStatusWords(conn()), (QStringList{"ฮ-ปกติ", "ข-ขาด", "ก-ลา"}));
    EXPECT_EQ(workStatusColour(conn(), "ก-ลา"), QColor(255, 238, 230));
    EXPECT_EQ(workStatusColour(conn(), "ฮ-ปกติ"), QColor(244, 255, 244));
    // This word is listed, but its colour word is not one colourOfWord knows, so no colour comes
    // back.
    EXPECT_FALSE(workStatusColour(conn(), "ข-ขาด").has_value());   // colour word unknown
    EXPECT_FALSE(workStatusColour(conn(), "ลาบวช").has_value());  // word not listed
}

TEST(WorkStatusColours, EveryColourWord)
{
    // Six colour words, each with one fixed RGB value; any other word, such as "green", gives an
    // empty optional.
    const std::pair<QString, QColor> colours[] = {
        {"เขียว", QColor(244, 255, 244)}, {"ส้ม", QColor(255, 238, 230)}, {"ฟ้า", QColor(223, 255, 255)},
        {"ชมพู", QColor(255, 221, 255)},  {"เทา", QColor(224, 224, 224)}, {"แดง", QColor(255, 185, 185)},
    };
    for (const auto& [word, colour] : colours)
        EXPECT_EQ(colourOfWord(word), colour) << word.toStdString();
    EXPECT_FALSE(colourOfWord("green").has_value());
}

TEST(UserScopeFromLogin, RightAndScopeAsTheLoginLeftThem)
{
    using namespace att::shared;
    // With a login, the write right, department and position are copied as they stand, an empty
    // position included; with gLoginOK false the scope falls back to "All" and "All" without the
    // write right.
    struct Case {
        bool loginOk, readOnly, readWrite;
        QString dep, pos;
        bool expectWrite;
        QString expectDep, expectPos;
    } cases[] = {
        {true, false, true, "All", "All", true, "All", "All"},
        {true, true, false, "ขาย", "หัวหน้า", false, "ขาย", "หัวหน้า"},
        {true, false, true, "ขาย", "", true, "ขาย", ""},  // an empty position matches none
        {false, false, false, "", "", false, "All", "All"},  // before any login
    };
    for (const Case& c : cases) {
        gLoginOK = c.loginOk;
        gReadOnly = c.readOnly;
        gReadWrite = c.readWrite;
        gDepartmentName = c.dep;
        gPositionName = c.pos;
        const UserScope s = UserScope::fromLogin();
        EXPECT_EQ(s.readWrite, c.expectWrite) << c.dep.toStdString();
        EXPECT_EQ(s.department, c.expectDep);
        EXPECT_EQ(s.position, c.expectPos);
    }
    // The login globals are process-wide, so they are reset to keep this test's values from
    // reaching later tests.
    resetLoginValues();
}
