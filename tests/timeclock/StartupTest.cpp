#include "platform/OdbcSources.h"
#include "platform/ProgramFolder.h"
#include "platform/Registry.h"
#include "platform/ScriptedPrompt.h"
#include "platform/SingleInstance.h"
#include "shared/app/modRegistry.h"
#include "tests/support/OdbcTestEnv.h"
#include "tests/support/SettingsFiles.h"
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

    // Starts the clock on the case's file: the start ends with one message naming the
    // file and the cause, takes no punch, and leaves the file as it was.
    void expectStartRefused(const test::DamagedLocalFile& c)
    {
        SCOPED_TRACE(c.name);
        const QString file = QDir(folder_.path()).filePath("localdb.db");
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

// In a program folder whose path holds Thai and blanks, the clock starts on its own file
// there: the data source names that file, and both connections read and write it.
TEST_F(ClockStartupTest, StartsOnItsFileInAFolderWhosePathHoldsThai)
{
    const QString folder = QDir(folder_.path()).filePath("โปรแกรม ลงเวลา/เครื่อง 1");
    ASSERT_TRUE(QDir().mkpath(folder));
    platform::setProgramFolder(folder);
    env_.programFolder = folder;
    const QString file = test::createLocalFile(db::LocalFile::ClockDatabase, folder);

    const ClockStart start = StartClock(env_, lock_);
    ASSERT_TRUE(start.goOn) << prompt_.last().text.toStdString();
    EXPECT_TRUE(prompt_.requests().isEmpty());
    EXPECT_EQ(platform::dataSourceValue("QIVZN", "Database"), file);
    ASSERT_TRUE(env_.lookup && env_.record);
    env_.record->exec("INSERT INTO Employee (HumanID, UseKeys) VALUES ('1', 1)");
    EXPECT_TRUE(findTypedEmployee(*env_.lookup, "1"));
    env_.lookup.reset();
    env_.record.reset();
    // The row is in the file in that folder, read through a connection by its path.
    auto byPath = db::Connection::open(test::localFileConnection(file));
    EXPECT_EQ(byPath->scalar("SELECT COUNT(*) FROM Employee WHERE HumanID = '1'").toInt(), 1);
}

// Every file the clock cannot record punches in ends the start with one message that
// names the file and what is wrong with it; the file is left byte for byte as it was.
TEST_F(ClockStartupTest, AFileTheClockCannotRecordPunchesInEndsTheStartUntouched)
{
    for (const test::DamagedLocalFile& c : test::damagedLocalFiles())
        expectStartRefused(c);
}

// So does a file from the delivered script without one of the tables or columns the
// clock or the updater uses, each left out in turn (templates, punches, employees). The
// start's step on its local file is run for each (the whole start, its options and
// language, runs above for the message it shows).
TEST_F(ClockStartupTest, AFileWithoutAPartThatIsUsedEndsTheStartUntouched)
{
    const QString file = QDir(folder_.path()).filePath("localdb.db");
    for (const test::DamagedLocalFile& c : test::clockFilesWithAPartLeftOut()) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> before = test::remake(c, file);
        env_ = ClockEnv{};
        env_.programFolder = folder_.path();
        const std::optional<StartFailure> failure = OpenClockDatabases(env_);
        ASSERT_TRUE(failure) << "the start went on";
        EXPECT_EQ(failure->title, "Tavrel");
        EXPECT_EQ(failure->text, test::namedFile(c, file) + ".\nTavrel cannot record punches in it and closes.");
        EXPECT_FALSE(env_.record || env_.lookup);  // no punch can be taken
        EXPECT_EQ(test::fileBytes(file), before);
    }
}

// The path of the SQLite driver's library as this process loaded it (after a connection
// opened): an unprivileged account cannot read this process's driver registrations, but
// can load the library.
QString loadedSqliteDriver()
{
    QFile maps("/proc/self/maps");
    EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("sqlite3odbc") && line.contains('/'))
            return QString::fromUtf8(line.mid(line.indexOf('/')));
    return {};
}

// A file the clock can read but not write, by its mode (0444 for the account the clock
// runs as) or by its folder's (where SQLite makes its log), fails the check of the clock's
// file, naming the file: the clock's start and the updater end on it as on a damaged one.
// The check runs as an unprivileged account, since root may write any file.
TEST(ClockFileCheck, AFileOrFolderItCannotWriteIsRefusedByName)
{
    QTemporaryDir top;
    const struct Case {
        const char* name;
        mode_t file, folder;
        bool writable;
    } cases[] = {{"file-0444", 0444, 0755, false}, {"folder-0555", 0644, 0555, false}, {"writable", 0644, 0755, true}};
    test::copyClockFileTemplate(top.filePath("first.db"));  // the template's connection loads the driver
    const QString library = loadedSqliteDriver();
    ASSERT_FALSE(library.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = top.filePath(c.name);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + "/localdb.db";
        test::copyClockFileTemplate(file);
        test::shareWithNobody(top.path());
        ::chmod(QFile::encodeName(file).constData(), c.file);
        ::chmod(QFile::encodeName(folder).constData(), c.folder);
        const std::optional<QByteArray> before = test::fileBytes(file);
        // The wait is set in the string: the settings are not this account's to read.
        const QString cs = db::buildConnectionString(
            {{"Driver", library}, {"Database", file}, {"NoCreat", "1"}, {"Timeout", "5000"}});
        const std::optional<QByteArray> said = test::runAsNobody([&] {
            return db::checkClockFile(file, [&] { return db::Connection::open(cs); }).text().toUtf8();
        });
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ASSERT_TRUE(said);
        const QString text = QString::fromUtf8(*said);
        if (c.writable)
            EXPECT_EQ(text, "");
        else if (c.file == 0444)
            EXPECT_EQ(text, "The database file \"" + file + "\" cannot be written (attempt to write a readonly "
                            "database (8)).");
        else
            EXPECT_TRUE(text.startsWith("The database file \"" + file + "\" cannot be ")) << text.toStdString();
        EXPECT_EQ(test::fileBytes(file), before);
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
