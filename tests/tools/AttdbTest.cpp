// attdb end to end: where its connection string comes from, and the SQLite file that
// init creates.

#include "shared/db/Database.h"
#include "shared/security/PasswordHash.h"
#include "shared/settings/ConnectionSettings.h"
#include "tests/support/HostileTargets.h"
#include "tests/support/PathState.h"
#include "tests/support/SettingsFiles.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <vector>

namespace {

struct ToolRun {
    int status;
    QString out, err;
};

ToolRun attdb(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(ATT_ATTDB, args);
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

unsigned modeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 0777;
}

// The database file holds personal data and login hashes: only its owner reads it. A path
// in braces (as the connection strings are written) names the file itself, and so does a
// path in a Thai folder, with a Thai name, or with characters that mean something to the
// driver (";", braces) or in a URI ('%', '#', '?'): init makes the database there and
// passwd sets a login in it, and nothing else is made anywhere.
TEST(AttdbInit, CreatesAPrivateFileAtThePathTheStringNames)
{
    QTemporaryDir dir;
    const auto raw = [](const QString& file) { return "Driver=SQLite3;Database=" + file; };
    const QString thaiFolder = dir.filePath("เอกสาร/attendance.db");
    const QString thaiName = dir.filePath("เวลา.db");
    const QString uriSigns = dir.filePath("my files/100% #1 why?.db");
    const QString semicolon = dir.filePath("a;b {c}.db");
    struct Case {
        const char* name;
        QString file;
        QString connect;
        QFileDevice::Permissions existing = {};  // an empty file made beforehand with these rights
    } cases[] = {
        {"plain", dir.filePath("plain.db"), raw(dir.filePath("plain.db"))},
        {"in braces", dir.filePath("braced.db"), "Driver={SQLite3};Database={" + dir.filePath("braced.db") + "}"},
        {"as the string code writes it", dir.filePath("My Files (2).db"),
         att::db::buildConnectionString({{"Driver", "SQLite3"}, {"Database", dir.filePath("My Files (2).db")}})},
        {"an empty file readable by all", dir.filePath("touched.db"), raw(dir.filePath("touched.db")),
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther},
        {"an empty file writable by all", dir.filePath("open.db"), raw(dir.filePath("open.db")),
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
             QFileDevice::ReadOther | QFileDevice::WriteOther},
        {"in a Thai folder", thaiFolder, raw(thaiFolder)},
        {"with a Thai name", thaiName, raw(thaiName)},
        {"with blanks, '%', '#' and '?'", uriSigns, raw(uriSigns)},
        {"with ';' and braces, in braces", semicolon,
         att::db::buildConnectionString({{"Driver", "SQLite3"}, {"Database", semicolon}})},
    };
    QStringList made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.file).path()));
        if (c.existing) {
            QFile f(c.file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            ASSERT_TRUE(QFile::setPermissions(c.file, c.existing));
            ASSERT_NE(modeOf(c.file), 0600u);
        }
        ToolRun r = attdb({"init", "--connect", c.connect});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(modeOf(c.file), 0600u);
        r = attdb({"passwd", "--connect", c.connect, "clerk", "2", "RW"}, "secret\n");
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        auto conn = att::db::Connection::open(c.connect);
        EXPECT_TRUE(conn->tableExists("tblTransaction"));
        EXPECT_EQ(conn->scalar("SELECT data_status FROM Admin WHERE userid = ?", {"clerk"}).toString(), "RW");
        made << QDir(dir.path()).relativeFilePath(c.file);
    }
    // A path the driver cannot be handed whole (its URI is longer than the driver keeps)
    // fails and leaves no file.
    const ToolRun r = attdb({"init", "--connect", raw(dir.filePath(QString(60, QChar(0x0E01)) + ".db"))});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("too long")) << r.err.toStdString();

    EXPECT_EQ(att::test::pathsBelow(dir.path()), att::test::withFolders(made))
        << "no stray file beside them; a failed init leaves none";
}

class AttdbConnection : public att::test::DbTest {};
ATT_INSTANTIATE_DB_TEST(AttdbConnection);

