// A connection whose server is gone: every step on it fails with a message that names the
// lost connection and the driver's reason, the first step after the loss (which meets the
// closed socket) and every later one (which the driver refuses before anything reaches
// the server, so that Qt's driver keeps no reason of its own), on each way the data layer
// runs a statement.

#include "shared/db/Database.h"
#include "shared/db/TextStatement.h"
#include "tests/support/TestDb.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

class LostServer : public att::test::DbTest {};
ATT_INSTANTIATE_DB_TEST(LostServer);

TEST_P(LostServer, EveryStepAfterTheLossNamesIt)
{
    if (GetParam() != att::test::Backend::MariaDB)
        GTEST_SKIP() << "a server connection";
    // The server ended the connection at once: lost, never a wait that ran out.
    const QRegularExpression named("^[A-Za-z ]+: the connection to the server was lost \\(.*\\S.*\\)$");
    using Step = std::pair<const char*, std::function<void(att::db::Connection&)>>;
    const std::vector<Step> steps = {
        {"exec", [](att::db::Connection& c) { c.exec("DELETE FROM tblTransaction WHERE HumanID = ?", {"E1"}); }},
        {"rows", [](att::db::Connection& c) { c.rows("SELECT HumanID FROM Employee WHERE HumanID = ?", {"E1"}); }},
        {"scalar", [](att::db::Connection& c) { c.scalar("SELECT COUNT(*) FROM Employee"); }},
        {"prepared", [](att::db::Connection& c) { c.prepare("SELECT HumanID FROM Employee WHERE HumanID = ?").run({"E1"}); }},
        {"bulk read", [](att::db::Connection& c) { c.readText("SELECT HumanID FROM Employee WHERE HumanID = ?", {"E1"}); }},
        {"text statement",
         [](att::db::Connection& c) {
             att::db::TextStatement(c, "DELETE FROM tblTransaction WHERE HumanID = ?").run({"E1"});
         }},
        {"text rows",
         [](att::db::Connection& c) {
             att::db::TextStatement(c, "DELETE FROM tblTransaction WHERE HumanID = ?").runRows(1, {"E1", "E2"});
         }},
    };
    // Each step once as the first after the loss, and then after all the others.
    for (const Step& first : steps) {
        SCOPED_TRACE(first.first);
        auto ours = testDb().openAnother();
        const qlonglong id = ours->scalar("SELECT CONNECTION_ID()").toLongLong();
        ASSERT_GT(id, 0);
        conn().exec(QString("KILL CONNECTION %1").arg(id));
        std::vector<const Step*> order{&first};
        for (const Step& s : steps)
            if (&s != &first)
                order.push_back(&s);
        for (const Step* step : order) {
            SCOPED_TRACE(step->first);
            try {
                step->second(*ours);
                ADD_FAILURE() << "the step did not fail";
            } catch (const att::db::DbError& e) {
                EXPECT_TRUE(named.match(e.text()).hasMatch()) << e.text().toStdString();
            }
        }
    }
}

}  // namespace
