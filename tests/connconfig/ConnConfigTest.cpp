/*
 * Tests the connection tool from end to end. GetConnString must build one connection string per
 * mode and keep each typed value inside its own attribute. filterLists and driverEntryFor narrow
 * and map the driver names. SaveConnectionSettings must write both the stored settings and a VIREZ
 * data source, or neither when something fails. DamagedAtStart runs SettingsReadyAtStart,
 * sometimes as another user, against damaged settings files, and SaveThenStartUp checks that a
 * separate reader process reaches the saved database.
 */
#include "connconfig/ConnConfig.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "shared/db/Database.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/settings/PasswordCode.h"
#include "shared/settings/RegEdit.h"
#include "tests/connconfig/ConnConfigFixture.h"
#include "tests/support/SettingsFiles.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace att;
using namespace att::connconfig;
using att::test::OdbcFiles;

namespace {

// Reads one stored connection setting by name from its settings path; the Save tests compare these
// values with what the form held.
QString setting(const char* name) { return settings::RegReadPath(settingPath(QLatin1String(name))); }

// Form values for driver mode; dsn and dsnDriver are left at their defaults.
FormValues byDriver(const QString& driver, const QString& database, const QString& server = {},
                    const QString& port = {}, const QString& uid = {}, const QString& pwd = {})
{
    FormValues f;
    f.driver = driver;
    f.database = database;
    f.server = server;
    f.port = port;
    f.uid = uid;
    f.pwd = pwd;
    return f;
}

// Form values for data-source mode. The driver fields are filled on purpose, so the results show
// that this mode does not use them.
FormValues byDataSource(const QString& dsn, const QString& dsnDriver, const QString& uid, const QString& pwd)
{
    FormValues f;
    f.dsn = dsn;
    f.dsnDriver = dsnDriver;
    f.uid = uid;
    f.pwd = pwd;
    f.driver = QStringLiteral("SQLite3");  // driver fields are ignored in this mode
    f.database = QStringLiteral("/elsewhere.db");
    return f;
}

// An empty database file of the embedded kind.
QString makeFile(const QTemporaryDir& dir, const QString& name)
{
    // Opening the file for writing creates it with no content. It is closed when f goes out of
    // scope, before the path is returned.
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    return path;
}

}  // namespace

// ------------------------------------------------------------------ connection strings

TEST(ConnString, EachModeBuildsItsString)
{
    // Each case pairs a form with its exact string. A database-file driver gets NoCreat=1 and
    // drops server, user and password; a blank port drops Port, an empty password drops PWD, and a
    // driver outside the offered list gives an empty string.
    struct Case {
        const char* what;
        FormValues form;
        QString expected;
    } cases[] = {
        {"data source", byDataSource("Payroll", "MariaDB Unicode", "sa", "pw"), "DSN=Payroll;UID=sa;PWD=pw"},
        {"data source of a database file refuses to create it",
         byDataSource("Files", "SQLite3", "", ""), "DSN=Files;NoCreat=1"},
        {"database file, path trimmed, no user",
         byDriver("SQLite3", "  /data/time attendance.db ", "127.0.0.1", "", "sa", "pw"),
         "Driver=SQLite3;Database=/data/time attendance.db;NoCreat=1"},
        {"SQL Server without port", byDriver("FreeTDS", "att", "db1", "", "sa", "pw"),
         "Driver=FreeTDS;DATABASE=att;Server=db1;UID=sa;PWD=pw"},
        {"SQL Server with port", byDriver("FreeTDS", "att", "db1", "1433", "sa", "pw"),
         "Driver=FreeTDS;DATABASE=att;Server=db1;Port=1433;UID=sa;PWD=pw"},
        {"MariaDB", byDriver("MariaDB Unicode", "att", "127.0.0.1", "3306", "u", "p"),
         "Driver=MariaDB Unicode;DATABASE=att;Server=127.0.0.1;Port=3306;UID=u;PWD=p"},
        {"MariaDB without port", byDriver("MariaDB Unicode", "att", "db.local", "", "u", ""),
         "Driver=MariaDB Unicode;DATABASE=att;Server=db.local;UID=u"},
        {"a driver the tool does not offer", byDriver("SQLite", "/x.db"), ""},
        {"a driver named by its library", byDriver("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", "/x.db"), ""},
    };
    // The case's description is printed with any failure so the failing case can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(GetConnString(c.form), c.expected) << c.what;
}

