/*
 * Checks the two steps that bring master data from the attendance database (server) to the clock's
 * database (local). CopyEmployeeData replaces the clock's Employee, nPosition and tbl_Userimage
 * rows with the attendance ones and sets flags_.updated. On any failure it leaves every table as
 * it was and throws an UpdateFailure whose kind tells a database fault, a missing table or a
 * connection that cannot be made. CheckFingerUpdate copies fingerprint templates only when the
 * attendance side has changed, keeps the earlier stamp if the copy fails, and records the outcome
 * in the UpdateFinger setting.
 */
#include "tests/engine/EngineFixture.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/FingerSync.h"
#include "updater/MasterCopy.h"

#include <gtest/gtest.h>

using namespace att;
using namespace att::updater;
using Kind = UpdateFailure::Kind;

namespace {

// The clock's side starts with an employee and a position that the attendance side lacks, so a
// copy that merged instead of replacing would leave them behind.
class MasterCopyTest : public test::UpdaterDbTest {
protected:
    void SetUp() override
    {
        UpdaterDbTest::SetUp();
        // Rows go in out of HumanID order and with both UseKeys values, so the checks, which sort
        // by HumanID, see each column copied with its own row.
        server().exec("INSERT INTO Employee (HumanID, InidialTH, Name, PosID, WorkStatus, UseKeys) VALUES "
                      "('0002', 'นาง', 'สมศรี', '101', '1', 0), ('0001', 'นาย', 'สมชาย', '101', '1', 1)");
        server().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName, WorkID) VALUES "
                      "('101', 'ช่าง', 'ผลิต', '1')");
        // The photo is bound as four raw bytes, so the check below compares bytes rather than
        // text.
        server().exec("INSERT INTO tbl_Userimage (HumanID, USR_Image, Image_Size) VALUES ('0001', ?, 4)",
                      {QByteArray("\x89PNG", 4)});
        local().exec("INSERT INTO Employee (HumanID, Name) VALUES ('9999', 'old')");
        local().exec("INSERT INTO nPosition (PosID, PositionName) VALUES ('900', 'old')");
    }
    std::vector<db::Row> localRows(const char* sql) { return local().rows(sql); }
};

TEST_P(MasterCopyTest, ReplacesTheThreeTables)
{
    CopyEmployeeData(connections(), flags_, host_);
    EXPECT_TRUE(flags_.updated);
    EXPECT_EQ(localRows("SELECT HumanID, InidialTH, Name, PosID, WorkStatus, UseKeys FROM Employee ORDER BY HumanID"),
              (std::vector<db::Row>{{"0001", "นาย", "สมชาย", "101", "1", 1}, {"0002", "นาง", "สมศรี", "101", "1", 0}}));
    EXPECT_EQ(localRows("SELECT PosID, PositionName, DepartmentName, WorkID FROM nPosition"),
              (std::vector<db::Row>{{"101", "ช่าง", "ผลิต", "1"}}));
    const auto photo = localRows("SELECT HumanID, USR_Image, Image_Size FROM tbl_Userimage");
    ASSERT_EQ(photo.size(), 1u);
    EXPECT_EQ(photo[0][1].toByteArray(), QByteArray("\x89PNG", 4));
    EXPECT_EQ(photo[0][2].toInt(), 4);

    // An empty attendance table empties the clock's.
    server().exec("DELETE FROM Employee");
    CopyEmployeeData(connections(), flags_, host_);
    EXPECT_TRUE(localRows("SELECT HumanID FROM Employee").empty());
}

TEST_P(MasterCopyTest, AttendanceTableWithoutUseKeys)
{
    // With the column gone from the attendance table the copy still runs and leaves UseKeys NULL
    // on the clock's side.
    server().exec("ALTER TABLE Employee DROP COLUMN UseKeys");
    CopyEmployeeData(connections(), flags_, host_);
    const auto rows = localRows("SELECT HumanID, Name, UseKeys FROM Employee ORDER BY HumanID");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "สมชาย");
    EXPECT_TRUE(rows[0][2].isNull());
}

TEST_P(MasterCopyTest, AFailureLeavesEveryTableAsItWas)
{
    // Every insert into tbl_Userimage is refused, so the copy fails whatever order it writes the
    // tables in; the old Employee and nPosition rows stay, and updated stays false.
    test::refuseInserts(local(), "tbl_Userimage", "1 = 1");
    try {
        CopyEmployeeData(connections(), flags_, host_);
        FAIL() << "no failure";
    } catch (const UpdateFailure& f) {
        EXPECT_EQ(f.kind(), Kind::Database);
    }
    EXPECT_FALSE(flags_.updated);
    EXPECT_EQ(localRows("SELECT HumanID FROM Employee"), (std::vector<db::Row>{{"9999"}}));
    EXPECT_EQ(localRows("SELECT PosID FROM nPosition"), (std::vector<db::Row>{{"900"}}));
}

