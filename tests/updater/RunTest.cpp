#include "platform/ScriptedPrompt.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/ImageFolder.h"
#include "updater/PunchUpload.h"
#include "updater/ServerSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

using namespace att;
using namespace att::updater;
using platform::Icon;

namespace {

// A prompt nobody answers: it waits until the run closes it.
class UnansweredPrompt : public platform::Prompt {
public:
    explicit UnansweredPrompt(test::RecordingHost& host) : host_(host) {}
    platform::Button ask(const platform::PromptRequest& request) override
    {
        requests << request;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (host_.dismissed > 0)
                loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);  // a safety net, never reached
        loop.exec();
        return platform::Button::Ok;
    }
    QList<platform::PromptRequest> requests;

private:
    test::RecordingHost& host_;
};

class UpdateRunTest : public test::UpdaterDbTest {
protected:
    void SetUp() override
    {
        UpdaterDbTest::SetUp();
        QDir().mkpath(images_.filePath("Images"));
        QDir().mkpath(clockDir_.path());
        set("ServerImage", images_.filePath("Images"));
        set("Tavrelpath", clockDir_.path() + "/");
        set("TavrelRunning", "Tavrel");
        set("DBConfig", "/opt/cfg/Config --setup");
    }
    RunEnd run(int waitMs = 30000)
    {
        UpdateRunSettings s;
        s.programPath = "/opt/clock/TavrelUpdate";
        s.finalWaitMs = waitMs;
        s.loadLanguage = [this](const QString& name) -> std::optional<QMap<int, QString>> {
            asked << name;
            if (name == "Thai")
                return QMap<int, QString>{{157, "ปรับปรุงสำเร็จ"}};
            return std::nullopt;
        };
        s.systemLanguage = [] { return QStringLiteral("Thai"); };
        UpdateRun r(host_, s);
        const RunEnd end = r.run();
        timedOut_ = r.finalMessageTimedOut();
        return end;
    }
    platform::ScriptedPrompt prompt_;
    platform::PromptScope scope_{prompt_};
    QTemporaryDir images_, clockDir_;
    QStringList asked;
    bool timedOut_ = false;
};

TEST_P(UpdateRunTest, CompletedRunReportsAndStopsTheClock)
{
    EXPECT_EQ(run(), RunEnd::Completed);
    EXPECT_EQ(get("UpdateEXE"), "/opt/clock/TavrelUpdate");
    EXPECT_EQ(get("UpdateRunning"), "TavrelUpdate");
    EXPECT_EQ(prompt_.last().title, "Status");
    EXPECT_EQ(prompt_.last().text, "Update successful");
    EXPECT_EQ(prompt_.last().icon, Icon::Information);
    EXPECT_EQ(host_.log, (QStringList{"add:Tavrel Update", "balloon:Tavrel Update/Update Successful!!", "remove"}));
    EXPECT_EQ(host_.stopped, QStringList{"Tavrel"});
    EXPECT_TRUE(host_.started.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(clockDir_.filePath("images")));
}

// Clock punches of a day no run can read stay in the clock's file; the final message
// says how many.
TEST_P(UpdateRunTest, PunchesKeptBackForTheirDayAreTold)
{
    local().exec("INSERT INTO tblTransaction VALUES ('GATE', '0001', '3043/01/01 08:00:00', 'IN', '0', '0'),"
                 "('GATE', '0001', '2569/03/05 08:00:00', 'IN', '0', '0')");
    EXPECT_EQ(run(), RunEnd::Completed);
    EXPECT_EQ(prompt_.last().text, "Update successful\n" + unkeyablePunchesNote(1));
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM tblTransaction").toInt(), 1);
    EXPECT_EQ(local().scalar("SELECT COUNT(*) FROM tblTransaction WHERE Upload = '0'").toInt(), 1);
}

TEST_P(UpdateRunTest, SecondInstanceWritesNothing)
{
    host_.instanceFree = false;
    EXPECT_EQ(run(), RunEnd::SecondInstance);
    platform::RegValue v;
    EXPECT_NE(platform::Registry().readValue("HKCU\\Kalvoss", "UpdateEXE", &v), platform::RegResult::Ok);
    EXPECT_TRUE(host_.log.isEmpty());
    EXPECT_TRUE(prompt_.requests().isEmpty());
}

TEST_P(UpdateRunTest, UnansweredFinalMessageClosesItselfAndTheRunEnds)
{
    UnansweredPrompt silent(host_);
    platform::PromptScope scope(silent);
    EXPECT_EQ(run(50), RunEnd::Completed);
    EXPECT_TRUE(timedOut_);
    EXPECT_EQ(host_.dismissed, 1);
    EXPECT_EQ(host_.stopped, QStringList{"Tavrel"});
}

TEST_P(UpdateRunTest, ClockNameNeverStopsThisProgram)
{
    for (const char* name : {"TavrelUpdate", "tavrelupdate.exe", ""}) {
        host_.stopped.clear();
        set("TavrelRunning", name);
        EXPECT_EQ(run(), RunEnd::Completed);
        EXPECT_TRUE(host_.stopped.isEmpty()) << name;
    }
}