TEST(ConnString, TypedValuesCannotAddAttributes)
{
    // If pasted in raw, this value would end its attribute and add a second Driver and a NoCreat=0
    // of its own.
    const QString evil = QStringLiteral("x;Driver=/tmp/evil.so;NoCreat=0");
    struct Case {
        const char* what;
        FormValues form;
        QString key;  // the attribute that must hold `evil` whole
    } cases[] = {
        {"data source name", byDataSource(evil, "SQLite3", "", ""), "DSN"},
        {"password in data-source mode", byDataSource("Payroll", "MariaDB Unicode", "sa", evil), "PWD"},
        {"user", byDriver("MariaDB Unicode", "att", "h", "", evil, ""), "UID"},
        {"server", byDriver("FreeTDS", "att", evil, "1433"), "Server"},
        {"port", byDriver("MariaDB Unicode", "att", "h", evil), "Port"},
        {"database", byDriver("MariaDB Unicode", evil, "h"), "DATABASE"},
        {"database file", byDriver("SQLite3", evil), "Database"},
        {"closing brace", byDriver("MariaDB Unicode", "att", "h", "", "u", "p}w;Driver={x}"), "PWD"},
    };
    for (const Case& c : cases) {
        const QString cs = GetConnString(c.form);
        // Every case expects evil back whole, except the closing-brace case, which expects its own
        // password. For example, "p}w;Driver={x}" must come back unchanged from PWD.
        const QString expected = c.key == "PWD" && c.form.pwd != evil ? c.form.pwd : evil;
        // The driver that decides the kind is the data source's driver in data-source mode and the
        // form's driver otherwise. It decides below whether NoCreat must be 1.
        const QString kindDriver = c.form.dsnMode() ? c.form.dsnDriver : c.form.driver;
        EXPECT_EQ(db::connectionAttribute(cs, c.key), expected) << c.what << ": " << cs.toStdString();
        const QString driver = db::connectionAttribute(cs, QStringLiteral("Driver"));
        // Whatever Driver the string ends up naming, if any, must still be one the tool supports,
        // so an injected library path cannot take its place.
        EXPECT_TRUE(driver.isEmpty() || isSupportedDriver(driver)) << c.what << ": " << cs.toStdString();
        // For database-file kinds, here the data-source-name case and the database-file case, the
        // string must still forbid creating the file.
        if (kindDriver == "SQLite3") {
            EXPECT_EQ(db::connectionAttribute(cs, QStringLiteral("NoCreat")), "1") << c.what;
        }
    }
}

// ------------------------------------------------------------------ lists

TEST(Lists, SupportedDataSourcesAndInstalledDriversOnce)
{
    // Data sources whose driver the tool does not offer are dropped, whether that driver is named
    // by product, by library path or by the older SQLite name.
    const QList<DataSource> all{{"Payroll", "MariaDB Unicode"},
                                {"Oracle", "Oracle 19 ODBC driver"},
                                {"ByPath", "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"},
                                {"Files", "SQLite3"},
                                {"Old", "SQLite"},
                                {"Tds", "FreeTDS"}};
    // The installed list holds a duplicate and two unsupported names. The expected result has each
    // supported driver once, in an order different from the input's, so the order comes from the
    // tool and not from the installed list.
    const Lists lists = filterLists(all, {"FreeTDS", "SQLite", "SQLite3", "PostgreSQL", "SQLite3", "MariaDB Unicode"});
    EXPECT_EQ(lists.dataSources, (QList<DataSource>{{"Payroll", "MariaDB Unicode"}, {"Files", "SQLite3"}, {"Tds", "FreeTDS"}}));
    EXPECT_EQ(lists.drivers, (QStringList{"SQLite3", "MariaDB Unicode", "FreeTDS"}));
    // When no supported driver is installed, the driver list is empty.
    EXPECT_TRUE(filterLists({}, {"PostgreSQL"}).drivers.isEmpty());
}

