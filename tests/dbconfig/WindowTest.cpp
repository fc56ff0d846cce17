// The configuration program's three windows offscreen, through the prompt and the file
// chooser: captions and language, building and testing the Data Link, the picture
// folder, storing and reloading, and the ODBC window's data sources.

#include "dbconfig/frmConfig.h"
#include "dbconfig/frmDataLink.h"
#include "platform/OdbcSources.h"
#include "platform/Registry.h"
#include "platform/ScriptedFileChooser.h"
#include "platform/ScriptedPrompt.h"
#include "shared/app/modRegistry.h"
#include "tests/dbconfig/DbConfigTestUtil.h"
#include "tests/shared/UiTestUtil.h"
#include "tests/support/OdbcTestEnv.h"
#include "tests/support/PathState.h"
#include "tests/support/RegistryFaults.h"
#include "tests/support/TestDb.h"
#include "updater/ServerSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>

using namespace att;
using namespace att::dbconfig;
using test::child;
using test::click;
using test::type;

namespace {

// Reads a value under the updater key as text; the tests use it to check what OK stored or kept.
QString setting(const char* name) { return shared::GetSettingString(updater::kUpdaterKey, name); }

// Shared by the plain and per-backend window fixtures. The scope members install the scripted
// prompt and chooser for the fixture's lifetime, `clock` serves as the clock folder, `pictures`
// holds the picture folders, and `w` holds the window under test.
class ConfigWindowBase {
protected:
    // Each test starts with no registry file and no ODBC data sources. "Images" is a usable
    // picture folder; "photos" is one refused by name.
    void prepare()
    {
        QFile::remove(platform::Registry::defaultPath());
        test::OdbcFiles::reset();
        QDir().mkpath(pictures.filePath("Images"));
        QDir().mkpath(pictures.filePath("photos"));
    }
    void open()
    {
        // Replacing `w` destroys any earlier window. A new one starts from what is stored, which
        // is how the tests check reloading and the clock's language.
        w = std::make_unique<frmConfig>(clock.path(), clock.filePath("Database Config/Config"));
        w->show();
        // Waits until the window is exposed, so the clicks that follow reach a shown window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    // Presses Build and lets `action` work the Data Link; true when Build ran to its end.
    void build(std::function<void(QWidget*)> action)
    {
        // Stays false if the Data Link never opened, for example when Build returns early.
        bool ran = false;
        const auto watch = test::whenModal("frmDataLink", [&](QWidget* link) {
            action(link);
            ran = true;
            // Actions that end with OK close the dialog; otherwise Cancel ends the modal loop so
            // the click on UDBcon can return.
            if (link->isVisible())
                click(link, "bCancel");
        });
        click(w.get(), "UDBcon");
        EXPECT_TRUE(ran);
    }
    // The Data Link line shows the connection; the tests compare it with updater::withoutPassword.
    QString dataLinkLine() { return child<QLineEdit>(w.get(), "txtDataLink")->text(); }

    platform::ScriptedPrompt prompt;
    platform::PromptScope promptScope{prompt};
    platform::ScriptedFileChooser chooser;
    platform::FileChooserScope chooserScope{chooser};
    QTemporaryDir clock, pictures;
    std::unique_ptr<frmConfig> w;
};

// Plain fixture; the per-backend one below also runs DbTest::SetUp.
class ConfigWindow : public ConfigWindowBase, public ::testing::Test {
protected:
    void SetUp() override { prepare(); }
};

TEST_F(ConfigWindow, CaptionsInEnglishAndThaiFromTheLanguageFile)
{
    open();
    EXPECT_EQ(w->windowTitle(), "Config");
    EXPECT_EQ(child<QMenu>(w.get(), "MLang")->title(), "Language");
    EXPECT_EQ(child<QAction>(w.get(), "MLangEng")->text(), "English");
    EXPECT_EQ(child<QAction>(w.get(), "MLangTha")->text(), "Thai");
    EXPECT_EQ(child<QGroupBox>(w.get(), "XPFrame1")->title(), "Database Server");
    EXPECT_EQ(child<QLabel>(w.get(), "Label3")->text(), "Data Link");
    EXPECT_EQ(child<QLabel>(w.get(), "Label5")->text(), "Employee image source path(For update)");
    EXPECT_EQ(child<QPushButton>(w.get(), "Command1")->text(), "OK");
    EXPECT_EQ(child<QPushButton>(w.get(), "Command3")->text(), "Close");
    EXPECT_EQ(child<QPushButton>(w.get(), "UDBcon")->text(), "Build");
    EXPECT_TRUE(child<QAction>(w.get(), "MLangEng")->isChecked());

    // Thai without a file: said, and the captions stay English.
    child<QAction>(w.get(), "MLangTha")->trigger();
    // Only the start of the text is fixed; the rest names the folder searched.
    EXPECT_TRUE(prompt.last().text.startsWith("There is no Thai language file in"));
    EXPECT_EQ(w->windowTitle(), "Config");
    // A failed switch leaves the English entry checked.
    EXPECT_TRUE(child<QAction>(w.get(), "MLangEng")->isChecked());

    // The file holds only a few numbers, so every other caption, such as the Language menu, stays
    // English.
    test::writeLanguageMaster(clock.filePath("zuvuzavir/bin/Config/Thai.lng"),
                              {"204 ตั้งค่า", "301 ฐานข้อมูล", "306 สร้าง", "311 ทดสอบการเชื่อมต่อ", "206 โอดีบีซี"});
    child<QAction>(w.get(), "MLangTha")->trigger();
    EXPECT_EQ(w->windowTitle(), "ตั้งค่า");
    EXPECT_EQ(child<QGroupBox>(w.get(), "XPFrame1")->title(), "ฐานข้อมูล");
    EXPECT_EQ(child<QPushButton>(w.get(), "UDBcon")->text(), "สร้าง");
    EXPECT_EQ(child<QMenu>(w.get(), "MLang")->title(), "Language");  // not in the file
    EXPECT_TRUE(child<QAction>(w.get(), "MLangTha")->isChecked());
    // The Data Link and the ODBC window opened from it take the same table: numbered captions
    // change, and the others ("Data Link", "Create DSN") stay English.
    build([](QWidget* link) {
        EXPECT_EQ(link->windowTitle(), "Data Link");
        EXPECT_EQ(child<QPushButton>(link, "BTestCon")->text(), "ทดสอบการเชื่อมต่อ");
        // Set up inside the Data Link's action because the ODBC window opens as a modal over it
        // when BDsn is pressed.
        const auto odbc = test::whenModal("frmODBC", [](QWidget* o) {
            EXPECT_EQ(o->windowTitle(), "โอดีบีซี");
            EXPECT_EQ(child<QPushButton>(o, "cmdAddDSN")->text(), "Create DSN");
            o->close();
        });
        click(link, "BDsn");
    });

    // Switching back restores the English captions.
    child<QAction>(w.get(), "MLangEng")->trigger();
    EXPECT_EQ(w->windowTitle(), "Config");
    EXPECT_EQ(child<QPushButton>(w.get(), "UDBcon")->text(), "Build");

    // A clock that uses Thai opens the program in Thai.
    shared::SaveSettingString(updater::kUpdaterKey, "optLanguage", "Thai");
    // With optLanguage stored as Thai, a new window starts in Thai without a menu choice.
    open();
    EXPECT_EQ(w->windowTitle(), "ตั้งค่า");
}

// Checks the Data Link's fixed captions and initial state, and that Next with nothing chosen is
// refused.
TEST_F(ConfigWindow, DataLinkWindowCaptionsAndTheNtSecurityOption)
{
    open();
    build([this](QWidget* link) {
        auto* tabs = child<QTabWidget>(link, "SSTab1");
        EXPECT_EQ(tabs->tabText(0), "OLEDB Provider");
        EXPECT_EQ(tabs->tabText(1), "Connection");
        EXPECT_EQ(child<QPushButton>(link, "BDsn")->text(), "Create DSN");
        EXPECT_EQ(child<QPushButton>(link, "Bnext")->text(), "Next");
        EXPECT_EQ(child<QPushButton>(link, "bOk")->text(), "OK");
        EXPECT_EQ(child<QPushButton>(link, "bCancel")->text(), "Cancel");
        EXPECT_EQ(child<QLabel>(link, "Label2")->text(), "2. Select Information to Log on Server");
        EXPECT_EQ(child<QLabel>(link, "Label3")->text(), "User name");
        EXPECT_EQ(child<QLabel>(link, "Label4")->text(), "Password");
        auto* nt = child<QRadioButton>(link, "Option1");
        EXPECT_EQ(nt->text(), "Use Window NT Intergrate Security");
        // The NT option is shown but cannot be chosen; its tooltip explains why, and Option2
        // starts selected.
        EXPECT_FALSE(nt->isEnabled());
        EXPECT_FALSE(nt->toolTip().isEmpty());
        EXPECT_TRUE(child<QRadioButton>(link, "Option2")->isChecked());
        EXPECT_EQ(child<QLineEdit>(link, "txtPassword")->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(test::entries(link).contains("SQLite3 (ODBC driver)"));

        // Next without a choice says so and stays on the first tab.
        click(link, "Bnext");
        // The prompt explains the refusal, and the tab stays at index 0.
        EXPECT_EQ(prompt.last().text, "Choose a driver or a data source.");
        EXPECT_EQ(tabs->currentIndex(), 0);
    });
}

TEST_F(ConfigWindow, RefusesAnUnusablePictureFolder)
{
    open();
    // A working Data Link is built first, so every refusal below comes from the picture folder
    // alone.
    build([this](QWidget* link) {
        test::chooseEntry(link, "SQLite3 (ODBC driver)");
        type(link, "txtDatabase", clock.filePath("attendance.db"));
        click(link, "bOk");
    });
    ASSERT_FALSE(w->connectionString().isEmpty());

    // Through the chooser: a folder of another name is explained and not taken.
    chooser.queueAnswer(pictures.filePath("photos"));
    click(w.get(), "cmdImagePath");
    // The chooser was asked for a folder, not a file.
    EXPECT_EQ(chooser.last().kind, platform::ChooserKind::Folder);
    EXPECT_TRUE(prompt.last().text.contains("ends in \"images\""));
    // A refused choice leaves the box empty instead of holding the bad path.
    EXPECT_EQ(child<QLineEdit>(w.get(), "txtImagePath")->text(), "");

    // Typed: OK refuses it, and a missing one, and stores nothing.
    for (const QString& typed : {pictures.filePath("photos"), pictures.filePath("gone/Images"), QString()}) {
        // The prompt is cleared so the count below measures exactly one message per OK.
        prompt.clear();
        type(w.get(), "txtImagePath", typed);
        click(w.get(), "Command1");
        // One message each: "photos" for its name, "gone/Images" because it is missing, and the
        // empty text because it is empty.
        ASSERT_EQ(prompt.requests().size(), 1) << typed.toStdString();
        EXPECT_TRUE(w->isVisible());
        // Nothing was stored yet (prepare deleted the registry file), and a refused OK leaves it
        // that way.
        EXPECT_EQ(updater::readServerDB(), QString());
        EXPECT_EQ(setting("ServerImage"), "");
    }
}

TEST_F(ConfigWindow, OkWithoutADataLinkSaysSo)
{
    open();
    chooser.queueAnswer(pictures.filePath("Images"));
    click(w.get(), "cmdImagePath");
    EXPECT_EQ(child<QLineEdit>(w.get(), "txtImagePath")->text(), pictures.filePath("Images"));
    click(w.get(), "Command1");
    // The picture folder is fine, so this message comes only from the missing connection.
    EXPECT_EQ(prompt.last().text, "Build the Data Link of the attendance database first.");
    EXPECT_TRUE(w->isVisible());
}

// OK when the settings cannot be stored (a registry file that refuses writes, a key that
// cannot seal the connection string): the window says they were not saved and why, stays
// open with what was built and chosen, and the registry file is as it was. Once the fault
// is gone, OK stores them.
TEST_F(ConfigWindow, OkThatCannotStoreSaysWhyAndKeepsTheWindow)
{
    // Earlier values are stored so the test can check that every failed OK leaves them in place.
    ASSERT_TRUE(storeConfig("DSN=old", pictures.filePath("Images"), "/x/Config"));
    // The new folder exists and ends in Images, so storing is the only thing that can fail.
    const QString chosen = pictures.filePath("new/Images");
    QDir().mkpath(chosen);
    open();
    build([this](QWidget* link) {
        test::chooseEntry(link, "SQLite3 (ODBC driver)");
        type(link, "txtDatabase", clock.filePath("attendance.db"));
        click(link, "bOk");
    });
    const QString built = w->connectionString();
    ASSERT_FALSE(built.isEmpty());
    type(w.get(), "txtImagePath", chosen);

    const QString registry = platform::Registry::defaultPath();
    // Each refusal gives exactly one Critical message that begins with the fixed line and names
    // the cause. The window stays open, is not accepted, and still holds the built connection and
    // the chosen folder.
    auto pressOkAndExpectRefusal = [&](const QString& named) {
        prompt.clear();
        click(w.get(), "Command1");
        ASSERT_EQ(prompt.requests().size(), 1);
        EXPECT_TRUE(prompt.last().text.startsWith("The settings were not saved.\n")) << prompt.last().text.toStdString();
        EXPECT_TRUE(prompt.last().text.contains(named)) << prompt.last().text.toStdString();
        EXPECT_EQ(prompt.last().icon, platform::Icon::Critical);
        EXPECT_TRUE(w->isVisible());
        EXPECT_NE(w->result(), QDialog::Accepted);
        EXPECT_EQ(w->connectionString(), built);
        EXPECT_EQ(child<QLineEdit>(w.get(), "txtImagePath")->text(), chosen);
    };
    // Repeats the refusal once for each registry fault; every message must name the registry file.
    test::forEachRegistryFault(registry, [&] { pressOkAndExpectRefusal(registry); });
    {
        SCOPED_TRACE("key file is a folder");
        // The key file variable is saved and restored, so the final OK below seals with the usual
        // key.
        const QByteArray own = qgetenv("ATT_KEYFILE");
        QDir().mkpath(pictures.filePath("keydir"));
        qputenv("ATT_KEYFILE", pictures.filePath("keydir").toLocal8Bit());
        // Taken before OK so the check below proves the registry file was not touched.
        const auto before = test::pathState(registry);
        pressOkAndExpectRefusal(pictures.filePath("keydir"));
        qputenv("ATT_KEYFILE", own);
        EXPECT_EQ(test::pathState(registry), before);
    }
    // After every failure, the three earlier values are unchanged.
    EXPECT_EQ(updater::readServerDB(), "DSN=old");
    EXPECT_EQ(setting("ServerImage"), pictures.filePath("Images"));
    EXPECT_EQ(setting("DBConfig"), "\"/x/Config\"");

    // With the faults gone, the same window stores its values silently and closes accepted.
    prompt.clear();
    click(w.get(), "Command1");
    EXPECT_TRUE(prompt.requests().isEmpty());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(updater::readServerDB(), built);
    EXPECT_EQ(setting("ServerImage"), chosen);
}

// The time clock's own file is never the attendance database: by the clock's data source,
// by its path or through a link, Test Connection and OK refuse it naming the file, and the
// Config window does not store one stored earlier.
TEST_F(ConfigWindow, TheClocksOwnFileIsRefusedAsTheAttendanceDatabase)
{
    // The clock's database sits in the clock folder, and QIVZN points at it. A symbolic link to it
    // named attendance.db is made in the pictures folder.
    const QString clockFile = test::createLocalFile(db::LocalFile::ClockDatabase, clock.path());
    ASSERT_TRUE(platform::writeDataSource(platform::DsnScope::User, "QIVZN", "SQLite3",
                                          {{"Database", clockFile}, {"NoCreat", "1"}}));
    const QString link = pictures.filePath("attendance.db");
    ASSERT_TRUE(QFile::link(clockFile, link));
    // The message must name the file as it was reached (the link's own path for the link case) and
    // must not report success.
    const auto refusedNaming = [&](const QString& file) {
        EXPECT_TRUE(prompt.last().text.contains("time clock's own database file \"" + file + '"'))
            << prompt.last().text.toStdString();
        EXPECT_FALSE(prompt.last().text.contains("succeeded"));
    };
    open();
    const struct {
        const char* how;
        std::function<void(QWidget*)> choose;
        QString file;
    } cases[] = {
        {"data source", [](QWidget* l) { test::chooseEntry(l, "QIVZN (data source, SQLite3)"); }, clockFile},
        {"path",
         [&](QWidget* l) {
             // The driver is picked and the clock's file path is typed into the database box.
             test::chooseEntry(l, "SQLite3 (ODBC driver)");
             type(l, "txtDatabase", clockFile);
         },
         clockFile},
        {"link",
         [&](QWidget* l) {
             test::chooseEntry(l, "SQLite3 (ODBC driver)");
             type(l, "txtDatabase", link);
         },
         link},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // In each case Test Connection and OK each give exactly one message; a refused OK leaves
        // the Data Link open, and build() then cancels it.
        build([&](QWidget* l) {
            c.choose(l);
            prompt.clear();
            click(l, "BTestCon");
            ASSERT_EQ(prompt.requests().size(), 1);
            EXPECT_EQ(prompt.last().icon, platform::Icon::Critical);
            refusedNaming(c.file);
            prompt.clear();
            click(l, "bOk");
            ASSERT_EQ(prompt.requests().size(), 1);
            refusedNaming(c.file);
            EXPECT_TRUE(l->isVisible());
        });
        // No Data Link was accepted, so the window holds no connection string.
        EXPECT_EQ(w->connectionString(), QString());
    }

    // One stored before (by hand or by an older version) is not stored again.
    ASSERT_TRUE(storeConfig("DSN=QIVZN;UID=;PWD=;", pictures.filePath("Images"), "/x/Config"));
    // The new window loads the stored DSN=QIVZN. OK refuses it, naming the file QIVZN points to.
    open();
    prompt.clear();
    click(w.get(), "Command1");
    ASSERT_EQ(prompt.requests().size(), 1);
    refusedNaming(clockFile);
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(w->result(), QDialog::Accepted);
}

// Storing, reloading and testing the Data Link on each backend.
class ConfigWindowDb : public ConfigWindowBase, public test::DbTest {
protected:
    void SetUp() override
    {
        prepare();
        DbTest::SetUp();
    }
    // The test database's password; it is empty for backends without one, and the password checks
    // below are skipped for them.
    QString password() const { return linkFormFrom(db_->connectionString()).pwd; }
};

TEST_P(ConfigWindowDb, BuildTestStoreAndReload)
{
    open();
    build([this](QWidget* link) {
        test::fillLink(link, testDb().connectionString());
        click(link, "BTestCon");
        EXPECT_EQ(prompt.last().text, "Test connection succeeded.");
        EXPECT_EQ(prompt.last().icon, platform::Icon::Information);
        click(link, "bOk");
    });
    const QString built = w->connectionString();
    // Only the database field is compared with the test database's.
    EXPECT_EQ(linkFormFrom(built).database, linkFormFrom(testDb().connectionString()).database);
    if (!password().isEmpty()) {
        EXPECT_FALSE(dataLinkLine().contains(password()));
        EXPECT_FALSE(dataLinkLine().contains("PWD", Qt::CaseInsensitive));
    }
    // The line shows the built string minus its password.
    EXPECT_EQ(dataLinkLine(), updater::withoutPassword(built));

    chooser.queueAnswer(pictures.filePath("Images"));
    click(w.get(), "cmdImagePath");
    click(w.get(), "Command1");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);

    platform::RegValue v;
    // ServerDB is stored as Binary, the sealed form.
    ASSERT_EQ(platform::Registry().readValue(updater::kUpdaterKey, "ServerDB", &v), platform::RegResult::Ok);
    EXPECT_EQ(v.type, platform::RegType::Binary);
    EXPECT_EQ(updater::readServerDB(), built);
    EXPECT_EQ(setting("ServerImage"), pictures.filePath("Images"));
    // DBConfig holds the window's own program path in double quotes.
    EXPECT_EQ(setting("DBConfig"), '"' + clock.filePath("Database Config/Config") + '"');
    if (!password().isEmpty()) {
        QFile file(platform::Registry::defaultPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The raw registry file must not contain the password bytes anywhere.
        EXPECT_FALSE(file.readAll().contains(password().toUtf8()));
    }

    // A new start shows what was stored; the Data Link opens on it and still connects.
    open();
    // A new window shows the stored connection and picture folder.
    EXPECT_EQ(dataLinkLine(), updater::withoutPassword(built));
    EXPECT_EQ(child<QLineEdit>(w.get(), "txtImagePath")->text(), pictures.filePath("Images"));
    build([this](QWidget* link) {
        // The reloaded Data Link gets the password back from the sealed ServerDB, so Test
        // Connection can still succeed.
        EXPECT_EQ(child<QLineEdit>(link, "txtPassword")->text(), password());
        click(link, "BTestCon");
        EXPECT_EQ(prompt.last().text, "Test connection succeeded.");
        click(link, "bCancel");
    });
    // Cancel keeps the connection the window already had.
    EXPECT_EQ(w->connectionString(), built);
}

TEST_P(ConfigWindowDb, FailedTestGivesTheReasonWithoutThePassword)
{
    open();
    const QString wrong = "Wrong-Pass-4711";
    build([&](QWidget* link) {
        test::fillLink(link, testDb().connectionString());
        // SQLite connections carry no password here, so a missing database file causes the failure
        // instead.
        if (GetParam() == test::Backend::SQLite)
            type(link, "txtDatabase", testDb().dir() + "/missing.db");
        else
            type(link, "txtPassword", wrong);
        click(link, "BTestCon");
    });
    // build() cancels after the failed test, so the last prompt is the failure message.
    EXPECT_EQ(prompt.last().icon, platform::Icon::Critical);
    EXPECT_TRUE(prompt.last().text.startsWith("Test connection failed.\n"));
    EXPECT_GT(prompt.last().text.size(), QString("Test connection failed.\n").size());
    EXPECT_FALSE(prompt.last().text.contains(wrong));
    // A failed test must not create the missing database file.
    EXPECT_FALSE(QFile::exists(testDb().dir() + "/missing.db"));
}

ATT_INSTANTIATE_DB_TEST(ConfigWindowDb);

TEST_F(ConfigWindow, OdbcWindowCreatesAndDeletesTheUsersDataSources)
{
    const QString file = clock.filePath("attendance.db");
    QFile(file).open(QIODevice::WriteOnly);  // an empty file is an empty SQLite database
    const ConfigTexts english;
    frmDataLink link(english, QString(), QString());
    link.show();

    // A missing file: the creator's own warning; nothing is made.
    {
        const auto odbc = test::whenModal("frmODBC", [&](QWidget* o) {
            EXPECT_EQ(o->windowTitle(), "ODBC");
            EXPECT_EQ(child<QLabel>(o, "Label1")->text(), "Driver");
            EXPECT_EQ(child<QLabel>(o, "Label2")->text(), "DSN Name");
            EXPECT_EQ(child<QLabel>(o, "Label3")->text(), "Database");
            EXPECT_EQ(child<QPushButton>(o, "cmdDeleteDSN")->text(), "Delete DSN");
            child<QComboBox>(o, "cboDriver")->setCurrentText("SQLite3");
            child<QComboBox>(o, "cboDSNName")->setEditText("AttDemo");
            type(o, "txtDatabase", clock.filePath("gone.db"));
            // The first Create DSN points at a missing file and is refused with one message.
            click(o, "cmdAddDSN");
            EXPECT_EQ(prompt.requests().size(), 1);
            EXPECT_EQ(prompt.last().text, "Database FilePath Not Found ");
            // Chosen through the chooser instead.
            chooser.queueAnswer(file);
            click(o, "cmdBrowse");
            click(o, "cmdAddDSN");
        });
        click(&link, "BDsn");
    }
    // When the ODBC window closes, the Data Link lists the new source and selects it.
    EXPECT_TRUE(test::entries(&link).contains("AttDemo (data source, SQLite3)"));
    EXPECT_EQ(child<QListWidget>(&link, "lstProvider")->currentItem()->text(), "AttDemo (data source, SQLite3)");
    EXPECT_EQ(test::OdbcFiles::iniValue(test::OdbcFiles::userIni(), "AttDemo", "Database"), file);
    // The data source carries the database: the second tab's database box is off.
    EXPECT_FALSE(child<QLineEdit>(&link, "txtDatabase")->isEnabled());
    click(&link, "BTestCon");
    EXPECT_EQ(prompt.last().text, "Test connection succeeded.");
    click(&link, "bOk");
    // A data source connection carries the DSN name and NoCreat=1 instead of a database path.
    EXPECT_EQ(link.connectionString(), "DSN=AttDemo;NoCreat=1");

    // Deleting asks first; No keeps it, Yes removes it.
    for (const platform::Button answer : {platform::Button::No, platform::Button::Yes}) {
        // The queued answer goes to the delete question: No on the first round keeps the source,
        // Yes on the second removes it.
        prompt.queueAnswer(answer);
        const auto odbc = test::whenModal("frmODBC", [&](QWidget* o) {
            auto* names = child<QComboBox>(o, "cboDSNName");
            EXPECT_GE(names->findText("AttDemo"), 0);
            names->setEditText("AttDemo");
            click(o, "cmdDeleteDSN");
            EXPECT_EQ(prompt.last().text, "Delete the data source \"AttDemo\"?");
            // The question defaults to No, so a hasty Enter keeps the source.
            EXPECT_EQ(prompt.last().defaultButton, platform::Button::No);
            o->close();
        });
        click(&link, "BDsn");
        // After each round, the source is listed only if the answer was No.
        EXPECT_EQ(userDataSourceNames().contains("AttDemo"), answer == platform::Button::No);
    }
    EXPECT_FALSE(test::entries(&link).contains("AttDemo (data source, SQLite3)"));
}

// Create DSN and Delete DSN leave the time clock's own data source as it is, by any letter
// case, whether the clock wrote it yet or not: the window says why before it asks anything
// (a question would be answered Yes here), stays open, and odbc.ini keeps every byte.
TEST_F(ConfigWindow, OdbcWindowNeverChangesTheClocksDataSource)
{
    const QString clockFile = test::createLocalFile(db::LocalFile::ClockDatabase, clock.path());
    const QString attendance = pictures.filePath("attendance.db");
    QFile(attendance).open(QIODevice::WriteOnly);
    const ConfigTexts english;
    frmDataLink link(english, QString(), QString());
    link.show();
    const auto odbcFiles = [] {
        return std::pair(test::pathState(test::OdbcFiles::userIni()), test::pathState(test::OdbcFiles::systemDir()));
    };
    const struct {
        const char* name;
        const char* button;
        const char* after;  // what follows the reason
    } cases[] = {
        {"QIVZN", "cmdAddDSN", "; choose another name for the data source."},
        {"qivzn", "cmdAddDSN", "; choose another name for the data source."},
        {"QIVZN", "cmdDeleteDSN", "."},
        {"qivzn", "cmdDeleteDSN", "."},
    };
    // Any unqueued question would be answered Yes, so a question would delete or replace the
    // source. The single Warning below shows the window refuses before asking.
    prompt.setEmptyQueueAnswer(platform::Button::Yes);
    // The clock's source is tried both present and absent; removal in the second round must
    // succeed because the first round wrote it.
    for (const bool clockStarted : {true, false}) {
        if (clockStarted) {
            ASSERT_TRUE(platform::writeDataSource(platform::DsnScope::User, "QIVZN", "SQLite3",
                                                  {{"Database", clockFile}, {"NoCreat", "1"}}));
        } else {
            ASSERT_TRUE(platform::removeDataSource(platform::DsnScope::User, "QIVZN"));
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.button) + " " + c.name + (clockStarted ? ", the clock's one there" : ""));
            const auto before = odbcFiles();
            prompt.clear();
            bool ran = false;
            const auto odbc = test::whenModal("frmODBC", [&](QWidget* o) {
                child<QComboBox>(o, "cboDriver")->setCurrentText("SQLite3");
                child<QComboBox>(o, "cboDSNName")->setEditText(c.name);
                type(o, "txtDatabase", attendance);
                click(o, c.button);
                EXPECT_TRUE(o->isVisible());
                o->close();
                ran = true;
            });
            click(&link, "BDsn");
            EXPECT_TRUE(ran);
            // Exactly one message, a Warning, and no question.
            ASSERT_EQ(prompt.requests().size(), 1);
            EXPECT_EQ(prompt.last().icon, platform::Icon::Warning);
            // The message names the source as typed. Create ends by asking for another name;
            // Delete ends with a full stop.
            EXPECT_EQ(prompt.last().text,
                      QStringLiteral("\"%1\" is the time clock's own data source: the clock and the updater open the "
                                     "clock's local database through it. It is kept for the clock%2")
                          .arg(c.name, c.after));
            // The user's odbc.ini and the system folder are byte-for-byte as before.
            EXPECT_EQ(odbcFiles(), before);
        }
    }
}

}  // namespace
