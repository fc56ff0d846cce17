// The configuration program's work without its windows: captions and language files,
// the clock's folder, the picture-folder rule, connection strings, the stored values and
// the per-user data sources.

#include "dbconfig/ConfigTexts.h"
#include "dbconfig/DbConfig.h"
#include "platform/OdbcSources.h"
#include "platform/Registry.h"
#include "platform/ScriptedPrompt.h"
#include "shared/app/modRegistry.h"
#include "shared/settings/RegEdit.h"
#include "tests/dbconfig/DbConfigTestUtil.h"
#include "tests/support/HostileTargets.h"
#include "tests/support/OdbcTestEnv.h"
#include "tests/support/PathState.h"
#include "tests/support/RegistryFaults.h"
#include "tests/support/SilentServer.h"
#include "tests/support/TestDb.h"
#include "updater/ServerSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace att;
using namespace att::dbconfig;

namespace {

const QString kThaiConfig = QStringLiteral("ตั้งค่า");
const QString kThaiBuild = QStringLiteral("สร้าง");

TEST(ConfigLanguage, ThaiFromTheUpdatersFilesOfTheClocksLanguageFolder)
{
    QTemporaryDir clock;
    // The clock's own Thai file numbers other texts: 201 is its product name there.
    test::writeLanguageMaster(clock.filePath("zuvuzavir/bin/Thai.lng"), {"201 QIV Tavrel", "306 not the build text"});
    EXPECT_EQ(loadLanguage(clock.path(), kThai), std::nullopt);

    test::writeLanguageMaster(clock.filePath("zuvuzavir/bin/Config/Thai.lng"),
                              {"; Config", "204 " + kThaiConfig, "306 " + kThaiBuild, "157 updater text"});
    const auto table = loadLanguage(clock.path(), kThai);
    ASSERT_TRUE(table);
    ConfigTexts texts;
    texts.useLanguage(*table);
    EXPECT_EQ(texts(204), kThaiConfig);
    EXPECT_EQ(texts(306), kThaiBuild);
    EXPECT_EQ(texts(201), "Language");  // not in the file: English stays
    EXPECT_FALSE(table->contains(157));  // the updater's own numbers are not captions
    texts.useLanguage({});
    EXPECT_EQ(texts(306), "Build");

    // English needs no file; a damaged master or a name that could leave the folder gives none.
    EXPECT_EQ(loadLanguage(clock.path(), kEnglish), (QMap<int, QString>()));
    QFile damaged(clock.filePath("zuvuzavir/bin/Config/Lao.lng"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray("\x01\xbe\xbe", 3));
    damaged.close();
    EXPECT_EQ(loadLanguage(clock.path(), "Lao"), std::nullopt);
    EXPECT_EQ(loadLanguage(clock.path(), "../Thai"), std::nullopt);
}

TEST(ConfigLanguage, StartsInTheClocksLanguage)
{
    QFile::remove(platform::Registry::defaultPath());
    EXPECT_EQ(clockLanguage(), kEnglish);
    shared::SaveSettingString(updater::kUpdaterKey, "optLanguage", "Thai  ");
    EXPECT_EQ(clockLanguage(), kThai);
    shared::SaveSettingString(updater::kUpdaterKey, "optLanguage", "Lao");
    EXPECT_EQ(clockLanguage(), kEnglish);
}

TEST(ConfigFolders, ClockFolderSeenFromTheProgramsFolder)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/clock/Database Config", "/opt/clock"},
        {"/opt/clock/Database Config/", "/opt/clock"},
        {"/opt/clock/database config", "/opt/clock"},
        {"/opt/clock", "/opt/clock"},  // one folder for every program (the demo)
        {"/opt/clock/Database Config Old", "/opt/clock/Database Config Old"},
    };
    for (const auto& [program, clock] : cases)
        EXPECT_EQ(clockFolderOf(program), clock) << program;
}

TEST(ConfigImages, OnlyAnExistingFolderWhoseNameEndsInImages)
{
    QTemporaryDir root;
    for (const char* d : {"Images", "share/EmpImages", "photos", "images/emp"})
        QDir().mkpath(root.filePath(d));
    const std::pair<QString, ImageFolderCheck> cases[] = {
        {root.filePath("Images"), ImageFolderCheck::Usable},
        {root.filePath("share/EmpImages"), ImageFolderCheck::Usable},
        {root.filePath("photos"), ImageFolderCheck::NotImages},
        {root.filePath("images/emp"), ImageFolderCheck::NotImages},
        {"images", ImageFolderCheck::NotImages},  // six characters are not enough
        {root.filePath("missing/Images"), ImageFolderCheck::Missing},
        {"", ImageFolderCheck::Empty},
        {"   ", ImageFolderCheck::Empty},
    };
    for (const auto& [path, check] : cases) {
        EXPECT_EQ(checkImageFolder(path), check) << path.toStdString();
        EXPECT_EQ(imageFolderProblem(check, path).isEmpty(), check == ImageFolderCheck::Usable);
    }
    EXPECT_TRUE(imageFolderProblem(ImageFolderCheck::NotImages, "/srv/photos").contains("\"images\""));
}