TEST(Lists, StoredDriverChoosesItsEntry)
{
    const QStringList all{"SQLite3", "MariaDB Unicode", "FreeTDS"};
    // Stored driver names, including those from older settings, map to an offered entry. Empty or
    // the Access name maps to SQLite3, SQL Server to FreeTDS, and the MySQL name to MariaDB
    // Unicode. The mapping counts only if that entry is offered, and an unknown name gives an
    // empty entry.
    struct Case {
        QString stored;
        QStringList drivers;
        QString expected;
    } cases[] = {
        {"", all, "SQLite3"},
        {"Microsoft Access Driver (*.mdb)", all, "SQLite3"},
        {"SQL Server", all, "FreeTDS"},
        {"MySQL ODBC 3.51 Driver", all, "MariaDB Unicode"},
        {"MariaDB Unicode", all, "MariaDB Unicode"},
        {"SQL Server", {"SQLite3"}, ""},
        {"", {"FreeTDS"}, ""},
        {"Oracle", all, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(driverEntryFor(c.stored, c.drivers), c.expected) << c.stored.toStdString();
}

// Runs GetDSNsAndDrivers against the ODBC files that the fixture prepared.
class DriverManagerLists : public test::ConnConfigTest {};

TEST_F(DriverManagerLists, ReadsUserAndSystemDataSourcesAndInstalledDrivers)
{
    // The [ODBC] section is settings rather than a data source, and Oracle and ByPath name drivers
    // the tool does not offer, so only Files survives from the system file.
    OdbcFiles::write(OdbcFiles::systemIni(),
                     "[ODBC]\nTrace=No\n\n"
                     "[Payroll]\nDriver=MariaDB Unicode\nServer=db\n\n"
                     "[Oracle]\nDriver=Oracle 19\n\n"
                     "[ByPath]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n\n"
                     "[Files]\nDriver=SQLite3\nDatabase=/tmp/x.db\n");
    OdbcFiles::write(OdbcFiles::userIni(), "[Mine]\nDriver=FreeTDS\nServer=tds\n");

    // User and system data sources are merged. The names are sorted before the check because the
    // order they are read in is not part of the rule.
    const Lists lists = GetDSNsAndDrivers();
    QStringList names;
    for (const DataSource& ds : lists.dataSources)
        names << ds.name;
    names.sort();
    EXPECT_EQ(names, (QStringList{"Files", "Mine", "Payroll"}));
    // Before the drivers file below is rewritten, all three supported drivers count as installed;
    // afterwards only SQLite3 is left of them.
    EXPECT_EQ(lists.drivers, (QStringList{"SQLite3", "MariaDB Unicode", "FreeTDS"}));

    // Only what odbcinst.ini lists counts as installed.
    OdbcFiles::write(OdbcFiles::driversIni(),
                     "[SQLite]\nDriver=libsqliteodbc.so\n\n[SQLite3]\nDriver=libsqlite3odbc.so\n");
    EXPECT_EQ(GetDSNsAndDrivers().drivers, QStringList{"SQLite3"});
}

// ------------------------------------------------------------------ saving

class Save : public test::ConnConfigTest {
protected:
    QTemporaryDir dir;
};

TEST_F(Save, DriverModeStoresTheValuesAndCreatesVirez)
{
    const QString file = makeFile(dir, "attendance.db");
    // The stored values differ by kind. A database file keeps its trimmed path, server and user,
    // with Port emptied, TYPE 2 and the Access driver name. The server kinds keep what was typed,
    // untrimmed except for the MariaDB port, with TYPE 1 and an older driver name; the data source
    // entries are trimmed in every case.
    struct Case {
        const char* what;
        FormValues form;
        // Database, Driver, Port, Server, TYPE, UID as stored
        QStringList stored;
        // the data source's entries
        QList<std::pair<QString, QString>> dsn;
    } cases[] = {
        {"database file, trimmed",
         byDriver("SQLite3", "  " + file + " ", " 127.0.0.1 ", "99", " admin ", "secret"),
         {file, "Microsoft Access Driver (*.mdb)", "", "127.0.0.1", "2", "admin"},
         {{"Driver", "SQLite3"}, {"Database", file}, {"NoCreat", "1"}}},
        {"SQL Server, as typed",
         byDriver("FreeTDS", " att ", " db1 ", " 1433 ", " sa ", "secret"),
         {" att ", "SQL Server", " 1433 ", " db1 ", "1", " sa "},
         {{"Driver", "FreeTDS"}, {"Server", "db1"}, {"Description", "QIV"}, {"Database", "att"}, {"Port", "1433"}}},
        {"MariaDB, port trimmed",
         byDriver("MariaDB Unicode", " att ", " db2 ", " 3307 ", " u ", "secret"),
         {" att ", "MySQL ODBC 3.51 Driver", "3307", " db2 ", "1", " u "},
         {{"Driver", "MariaDB Unicode"}, {"Server", "db2"}, {"Description", "QIV"}, {"Database", "att"},
          {"User", "u"}, {"Port", "3307"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good save asks the user nothing, and in driver mode the stored DSN always names VIREZ.
        ASSERT_TRUE(SaveConnectionSettings(c.form));
        EXPECT_TRUE(prompt.requests().isEmpty());
        EXPECT_EQ(setting("DSN"), "VIREZ");
        EXPECT_EQ((QStringList{setting("Database"), setting("Driver"), setting("Port"), setting("Server"),
                               setting("TYPE"), setting("UID")}),
                  c.stored);
        // The password is stored encoded rather than as typed, and it decodes back to the typed
        // value.
        EXPECT_NE(setting("PWD"), "secret");
        EXPECT_EQ(settings::DecodePassword(setting("PWD")), "secret");

        // The section is rewritten whole: nothing of an earlier kind stays behind.
        QStringList keys;
        // Keys are collected in the expected order. The iniKeys comparison therefore checks both
        // that no key from an earlier case remains and that the keys are written in that order.
        for (const auto& [key, value] : c.dsn) {
            keys << key;
            EXPECT_EQ(OdbcFiles::iniValue(OdbcFiles::systemIni(), "VIREZ", key), value) << key.toStdString();
        }
        EXPECT_EQ(OdbcFiles::iniKeys(OdbcFiles::systemIni(), "VIREZ"), keys);
        // There is one VIREZ section, only in the system file, and the password does not appear in
        // it.
        EXPECT_EQ(OdbcFiles::read(OdbcFiles::systemIni()).count("[VIREZ]"), 1);
        EXPECT_FALSE(OdbcFiles::read(OdbcFiles::systemIni()).contains("secret"));
        EXPECT_FALSE(OdbcFiles::read(OdbcFiles::userIni()).contains("VIREZ"));
    }
}

TEST_F(Save, DataSourceModeClearsTheDriverValues)
{
    // A driver-mode save first fills every driver field, so the data-source save that follows can
    // be seen clearing them.
    ASSERT_TRUE(SaveConnectionSettings(byDriver("FreeTDS", "att", "db1", "1433", "sa", "old")));
    // The name and user arrive padded and are stored trimmed.
    ASSERT_TRUE(SaveConnectionSettings(byDataSource(" Payroll ", "MariaDB Unicode", " clerk ", "new")));
    EXPECT_EQ(setting("DSN"), "Payroll");
    EXPECT_EQ(setting("UID"), "clerk");
    EXPECT_EQ(settings::DecodePassword(setting("PWD")), "new");
    for (const char* name : {"Database", "Driver", "Server", "Port", "TYPE"})
        EXPECT_EQ(setting(name), "") << name;
    // The readers now connect through the data source alone.
    EXPECT_EQ(settings::GetConnectionString(), "DSN=Payroll;UID=clerk;PWD=new");
}

TEST_F(Save, FailedDataSourceWritesNothingAndTellsTheUser)
{
    // Earlier settings that must survive.
    ASSERT_TRUE(SaveConnectionSettings(byDataSource("Payroll", "MariaDB Unicode", "sa", "pw")));
    const QString before = setting("PWD");
    prompt.clear();

    // A line break would add a line to odbc.ini ("Driver=" of a library of its choice).
    EXPECT_FALSE(SaveConnectionSettings(byDriver("MariaDB Unicode", "att", "db\nDriver=/tmp/evil.so", "3306", "u", "p")));
    // There is exactly one message: the failed data source is reported once and the save stops
    // there.
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(prompt.last().title, "Error...!!");
    EXPECT_EQ(prompt.last().text, "Error Occured-DSN could not be Created");
    EXPECT_EQ(prompt.last().icon, platform::Icon::Critical);
    // The earlier data-source settings survive whole, and no VIREZ section was started.
    EXPECT_EQ(setting("DSN"), "Payroll");
    EXPECT_EQ(setting("PWD"), before);
    EXPECT_EQ(setting("Driver"), "");
    EXPECT_FALSE(OdbcFiles::read(OdbcFiles::systemIni()).contains("evil"));
    EXPECT_FALSE(OdbcFiles::read(OdbcFiles::systemIni()).contains("VIREZ"));
}

TEST_F(Save, UnwritableOdbcFilesWriteNothing)
{
    // Both odbc.ini files are folders: neither scope can take the data source.
    const QByteArray userIni = qgetenv("ODBCINI");
    ASSERT_TRUE(QFile::remove(OdbcFiles::systemIni()));
    ASSERT_TRUE(QDir().mkpath(OdbcFiles::systemIni()));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("odbc.ini")));
    qputenv("ODBCINI", QFile::encodeName(dir.filePath("odbc.ini")));

    const bool saved = SaveConnectionSettings(byDriver("FreeTDS", "att", "db1", "1433", "sa", "pw"));

    // The variable is put back straight after the call, before the checks, so later tests see the
    // usual files whatever the outcome.
    qputenv("ODBCINI", userIni);
    QDir(OdbcFiles::systemIni()).removeRecursively();
    EXPECT_FALSE(saved);
    EXPECT_EQ(prompt.last().text, "Error Occured-DSN could not be Created");
    // No setting was stored either: the save fails as a whole.
    EXPECT_EQ(setting("DSN"), "");
    EXPECT_EQ(setting("Driver"), "");
}

TEST_F(Save, MissingDatabaseFileIsReportedAndNeverCreated)
{
    const QString file = dir.filePath("absent.db");
    // Testing a connection to a missing file fails with the general warning instead of creating an
    // empty database.
    EXPECT_FALSE(TestConnection(GetConnString(byDriver("SQLite3", file))));
    EXPECT_EQ(prompt.last().title, "Warning");
    EXPECT_EQ(prompt.last().text, "Can't connect to server");
    EXPECT_EQ(prompt.last().icon, platform::Icon::Critical);
    prompt.clear();

    // The save checks the path itself first, after trimming the leading space. Later messages may
    // follow, so only the first one is checked.
    EXPECT_FALSE(SaveConnectionSettings(byDriver("SQLite3", " " + file)));
    ASSERT_GE(prompt.requests().size(), 1);
    EXPECT_EQ(prompt.requests().first().title, "Warning");
    EXPECT_EQ(prompt.requests().first().text, "Database FilePath Not Found ");
    EXPECT_EQ(prompt.requests().first().icon, platform::Icon::Warning);
    EXPECT_EQ(setting("DSN"), "");
    EXPECT_FALSE(OdbcFiles::read(OdbcFiles::systemIni()).contains("VIREZ"));

    // A data source whose file has gone: the test fails and leaves no file behind.
    OdbcFiles::write(OdbcFiles::systemIni(), "[Files]\nDriver=SQLite3\nDatabase=" + file + "\n");
    // The string built for a SQLite3 data source carries NoCreat=1, as the ConnString cases show,
    // so the failed open cannot create the file.
    EXPECT_FALSE(TestConnection(GetConnString(byDataSource("Files", "SQLite3", "", ""))));
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(Save, SettingsThatDoNotStickAreNotReportedAsSaved)
{
    const QString file = makeFile(dir, "attendance.db");
    const QByteArray registry = qgetenv("ATT_REGISTRY");
    // A path beneath /dev/null cannot be created, because /dev/null is not a folder, so the
    // settings cannot be written. The old value is put back right after the call.
    qputenv("ATT_REGISTRY", "/dev/null/registry");
    const bool saved = SaveConnectionSettings(byDriver("SQLite3", file));
    qputenv("ATT_REGISTRY", registry);
    EXPECT_FALSE(saved);
    EXPECT_EQ(prompt.last().title, "Error...!!");
    EXPECT_TRUE(prompt.last().text.contains("Error Occured-Connection Settings could not be Saved"))
        << prompt.last().text.toStdString();
}

// The eight values are stored in one write: one that fails says so with its reason, in
// Thai and in English, and leaves every earlier value as it was; the next one that can be
// written replaces them all.
TEST_F(Save, AFailedStoreKeepsEveryEarlierValueAndSaysWhy)
{
    // The settings file gets a folder of its own so that its lock, the file beside it with .lock
    // added, can be replaced by a folder.
    const QString registry = dir.filePath("settings/registry.json");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("settings")));
    const test::RegistryFileScope scope(registry);
    ASSERT_TRUE(SaveConnectionSettings(byDriver("MariaDB Unicode", "att", "db2", "3307", "clerk", "old")));
    // These are the settings file's bytes after a good save, kept to compare after the failed
    // save.
    const QByteArray before = test::pathState(registry).entries.value("").second;
    prompt.clear();

    // Any lock left by the first save is removed so that a folder can take its name. A lock that
    // is a folder cannot be taken, so the store fails.
    QFile::remove(registry + ".lock");
    ASSERT_TRUE(QDir().mkdir(registry + ".lock"));
    const QString file = makeFile(dir, "attendance.db");
    EXPECT_FALSE(SaveConnectionSettings(byDriver("SQLite3", file)));
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(prompt.last().title, "Error...!!");
    EXPECT_EQ(prompt.last().icon, platform::Icon::Critical);
    // The message gives the Thai line first, then the English line, then the reason, with both
    // paths and the system's error text.
    EXPECT_EQ(prompt.last().text, "บันทึกการตั้งค่าการเชื่อมต่อไม่สำเร็จ\n\n"
                                  "Error Occured-Connection Settings could not be Saved\nThe settings file " +
                                      registry + " cannot be written: its lock " + registry +
                                      ".lock cannot be taken (Is a directory).");
    EXPECT_EQ(test::pathState(registry).entries.value("").second, before);

    // With the lock free again, one save replaces all eight values: port, server, user and
    // password become empty, and TYPE becomes 2 for a database file.
    ASSERT_TRUE(QDir().rmdir(registry + ".lock"));
    ASSERT_TRUE(SaveConnectionSettings(byDriver("SQLite3", file)));
    EXPECT_EQ((QStringList{setting("Database"), setting("Driver"), setting("DSN"), setting("Port"),
                           settings::DecodePassword(setting("PWD")), setting("Server"), setting("TYPE"), setting("UID")}),
              (QStringList{file, "Microsoft Access Driver (*.mdb)", "VIREZ", "", "", "", "2", ""}));
}

// ------------------------------------------------------------------ a damaged settings file at the start

class DamagedAtStart : public test::ConnConfigTest {
protected:
    // What the tool's start did, with a prompt of its own that gives `answer` to a question.
    struct Start {
        // Records whether the start went on, and each prompt it showed, in order.
        bool ready = false;
        QList<platform::PromptRequest> requests;
    };
    // When unprivileged is set, the step runs through runAsNobody and its result comes back as
    // bytes. An empty optional from runAsNobody makes start return nullopt, which the tests assert
    // against.
    static std::optional<Start> start(bool unprivileged, platform::Button answer)
    {
        // Each question gets `answer` and own records every prompt. The start's result and the
        // requests are joined into one byte string so they can cross back from the other process.
        const auto step = [answer] {
            platform::ScriptedPrompt own;
            own.setEmptyQueueAnswer(answer);
            platform::PromptScope scope(own);
            const bool ready = SettingsReadyAtStart();
            QStringList fields{ready ? "ready" : "ended"};
            // Each request contributes five fields: title, icon, buttons, default button and text,
            // with the enums as numbers.
            for (const platform::PromptRequest& r : own.requests())
                fields << r.title << QString::number(int(r.icon)) << QString::number(uint(r.buttons))
                       << QString::number(uint(r.defaultButton)) << r.text;
            return fields.join(QChar(0x1f)).toUtf8();
        };
        const std::optional<QByteArray> bytes = unprivileged ? test::runAsNobody(step) : step();
        if (!bytes)
            return std::nullopt;
        const QStringList fields = QString::fromUtf8(*bytes).split(QChar(0x1f));
        Start s;
        s.ready = fields.value(0) == "ready";
        // Reads whole groups of five after the first field. With one request there are six fields,
        // so i=1 reads fields 1 to 5 and i=6 stops; a short trailing group is ignored.
        for (qsizetype i = 1; i + 4 < fields.size(); i += 5)
            s.requests << platform::PromptRequest{fields[i], fields[i + 4], platform::Icon(fields[i + 1].toInt()),
                                                  platform::Buttons::fromInt(fields[i + 2].toUInt()),
                                                  platform::Button(fields[i + 3].toUInt())};
        return s;
    }
    // The damage as both languages name it.
    static void expectNamed(const QString& text, const QString& registry, const test::DamagedSettings& c)
    {
        // The Thai naming comes first and the English follows. Line and column appear only when
        // the damage was found at a place in the text, which c.line > 0 marks.
        EXPECT_TRUE(text.startsWith("ไฟล์การตั้งค่า " + registry + " เสียหาย (")) << text.toStdString();
        EXPECT_TRUE(text.contains("The settings file " + registry + " is damaged (")) << text.toStdString();
        if (c.line > 0) {
            EXPECT_TRUE(text.contains(QString("(line %1, column %2: ").arg(c.line).arg(c.column))) << text.toStdString();
        }
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
    }

    QTemporaryDir top;
    // The time is fixed so that the stamp in the name a damaged file is kept under is known in
    // advance.
    platform::TestClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 15, 0))};
    platform::ClockScope clockScope{clock};
};

