#include "platform/OdbcSources.h"
#include "platform/ProgramFolder.h"
#include "platform/Registry.h"
#include "platform/ScriptedPrompt.h"
#include "platform/SingleInstance.h"
#include "shared/app/modRegistry.h"
#include "tests/support/OdbcTestEnv.h"
#include "tests/support/TestDb.h"
#include "tests/timeclock/DamagedLocalFiles.h"
#include "timeclock/ClockStartup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace att;
using namespace att::timeclock;

namespace {

class ClockStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(platform::Registry::defaultPath());
        test::OdbcFiles::reset();
        platform::setProgramFolder(folder_.path());
        env_.programFolder = folder_.path();
    }
    void TearDown() override { platform::setProgramFolder({}); }
    QString makeLocalFile() { return test::createLocalFile(db::LocalFile::ClockDatabase, folder_.path()); }
    static QString get(const char* name) { return shared::GetSettingString(kClockKey, name); }

    QTemporaryDir folder_, locks_;
    platform::SingleInstance lock_{locks_.path()};
    platform::ScriptedPrompt prompt_;
    platform::PromptScope scope_{prompt_};
    ClockEnv env_;
};

TEST_F(ClockStartupTest, WritesTheDataSourceAndOpensBothConnections)
{
    const QString file = makeLocalFile();
    shared::SaveSettingString(kClockKey, "LocalDB", "Driver=SQLite3;Database=/elsewhere.db");
    const ClockStart start = StartClock(env_, lock_);
    ASSERT_TRUE(start.goOn) << prompt_.last().text.toStdString();
    EXPECT_TRUE(prompt_.requests().isEmpty());
    EXPECT_EQ(platform::dataSourceValue("QIVZN", "Database"), QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(platform::dataSourceValue("QIVZN", "NoCreat"), "1");
    EXPECT_EQ(get("LocalDB"), "DSN=QIVZN;UID=;PWD=;");
    EXPECT_EQ(get("TavrelRunning"), "Tavrel");
    EXPECT_EQ(get("optMyApp"), QDir(folder_.path()).filePath("Tavrel"));
    EXPECT_EQ(shared::GetSettingLong(kClockKey, "optAppRun"), 1);
    ASSERT_TRUE(env_.lookup && env_.record);
    env_.record->exec("INSERT INTO Employee (HumanID, UseKeys) VALUES ('1', 1)");
    EXPECT_TRUE(findTypedEmployee(*env_.lookup, "1"));
    EXPECT_EQ(env_.options.terminalId, computerName());
}

TEST_F(ClockStartupTest, DataSourceNamingAnotherFileIsRewritten)
{
    const QString file = makeLocalFile();
    ASSERT_TRUE(platform::writeDataSource(platform::DsnScope::User, "QIVZN", "SQLite3",
                                          {{"Database", "/old/folder/localdb.db"}, {"NoCreat", "1"}}));
    ASSERT_TRUE(StartClock(env_, lock_).goOn);
    EXPECT_EQ(platform::dataSourceValue("QIVZN", "Database"), QFileInfo(file).absoluteFilePath());
}

// Every file the clock cannot record punches in ends the start with one message that
// names the file and what is wrong with it; the file is left byte for byte as it was.
TEST_F(ClockStartupTest, AFileTheClockCannotRecordPunchesInEndsTheStartUntouched)
{
    const QString file = QDir(folder_.path()).filePath("localdb.db");
    for (const test::DamagedLocalFile& c : test::damagedLocalFiles()) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> before = test::remake(c, file);
        prompt_.clear();
        env_ = ClockEnv{};
        env_.programFolder = folder_.path();
        platform::SingleInstance lock(locks_.path());

        const ClockStart start = StartClock(env_, lock);
        EXPECT_FALSE(start.goOn);
        EXPECT_EQ(start.exitCode, 1);
        ASSERT_EQ(prompt_.requests().size(), 1);
        const platform::PromptRequest& shown = prompt_.requests()[0];
        EXPECT_EQ(shown.icon, platform::Icon::Critical);
        if (c.problem == db::LocalFileCheck::Problem::Missing) {
            EXPECT_EQ(shown.title, "Cannot Continue");
            EXPECT_EQ(shown.text, "Database file doesn't exist!\n" + file);
        } else {
            EXPECT_EQ(shown.title, "Tavrel");
            EXPECT_EQ(shown.text, test::namedFile(c, file) + ".\nTavrel cannot record punches in it and closes.");
        }
        EXPECT_FALSE(env_.record || env_.lookup);  // no punch can be taken
        EXPECT_EQ(get("TavrelRunning"), "");
        EXPECT_EQ(test::fileBytes(file), before);  // never made, never written by the clock
    }
}

TEST_F(ClockStartupTest, SecondInstanceEndsAtOnceWritingNothing)
{
    makeLocalFile();
    platform::SingleInstance first(locks_.path());
    ASSERT_TRUE(first.tryAcquire("Tavrel"));
    const ClockStart start = StartClock(env_, lock_);
    EXPECT_FALSE(start.goOn);
    EXPECT_EQ(start.exitCode, 0);
    EXPECT_TRUE(prompt_.requests().isEmpty());
    platform::RegValue v;
    EXPECT_NE(platform::Registry().readValue(kClockKey, "optMyApp", &v), platform::RegResult::Ok);
}

TEST(ClockLocalConnection, PasswordGoesInOnTheSecondAttempt)
{
    EXPECT_EQ(withPassword("DSN=QIVZN;UID=;PWD=;", "korventalim"), "DSN=QIVZN;UID=;PWD=korventalim;");
    EXPECT_EQ(withPassword("DSN=QIVZN;UID=;PWD=;", "a;b"), "DSN=QIVZN;UID=;PWD={a;b};");

    // A server that needs the password: the first open fails, the second one works.
    if (qEnvironmentVariableIsEmpty("ATT_TEST_MARIADB"))
        GTEST_SKIP() << "needs a MariaDB server";
    QFile::remove(platform::Registry::defaultPath());
    QString server = qEnvironmentVariable("ATT_TEST_MARIADB");
    const QString password = db::connectionAttribute(server, "PWD");
    QString withoutPwd;
    for (const auto& [k, v] : db::connectionAttributes(server))
        if (k.compare("PWD", Qt::CaseInsensitive) != 0)
            withoutPwd += k + "=" + db::quoteOdbcValue(v) + ";";
    shared::SaveSettingString(kClockKey, "LocalDB", "Driver={MariaDB Unicode};" + withoutPwd + "PWD=;");
    EXPECT_THROW(OpenLocalConnection("wrong"), db::DbError);
    EXPECT_TRUE(OpenLocalConnection(password));
}

}  // namespace
