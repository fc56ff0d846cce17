// An updater pass with the settings stored by the configuration program: its sealed
// ServerDB opens the attendance database, the punches go up and the pictures come down.

#include "dbconfig/frmConfig.h"
#include "platform/ScriptedFileChooser.h"
#include "platform/ScriptedPrompt.h"
#include "tests/dbconfig/DbConfigTestUtil.h"
#include "tests/shared/UiTestUtil.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/ServerSettings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace att;

namespace {

// Runs an updater pass on settings stored by the configuration window. ServerDB is deleted after
// the base setup, so the pass can only reach the attendance database through what configure()
// stores. Tavrelpath and TavrelRunning name the clock folder and the program the pass must stop.
class PassWithConfigSettings : public test::UpdaterDbTest {
protected:
    void SetUp() override
    {
        UpdaterDbTest::SetUp();
        // Only what the configuration program stores counts.
        platform::Registry().deleteValue(updater::kUpdaterKey, "ServerDB");
        set("Tavrelpath", clockDir.path() + "/");
        set("TavrelRunning", "Tavrel");
    }
    // Drives the window the way a user would: Build fills the Data Link with the test database's
    // connection string and presses OK, the chooser supplies the picture folder, and OK stores
    // everything. If the window is not accepted, the failure prints the last prompt.
    void configure()
    {
        dbconfig::frmConfig w(clockDir.path(), clockDir.filePath("Database Config/Config"));
        w.show();
        // The watch is set up before UDBcon is pressed, so it is in place when the modal Data Link
        // opens.
        const auto link = test::whenModal("frmDataLink", [this](QWidget* l) {
            test::fillLink(l, testDb().connectionString());
            test::click(l, "bOk");
        });
        test::click(&w, "UDBcon");
        // The chooser answers from its queue, so the folder is queued before cmdImagePath asks for
        // one.
        chooser.queueAnswer(pictures.filePath("Images"));
        test::click(&w, "cmdImagePath");
        test::click(&w, "Command1");
        ASSERT_EQ(w.result(), QDialog::Accepted) << prompt.last().text.toStdString();
    }

    platform::ScriptedPrompt prompt;
    platform::PromptScope promptScope{prompt};
    platform::ScriptedFileChooser chooser;
    platform::FileChooserScope chooserScope{chooser};
    QTemporaryDir clockDir, pictures;
};

// One picture under Images/dept and one punch not yet sent. After the stored settings are used,
// the punch is on the server and marked sent on both sides, the picture is in the clock folder,
// and the clock program has been stopped.
TEST_P(PassWithConfigSettings, UploadsPunchesAndCopiesPictures)
{
    QDir().mkpath(pictures.filePath("Images/dept"));
    QFile photo(pictures.filePath("Images/dept/0001.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("picture bytes");
    photo.close();
    // The fifth column is '0', not yet uploaded; after the pass both databases are expected to
    // hold "1" there.
    local().exec("INSERT INTO tblTransaction VALUES ('GATE', '0001', '2569/03/05 08:00:00', 'IN', '0', '0')");

    configure();
    platform::RegValue v;
    ASSERT_EQ(platform::Registry().readValue(updater::kUpdaterKey, "ServerDB", &v), platform::RegResult::Ok);
    // ServerDB is Binary, the sealed form, not plain text.
    ASSERT_EQ(v.type, platform::RegType::Binary);

    updater::UpdateRunSettings s;
    s.programPath = "/opt/clock/TavrelUpdate";
    updater::UpdateRun run(host_, s);
    EXPECT_EQ(run.run(), updater::RunEnd::Completed) << prompt.last().text.toStdString();
    EXPECT_EQ(prompt.last().text, "Update successful");
    EXPECT_EQ(server().readText("SELECT TerminalID, HumanID, StampDateTime, StampStat, Upload FROM tblTransaction"),
              (std::vector<QStringList>{{"GATE", "0001", "2569/03/05 08:00:00", "IN", "1"}}));
    EXPECT_EQ(local().scalar("SELECT Upload FROM tblTransaction").toString(), "1");
    // The copy lands under the clock folder's lowercase "images" and keeps the dept subfolder.
    QFile copied(clockDir.filePath("images/dept/0001.jpg"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "picture bytes");
    // Only the program named by TavrelRunning in SetUp is stopped.
    EXPECT_EQ(host_.stopped, QStringList{"Tavrel"});
}

ATT_INSTANTIATE_DB_TEST(PassWithConfigSettings);

}  // namespace