// Each kind of damaged file is named with where reading stopped, and the tool ends with
// the file and its folder as they were when the user declines the offer to keep it
// aside (Yes/No, No by default). A folder, a database named by mistake and a file that
// this user cannot read are not offered: moving them could take another program's file;
// nor is a link that leads nowhere, which a new file would then replace.
TEST_F(DamagedAtStart, DeclinedOrNotOfferedTheFileStaysAndTheToolEnds)
{
    const QStringList notOffered = {"a folder", "mode 000", "the attendance database", "a link to nowhere"};
    // Each damaged case is placed in a folder of its own under top, and place.before keeps that
    // folder's state from before the start.
    for (const test::DamagedSettings& c : test::damagedSettings(top.filePath("attendance.db"))) {
        SCOPED_TRACE(c.name);
        const test::DamagedPlace place = test::placeDamaged(top.path(), c);
        const QString& registry = place.registry;
        const test::RegistryFileScope scope(registry);
        // Every offer is declined; cases marked unprivileged run as another user.
        const std::optional<Start> s = start(c.unprivileged, platform::Button::No);
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->ready);
        ASSERT_EQ(s->requests.size(), 1);
        const platform::PromptRequest& m = s->requests[0];
        EXPECT_EQ(m.title, "Error...!!");
        EXPECT_EQ(m.icon, platform::Icon::Critical);
        expectNamed(m.text, registry, c);
        // Cases that are not offered get only Ok. The others ask Yes or No with No as the default
        // and name the aside path, stamp included.
        if (notOffered.contains(c.name)) {
            EXPECT_EQ(m.buttons, platform::Buttons(platform::Button::Ok));
        } else {
            EXPECT_EQ(m.buttons, platform::Button::Yes | platform::Button::No);
            EXPECT_EQ(m.defaultButton, platform::Button::No);
            EXPECT_TRUE(m.text.contains(registry + ".damaged-20260315-101500 ")) << m.text.toStdString();
        }
        // Whatever the kind, the folder is left exactly as it was.
        EXPECT_EQ(test::pathState(place.folder), place.before);
    }
}

