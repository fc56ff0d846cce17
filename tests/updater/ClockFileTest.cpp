// An attendance database (ServerDB) that is the time clock's own file, named by its data
// source, by its path, through a link, or a copy of a clock's file: the updater refuses it
// before it reads, copies or marks anything, naming the file, and the clock's punches are
// uploaded by the first run after ServerDB is set right.

#include "platform/OdbcSources.h"
#include "platform/ScriptedPrompt.h"
#include "shared/db/Database.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/PunchUpload.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace att;
using namespace att::updater;

namespace {

// Puts the clock's program in a clock folder, images in a folder of their own, and links and
// copies in a third. The clock's database starts with two punches waiting to upload and one
// employee, so each refused run can be checked for having uploaded, marked and copied nothing.
class ServerIsClockFileTest : public test::UpdaterDbTest {
protected:
    void SetUp() override
    {
        UpdaterDbTest::SetUp();
        QDir().mkpath(images_.filePath("Images"));
        set("ServerImage", images_.filePath("Images"));
        set("Tavrelpath", clockDir_.path() + "/");
        set("TavrelRunning", "Tavrel");
        set("DBConfig", "/opt/cfg/Config --setup");
        // clockFile_ is the file named by the clock's own connection string; every case points
        // ServerDB at it, at a link to it, or at a file made the same way.
        clockFile_ = db::connectionAttribute(localString_, "Database");
        // Both punches carry '0' in Upload, so pending() starts at 2.
        local().exec("INSERT INTO tblTransaction VALUES ('GATE', '0001', '2569/03/05 08:00:00', 'IN', '0', '0'), "
                     "('GATE', '0002', '2569/03/05 08:01:00', 'IN', '0', '0')");
        // If a refused run copied the master tables over the clock's, this name would change.
        local().exec("INSERT INTO Employee (HumanID, Name) VALUES ('0001', 'kept')");
    }
    void TearDown() override
    {
        // TearDown runs even after a failed assertion, so the data source written by the test does
        // not outlast it.
        platform::removeDataSource(platform::DsnScope::User, "QIVZN");
        UpdaterDbTest::TearDown();
    }
    RunEnd run()
    {
        UpdateRunSettings s;
        s.programPath = "/opt/clock/TavrelUpdate";
        UpdateRun r(host_, s);
        return r.run();
    }
    int pending() { return local().scalar("SELECT COUNT(*) FROM tblTransaction WHERE Upload = '0'").toInt(); }

    // Members are built in declaration order, so prompt_ exists before scope_ takes it.
    platform::ScriptedPrompt prompt_;
    platform::PromptScope scope_{prompt_};
    QTemporaryDir images_, clockDir_, elsewhere_;
    QString clockFile_;
};

TEST_P(ServerIsClockFileTest, RefusedBeforeAnythingIsMarkedAndUploadedOnceServerDBIsRight)
{
    ASSERT_TRUE(platform::writeDataSource(platform::DsnScope::User, "QIVZN", "SQLite3",
                                          {{"Database", clockFile_}, {"NoCreat", "1"}}));
    const QString link = elsewhere_.filePath("attendance.db");
    ASSERT_TRUE(QFile::link(clockFile_, link));
    const QString copy = test::createLocalFile(db::LocalFile::ClockDatabase, elsewhere_.path());
    const QString inClockFolder = test::createLocalFile(db::LocalFile::ClockDatabase, clockDir_.path());
    const struct {
        const char* how;
        QString serverDb;
        QString named;
    } cases[] = {
        {"by the clock's data source", "DSN=QIVZN;UID=;PWD=;", clockFile_},
        {"by its path", test::localFileConnection(clockFile_), clockFile_},
        {"by another spelling of its path", test::localFileConnection(QFileInfo(clockFile_).path() + "/./localdb.db"),
         clockFile_},
        {"through a link", test::localFileConnection(link), link},
        {"a copy of a clock's file", test::localFileConnection(copy), copy},
        {"the clock folder's file", test::localFileConnection(inClockFolder), inClockFolder},
    };
    // Each case clears the prompt and the started list, so its checks see only its own run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        set("ServerDB", c.serverDb);
        prompt_.clear();
        host_.started.clear();
        EXPECT_EQ(run(), RunEnd::Failed);
        ASSERT_EQ(prompt_.requests().size(), 1);
        EXPECT_EQ(prompt_.last().title, "Error");
        EXPECT_EQ(prompt_.last().icon, platform::Icon::Critical);
        EXPECT_TRUE(prompt_.last().text.startsWith(
            "Access Denied! because it 's not QIV Tavrel database or file version mismatch\n"));
        // The file is named as ServerDB reached it: the link by its own path, but a path with ./
        // in it by the clock file's absolute path.
        EXPECT_TRUE(prompt_.last().text.contains('"' + QFileInfo(c.named).absoluteFilePath() + '"'))
            << prompt_.last().text.toStdString();
        // A refusal still starts the DBConfig command and then the Config program in the clock
        // folder's Database Config folder, in that order, and stops nothing.
        EXPECT_EQ(host_.started, (QStringList{"/opt/cfg/Config --setup", clockDir_.filePath("Database Config/Config")}));
        EXPECT_TRUE(host_.stopped.isEmpty());
        EXPECT_EQ(pending(), 2);
        EXPECT_EQ(local().scalar("SELECT Name FROM Employee WHERE HumanID = '0001'").toString(), "kept");
        EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM tblTransaction").toInt(), 0);
    }

    // The upload step refuses the clock's file on its own too, before it marks anything.
    try {
        // Called directly with the clock's file as the attendance database, the upload step throws
        // a ClockFile failure.
        CheckUploadTransactions({test::localFileConnection(clockFile_), localString_}, flags_, host_);
        ADD_FAILURE() << "no refusal";
    } catch (const UpdateFailure& f) {
        EXPECT_EQ(f.kind(), UpdateFailure::Kind::ClockFile);
    }
    EXPECT_EQ(pending(), 2);

    // Set right, ServerDB gets the punches that waited.
    set("ServerDB", testDb().connectionString());
    // The two punches left waiting by the refused runs all reach the server and are marked.
    EXPECT_EQ(run(), RunEnd::Completed);
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM tblTransaction").toInt(), 2);
}

ATT_INSTANTIATE_DB_TEST(ServerIsClockFileTest);

}  // namespace
