// A tool held up by another program's lock on its database (the attendance database, or
// the work database of attlog and attexport) says once on standard error what it waits
// for and for how long at most. When the lock goes in time it does its work; when the lock
// outlasts that figure it gives up there, exit 1, with a message naming the same figure,
// and the database as it was. A tool that is not held up says nothing of the kind.

#include "export/ExportLayout.h"
#include "platform/OdbcSources.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/settings/RegEdit.h"
#include "terminaltool/LogConversion.h"
#include "terminaltool/ToolConnections.h"
#include "tests/support/SqliteFileHolder.h"
#include "tests/support/TestDb.h"
#include "tests/terminaltool/ToolFixture.h"
#include "tests/tools/ToolRun.h"
#include "tools/common/ToolStartup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>


using att::test::Backend;
using att::test::runTool;

namespace {

// Every row of every table, as text (one value a table, so that large tables read fast):
// what "the database as it was" compares.
QStringList contents(att::db::Connection& conn)
{
    QStringList out;
    for (const att::db::Row& t : conn.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const QString table = t.value(0).toString();
        QStringList values;
        for (const att::db::Row& c : conn.rows(QString("PRAGMA table_info(\"%1\")").arg(table)))
            values << QString("quote(\"%1\")").arg(c.value(1).toString());
        out << table + ": " +
                   conn.scalar(QString("SELECT group_concat(v, char(10)) FROM (SELECT %1 AS v FROM \"%2\" ORDER BY v)")
                                   .arg(values.join(" || '|' || "), table))
                       .toString();
    }
    return out;
}

class ToolLockWait : public att::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        const auto demo = runTool(ATT_ATTDB, {"demo", "--connect-file", testDb().connectFile()});
        ASSERT_EQ(demo.status, 0) << demo.err.toStdString();
        const QString dir = testDb().dir();
        punches_ = dir + "/punches.txt";
        QFile f(punches_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("E001;3;05/01/2563;08:01;IN\r\nE001;3;05/01/2563;17:02;OUT\r\n");
        f.close();
        // The terminal tool's work database with punches to export, a layout and a log.
        workdb_ = att::test::makeWorkDatabase(dir);
        att::terminaltool::openWorkDatabase(workdb_)->exec(
            "INSERT INTO tblExport VALUES ('123','1','0','2024/01/05','08:30:15','1'),"
            "('45','1','0','2024/01/05','07:00:00','0')");
        att::exports::ExportLayout l;
        l.fields = {{"UID", "12", 1, "0"}, {"Space", "1", 0, " "}, {"Date", "10", 0, " "}, {"Time", "5", 0, " "}};
        l.inCode = "1";
        l.outCode = "2";
        layout_ = dir + "/Payroll.ini";
        ASSERT_TRUE(att::exports::writeLayout(l, 0, 1, false, layout_));
        log_ = dir + "/QM44_log.bin";
        ASSERT_FALSE(att::terminaltool::writeLogFile(
            log_, att::test::hexBytes(att::test::kRecordA) + att::test::hexBytes(att::test::kRecordB)));
        out_ = dir + "/export.txt";
    }
    void TearDown() override
    {
        att::settings::RegWritePath(att::settings::kMesqinKey + "\\LockTimeout", "");
        DbTest::TearDown();
    }