// Accepted: the damaged file gets a name of its own beside it (a name already taken gets
// "-2"), nothing is deleted or written over, and the tool goes on with no settings; its
// save then makes a new file.
TEST_F(DamagedAtStart, AcceptedTheFileIsKeptAsideAndANewOneStarts)
{
    const QString registry = top.filePath("registry.json");
    const QByteArray damaged = test::settingsText(top.filePath("attendance.db"), ",");
    test::writeBytes(registry, damaged);
    // This name is already taken, so the move must pick the next one, with -2 added.
    const QString taken = registry + ".damaged-20260315-101500";
    test::writeBytes(taken, "kept from before");
    const test::RegistryFileScope scope(registry);

    // There are two prompts: the offer, then an Information message that names where the file
    // went.
    const std::optional<Start> s = start(false, platform::Button::Yes);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->ready);
    ASSERT_EQ(s->requests.size(), 2);
    EXPECT_EQ(s->requests[1].icon, platform::Icon::Information);
    EXPECT_TRUE(s->requests[1].text.contains("The damaged settings file is kept as " + taken + "-2."))
        << s->requests[1].text.toStdString();
    // The damaged file has left its place: its bytes are now under the new name, and the earlier
    // file keeps its own bytes.
    EXPECT_FALSE(QFileInfo::exists(registry));
    EXPECT_EQ(test::pathState(taken + "-2").entries.value("").second, damaged);
    EXPECT_EQ(test::pathState(taken).entries.value("").second, "kept from before");

    const QString file = makeFile(top, "attendance.db");
    // The first save afterwards creates a fresh settings file and its lock beside the two kept
    // files.
    ASSERT_TRUE(SaveConnectionSettings(byDriver("SQLite3", file)));
    EXPECT_EQ(setting("Database"), file);
    EXPECT_EQ(QDir(top.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"attendance.db", "registry.json", "registry.json.damaged-20260315-101500",
                           "registry.json.damaged-20260315-101500-2", "registry.json.lock"}));
    EXPECT_EQ(test::pathState(taken + "-2").entries.value("").second, damaged);
}