TEST_P(MasterCopyTest, MissingTablesAndConnectionsAreTold)
{
    // A table missing on the attendance side is a Mismatch naming the table, and the clock's rows
    // stay.
    server().exec("DROP TABLE nPosition");
    try {
        CopyEmployeeData(connections(), flags_, host_);
        FAIL() << "no failure";
    } catch (const UpdateFailure& f) {
        EXPECT_EQ(f.kind(), Kind::Mismatch);
        EXPECT_TRUE(f.detail().contains("nPosition"));
    }
    EXPECT_EQ(localRows("SELECT HumanID FROM Employee"), (std::vector<db::Row>{{"9999"}}));

    // An empty attendance string, an empty clock string and a data source that does not exist each
    // end in a Connection failure.
    for (const auto& conns : {UpdateConnections{"", localString_}, UpdateConnections{testDb().connectionString(), ""},
                              UpdateConnections{"DSN=att_no_such_source;", localString_}}) {
        try {
            CopyEmployeeData(conns, flags_, host_);
            FAIL() << "no failure";
        } catch (const UpdateFailure& f) {
            EXPECT_EQ(f.kind(), Kind::Connection);
        }
    }
}

// Templates are stored on the attendance side as hex text; the refresh is checked to write them as
// the bytes the hex spells.
class FingerTest : public test::UpdaterDbTest {
protected:
    void addServer(const char* id, const char* hex, const char* stamp)
    {
        server().exec("INSERT INTO DataFinger (HumanID, FingerTypeName, DataFinger, Last_Update) VALUES (?, 'f', ?, ?)",
                      {id, hex, stamp});
    }
    std::vector<db::Row> localTemplates()
    {
        return local().rows("SELECT HumanID, DataFinger, Last_Update FROM DataFinger ORDER BY HumanID, Last_Update");
    }
};

TEST_P(FingerTest, RefreshCopiesBytesAndSavesTheStampLast)
{
    addServer("0001", "0AFF", "2569/03/01 08:00:00");
    addServer("0002", "01", "2569/03/01 08:00:00");  // the same stamp: both kept
    server().exec("INSERT INTO Finger_Update (Last_Update) VALUES ('2569/03/01 09:00:00')");
    // A refresh returns true, copies the attendance stamp, sets UpdateFinger to "True" and sets
    // the host's label.
    ASSERT_TRUE(CheckFingerUpdate(connections(), flags_, host_));
    const auto rows = localTemplates();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].toByteArray(), QByteArray::fromHex("0aff"));
    EXPECT_EQ(rows[1][1].toByteArray(), QByteArray::fromHex("01"));
    EXPECT_EQ(local().scalar("SELECT Last_Update FROM Finger_Update"), "2569/03/01 09:00:00");
    EXPECT_EQ(get("UpdateFinger"), "True");
    EXPECT_EQ(host_.label, "System Startup Complete");
    EXPECT_TRUE(flags_.updated);

    // Equal counts, equal stamps: no refresh, the mark stays "False".
    flags_ = {};
    EXPECT_FALSE(CheckFingerUpdate(connections(), flags_, host_));
    EXPECT_EQ(get("UpdateFinger"), "False");
    EXPECT_FALSE(flags_.updated);

    // A later attendance stamp refreshes; a template whose stamp went is removed.
    server().exec("DELETE FROM DataFinger WHERE HumanID = '0002'");
    addServer("0003", "FF", "2569/03/02 08:00:00");
    server().exec("UPDATE Finger_Update SET Last_Update = '2569/03/02 09:00:00'");
    ASSERT_TRUE(CheckFingerUpdate(connections(), flags_, host_));
    const auto after = localTemplates();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1][0], "0003");
    EXPECT_EQ(local().scalar("SELECT Last_Update FROM Finger_Update"), "2569/03/02 09:00:00");
}

TEST_P(FingerTest, AFailedRefreshKeepsTemplatesAndStamp)
{
    addServer("0001", "0A", "2569/03/01 08:00:00");
    server().exec("INSERT INTO Finger_Update (Last_Update) VALUES ('2569/03/01 09:00:00')");
    ASSERT_TRUE(CheckFingerUpdate(connections(), flags_, host_));
    addServer("0002", "0B", "2569/03/05 08:00:00");
    server().exec("UPDATE Finger_Update SET Last_Update = '2569/03/05 09:00:00'");
    // Only 0002's template is refused, so the refresh throws partway, and the clock keeps its one
    // template and the earlier stamp.
    test::refuseInserts(local(), "DataFinger", "NEW.HumanID = '0002'");
    EXPECT_THROW(CheckFingerUpdate(connections(), flags_, host_), UpdateFailure);
    EXPECT_EQ(localTemplates().size(), 1u);
    EXPECT_EQ(local().scalar("SELECT Last_Update FROM Finger_Update"), "2569/03/01 09:00:00");
    EXPECT_EQ(get("UpdateFinger"), "False");
}

ATT_INSTANTIATE_DB_TEST(MasterCopyTest);
ATT_INSTANTIATE_DB_TEST(FingerTest);

}  // namespace