TEST(ConfigLink, ConnectionStringsBuiltFromTheFormAndReadBack)
{
    const QString strings[] = {
        "Driver=SQLite3;Database=/srv/att/attendance.db;NoCreat=1",
        "Driver=MariaDB Unicode;DATABASE=att;Server=db1;Port=3307;UID=att;PWD={a;b}}c}",
        "Driver=MariaDB Unicode;DATABASE=att;Server=db1;UID=att",
    };
    for (const QString& cs : strings)
        EXPECT_EQ(linkConnectionString(linkFormFrom(cs)), cs) << cs.toStdString();

    LinkForm byDsn = linkFormFrom("DSN=Payroll;UID=sa;PWD=x");
    EXPECT_TRUE(byDsn.dsnMode());
    EXPECT_EQ(byDsn.dsn, "Payroll");
    EXPECT_EQ(byDsn.uid, "sa");
    EXPECT_EQ(byDsn.pwd, "x");
    EXPECT_EQ(linkConnectionString(byDsn), "DSN=Payroll;UID=sa;PWD=x");

    // A driver the suite does not work with builds nothing.
    EXPECT_EQ(linkConnectionString(linkFormFrom("Driver=Oracle;Server=x")), "");
    EXPECT_EQ(linkConnectionString(LinkForm{}), "");
}

class ConfigStore : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(platform::Registry::defaultPath()); }
    static QString value(const char* name) { return shared::GetSettingString(updater::kUpdaterKey, name); }
    QTemporaryDir dir;
};

TEST_F(ConfigStore, StoresSealedConnectionPictureFolderAndOwnCommandLine)
{
    const QString cs = "Driver=MariaDB Unicode;DATABASE=att;Server=db1;UID=att;PWD=Geheim-77";
    const QString own = dir.filePath("Database Config/Config");
    ASSERT_TRUE(storeConfig(cs, dir.filePath("Images"), own));
    const StoredConfig stored = readConfig();
    EXPECT_EQ(stored.serverDb, cs);
    EXPECT_EQ(stored.serverImage, dir.filePath("Images"));
    EXPECT_EQ(stored.dbConfig, '"' + own + '"');
    QFile file(platform::Registry::defaultPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("Geheim-77"));
}

TEST_F(ConfigStore, KeepsACommandLineThatNamesAProgramAndReplacesOneThatDoesNot)
{
    const QString own = dir.filePath("Database Config/Config");
    shared::SaveSettingString(updater::kUpdaterKey, "DBConfig", "/bin/true --setup");
    ASSERT_TRUE(storeConfig("DSN=x", dir.filePath("Images"), own));
    EXPECT_EQ(value("DBConfig"), "/bin/true --setup");

    for (const char* gone : {"/nowhere/Config", "Config.exe", ""}) {
        shared::SaveSettingString(updater::kUpdaterKey, "DBConfig", gone);
        ASSERT_TRUE(storeConfig("DSN=x", dir.filePath("Images"), own));
        EXPECT_EQ(value("DBConfig"), '"' + own + '"') << gone;
    }
}

TEST_F(ConfigStore, ReportsWhenTheConnectionCannotBeSealed)
{
    // A key that can be neither read nor made: nothing is stored, the earlier values stay.
    ASSERT_TRUE(storeConfig("DSN=old", dir.filePath("Images"), "/x/Config"));
    const auto before = test::pathState(platform::Registry::defaultPath());
    const QByteArray own = qgetenv("ATT_KEYFILE");
    QDir().mkpath(dir.filePath("keydir"));
    qputenv("ATT_KEYFILE", dir.filePath("keydir").toLocal8Bit());  // a folder where the key should be
    QString failure;
    const bool stored = storeConfig("DSN=new", dir.filePath("Other/Images"), "/x/Config", &failure);
    qputenv("ATT_KEYFILE", own);
    EXPECT_FALSE(stored);
    EXPECT_TRUE(failure.contains(dir.filePath("keydir"))) << failure.toStdString();
    EXPECT_EQ(test::pathState(platform::Registry::defaultPath()), before);
    EXPECT_EQ(readConfig().serverDb, "DSN=old");
    EXPECT_EQ(value("ServerImage"), dir.filePath("Images"));
}