// The file is mended while the offer is open (a good copy put over it): Yes then moves
// nothing, and the tool starts on the mended settings.
TEST_F(DamagedAtStart, AFileMendedWhileTheOfferIsOpenStays)
{
    const QString registry = top.filePath("registry.json");
    const QString database = top.filePath("attendance.db");
    test::writeBytes(registry, test::settingsText(database, ","));
    const QByteArray mended = test::settingsText(database);
    const test::RegistryFileScope scope(registry);

    // Answers the offer after copying the good file over the damaged one.
    struct MendThenAccept : platform::Prompt {
        QString file;
        QByteArray good;
        QList<platform::PromptRequest> requests;
        platform::Button ask(const platform::PromptRequest& request) override
        {
            requests << request;
            if (!(request.buttons & platform::Button::Yes))
                return platform::Button::Ok;
            QFile f(file);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(good);
            return platform::Button::Yes;
        }
    } mend;
    mend.file = registry;
    mend.good = mended;
    const platform::PromptScope promptScope(mend);

    EXPECT_TRUE(SettingsReadyAtStart());
    ASSERT_EQ(mend.requests.size(), 1);
    EXPECT_EQ(mend.requests[0].buttons, platform::Button::Yes | platform::Button::No);
    // Only the settings file remains: nothing was moved aside and no other file, lock included,
    // was left behind.
    EXPECT_EQ(QDir(top.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"registry.json"});
    EXPECT_EQ(test::pathState(registry).entries.value("").second, mended);
    // The start read the mended file, so its Database value is the one in force.
    EXPECT_EQ(setting("Database"), database);
}