// A password stays off the command line: the string comes from a private file, or from
// the stored settings.
TEST_P(AttdbConnection, FromAPrivateFileOrTheStoredSettings)
{
    const QString cf = testDb().connectFile();
    ToolRun r = attdb({"passwd", "--connect-file", cf, "clerk", "2", "RW"}, "secret\n");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(conn().scalar("SELECT data_status FROM Admin WHERE userid = ?", {"clerk"}).toString(), "RW");

    QFile::setPermissions(cf, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    r = attdb({"passwd", "--connect-file", cf, "clerk", "2", "R"}, "secret\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("chmod 600")) << r.err.toStdString();
    QFile::setPermissions(cf, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    r = attdb({"passwd", "--connect", "Driver=SQLite3;Database=/x.db;PWD=Sup3rSecret", "clerk", "2", "R"}, "s\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(r.err.contains("Sup3rSecret"));

    r = attdb({"configure"});
    EXPECT_EQ(r.status, 2) << "configure needs a string to store";
    r = attdb({"configure", "--connect-file", cf});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    r = attdb({"passwd", "clerk", "2", "R"}, "secret\n");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(conn().scalar("SELECT data_status FROM Admin WHERE userid = ?", {"clerk"}).toString(), "R");
}

// attdb passwd sets the password of the user named as stored: on a server's Admin table
// that takes "admin" for "Admin" (made before the suite), "admin" is created or set and
// Admin's password and right stay as they were.
TEST_P(AttdbConnection, PasswdSetsOnlyTheUserNamedAsStored)
{
    const QString cf = testDb().connectFile();
    // user -> password hash and right, as stored
    auto admins = [&] {
        std::map<QString, std::pair<QString, QString>> out;
        for (const QStringList& r : conn().readText("SELECT userid, pwd, data_status FROM Admin"))
            out[r[0]] = {r[1], r[2]};
        return out;
    };
    for (const char* collation : {"utf8mb4_general_ci", "tis620_thai_ci"}) {
        SCOPED_TRACE(collation);
        att::test::recollate(conn(), "Admin", collation);
        conn().exec("DELETE FROM Admin");
        ToolRun r = attdb({"passwd", "--connect-file", cf, "Admin", "2", "RW"}, "one\n");
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const auto before = admins();
        ASSERT_EQ(before.size(), 1u);

        r = attdb({"passwd", "--connect-file", cf, "admin", "2", "R"}, "two\n");
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith("Created user \"admin\"")) << r.out.toStdString();
        auto after = admins();
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after["Admin"], before.at("Admin"));
        EXPECT_TRUE(att::security::verifyPassword(after["admin"].first, "two"));
        EXPECT_EQ(after["admin"].second, "R");

        r = attdb({"passwd", "--connect-file", cf, "admin", "2", "RW"}, "three\n");
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith("Updated user \"admin\"")) << r.out.toStdString();
        after = admins();
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after["Admin"], before.at("Admin"));
        EXPECT_TRUE(att::security::verifyPassword(after["admin"].first, "three"));
        EXPECT_EQ(after["admin"].second, "RW");
    }
}

// attdb configure stores only what the connection settings hold: a string with any other
// key (or a data source beside a driver) is refused with exit status 1, naming what cannot
// be stored, and the earlier settings stay byte for byte. The keys it stores are taken in
// any case, and so are a key without a value and the NoCreat=1 that the stored string of
// an SQLite file carries anyway.
TEST_P(AttdbConnection, ConfigureRefusesAKeyTheSettingsCannotHold)
{
    QTemporaryDir dir;
    const QString registry = dir.filePath("registry.json");
    const att::test::RegistryFileScope scope(registry);
    ASSERT_TRUE(att::settings::storeConnectionParts({"(None)", "", "", "earlier.db", "SQLite3", "", ""}, "2"));
    const QString base = testDb().connectionString();
    const bool sqlite = GetParam() == att::test::Backend::SQLite;
    int n = 0;
    // Runs configure on the string, given from a private file (it may hold a password).
    const auto configure = [&](const QString& cs) {
        const QString file = dir.filePath(QString("connect%1.txt").arg(++n));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(cs.toUtf8() + '\n');
        f.close();
        return attdb({"configure", "--connect-file", file});
    };
    const struct Refused {
        QString cs;
        const char* says;
    } refused[] = {
        {base + ";Timeout=7000", "The connection string's key \"Timeout\" cannot be stored: the connection settings "
                                 "hold only DSN, Driver, Server, Port, Database, UID and PWD. Nothing was stored."},
        {base + ";timeout=7000;Option=3;CHARSET=utf8mb4", "keys \"timeout\", \"Option\" and \"CHARSET\" cannot"},
        {base + ";User=clerk", "key \"User\" cannot"},
        {base + ";Password=x", "key \"Password\" cannot"},
        {base + (sqlite ? ";NoCreat=0" : ";NoCreat=1"), "key \"NoCreat\" cannot"},
        {base + ";DSN=QIVZN", "names both a driver and a data source (DSN \"QIVZN\")"},
    };
    const QByteArray before = att::test::pathState(registry).entries.value("").second;
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.cs.toStdString());
        const ToolRun r = configure(c.cs);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_EQ(att::test::pathState(registry).entries.value("").second, before);
        // With --unless-elsewhere too: refused before the stored settings are looked at.
        const ToolRun unless = attdb({"configure", "--connect-file", dir.filePath(QString("connect%1.txt").arg(n)),
                                      "--unless-elsewhere"});
        EXPECT_EQ(unless.status, 1) << unless.out.toStdString();
        EXPECT_EQ(att::test::pathState(registry).entries.value("").second, before);
    }
    // The stored names in another case.
    QString lowerKeys = base;
    for (const char* key : {"Driver=", "Database=", "Server=", "Port=", "UID=", "PWD="})
        lowerKeys.replace(key, QString(key).toLower());
    QStringList taken = {base, base + ";Timeout=", lowerKeys};
    if (sqlite)
        taken << base + ";NoCreat=1" << base + ";DSN=(None)";
    for (const QString& cs : taken) {
        SCOPED_TRACE(cs.toStdString());
        att::settings::storeConnectionParts({"(None)", "", "", "earlier.db", "SQLite3", "", ""}, "2");
        const ToolRun r = configure(cs);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, "The connection settings are stored.\n");
        EXPECT_EQ(att::settings::readConnectionParts().database, att::db::connectionAttribute(base, "Database"));
        EXPECT_EQ(att::db::Connection::open(att::settings::GetConnectionString())->scalar("SELECT COUNT(*) FROM Admin").toInt(),
                  conn().scalar("SELECT COUNT(*) FROM Admin").toInt());
    }
}

}  // namespace