    enum class Held { Attendance, Work };
    struct Tool {
        const char* program;
        QStringList args;
        Held held;
        const char* serverLock;  // the named lock the tool waits for on a server; none: SQLite only
        const char* waitsFor;    // the notice's text up to " (up to"
        QByteArray input;        // standard input
    };
    // `connectFile` for the tools on the attendance database.
    std::vector<Tool> tools(const QString& connectFile)
    {
        const bool server = GetParam() == Backend::MariaDB;
        const QString& cf = connectFile;
        const QStringList period = {"--from", "01/01/2020", "--to", "02/01/2020"};
        const char* file = "waiting for the attendance database, which another program is writing";
        const char* work = "waiting for the work database, which another program is writing";
        std::vector<Tool> out = {
            {ATT_ATTPROCESS, QStringList{"--connect-file", cf, "--mode", "multi"} + period, Held::Attendance,
             "att_run_", server ? "waiting for another processing run on the attendance database to end" : file, {}},
            {ATT_ATTIMPORT, {"--connect-file", cf, punches_}, Held::Attendance, "att_import_",
             server ? "waiting for another punch import into the attendance database to end" : file, {}},
        };
        if (server)
            return out;
        out.push_back({ATT_ATTREPORT, QStringList{"--connect-file", cf, "--type", "0"} + period, Held::Attendance,
                       nullptr, file, {}});
        out.push_back({ATT_ATTDB, {"passwd", "--connect-file", cf, "clerk", "0", "RW"}, Held::Attendance, nullptr,
                       file, "a new password\n"});
        out.push_back({ATT_ATTLOG, {"--workdb", workdb_, log_}, Held::Work, nullptr, work, {}});
        out.push_back({ATT_ATTEXPORT,
                       {"--workdb", workdb_, "--layout", layout_, "--from", "05/01/2024", "--to", "05/01/2024",
                        "--out", out_},
                       Held::Work, nullptr, work, {}});
        return out;
    }
    // The line the tool says when it waits, with the figure it keeps.
    static QString notice(const Tool& t, int seconds)
    {
        return QFileInfo(t.program).fileName() + ": " + t.waitsFor + QString(" (up to %1 s)...\n").arg(seconds);
    }

    // A connection of this process on the database that holds the tool up.
    std::unique_ptr<att::db::Connection> holderFor(const Tool& t)
    {
        if (t.held == Held::Work)
            return att::terminaltool::openWorkDatabase(workdb_);
        return testDb().openAnother();
    }
    // Takes the lock that holds the tool up.
    void hold(att::db::Connection& holder, const Tool& t)
    {
        if (GetParam() == Backend::SQLite)
            holder.exec("BEGIN EXCLUSIVE");
        else
            ASSERT_EQ(holder.scalar(QString("SELECT GET_LOCK(CONCAT('%1', MD5(COALESCE(DATABASE(), ''))), 0)")
                                        .arg(t.serverLock))
                          .toInt(),
                      1);
    }
    void release(att::db::Connection& holder, const Tool& t)
    {
        if (GetParam() == Backend::SQLite)
            holder.exec("COMMIT");
        else
            holder.scalar(QString("SELECT RELEASE_LOCK(CONCAT('%1', MD5(COALESCE(DATABASE(), ''))))").arg(t.serverLock));
    }

    static void start(QProcess& p, const Tool& t)
    {
        p.setReadChannel(QProcess::StandardError);
        p.start(t.program, t.args);
        ASSERT_TRUE(p.waitForStarted(10000));
        p.write(t.input);
        p.closeWriteChannel();
    }
    // What the tool writes on standard error until it says that it waits (a tool that never
    // says so is let go after a bounded wait) or ends.
    static QString untilItWaits(QProcess& p)
    {
        QString err;
        QElapsedTimer waited;
        waited.start();
        while (!err.contains("waiting for") && p.state() == QProcess::Running && waited.elapsed() < 60000) {
            p.waitForReadyRead(200);
            err += QString::fromUtf8(p.readAllStandardError());
        }
        return err;
    }
    static void endOf(QProcess& p, const char* what)
    {
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished(10000);
            ADD_FAILURE() << what;
        }
    }

    QString punches_, workdb_, layout_, log_, out_;
};
ATT_INSTANTIATE_DB_TEST(ToolLockWait);