// A registry file that takes a small change but not the whole of the new values: the
// three are stored together, so none of them is, and the reason names the file.
TEST_F(ConfigStore, TheThreeValuesAreStoredTogetherOrNotAtAll)
{
    const QString own = dir.filePath("Database Config/Config");
    ASSERT_TRUE(storeConfig("DSN=old", dir.filePath("Images"), own));
    const QString path = platform::Registry::defaultPath();
    const auto before = test::pathState(path);
    // The sealed connection string alone keeps its size; the picture folder grows by far
    // more than the limit leaves room for.
    const QString longFolder = dir.filePath(QString(400, QLatin1Char('p')) + "/Images");
    bool stored = true;
    QString failure;
    ASSERT_TRUE(test::withFileSizeLimit(QFileInfo(path).size() + 64, [&] {
        stored = storeConfig("DSN=new", longFolder, own, &failure);
    }));
    EXPECT_FALSE(stored);
    EXPECT_TRUE(failure.contains(path)) << failure.toStdString();
    EXPECT_EQ(test::pathState(path), before);
    EXPECT_EQ(readConfig().serverDb, "DSN=old");
    EXPECT_EQ(value("ServerImage"), dir.filePath("Images"));
}

class ConfigDataSources : public ::testing::Test {
protected:
    void SetUp() override { test::OdbcFiles::reset(); }
    platform::ScriptedPrompt prompt;
    platform::PromptScope scope{prompt};
    QTemporaryDir dir;
};

TEST_F(ConfigDataSources, UserDataSourcesAreCreatedAndDeleted)
{
    const QString file = dir.filePath("attendance.db");
    QFile(file).open(QIODevice::WriteOnly);
    ASSERT_TRUE(createUserDataSource("SQLite3", " AttDemo ", file));
    EXPECT_EQ(userDataSourceNames(), QStringList{"AttDemo"});
    EXPECT_EQ(test::OdbcFiles::iniValue(test::OdbcFiles::userIni(), "AttDemo", "Database"), file);
    EXPECT_EQ(test::OdbcFiles::iniValue(test::OdbcFiles::userIni(), "AttDemo", "NoCreat"), "1");
    EXPECT_FALSE(test::OdbcFiles::read(test::OdbcFiles::systemIni()).contains("AttDemo"));
    EXPECT_TRUE(dataSourceExists("attdemo"));

    // A missing database file is said and nothing is made.
    EXPECT_FALSE(createUserDataSource("SQLite3", "Gone", dir.filePath("gone.db")));
    EXPECT_EQ(prompt.last().text, "Database FilePath Not Found ");
    EXPECT_FALSE(dataSourceExists("Gone"));
    // Only the drivers the suite works with.
    EXPECT_FALSE(createUserDataSource("Oracle", "Ora", "x"));

    ASSERT_TRUE(createUserDataSource("MariaDB Unicode", "AttServer", "att"));
    EXPECT_EQ(test::OdbcFiles::iniValue(test::OdbcFiles::userIni(), "AttServer", "Database"), "att");
    EXPECT_EQ(test::OdbcFiles::iniValue(test::OdbcFiles::userIni(), "AttServer", "Driver"), "MariaDB Unicode");

    EXPECT_TRUE(deleteUserDataSource("AttDemo"));
    EXPECT_EQ(userDataSourceNames(), QStringList{"AttServer"});
}

// The clock's own data source is neither created, replaced nor deleted, by any letter case:
// odbc.ini keeps every byte.
TEST_F(ConfigDataSources, TheClocksDataSourceIsNeverWrittenOrDeleted)
{
    const QString file = dir.filePath("attendance.db");
    QFile(file).open(QIODevice::WriteOnly);
    const auto odbcFiles = [] {
        return std::pair(test::pathState(test::OdbcFiles::userIni()), test::pathState(test::OdbcFiles::systemDir()));
    };
    for (const bool clockStarted : {false, true}) {
        if (clockStarted) {
            ASSERT_TRUE(platform::writeDataSource(platform::DsnScope::User, "QIVZN", "SQLite3",
                                                  {{"Database", dir.filePath("localdb.db")}, {"NoCreat", "1"}}));
        }
        for (const char* name : {"QIVZN", "qivzn", " QivZN "}) {
            SCOPED_TRACE(std::string(name) + (clockStarted ? ", the clock's data source there" : ""));
            EXPECT_TRUE(isClockDataSource(name));
            const auto before = odbcFiles();
            EXPECT_FALSE(createUserDataSource("SQLite3", name, file));
            EXPECT_FALSE(createUserDataSource("MariaDB Unicode", name, "att"));
            EXPECT_FALSE(deleteUserDataSource(name));
            EXPECT_EQ(odbcFiles(), before);
        }
    }
    EXPECT_FALSE(isClockDataSource("QIVZN2"));
}

