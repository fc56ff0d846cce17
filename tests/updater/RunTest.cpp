#include "platform/ScriptedPrompt.h"
#include "platform/OdbcSources.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/settings/RegEdit.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/SilentServer.h"
#include "tests/timeclock/DamagedLocalFiles.h"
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
    // Runs the updater on each case's clock file (with an employee and a punch on the
    // attendance database): each run fails with one message naming the file and what is
    // wrong, and writes nothing, into the file or into the attendance database.
    void expectRefusedUntouched(const std::vector<test::DamagedLocalFile>& cases)
    {
        server().exec("INSERT INTO Employee (HumanID, Name) VALUES ('0001', 'สมชาย')");
        server().exec("INSERT INTO tblTransaction VALUES ('GATE', '0001', '2569/03/04 08:00:00', 'IN', '0', '1')");
        const auto serverPunches = [this] {
            return server().rows("SELECT TerminalID, HumanID, StampDateTime, StampStat, Process, Upload "
                                 "FROM tblTransaction ORDER BY StampDateTime");
        };
        const auto punchesBefore = serverPunches();
        // LocalDB as the clock writes it: through the data source QIVZN, to the file in the
        // clock's folder.
        const test::ClockFolder folder;
        const QString file = folder.localFile();
        ASSERT_TRUE(platform::writeDataSource(platform::DsnScope::User, "QIVZN", "SQLite3",
                                              {{"Database", file}, {"NoCreat", "1"}}));
        set("LocalDB", "DSN=QIVZN;UID=;PWD=;");
        for (const test::DamagedLocalFile& c : cases) {
            SCOPED_TRACE(c.name);
            const std::optional<QByteArray> before = test::remake(c, file);
            prompt_.clear();
            host_.started.clear();

            EXPECT_EQ(run(), RunEnd::Failed);
            ASSERT_EQ(prompt_.requests().size(), 1);
            EXPECT_EQ(prompt_.last().title, "Error");
            EXPECT_EQ(prompt_.last().icon, Icon::Critical);
            if (c.problem == db::LocalFileCheck::Problem::TablesMissing
                || c.problem == db::LocalFileCheck::Problem::NotDatabase) {
                EXPECT_EQ(prompt_.last().text, "Access Denied! because it 's not QIV Tavrel database or file version "
                                               "mismatch\n" + test::namedFile(c, file) + ".");
                EXPECT_EQ(host_.started.size(), 2);  // the configuration programs
            } else {
                EXPECT_EQ(prompt_.last().text, test::namedFile(c, file) + ".\nNothing was written into it.");
                EXPECT_TRUE(host_.started.isEmpty());
            }
            EXPECT_TRUE(host_.stopped.isEmpty());
            EXPECT_EQ(test::fileBytes(file), before);
            EXPECT_EQ(serverPunches(), punchesBefore);
        }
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
              "check database config\n-  Attendance database: ServerDB is empty");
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

// A clock file the clock cannot use is named with what is wrong, and the run writes
// nothing: neither into the file (byte for byte) nor into the attendance database.
TEST_P(UpdateRunTest, AClockFileItCannotUseIsNamedAndLeftUntouched)
{
    expectRefusedUntouched(test::damagedLocalFiles());
}

// So is a clock file from the delivered script without one of the tables or columns the
// clock or the updater uses, each left out in turn: no employee is copied into it first.
TEST_P(UpdateRunTest, AClockFileWithoutAPartThatIsUsedIsNamedAndLeftUntouched)
{
    expectRefusedUntouched(test::clockFilesWithAPartLeftOut());
}

// A write into the clock's file that fails during the run names the file, not the network.
TEST_P(UpdateRunTest, AFailingWriteToTheClockFileNamesIt)
{
    server().exec("INSERT INTO Employee (HumanID, Name) VALUES ('0001', 'สมชาย')");
    test::refuseInserts(local(), "Employee", "1 = 1");
    EXPECT_EQ(run(), RunEnd::Failed);
    EXPECT_EQ(prompt_.last().title, "Error");
    const QString file = QDir(testDb().dir()).filePath("localdb.db");
    EXPECT_TRUE(prompt_.last().text.startsWith("The time clock's database file \"" + file
                                               + "\" could not be read or written: "))
        << prompt_.last().text.toStdString();
    EXPECT_FALSE(prompt_.last().text.contains("Network connection fail"));
}