TEST_P(ToolLockWait, HeldUpItSaysSoOnceAndThenSucceeds)
{
    for (const Tool& t : tools(testDb().connectFile())) {
        SCOPED_TRACE(t.program);
        auto holder = holderFor(t);
        hold(*holder, t);
        QProcess p;
        start(p, t);
        // The lock stays held until the tool has said that it waits, and a while after that.
        QString err = untilItWaits(p);
        EXPECT_TRUE(err.contains("waiting for")) << "the tool did not say that it waits: " << err.toStdString();
        EXPECT_FALSE(p.waitForFinished(1500)) << "the tool did not wait for the lock";
        release(*holder, t);
        endOf(p, "the tool did not end after the lock was given back");
        err += QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
        const int figure = GetParam() == Backend::MariaDB ? (t.serverLock == QByteArray("att_run_") ? 60 : 600) : 100;
        EXPECT_EQ(err.count(notice(t, figure)), 1) << err.toStdString();
        EXPECT_EQ(err.count("waiting for"), 1) << err.toStdString();
    }
}

// The figure comes from the connection string's Timeout (milliseconds) for the attendance
// database and from the LockTimeout setting (seconds) for the work database; with the
// lock held past it, the tool gives up there, names the figure, and changes nothing.
TEST_P(ToolLockWait, HeldPastTheLimitItGivesUpThereAndChangesNothing)
{
    if (GetParam() == Backend::MariaDB)
        GTEST_SKIP() << "the named locks' waits are the server's (covered above)";
    QFile cs(testDb().connectFile());
    ASSERT_TRUE(cs.open(QIODevice::ReadOnly));
    const QString shortWait = testDb().dir() + "/connect-short.txt";
    {
        QFile f(shortWait);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        f.write(cs.readLine().trimmed() + ";Timeout=3000\n");
    }
    att::settings::RegWritePath(att::settings::kMesqinKey + "\\LockTimeout", "3");
    // The attendance file named through a data source of the SQLite driver: the figure is
    // LockTimeout, as for a connection string without Timeout.
    const QString file = att::db::connectionAttribute(testDb().connectionString(), "Database");
    ASSERT_TRUE(att::platform::writeDataSource(att::platform::DsnScope::User, "held_attendance", "SQLite3",
                                               {{"Database", file}}));
    const QString byDataSource = testDb().dir() + "/connect-dsn.txt";
    {
        QFile f(byDataSource);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        f.write("DSN=held_attendance\n");
    }
    std::vector<Tool> all = tools(shortWait);
    for (const Tool& t : tools(byDataSource))
        if (t.held == Held::Attendance)
            all.push_back(t);
    for (const Tool& t : all) {
        SCOPED_TRACE(t.program);
        SCOPED_TRACE(t.args.join(' ').toStdString());
        auto holder = holderFor(t);
        const QStringList before = contents(*holder);
        ASSERT_FALSE(before.isEmpty());
        hold(*holder, t);
        QProcess p;
        start(p, t);
        // The lock is held until the tool has ended (bounded: a tool that waits on for ever
        // fails here).
        endOf(p, "the tool did not give up while the lock was held");
        release(*holder, t);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        EXPECT_EQ(err.count(notice(t, 3)), 1) << err.toStdString();
        const QString database = t.held == Held::Work ? "the work database" : "the attendance database";
        EXPECT_TRUE(err.contains("gave up after waiting 3 s for " + database + ", which another program is writing"))
            << err.toStdString();
        EXPECT_EQ(err.count("gave up after waiting"), 1) << err.toStdString();
        EXPECT_EQ(contents(*holder), before);
        EXPECT_FALSE(QFile::exists(out_));
    }
}