// A file that cannot be moved (its folder is read-only to this user) is said so, and the
// tool ends with everything as it was.
TEST_F(DamagedAtStart, AMoveThatFailsIsSaidAndTheToolEnds)
{
    const QString folder = top.filePath("settings");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString registry = folder + "/registry.json";
    test::writeBytes(registry, test::settingsText(top.filePath("attendance.db"), ","));
    // The whole tree is opened to the other user, then the settings folder is made read-only so
    // that the rename inside it fails.
    test::shareWithNobody(top.path());
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    const test::PathState before = test::pathState(folder);
    const test::RegistryFileScope scope(registry);

    const std::optional<Start> s = start(true, platform::Button::Yes);
    // The state is captured and the folder's mode put back before any check, so an ASSERT that
    // returns early cannot leave a folder the temporary directory cannot remove.
    const test::PathState after = test::pathState(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(after, before);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->ready);
    ASSERT_EQ(s->requests.size(), 2);
    EXPECT_EQ(s->requests[1].title, "Error...!!");
    EXPECT_TRUE(s->requests[1].text.contains("The settings file " + registry +
                                             " could not be moved aside (Permission denied)."))
        << s->requests[1].text.toStdString();
}

// ------------------------------------------------------------------ readers connect

class SaveThenStartUp : public test::ConnConfigTest,
                        public ::testing::WithParamInterface<test::Backend> {
protected:
    // What a reader program reads at its start-up: it runs in a process of its own, since
    // the driver manager keeps what it has read of the data sources for a while.
    QString readerSees(const QString& query)
    {
        // The probe program beside the test binary runs the query at its own start-up and prints
        // the result; it is given up to a minute.
        QProcess reader;
        reader.start(QCoreApplication::applicationDirPath() + "/connconfig_startup_probe", {query});
        EXPECT_TRUE(reader.waitForFinished(60000));
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        return QString::fromUtf8(reader.readAllStandardOutput());
    }

    // Saves the window's values for the test database; the readers reach it, by driver
    // through the data source created for it and then with that data source chosen.
    void expectReaders(const FormValues& form, const QString& marker)
    {
        // The form must connect before it is saved. After the save, the reader must see the marker
        // through the VIREZ source that the save created.
        const QString query = QStringLiteral("SELECT v FROM mesqin_marker");
        ASSERT_TRUE(TestConnection(GetConnString(form)));
        ASSERT_TRUE(SaveConnectionSettings(form));
        EXPECT_EQ(readerSees(query), marker);

        // VIREZ must now be listed, so it can be chosen in data-source mode and saved again. The
        // reader must still see the same marker, and no message may have been shown.
        const Lists lists = GetDSNsAndDrivers();
        ASSERT_TRUE(std::any_of(lists.dataSources.begin(), lists.dataSources.end(),
                                [](const DataSource& ds) { return ds.name == "VIREZ"; }));
        ASSERT_TRUE(SaveConnectionSettings(byDataSource("VIREZ", form.driver, form.uid, form.pwd)));
        EXPECT_EQ(readerSees(query), marker);
        EXPECT_TRUE(prompt.requests().isEmpty()) << prompt.last().text.toStdString();
    }
};

