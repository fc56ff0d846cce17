// scripts/mariadb.sh, the throwaway server of test runs: a server's temporary tables in
// its own folder, stop ending the server and removing the folder, a taken first port given
// up for another one, and a failed start that exits non-zero, says why and leaves nothing.
// Every folder the script makes lies in the test's temporary folder (TMPDIR); every server
// a test started is stopped through the script, also when the test fails.

#include "tests/support/PrivateMariaDb.h"
#include "tests/support/SilentServer.h"
#include "tests/support/SourceDir.h"
#include "tests/support/ThrowawayServers.h"

#include "shared/db/Database.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

constexpr int kScriptWaitMs = 240000;  // a start, its install step and its answer waits

struct Outcome {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome runScript(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), QStringList{att::test::sourceDir() + QStringLiteral("/scripts/mariadb.sh")} + args);
    Outcome o;
    o.finished = p.waitForFinished(kScriptWaitMs);
    if (!o.finished) {
        p.terminate();  // the script's own trap stops its server and removes its folder
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(60000);
        }
    }
    o.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    o.err = QString::fromLocal8Bit(p.readAllStandardError());
    return o;
}

// The processes whose command line holds `text` as one of its arguments, by id, each told
// as "pid P, parent Q, state S: command line" (read from /proc only).
QMap<qint64, QString> processesWithArgument(const QString& text)
{
    const QByteArray wanted = text.toLocal8Bit();
    QMap<qint64, QString> found;
    const QStringList ids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& id : ids) {
        bool number = false;
        const qint64 pid = id.toLongLong(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(id));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = cmdline.readAll();
        if (!line.split('\0').contains(wanted))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        QFile statFile(QStringLiteral("/proc/%1/stat").arg(id));
        const QByteArray stat = statFile.open(QIODevice::ReadOnly) ? statFile.readAll() : QByteArray();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        found.insert(pid, QStringLiteral("pid %1, parent %2, state %3: %4")
                              .arg(id, QString::fromLatin1(fields.value(1)), QString::fromLatin1(fields.value(0)),
                                   QString::fromLocal8Bit(QByteArray(line).replace('\0', ' ')).trimmed()));
    }
    return found;
}

// Whether `pid` is the only process that names `text`, with those processes told otherwise.
::testing::AssertionResult onlyProcessNaming(qint64 pid, const QString& text)
{
    const QMap<qint64, QString> naming = processesWithArgument(text);
    if (naming.keys() == QList<qint64>{pid})
        return ::testing::AssertionSuccess();
    if (naming.isEmpty())
        return ::testing::AssertionFailure() << "no process names " << text.toStdString();
    return ::testing::AssertionFailure() << "not process " << pid << " alone names " << text.toStdString() << ":\n  "
                                         << naming.values().join(QStringLiteral("\n  ")).toStdString();
}

class MariaDbScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = att::test::PrivateMariaDb::skipReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(tmp_.isValid());
        ASSERT_TRUE(QDir(tmp_.path()).mkdir(QStringLiteral("servers")));
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("TMPDIR"), servers());
    }

    // Stops every server a start left in the test's folders, whatever the test found (also
    // one whose start was cut short before it printed its folder).
    void TearDown() override
    {
        if (!tmp_.isValid())
            return;
        QStringList left;
        for (QDirIterator it(servers(), {QStringLiteral("att-mariadb.*")}, QDir::Dirs, QDirIterator::Subdirectories);
             it.hasNext();)
            left.append(it.next());
        for (const QString& folder : std::as_const(left))
            runScript({QStringLiteral("stop"), folder}, env_);
    }

    QString servers() const { return tmp_.filePath(QStringLiteral("servers")); }

    Outcome start(const QProcessEnvironment& env) { return runScript({QStringLiteral("start")}, env); }
    Outcome start() { return start(env_); }

    // The connection string of the env file a start wrote into `folder`.
    static QString connectionString(const QString& folder)
    {
        QFile env(QDir(folder).filePath(QStringLiteral("env")));
        if (!env.open(QIODevice::ReadOnly))
            return {};
        const QString line = QString::fromUtf8(env.readAll()).trimmed();
        const QString key = QStringLiteral("ATT_TEST_MARIADB=");
        return line.startsWith(key) ? QStringLiteral("Driver={MariaDB Unicode};") + line.mid(key.size()) : QString();
    }

    static int portOf(const QString& cs)
    {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(";Port=(\\d+);")).match(cs);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }

    QTemporaryDir tmp_;
    QProcessEnvironment env_;
};

TEST_F(MariaDbScriptTest, StartsAServerWithItsOwnTemporaryFolderThatStopRemoves)
{
    const Outcome started = start();
    ASSERT_TRUE(started.finished);
    ASSERT_EQ(started.exitCode, 0) << started.err.toStdString();
    const QString folder = started.out.trimmed();
    ASSERT_TRUE(att::test::insideFolder(folder, servers())) << folder.toStdString();
    {
        const QString cs = connectionString(folder);
        ASSERT_FALSE(cs.isEmpty());
        auto conn = att::db::Connection::open(cs);
        EXPECT_EQ(conn->scalar(QStringLiteral("SELECT @@port")).toInt(), portOf(cs));
        const QString tmpdir = conn->scalar(QStringLiteral("SELECT @@tmpdir")).toString();
        EXPECT_TRUE(att::test::insideFolder(tmpdir, folder)) << tmpdir.toStdString();
    }
    ASSERT_EQ(att::test::processesNaming(folder), 1) << "its server runs";

    const Outcome stopped = runScript({QStringLiteral("stop"), folder}, env_);
    ASSERT_TRUE(stopped.finished);
    EXPECT_EQ(stopped.exitCode, 0) << stopped.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(att::test::processesNaming(folder), 0) << "its server still runs";
}