// Another program holds the SQLite file past the tool's wait (a process of its own, as a
// program on another PC of the office would): every tool gives up there and says so once,
// in English, in a line of its own "<tool>: ..." naming what it waited for and that
// nothing was written, after the one line that it waits; nothing else reaches standard
// error (neither a driver's nor Qt's wording of the same failure, nor a Thai line), the
// exit status is 1 and the database is as it was. The commands that make a new database
// file refuse the held one in one line likewise.
TEST_P(ToolLockWait, HeldByAnotherProgramEachToolSaysOnceInEnglishThatNothingWasWritten)
{
    if (GetParam() == Backend::MariaDB)
        GTEST_SKIP() << "a server has no file to hold (its named locks: above)";
    QFile cs(testDb().connectFile());
    ASSERT_TRUE(cs.open(QIODevice::ReadOnly));
    const QByteArray base = cs.readLine().trimmed();
    const auto connectFile = [&](const QString& name, const QByteArray& line) {
        const QString path = testDb().dir() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        f.write(line + "\n");
        return path;
    };
    const QString shortWait = connectFile("connect-short.txt", base + ";Timeout=3000");
    att::settings::RegWritePath(att::settings::kMesqinKey + "\\LockTimeout", "3");
    // A database without the demo company, for attdb demo.
    const QString empty = testDb().dir() + "/empty.db";
    const QString emptyCf = connectFile("connect-empty.txt", "Driver=SQLite3;Database=" + empty.toUtf8() + ";Timeout=3000");
    const auto init = runTool(ATT_ATTDB, {"init", "--connect-file", emptyCf});
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    const QString attendance = att::db::connectionAttribute(testDb().connectionString(), "Database");

    const char* gaveUp = "gave up after waiting 3 s for the attendance database, which another program is writing";
    const char* gaveUpWork = "gave up after waiting 3 s for the work database, which another program is writing";
    struct Case {
        Tool tool;
        QString held;      // the file another program holds
        QString says;      // in the tool's line
        bool waits;        // it says first that it waits
    };
    std::vector<Case> cases;
    for (const Tool& t : tools(shortWait))
        cases.push_back({t, t.held == Held::Work ? workdb_ : attendance,
                         t.held == Held::Work ? gaveUpWork : gaveUp, true});
    const Tool demo{ATT_ATTDB, {"demo", "--connect-file", emptyCf}, Held::Attendance, nullptr,
                    "waiting for the attendance database, which another program is writing", {}};
    cases.push_back({demo, empty, gaveUp, true});
    const Tool localdb{ATT_ATTDB, {"localdb", attendance}, Held::Attendance, nullptr, "", {}};
    cases.push_back({localdb, attendance, "exists already; it is left as it is", false});
    const Tool workdb{ATT_ATTDB, {"workdb", workdb_}, Held::Work, nullptr, "", {}};
    cases.push_back({workdb, workdb_, "exists already; it is left as it is", false});
    // A file made empty beforehand, for attdb init: SQLite refuses its first write at once
    // (waiting could never end there), or after the wait.
    const QString blank = testDb().dir() + "/blank.db";
    {
        QFile f(blank);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    const QString blankCf = connectFile("connect-blank.txt", "Driver=SQLite3;Database=" + blank.toUtf8() + ";Timeout=3000");
    const Tool initBlank{ATT_ATTDB, {"init", "--connect-file", blankCf}, Held::Attendance, nullptr, "", {}};
    cases.push_back({initBlank, blank, "", false});

    for (const Case& c : cases) {
        const QString program = QFileInfo(c.tool.program).fileName();
        SCOPED_TRACE((program + " " + c.tool.args.first()).toStdString());
        const auto readBack = [&] {
            auto conn = att::db::Connection::open("Driver=SQLite3;Database=" + c.held);
            return contents(*conn);
        };
        const QStringList before = readBack();
        ASSERT_EQ(before.isEmpty(), c.held == blank);
        att::test::SqliteFileHolder holder(c.held);
        ASSERT_EQ(holder.failure(), "");
        QProcess p;
        start(p, c.tool);
        endOf(p, "the tool did not give up while the file was held");
        holder.letGo();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        QStringList lines = err.split('\n');
        EXPECT_EQ(lines.takeLast(), "") << "the last line is not ended";
        if (c.waits) {
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_EQ(lines.takeFirst() + "\n", notice(c.tool, 3));
        } else if (!lines.isEmpty() && lines.first().contains(" (up to 3 s)...")) {
            lines.removeFirst();  // a wait it may take first
        }
        EXPECT_EQ(lines.size(), 1) << err.toStdString();
        const QString line = lines.isEmpty() ? QString() : lines.last();
        EXPECT_TRUE(line.startsWith(program + ": ")) << err.toStdString();
        EXPECT_TRUE(line.contains(c.says)) << err.toStdString();
        if (c.waits || c.says.isEmpty()) {
            EXPECT_TRUE(line.contains("not saved") || line.contains("nothing was")) << err.toStdString();
        }
        EXPECT_FALSE(err.contains(QRegularExpression("[\\x{0E00}-\\x{0E7F}]"))) << err.toStdString();
        EXPECT_EQ(readBack(), before);
        EXPECT_FALSE(QFile::exists(out_));
    }
    EXPECT_EQ(QFileInfo(blank).size(), 0);

    // Storing the connection settings writes nothing into the database: the held file is
    // no hindrance, and nothing is said but that they are stored.
    att::test::SqliteFileHolder holder(attendance);
    ASSERT_EQ(holder.failure(), "");
    const auto configure = runTool(ATT_ATTDB, {"configure", "--connect", "Driver=SQLite3;Database=" + attendance});
    holder.letGo();
    EXPECT_EQ(configure.status, 0) << configure.err.toStdString();
    EXPECT_EQ(configure.err, "");
    EXPECT_EQ(configure.out, "The connection settings are stored.\n");
}

// On a server, the wait of a processing run or an import for another's named lock that an
// administrator ends there (KILL QUERY: the server does not give the lock) ends the tool
// with one English line after the line that it waits: the lock not given, nothing written;
// exit status 1, the database as it was.
TEST_P(ToolLockWait, ALockTheServerDoesNotGiveIsToldInOneEnglishLine)
{
    if (GetParam() != Backend::MariaDB)
        GTEST_SKIP() << "an SQLite file has no named locks";
    const struct {
        const char* program;
        const char* says;
    } said[] = {
        {ATT_ATTPROCESS, "attprocess: the server did not give the processing run its lock on the attendance "
                         "database (the wait for it was ended there); nothing was processed or written"},
        {ATT_ATTIMPORT, "attimport: another punch import into the attendance database did not end within 600 s, "
                        "or the server ended the wait for its lock; nothing was imported"},
    };
    const auto counts = [&] {
        auto conn = testDb().openAnother();
        return QStringList{conn->scalar("SELECT COUNT(*) FROM tblTransaction").toString(),
                           conn->scalar("SELECT COUNT(*) FROM wDravole").toString()};
    };
    for (const Tool& t : tools(testDb().connectFile())) {
        const auto expected = std::find_if(std::begin(said), std::end(said),
                                           [&](const auto& s) { return QByteArray(s.program) == t.program; });
        ASSERT_NE(expected, std::end(said)) << t.program;
        SCOPED_TRACE(t.program);
        const QStringList before = counts();
        auto holder = holderFor(t);
        hold(*holder, t);
        QProcess p;
        start(p, t);
        QString err = untilItWaits(p);
        // The tool's wait ended on the server (only a wait on this test's database).
        auto admin = testDb().openAnother();
        QVariant waiting;
        for (int i = 0; i < 6000 && p.state() == QProcess::Running; ++i) {
            waiting = admin->scalar(QString("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                                            "AND STATE = 'User lock' AND INFO LIKE '%%%1%%' AND ID <> ?")
                                        .arg(t.serverLock),
                                    {admin->scalar("SELECT CONNECTION_ID()")});
            if (waiting.isValid() && !waiting.isNull())
                break;
            p.waitForFinished(10);
        }
        ASSERT_TRUE(waiting.isValid() && !waiting.isNull()) << "the tool was never seen waiting";
        admin->exec("KILL QUERY ?", {waiting});
        endOf(p, "the tool did not end after its wait was ended");
        release(*holder, t);
        err += QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        EXPECT_EQ(err.toStdString(),
                  (notice(t, t.serverLock == QByteArray("att_run_") ? 60 : 600) + expected->says + "\n").toStdString());
        EXPECT_EQ(counts(), before);
    }
}

// A wait too large to count stops every tool it concerns before it does anything: exit 1,
// the setting named with the largest value taken, no negative wait shown, the database
// as it was. The largest value itself is taken. On an SQLite file the wait is the
// connection string's Timeout, else LockTimeout; on a server LoginTimeout and QueryTimeout.
TEST_P(ToolLockWait, AWaitTooLargeToCountIsRefusedByName)
{
    const bool server = GetParam() == Backend::MariaDB;
    QFile cs(testDb().connectFile());
    ASSERT_TRUE(cs.open(QIODevice::ReadOnly));
    const QByteArray base = cs.readLine().trimmed();
    const QString withTimeout = testDb().dir() + "/connect-timeout.txt";
    const auto connectWithTimeout = [&](const char* ms) {
        QFile f(withTimeout);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        f.write(base + ";Timeout=" + ms + "\n");
    };
    const struct Case {
        const char* setting;  // the registry value; nullptr: the connection string's Timeout
        const char* value;
        bool onServer;        // a case of the server (else of SQLite files)
        bool attendanceOnly;  // the work database's tools are not concerned
        const char* says;     // nullptr: taken
    } cases[] = {
        {"LockTimeout", "3000000", false, false, "The setting LockTimeout (3000000 s,"},
        {"LockTimeout", "99999999999999999999", false, false, "The setting LockTimeout (99999999999999999999 s,"},
        {nullptr, "2147483647", false, true, "The connection string's Timeout (2147483647 ms)"},
        {"QueryTimeout", "3000000", true, true, "The setting QueryTimeout (3000000 s,"},
        {"LoginTimeout", "2147483648", true, true, "The setting LoginTimeout (2147483648 s,"},
        {"LockTimeout", "1000000", false, false, nullptr},
        {nullptr, "1000000000", false, true, nullptr},
        {"QueryTimeout", "1000000", true, true, nullptr},
    };
    // Both databases as they are, read before the setting is made (this process's own
    // connections would refuse it too); on a server its punches and day records.
    const auto state = [&] {
        QStringList out = contents(*att::terminaltool::openWorkDatabase(workdb_));
        auto conn = testDb().openAnother();
        if (server)
            out << conn->scalar("SELECT COUNT(*) FROM tblTransaction").toString()
                << conn->scalar("SELECT COUNT(*) FROM wDravole").toString()
                << conn->scalar("SELECT COUNT(*) FROM Admin").toString();
        else
            out << contents(*conn);
        return out;
    };
    for (const Case& c : cases) {
        if (c.onServer != server)
            continue;
        SCOPED_TRACE(std::string(c.setting ? c.setting : "Timeout") + " = " + c.value);
        const QStringList before = state();
        const QString path = att::settings::kMesqinKey + "\\" + (c.setting ? c.setting : "LockTimeout");
        if (c.setting)
            att::settings::RegWritePath(path, c.value);
        else
            connectWithTimeout(c.value);
        for (const Tool& t : tools(c.setting ? testDb().connectFile() : withTimeout)) {
            if (c.attendanceOnly && t.held == Held::Work)
                continue;
            SCOPED_TRACE(t.program);
            QProcess p;
            start(p, t);
            endOf(p, "the tool did not end");
            const QString err = QString::fromUtf8(p.readAllStandardError());
            EXPECT_FALSE(err.contains(QRegularExpression("-[0-9]+ s"))) << err.toStdString();
            if (!c.says) {
                EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
                continue;
            }
            EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
            EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
            EXPECT_TRUE(err.contains(c.setting ? "the longest wait taken, 1000000 s."
                                               : "the longest wait taken, 1000000000 ms (1000000 s)."))
                << err.toStdString();
            EXPECT_FALSE(QFile::exists(out_));
        }
        att::settings::RegDeletePath(path);
        if (c.says)
            EXPECT_EQ(state(), before);
    }
}

TEST_P(ToolLockWait, NotHeldUpItSaysNothingOfWaiting)
{
    for (const Tool& t : tools(testDb().connectFile())) {
        SCOPED_TRACE(t.program);
        QProcess p;
        start(p, t);
        endOf(p, "the tool did not end");
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
        EXPECT_FALSE(err.contains("waiting")) << err.toStdString();
    }
}

// Another connection on the database that takes its write lock in a thread of its own and
// gives it back after `holdFor`, or at once when the object goes.
class LockHolder {
public:
    LockHolder(const QString& connectionString, std::chrono::milliseconds holdFor)
    {
        thread_ = std::thread([this, connectionString, holdFor] {
            try {
                auto c = att::db::Connection::open(connectionString);
                c->exec("BEGIN EXCLUSIVE");
                std::unique_lock lock(mutex_);
                held_ = true;
                changed_.notify_all();
                changed_.wait_for(lock, holdFor, [this] { return done_; });
                lock.unlock();
                c->exec("COMMIT");
            } catch (const att::db::DbError& e) {
                std::lock_guard lock(mutex_);
                failure_ = e.text();
                changed_.notify_all();
            }
        });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_ || !failure_.isEmpty(); });
    }
    ~LockHolder()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    QString failure()
    {
        std::lock_guard lock(mutex_);
        return failure_;
    }

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false, done_ = false;
    QString failure_;
};