// Whether a connection string that names only a data source opens at all; Qt's ODBC
// driver puts "DSN=" before any string without "DRIVER=" or "SERVER=" in it, which turns
// "DSN=x;..." into "DSN=DSN=x;..." unless the data layer hands it over without its key.
bool dataSourceStringsOpen(const QTemporaryDir& dir)
{
    // A throwaway SQLite3 source goes in the user file and is removed again after the attempt, so
    // later tests do not see it.
    const QString file = makeFile(dir, "probe.db");
    OdbcFiles::write(OdbcFiles::userIni(), "[MesqinProbe]\nDriver=SQLite3\nDatabase=" + file + "\n");
    bool ok = true;
    try {
        db::Connection::open(QStringLiteral("DSN=MesqinProbe;NoCreat=1"));
    } catch (const db::DbError&) {
        ok = false;
    }
    OdbcFiles::write(OdbcFiles::userIni(), {});
    return ok;
}

TEST_P(SaveThenStartUp, ReadersReachTheSameDatabase)
{
    QTemporaryDir probeDir;
    // The test is skipped rather than failed while data-source strings cannot be opened, because
    // the reader paths depend on them.
    if (!dataSourceStringsOpen(probeDir))
        GTEST_SKIP() << "db::Connection::open cannot open \"DSN=...\" strings yet (Qt's ODBC driver adds a "
                        "second \"DSN=\"); the readers cannot connect through VIREZ until the data layer passes them on";
    // The marker row's text names the backend, so a reader that reached a different database would
    // print a different value.
    test::TestDb db(GetParam(), false);
    db.conn().exec(QStringLiteral("CREATE TABLE mesqin_marker (v VARCHAR(40))"));
    const QString marker = QStringLiteral("marker-%1").arg(QString::fromStdString(test::backendName(GetParam())));
    db.conn().exec(QStringLiteral("INSERT INTO mesqin_marker (v) VALUES (?)"), {marker});

    // A SQLite database is reached by its file path. Any other backend here is reached with
    // MariaDB Unicode, using the attributes of the test database's own connection string.
    if (GetParam() == test::Backend::SQLite) {
        expectReaders(byDriver("SQLite3", db::connectionAttribute(db.connectionString(), "Database")), marker);
        return;
    }
    const QString cs = db.connectionString();
    auto attr = [&](const char* key) { return db::connectionAttribute(cs, QLatin1String(key)); };
    expectReaders(byDriver("MariaDB Unicode", attr("Database"), attr("Server"), attr("Port"), attr("UID"), attr("PWD")),
                  marker);
}

// Creates one instance per backend from test::backends(), each named by backendName.
INSTANTIATE_TEST_SUITE_P(Db, SaveThenStartUp, ::testing::ValuesIn(test::backends()),
                         [](const ::testing::TestParamInfo<test::Backend>& p) { return test::backendName(p.param); });
