/*
 * Runs the login check against each database dialect the suite instantiates, writing Admin rows
 * through a helper that stores hashed passwords. checkLogin matches user, password and privilege.
 * It fills a LoginGrant with read-only or read-write rights and a department and position scope,
 * or returns the reason it failed. login does the same but writes into the program's global
 * values. The fixture resets those globals before each test, so a test sees only what its own
 * calls set.
 */
#include "shared/app/Login.h"
#include "shared/db/Database.h"
#include "tests/shared/LoginTestUtil.h"
#include "tests/support/FoldedCodes.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

using namespace att::shared;
using att::test::AdminRow;
using att::test::insertAdmins;

namespace {

// A string-typed null, bound wherever a NULL column value is wanted.
const QVariant kNull = QVariant(QMetaType(QMetaType::QString));

class Login : public att::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        resetLoginValues();
    }
};

TEST_P(Login, AnAdminTableMadeBeforeTheScopeColumnsGrantsEverything)
{
    // The login itself never changes the table: a user of such a database sees all.
    conn().exec("DROP TABLE Admin");
    // A table without the department and position columns, using each dialect's own column types.
    conn().exec(conn().dialect() == att::db::Dialect::MariaDB
                    ? "CREATE TABLE Admin (userid VARCHAR(255), pwd VARCHAR(255), privilege INT, data_status VARCHAR(50))"
                    : "CREATE TABLE Admin (userid TEXT, pwd TEXT, privilege INTEGER, data_status TEXT)");
    conn().exec("INSERT INTO Admin (userid, pwd, privilege, data_status) VALUES (?, ?, ?, ?)",
                {"old", att::security::hashPassword("pw"), 2, "R"});
    // Captured to show that the login adds no columns.
    const QStringList before = conn().columns("Admin");
    LoginGrant g;
    // "R" gives read-only, and the missing scope columns mean kScopeAll for both department and
    // position.
    ASSERT_EQ(checkLogin(conn(), 2, "old", "pw", &g), LoginOutcome::Granted);
    EXPECT_TRUE(g.readOnly);
    EXPECT_EQ(g.departmentName, kScopeAll);
    EXPECT_EQ(g.positionName, kScopeAll);
    EXPECT_EQ(conn().columns("Admin"), before);
}

TEST_P(Login, RightsAndScope)
{
    // Each row holds user, password, privilege, data_status, and optionally department and
    // position.
    insertAdmins(conn(), {
        {"rw", "pw", 2, "RW"},
        {"ro", "pw", 2, "R", "บัญชี", "พนักงาน"},
        {"both", "pw", 0, "RW"},  // the enrolment row, no department, comes first
        {"both", "pw", 2, "R", "ผลิต", "หัวหน้า"},
        {"lower", "pw", 2, "rw"},
        {"other", "pw", 0, "RW"},
        {"blank", "pw", 2, " R"},
        {"nullpriv", "pw", kNull, "R"},
        {"deptonly", "pw", 2, "RW", "ผลิต", kNull},
        {"emptydept", "pw", 2, "RW", "", "หัวหน้า"},
        {"twopw", "old", 2, "RW", "A", "a"},
        {"twopw", "new", 2, "R", "B", "b"},
        {"plain", "", 2, "RW"},
        {"ไทย", "รหัส;}", 2, "RW"},
    });
    // The plain-text password of an old database never logs in.
    conn().exec("UPDATE Admin SET pwd = ? WHERE userid = ?", {"secret", "plain"});

    // Only an exact "RW" or "R" grants rights, and the row must match the privilege asked for.
    // "both" gets the row for that privilege, and "twopw" gets the row whose password matches. A
    // user with no matching privilege row gets NoRight, while a wrong password, or a name with
    // changed case or added blanks, gives UserNotFound, just like an unknown user. A department
    // alone leaves the position empty, and an empty department gives "All" to both.
    struct Case {
        const char* user;
        const char* password;
        int privilege;
        LoginOutcome outcome;
        bool readOnly;
        const char* department;
        const char* position;
    } cases[] = {
        {"rw", "pw", 2, LoginOutcome::Granted, false, "All", "All"},
        {"ro", "pw", 2, LoginOutcome::Granted, true, "บัญชี", "พนักงาน"},
        {"both", "pw", 2, LoginOutcome::Granted, true, "ผลิต", "หัวหน้า"},
        {"both", "pw", 0, LoginOutcome::Granted, false, "All", "All"},
        {"lower", "pw", 2, LoginOutcome::NoRight},
        {"other", "pw", 2, LoginOutcome::NoRight},
        {"blank", "pw", 2, LoginOutcome::NoRight},
        {"nullpriv", "pw", 0, LoginOutcome::NoRight},
        {"deptonly", "pw", 2, LoginOutcome::Granted, false, "ผลิต", ""},
        {"emptydept", "pw", 2, LoginOutcome::Granted, false, "All", "All"},
        {"twopw", "new", 2, LoginOutcome::Granted, true, "B", "b"},
        {"twopw", "old", 2, LoginOutcome::Granted, false, "A", "a"},
        {"rw", "PW", 2, LoginOutcome::UserNotFound},
        {"rw", "pw ", 2, LoginOutcome::UserNotFound},
        {"RW", "pw", 2, LoginOutcome::UserNotFound},
        {"rw ", "pw", 2, LoginOutcome::UserNotFound},
        {"nobody", "pw", 2, LoginOutcome::UserNotFound},
        {"rw", "", 2, LoginOutcome::UserNotFound},
        {"", "", 2, LoginOutcome::UserNotFound},
        {"plain", "secret", 2, LoginOutcome::UserNotFound},
        {"ไทย", "รหัส;}", 2, LoginOutcome::Granted, false, "All", "All"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password + "/" + std::to_string(c.privilege));
        LoginGrant g;
        ASSERT_EQ(checkLogin(conn(), c.privilege, c.user, c.password, &g), c.outcome);
        if (c.outcome != LoginOutcome::Granted)
            continue;
        EXPECT_EQ(g.readOnly, c.readOnly);
        // On success, readWrite is always the opposite of readOnly.
        EXPECT_EQ(g.readWrite, !c.readOnly);
        EXPECT_EQ(g.departmentName, c.department);
        EXPECT_EQ(g.positionName, c.position);
    }
}