// An attendance database that cannot be reached is told as such, not as the clock's file.
TEST_P(UpdateRunTest, UnreachableServerIsToldAsTheServer)
{
    const test::SilentServer silent;
    const bool mariaDb = server().dialect() == db::Dialect::MariaDB;
    if (mariaDb) {
        ASSERT_TRUE(silent.listening());
        settings::RegWritePath(settings::kMesqinKey + "\\LoginTimeout", "1");
        set("ServerDB", QString("Driver={MariaDB Unicode};Server=127.0.0.1;Port=%1;UID=x").arg(silent.port()));
    } else {
        set("ServerDB", test::localFileConnection(QDir(testDb().dir()).filePath("gone.db")));
    }
    local().exec("INSERT INTO Employee (HumanID, Name) VALUES ('9999', 'old')");
    EXPECT_EQ(run(), RunEnd::Failed);
    EXPECT_EQ(prompt_.last().title, "Error");
    const QString text = prompt_.last().text;
    EXPECT_TRUE(text.startsWith("Please check your ploblem below :\n-  Network connection fail!!")) << text.toStdString();
    EXPECT_TRUE(text.contains(mariaDb ? "\n-  Attendance database: Cannot open the database: the server did not answer"
                                      : "\n-  Attendance database: The database file"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Read-only"));
    EXPECT_EQ(local().rows("SELECT HumanID FROM Employee"), (std::vector<db::Row>{{"9999"}}));
}

// The attendance database's server lost in the middle of the run, its connection killed
// from a second connection: during the copy (at the first yield, after the first table
// was read) and during the upload (the copy yields six times: three reads, three
// writes; the seventh yield is the upload's, after its reads, before its append). Told as
// a lost server, never as read-only; nothing of the step is kept.
TEST_P(UpdateRunTest, ServerLostDuringTheRunIsToldAsLost)
{
    if (server().dialect() != db::Dialect::MariaDB)
        GTEST_SKIP() << "a server connection to lose";
    server().exec("INSERT INTO Employee (HumanID, Name) VALUES ('0001', 'สมชาย')");
    local().exec("INSERT INTO tblTransaction VALUES ('GATE', '0001', '2569/03/05 08:00:00', 'IN', '0', '0')");
    struct Case {
        int killAtYield;
        QString localEmployees;  // after the run
    };
    for (const Case& c : {Case{1, "9999"}, Case{7, "0001"}}) {
        SCOPED_TRACE(c.killAtYield);
        local().exec("DELETE FROM Employee");
        local().exec("INSERT INTO Employee (HumanID, Name) VALUES ('9999', 'old')");
        int yields = 0;
        host_.onYield = [this, &yields, &c] {
            if (++yields != c.killAtYield)
                return;
            // The run's connection now: the newest other one on this test's database (the
            // server may still list a connection that an earlier step has just closed).
            const QVariant id = server().scalar("SELECT MAX(ID) FROM information_schema.PROCESSLIST "
                                                "WHERE DB = DATABASE() AND ID <> CONNECTION_ID()");
            ASSERT_FALSE(id.isNull());
            server().exec("KILL CONNECTION " + QString::number(id.toLongLong()));
        };
        prompt_.clear();
        EXPECT_EQ(run(), RunEnd::Failed);
        host_.onYield = nullptr;
        EXPECT_GE(yields, c.killAtYield);
        ASSERT_EQ(prompt_.requests().size(), 1);
        EXPECT_EQ(prompt_.last().title, "Connection Fail!!");
        EXPECT_TRUE(prompt_.last().text.startsWith("The attendance database's server was lost or stopped answering "
                                                   "during the update"))
            << prompt_.last().text.toStdString();
        EXPECT_FALSE(prompt_.last().text.contains("Read-only"));
        EXPECT_EQ(local().rows("SELECT HumanID FROM Employee"), (std::vector<db::Row>{{c.localEmployees}}));
        EXPECT_EQ(local().scalar("SELECT COUNT(*) FROM tblTransaction WHERE Upload = '0'").toInt(), 1);
        EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM tblTransaction").toInt(), 0);
        EXPECT_EQ(host_.log.last(), "failure:Upload Fail");
    }
}

// Only the server's refusal because it is read-only is called read-only: a session whose
// transactions are read-only (MariaDB), a connection that may only read (SQLite).
TEST_P(UpdateRunTest, ReadOnlyOnlyForAReadOnlyRefusal)
{
    const bool mariaDb = server().dialect() == db::Dialect::MariaDB;
    {
        auto readOnly = testDb().openAnother();
        readOnly->exec(mariaDb ? "SET SESSION TRANSACTION READ ONLY" : "PRAGMA query_only = 1");
        try {
            readOnly->exec("INSERT INTO tblTransaction (HumanID) VALUES ('0001')");
            FAIL() << "a read-only connection wrote";
        } catch (const db::DbError& e) {
            EXPECT_EQ(serverFailure(e).kind(), UpdateFailure::Kind::ReadOnly) << e.text().toStdString();
        }
    }
    local().exec("INSERT INTO tblTransaction VALUES ('GATE', '0001', '2569/03/05 08:00:00', 'IN', '0', '0')");
    if (mariaDb) {
        set("ServerDB", testDb().connectionString() + ";INITSTMT={SET SESSION TRANSACTION READ ONLY}");
        EXPECT_EQ(run(), RunEnd::Failed);
        EXPECT_EQ(prompt_.last().title, "Upload Fail");
        EXPECT_EQ(prompt_.last().text, "Database server is Read-only.Please share database to write-access");
        EXPECT_EQ(local().scalar("SELECT COUNT(*) FROM tblTransaction WHERE Upload = '0'").toInt(), 1);
        set("ServerDB", testDb().connectionString());
    }

    // A write refused for another reason (a rule of the database) is no read-only server.
    if (mariaDb)
        server().exec("CREATE TRIGGER att_refuse BEFORE INSERT ON tblTransaction FOR EACH ROW "
                      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by a rule'");
    else
        server().exec("CREATE TRIGGER att_refuse BEFORE INSERT ON tblTransaction BEGIN "
                      "SELECT RAISE(ABORT, 'refused by a rule'); END");
    EXPECT_EQ(run(), RunEnd::Failed);
    EXPECT_EQ(prompt_.last().title, "Upload Fail");
    EXPECT_TRUE(prompt_.last().text.startsWith("Please check your ploblem below :")) << prompt_.last().text.toStdString();
    EXPECT_TRUE(prompt_.last().text.contains("refused by a rule"));
    EXPECT_FALSE(prompt_.last().text.contains("Read-only"));
    EXPECT_EQ(local().scalar("SELECT COUNT(*) FROM tblTransaction WHERE Upload = '0'").toInt(), 1);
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