// Today's punch file of the demo never replaces anything: an existing file, a target that
// cannot take a file and the database itself are refused before the demo is made (exit 1
// naming the file, the target as it was, nothing stored), and a second try with a target
// that can be written makes the demo and its file.
class AttdbDemo : public att::test::DbTest {
protected:
    // What the demo fills, table by table.
    std::vector<int> demoRows()
    {
        std::vector<int> out;
        for (const char* table : {"Employee", "nPosition", "wSetTimeEmp", "HolidayType", "BetweenTime", "tblTransaction"})
            out.push_back(conn().scalar(QString("SELECT COUNT(*) FROM ") + table).toInt());
        return out;
    }
    ToolRun demo(const QString& todayFile)
    {
        return attdb({"demo", "--connect-file", testDb().connectFile(), "--today-file", todayFile});
    }
    // A good target after a failed try: the demo and its punch file.
    void secondTrySucceeds(const QString& todayFile)
    {
        const ToolRun r = demo(todayFile);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("Today's")) << r.out.toStdString();
        EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM Employee").toInt(), 60);
        const auto bytes = att::test::fileBytes(todayFile);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_TRUE(bytes->endsWith("\r\n"));
    }
};
ATT_INSTANTIATE_DB_TEST(AttdbDemo);

TEST_P(AttdbDemo, TodayFileNeverReplacesAnything)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("today.txt");
    att::test::putFile(existing, "earlier");
    QStringList targets = {existing, dir.filePath("fifo"), dir.filePath("folder"), dir.filePath("missing/today.txt")};
    ASSERT_TRUE(att::test::makeFifo(targets[1]));
    ASSERT_TRUE(QDir().mkdir(targets[2]));
    if (att::test::makeFullDevice(dir.filePath("full")))
        targets << dir.filePath("full");
    const QString database = testDb().dir() + "/attendance.db";
    if (GetParam() == att::test::Backend::SQLite)
        targets << database;
    const std::vector<int> rowsBefore = demoRows();
    for (const QString& target : targets) {
        const mode_t kind = att::test::fileKind(target);
        // The database this process has open is read by SQLite only: closing another
        // descriptor of it would drop this connection's locks.
        const auto before = target == database ? std::nullopt : att::test::fileBytes(target);
        const ToolRun r = demo(target);
        EXPECT_EQ(r.status, 1) << target.toStdString();
        EXPECT_TRUE(r.err.contains(target)) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("Today's")) << r.out.toStdString();
        EXPECT_EQ(att::test::fileKind(target), kind) << target.toStdString();
        if (target != database) {
            EXPECT_EQ(att::test::fileBytes(target), before) << target.toStdString();
        }
        EXPECT_EQ(demoRows(), rowsBefore) << target.toStdString();
    }
    EXPECT_TRUE(demo(existing).err.contains("exists"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing"))) << "no folder is made for the file";

    secondTrySucceeds(dir.filePath("today-new.txt"));
}

// A punch file that fails while it is written (a full disk) stores nothing either: exit 1
// naming the file, no file left, the database as it was, and a second try can succeed.
TEST_P(AttdbDemo, NothingIsStoredWhenThePunchFileCannotBeWritten)
{
    QTemporaryDir dir;
    const std::vector<int> rowsBefore = demoRows();
    const att::test::FullDiskRun full =
        att::test::runOnFullDisk(dir.path(), ATT_ATTDB,
                                 {"demo", "--connect-file", testDb().connectFile(), "--today-file", "@FULL@/today.txt"},
                                 {}, {});
    if (!full.mounted)
        GTEST_SKIP() << "no private mount namespace here: " << full.err.toStdString();
    EXPECT_EQ(full.status, 1) << full.err.toStdString();
    EXPECT_TRUE(full.err.contains("today.txt")) << full.err.toStdString();
    EXPECT_FALSE(full.out.contains("demo company is ready")) << full.out.toStdString();
    EXPECT_EQ(full.files, QStringList{"filler"});
    EXPECT_EQ(demoRows(), rowsBefore);

    secondTrySucceeds(dir.filePath("today.txt"));
}

// Two demos started at once make one company: one succeeds with its punch file, the other
// stores nothing and leaves no file, whichever of them comes first.
TEST_P(AttdbDemo, TwoAtOnceMakeOneCompany)
{
    QTemporaryDir dir;
    const QStringList files = {dir.filePath("one.txt"), dir.filePath("two.txt")};
    QProcess runs[2];
    for (int i = 0; i < 2; ++i)
        runs[i].start(ATT_ATTDB, {"demo", "--connect-file", testDb().connectFile(), "--today-file", files[i]});
    int made = 0;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(runs[i].waitForFinished(240000));
        const QString err = QString::fromUtf8(runs[i].readAllStandardError());
        if (runs[i].exitCode() == 0) {
            ++made;
            EXPECT_TRUE(QFileInfo::exists(files[i]));
        } else {
            EXPECT_EQ(runs[i].exitCode(), 1) << err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(files[i])) << err.toStdString();
            if (GetParam() == att::test::Backend::SQLite) {
                EXPECT_TRUE(err.contains("already holds employees")) << err.toStdString();
            }
        }
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM Employee").toInt(), 60);
}