// A user logs in only by the name as stored, whatever the table's collation takes as
// equal (a server's Admin table made before the suite): "admin" never logs in with
// Admin's password, nor gets Admin's rights when both are there.
TEST_P(Login, OnlyTheStoredNameLogsIn)
{
    std::vector<att::test::FoldedPair> cases(std::begin(att::test::kFoldedPairs), std::end(att::test::kFoldedPairs));
    // Two more pairs under a case-insensitive collation: one with changed case and one with a
    // trailing blank.
    cases.push_back({"utf8mb4_general_ci", "Admin", "admin"});
    cases.push_back({"utf8mb4_general_ci", "Admin", "Admin "});  // typed with a blank
    for (const att::test::FoldedPair& c : cases) {
        SCOPED_TRACE(c.trace());
        // Each pair reruns on the Admin table after it is switched to that collation and emptied.
        att::test::recollate(conn(), "Admin", c.collation);
        conn().exec("DELETE FROM Admin");
        insertAdmins(conn(), {{c.stored, "one", 2, "RW"}});
        LoginGrant g;
        // Before the second row exists, the other spelling is refused even with the right
        // password.
        EXPECT_EQ(checkLogin(conn(), 2, c.other, "one", &g), LoginOutcome::UserNotFound);
        ASSERT_EQ(checkLogin(conn(), 2, c.stored, "one", &g), LoginOutcome::Granted);
        // Both users: each with its own password and rights.
        insertAdmins(conn(), {{c.other, "two", 2, "R", "บัญชี", "พนักงาน"}});
        EXPECT_EQ(checkLogin(conn(), 2, c.other, "one", &g), LoginOutcome::UserNotFound);
        ASSERT_EQ(checkLogin(conn(), 2, c.other, "two", &g), LoginOutcome::Granted);
        EXPECT_TRUE(g.readOnly);
        EXPECT_EQ(g.departmentName, "บัญชี");
        EXPECT_EQ(checkLogin(conn(), 2, c.stored, "two", &g), LoginOutcome::UserNotFound);
        ASSERT_EQ(checkLogin(conn(), 2, c.stored, "one", &g), LoginOutcome::Granted);
        EXPECT_TRUE(g.readWrite);
        EXPECT_EQ(g.departmentName, kScopeAll);
    }
}

TEST_P(Login, ValuesAreSetOnlyBySuccess)
{
    insertAdmins(conn(), {{"ro", "pw", 2, "R", "บัญชี", "พนักงาน"}, {"enrol", "pw", 0, "RW"}});
    // NoRight leaves the globals as the fixture's reset left them.
    EXPECT_EQ(login(conn(), 2, "enrol", "pw"), LoginOutcome::NoRight);
    EXPECT_FALSE(gLoginOK);
    EXPECT_FALSE(gReadOnly || gReadWrite);
    EXPECT_EQ(gDepartmentName, "");
    // Only a Granted outcome copies the grant into the globals.
    EXPECT_EQ(login(conn(), 2, "ro", "pw"), LoginOutcome::Granted);
    EXPECT_TRUE(gLoginOK);
    EXPECT_TRUE(gReadOnly);
    EXPECT_FALSE(gReadWrite);
    EXPECT_EQ(gDepartmentName, "บัญชี");
    EXPECT_EQ(gPositionName, "พนักงาน");
}

TEST_P(Login, WorksWithoutTheScopeColumns)
{
    // When the columns could not be added, the scope is "All".
    conn().exec("INSERT INTO Admin (userid, pwd, privilege, data_status) VALUES (?, ?, ?, ?)",
                {"u", att::security::hashPassword("pw"), 2, "RW"});
    LoginGrant g;
    ASSERT_EQ(checkLogin(conn(), 2, "u", "pw", &g), LoginOutcome::Granted);
    EXPECT_EQ(g.departmentName, "All");
    EXPECT_EQ(g.positionName, "All");
}

TEST_P(Login, DatabaseFailureIsReported)
{
    conn().exec("DROP TABLE Admin");
    // With the table gone, the database error is thrown rather than turned into an outcome, and
    // the login stays unset.
    EXPECT_THROW(login(conn(), 2, "u", "pw"), att::db::DbError);
    EXPECT_FALSE(gLoginOK);
}

// Creates the Login tests once for each database that the DbTest support provides.
ATT_INSTANTIATE_DB_TEST(Login);

}  // namespace