TEST_F(MariaDbScriptTest, GivesUpATakenFirstPortForAnother)
{
    const att::test::SilentServer taken;
    ASSERT_TRUE(taken.listening());
    env_.insert(QStringLiteral("ATT_MARIADB_FIRST_PORT"), QString::number(taken.port()));

    const Outcome started = start();
    ASSERT_TRUE(started.finished);
    ASSERT_EQ(started.exitCode, 0) << started.err.toStdString();
    EXPECT_THAT(started.err.toStdString(), HasSubstr(QStringLiteral("Port %1 is taken").arg(taken.port()).toStdString()));
    const QString cs = connectionString(started.out.trimmed());
    ASSERT_NE(portOf(cs), 0);
    EXPECT_NE(portOf(cs), taken.port());
    auto conn = att::db::Connection::open(cs);
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT @@port")).toInt(), portOf(cs));
}

// stop acts only on the folders start makes: on any other folder (one named otherwise, or
// a link named as start names its folders that leads to one) it exits 2 saying so, and
// neither ends the process its server.pid names nor removes anything, although that
// process runs on the folder's data as a server of the script's would.
TEST_F(MariaDbScriptTest, StopRefusesAFolderThatStartDidNotMake)
{
    const QString mine = QDir(servers()).filePath(QStringLiteral("data-of-mine"));
    ASSERT_TRUE(QDir().mkpath(mine + QStringLiteral("/data")));
    const QString kept = QDir(mine).filePath(QStringLiteral("data/kept.txt"));
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me\n");
    }
    const QString dataArgument = QStringLiteral("--datadir=") + QFileInfo(mine).canonicalFilePath() + QStringLiteral("/data");
    // The process that stands for a server names the folder as a server of the script would.
    // It is a shell that waits on its standard input, which ends with the test, and starts
    // nothing: a program found on PATH may be a wrapper (a version manager's shim) whose
    // shells carry the same command line while it looks for the real program.
    QProcess server;
    server.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("read line"), QStringLiteral("server"), dataArgument});
    ASSERT_TRUE(server.waitForStarted(30000));
    const qint64 serverPid = server.processId();
    {
        QFile pid(QDir(mine).filePath(QStringLiteral("server.pid")));
        ASSERT_TRUE(pid.open(QIODevice::WriteOnly));
        pid.write(QByteArray::number(serverPid) + "\n");
    }
    ASSERT_TRUE(onlyProcessNaming(serverPid, dataArgument));
    const QString link = QDir(servers()).filePath(QStringLiteral("att-mariadb.Ab12Cd"));
    ASSERT_TRUE(QFile::link(mine, link));

    for (const QString& folder : {mine, link}) {
        SCOPED_TRACE(folder.toStdString());
        const Outcome o = runScript({QStringLiteral("stop"), folder}, env_);
        ASSERT_TRUE(o.finished);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_THAT(o.err.toStdString(),
                    HasSubstr((folder + QStringLiteral(" is not a folder that scripts/mariadb.sh start made.")).toStdString()));
        EXPECT_TRUE(onlyProcessNaming(serverPid, dataArgument)) << "the process that server.pid names was ended";
        EXPECT_TRUE(QFileInfo::exists(kept));
        EXPECT_TRUE(QFileInfo::exists(QDir(mine).filePath(QStringLiteral("server.pid"))));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    server.kill();
    server.waitForFinished(30000);
}

// A failing step played by a stand-in program found first on PATH. A mariadbd that ended is
// told with its exit status, which only a start that saw it end knows (one that kept asking
// would say it did not answer).
TEST_F(MariaDbScriptTest, AFailedStartSaysWhyAndLeavesNothing)
{
    struct Case {
        const char* program;
        QByteArray script;
        const char* reason;
        const char* output;
    };
    const Case cases[] = {
        {"mariadb-install-db", "echo 'stand-in: no room for the data folder'\nexit 1\n", "mariadb-install-db failed",
         "stand-in: no room for the data folder"},
        {"mariadbd", att::test::endingServer("stand-in: the data folder is damaged", 7),
         "mariadbd ended with status 7 before it answered", "stand-in: the data folder is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        QTemporaryDir bin;
        ASSERT_FALSE(att::test::writeProgram(bin.path(), QString::fromLatin1(c.program), c.script).isEmpty());
        const QString folders = QDir(servers()).filePath(QString::fromLatin1(c.program));
        ASSERT_TRUE(QDir().mkdir(folders));
        QProcessEnvironment env = env_;
        env.insert(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + env_.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("TMPDIR"), folders);

        const Outcome o = start(env);
        ASSERT_TRUE(o.finished);
        EXPECT_NE(o.exitCode, 0);
        EXPECT_TRUE(o.out.trimmed().isEmpty()) << o.out.toStdString();
        EXPECT_THAT(o.err.toStdString(), HasSubstr(c.reason));
        EXPECT_THAT(o.err.toStdString(), HasSubstr(c.output));
        const QStringList left = QDir(folders).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << "left behind: " << left.join(QStringLiteral(", ")).toStdString();
    }
}

}  // namespace