// While a tool works (its announceLockWaits object lives), its waits for other programs'
// locks together last at most the figure it names, however often the lock goes and comes
// back between its statements: here another connection takes the lock before each of six
// statements and gives it back after two seconds, and the figure is three seconds. Each
// statement given the whole figure would wait two seconds and succeed every time (about
// twelve seconds in all); with one figure for all, the second statement gives up when the
// three seconds are used, and every later one at once.
TEST(ToolLockWaitLimit, OneLimitForAllTheWaitsOfATool)
{
    att::test::TestDb db(Backend::SQLite);
    db.conn().exec("CREATE TABLE lockprobe (n INTEGER)");
    const auto watch = att::tools::announceLockWaits("test");
    const QString connectionString = db.connectionString() + ";Timeout=3000";
    auto ours = att::db::Connection::open(connectionString);
    constexpr int kLimitMs = 3000, kRounds = 6;
    qint64 waitedMs = 0;
    QStringList outcomes;
    for (int round = 0; round < kRounds; ++round) {
        LockHolder holder(db.connectionString(), std::chrono::milliseconds(2000));
        ASSERT_TRUE(holder.failure().isEmpty()) << holder.failure().toStdString();
        QElapsedTimer timer;
        timer.start();
        try {
            ours->exec("INSERT INTO lockprobe (n) VALUES (?)", {round});
            outcomes << "written";
        } catch (const att::db::DbError& e) {
            EXPECT_TRUE(e.text().startsWith("gave up after waiting 3 s for ")) << e.text().toStdString();
            outcomes << "gave up";
        }
        waitedMs += timer.elapsed();
    }
    const QString seen = outcomes.join(", ");
    // Generous for a slow machine; a limit per statement waits about 2 s * kRounds.
    EXPECT_LT(waitedMs, kLimitMs + 4000) << seen.toStdString();
    // The first statement gets the lock in time, and so may the second; from the first
    // that gives up on, every one does.
    const qsizetype firstGaveUp = outcomes.indexOf("gave up");
    ASSERT_GE(firstGaveUp, 0) << "no statement gave up: " << seen.toStdString();
    EXPECT_TRUE(firstGaveUp == 1 || firstGaveUp == 2) << seen.toStdString();
    EXPECT_EQ(outcomes.mid(firstGaveUp).count("gave up"), kRounds - firstGaveUp) << seen.toStdString();
    EXPECT_EQ(db.conn().scalar("SELECT COUNT(*) FROM lockprobe").toInt(), int(firstGaveUp));
}

}  // namespace