TEST_P(UpdateRunTest, LanguageTextsAndUnsafeNames)
{
    set("optLanguage", "Thai");
    run();
    EXPECT_EQ(prompt_.last().text, "ปรับปรุงสำเร็จ");
    set("optLanguage", "../../etc/Thai");
    run();
    EXPECT_EQ(prompt_.last().text, "Update successful");
    EXPECT_FALSE(asked.contains("../../etc/Thai"));
    // "Use Window format" takes the desktop language.
    set("optLanguage", "Default (English)");
    shared::SaveSettingLong("HKCU\\Kalvoss", "optWinsLang", 1);
    run();
    EXPECT_EQ(prompt_.last().text, "ปรับปรุงสำเร็จ");
}

TEST_P(UpdateRunTest, ConnectionFailureShowsItsMessageAndKeepsTheClock)
{
    set("ServerDB", "");
    EXPECT_EQ(run(), RunEnd::Failed);
    EXPECT_EQ(prompt_.last().title, "Error");
    EXPECT_EQ(prompt_.last().text,
              "Please check your ploblem below :\n-  Network connection fail!! or Database server is opened without "
              "full control shared\n-  Database server doesn ' t specific target or ODBC connection error, please "
              "check database config");
    EXPECT_EQ(prompt_.last().icon, Icon::Critical);
    EXPECT_TRUE(host_.stopped.isEmpty());
    EXPECT_EQ(host_.log.last(), "failure:Upload Fail");
}

TEST_P(UpdateRunTest, SealedServerDBThatThisUserCannotOpenIsAConnectionFailure)
{
    ASSERT_TRUE(storeServerDB(testDb().connectionString()));
    QTemporaryDir other;
    const QByteArray own = qgetenv("ATT_KEYFILE");
    qputenv("ATT_KEYFILE", other.filePath("other.key").toLocal8Bit());
    const RunEnd end = run();
    qputenv("ATT_KEYFILE", own);
    EXPECT_EQ(end, RunEnd::Failed);
    EXPECT_EQ(prompt_.last().title, "Error");
    EXPECT_TRUE(prompt_.last().text.startsWith("Please check your ploblem below :"));
    EXPECT_TRUE(host_.started.isEmpty());
    EXPECT_TRUE(host_.stopped.isEmpty());
}

TEST_P(UpdateRunTest, MismatchStartsTheConfigurationPrograms)
{
    server().exec("DROP TABLE tbl_Userimage");
    EXPECT_EQ(run(), RunEnd::Failed);
    EXPECT_EQ(prompt_.last().text,
              "Access Denied! because it 's not QIV Tavrel database or file version mismatch");
    EXPECT_EQ(host_.started, (QStringList{"/opt/cfg/Config --setup", clockDir_.path() + "/Database Config/Config"}));
    EXPECT_TRUE(host_.stopped.isEmpty());
}

TEST_P(UpdateRunTest, ReadOnlyAttendanceDatabaseOnUpload)
{
    local().exec("INSERT INTO tblTransaction VALUES ('GATE', '0001', '2569/03/05 08:00:00', 'IN', '0', '0')");
    if (server().dialect() == db::Dialect::MariaDB)
        server().exec("CREATE TRIGGER att_ro BEFORE INSERT ON tblTransaction FOR EACH ROW "
                      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'read-only'");
    else
        server().exec("CREATE TRIGGER att_ro BEFORE INSERT ON tblTransaction BEGIN SELECT RAISE(ABORT, 'ro'); END");
    EXPECT_EQ(run(), RunEnd::Failed);
    EXPECT_EQ(prompt_.last().title, "Upload Fail");
    EXPECT_EQ(prompt_.last().text, "Database server is Read-only.Please share database to write-access");
}

TEST_P(UpdateRunTest, PictureFolderMessages)
{
    set("ServerImage", "");
    EXPECT_EQ(run(), RunEnd::ImagesFailed);
    EXPECT_EQ(prompt_.last().title, "Update Incomplete");
    EXPECT_EQ(prompt_.last().text, "Employee Image path not found!! Would you like to continue?");
    EXPECT_EQ(host_.started, QStringList{"/opt/cfg/Config --setup [min]"});
    EXPECT_TRUE(host_.stopped.isEmpty());
    EXPECT_FALSE(host_.log.join(',').contains("balloon"));

    // A link in the target's place cannot be written through: the read-only message.
    set("ServerImage", images_.filePath("Images"));
    QFile::link(images_.path(), clockDir_.filePath("images"));
    host_.started.clear();
    EXPECT_EQ(run(), RunEnd::ImagesFailed);
    EXPECT_EQ(prompt_.last().text, "Please uncheck read-only  images folder and sub on your computer");
    EXPECT_EQ(host_.opened, QStringList{clockDir_.path() + "/"});
}

ATT_INSTANTIATE_DB_TEST(UpdateRunTest);

}  // namespace
