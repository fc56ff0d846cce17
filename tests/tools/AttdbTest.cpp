// attdb end to end: where its connection string comes from, and the SQLite file that
// init creates.

#include "shared/db/Database.h"
#include "tests/support/HostileTargets.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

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
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

unsigned modeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 0777;
}

// The database file holds personal data and login hashes: only its owner reads it. A path
// in braces (as the connection strings are written) names the file itself; a path the
// driver cannot be given leaves nothing behind.
TEST(AttdbInit, CreatesAPrivateFileAtThePathTheStringNames)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString file;
        QString connect;
        QFileDevice::Permissions existing = {};  // an empty file made beforehand with these rights
    } cases[] = {
        {"plain", dir.filePath("plain.db"), "Driver=SQLite3;Database=" + dir.filePath("plain.db")},
        {"in braces", dir.filePath("braced.db"), "Driver={SQLite3};Database={" + dir.filePath("braced.db") + "}"},
        {"as the string code writes it", dir.filePath("My Files (2).db"),
         att::db::buildConnectionString({{"Driver", "SQLite3"}, {"Database", dir.filePath("My Files (2).db")}})},
        {"an empty file readable by all", dir.filePath("touched.db"), "Driver=SQLite3;Database=" + dir.filePath("touched.db"),
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther},
        {"an empty file writable by all", dir.filePath("open.db"), "Driver=SQLite3;Database=" + dir.filePath("open.db"),
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
             QFileDevice::ReadOther | QFileDevice::WriteOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.existing) {
            QFile f(c.file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            ASSERT_TRUE(QFile::setPermissions(c.file, c.existing));
            ASSERT_NE(modeOf(c.file), 0600u);
        }
        const ToolRun r = attdb({"init", "--connect", c.connect});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(modeOf(c.file), 0600u);
        auto conn = att::db::Connection::open(c.connect);
        EXPECT_TRUE(conn->tableExists("tblTransaction"));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 5) << "no stray file beside them";

    const ToolRun r = attdb({"init", "--connect", "Driver=SQLite3;Database={" + dir.filePath("a;b.db") + "}"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(";")) << r.err.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 5) << "a failed init leaves no file";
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

}  // namespace

// Today's punch file of the demo never replaces anything: an existing file, a target that
// cannot take a file and the database itself are refused before the demo is made (exit 1
// naming the file, the target as it was); on a full disk the run fails and leaves no file.
class AttdbDemo : public att::test::DbTest {};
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
    if (GetParam() == att::test::Backend::SQLite)
        targets << testDb().dir() + "/attendance.db";
    const QString employees = "SELECT COUNT(*) FROM Employee";
    for (const QString& target : targets) {
        const mode_t kind = att::test::fileKind(target);
        const auto before = att::test::fileBytes(target);
        const ToolRun r = attdb({"demo", "--connect-file", testDb().connectFile(), "--today-file", target});
        EXPECT_EQ(r.status, 1) << target.toStdString();
        EXPECT_TRUE(r.err.contains(target)) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("Today's")) << r.out.toStdString();
        EXPECT_EQ(att::test::fileKind(target), kind) << target.toStdString();
        if (target != testDb().dir() + "/attendance.db") {
            EXPECT_EQ(att::test::fileBytes(target), before) << target.toStdString();
        }
        EXPECT_EQ(conn().scalar(employees).toInt(), 0) << target.toStdString();
    }
    EXPECT_TRUE(attdb({"demo", "--connect-file", testDb().connectFile(), "--today-file", existing}).err.contains("exists"));

    const att::test::FullDiskRun full =
        att::test::runOnFullDisk(dir.path(), ATT_ATTDB,
                                 {"demo", "--connect-file", testDb().connectFile(), "--today-file", "@FULL@/today.txt"},
                                 {}, {});
    if (!full.mounted)
        GTEST_SKIP() << "no private mount namespace here: " << full.err.toStdString();
    EXPECT_EQ(full.status, 1) << full.err.toStdString();
    EXPECT_TRUE(full.err.contains("today.txt")) << full.err.toStdString();
    EXPECT_EQ(full.files, QStringList{"filler"});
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