// The clock's own file is known by what it is (device and file number), not by what it
// holds: one that lacks one of the clock's tables is still refused as the attendance
// database, whatever name reaches it. A copy of it, another file, is judged by its tables
// alone, and lacking one is no clock's file.
TEST_F(ConfigDataSources, TheClocksOwnFileIsKnownByItsIdentityEvenWithoutOneOfItsTables)
{
    QFile::remove(platform::Registry::defaultPath());
    QDir().mkpath(dir.filePath("clock"));
    QDir().mkpath(dir.filePath("named"));
    QDir().mkpath(dir.filePath("elsewhere"));
    // The clock folder's localdb.db, and the file LocalDB opens through the clock's data source.
    const QString inFolder = test::createLocalFile(db::LocalFile::ClockDatabase, dir.filePath("clock"));
    const QString named = test::createLocalFile(db::LocalFile::ClockDatabase, dir.filePath("named"));
    for (const QString& file : {inFolder, named})
        db::Connection::open(test::localFileConnection(file))->exec("DROP TABLE tblTransaction");
    ASSERT_TRUE(platform::writeDataSource(platform::DsnScope::User, "QIVZN", "SQLite3",
                                          {{"Database", named}, {"NoCreat", "1"}}));
    ASSERT_TRUE(shared::SaveSettingString(updater::kUpdaterKey, "LocalDB", "DSN=QIVZN;UID=;PWD=;"));
    const auto hardLink = [&](const QString& file, const char* name) {
        const QString to = dir.filePath(QStringLiteral("elsewhere/") + name);
        EXPECT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(to).constData()), 0);
        return to;
    };
    const QString symbolic = dir.filePath("elsewhere/symbolic.db");
    ASSERT_TRUE(QFile::link(inFolder, symbolic));
    const struct {
        const char* how;
        QString connection;
        QString file;  // as the refusal names it
    } cases[] = {
        {"the clock folder's file by its path", test::localFileConnection(inFolder), inFolder},
        {"the clock folder's file by a hard link", test::localFileConnection(hardLink(inFolder, "a.db")),
         dir.filePath("elsewhere/a.db")},
        {"the clock folder's file by a symbolic link", test::localFileConnection(symbolic), symbolic},
        {"LocalDB's file by the clock's data source", "DSN=QIVZN;UID=;PWD=;", named},
        {"LocalDB's file by a hard link", test::localFileConnection(hardLink(named, "b.db")),
         dir.filePath("elsewhere/b.db")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const QString refusal = clockFileProblem(c.connection, dir.filePath("clock"));
        EXPECT_TRUE(refusal.contains("time clock's own database file \"" + c.file + '"')) << refusal.toStdString();
    }

    const QString copy = dir.filePath("elsewhere/copy.db");
    ASSERT_TRUE(QFile::copy(inFolder, copy));
    EXPECT_EQ(clockFileProblem(test::localFileConnection(copy), dir.filePath("clock")), QString());
    platform::removeDataSource(platform::DsnScope::User, "QIVZN");
}

// Test Connection on each backend: success, or the driver's reason without the password.
class ConfigTestConnection : public test::DbTest {};

TEST_P(ConfigTestConnection, SucceedsOrSaysWhy)
{
    EXPECT_TRUE(testConnection(testDb().connectionString()).ok);
    EXPECT_FALSE(testConnection("").ok);

    if (GetParam() == test::Backend::SQLite) {
        const QString missing = testDb().dir() + "/missing.db";
        const TestResult r = testConnection("Driver=SQLite3;Database=" + missing + ";NoCreat=1");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.reason.contains(missing)) << r.reason.toStdString();
        EXPECT_FALSE(QFile::exists(missing));
    } else {
        LinkForm f = linkFormFrom(testDb().connectionString());
        f.pwd = "Wrong-Pass-4711";
        const TestResult r = testConnection(linkConnectionString(f));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.reason.isEmpty());
        EXPECT_FALSE(r.reason.contains("Wrong-Pass-4711")) << r.reason.toStdString();
    }
}

ATT_INSTANTIATE_DB_TEST(ConfigTestConnection);

// A server that takes the connection but never answers: the test gives up after the
// login wait instead of hanging the window.
TEST(ConfigTestConnectionWait, ServerThatNeverAnswersEndsAfterTheLoginWait)
{
    if (!connconfig::listInstalledDrivers().contains("MariaDB Unicode"))
        GTEST_SKIP() << "the MariaDB ODBC driver is not installed";
    QFile::remove(platform::Registry::defaultPath());
    settings::RegWritePath(settings::kMesqinKey + "\\LoginTimeout", "2");
    const test::SilentServer server;
    ASSERT_TRUE(server.listening());

    const TestResult r = testConnection(
        QStringLiteral("Driver=MariaDB Unicode;Server=127.0.0.1;Port=%1;UID=att;PWD=Silent-99").arg(server.port()));
    QFile::remove(platform::Registry::defaultPath());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.reason.contains("did not answer within 2 s")) << r.reason.toStdString();
    EXPECT_FALSE(r.reason.contains("Silent-99"));
}

}  // namespace