// A folder that localdb or workdb made for its file is removed again when the command
// fails; a folder that was there stays, whatever it holds.
TEST(AttdbLocalFiles, AFailedCommandRemovesOnlyTheFoldersItMade)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("existing");
    ASSERT_TRUE(QDir().mkpath(existing + "/empty"));
    att::test::putFile(existing + "/keep", "kept");
    struct Case {
        const char* command;
        QString file;
        int status;
        QString gone;   // a folder that is not there afterwards
        QString stays;  // a folder that is there afterwards
    } cases[] = {
        {"workdb", dir.filePath("newdir/"), 1, dir.filePath("newdir"), dir.path()},
        {"localdb", dir.filePath("new1/new2/"), 1, dir.filePath("new1"), dir.path()},
        {"workdb", existing + "/new1/new2/", 1, existing + "/new1", existing},
        {"localdb", existing + "/empty/", 1, {}, existing + "/empty"},
        {"workdb", existing + "/", 1, {}, existing},
        {"localdb", existing + "/keep", 1, {}, existing},
        {"workdb", dir.filePath("made/dataexport.db"), 0, {}, dir.filePath("made")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((QString(c.command) + ' ' + c.file).toStdString());
        const ToolRun r = attdb({c.command, c.file});
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        if (c.status != 0) {
            EXPECT_TRUE(r.err.startsWith("attdb: ")) << r.err.toStdString();
        }
        if (!c.gone.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.gone));
        }
        EXPECT_TRUE(QFileInfo(c.stays).isDir());
    }
    EXPECT_EQ(att::test::fileBytes(existing + "/keep"), QByteArray("kept"));
    EXPECT_EQ(QDir(existing).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"empty", "keep"}));
    EXPECT_TRUE(QDir(existing + "/empty").isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"existing", "made"}));
}

// What a tool prints reaches its standard output, or the tool fails: a device that takes
// nothing (made in the test's folder) as standard output ends with exit 1 and a message.
TEST(AttdbOutput, AFailedPrintIsAFailure)
{
    QTemporaryDir dir;
    const QString device = dir.filePath("full");
    if (!att::test::makeFullDevice(device))
        GTEST_SKIP() << "this user may not make device nodes";
    QProcess p;
    p.setStandardOutputFile(device);
    p.start(ATT_ATTDB, {"workdb", dir.filePath("dataexport.db")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("standard output"));
}
