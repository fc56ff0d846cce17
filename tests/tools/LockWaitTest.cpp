// A tool held up by another program's lock on the attendance database says once on
// standard error what it waits for, goes on waiting and then does its work; a tool that
// is not held up says nothing of the kind.

#include "tests/support/TestDb.h"
#include "tests/tools/ToolRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using att::test::Backend;
using att::test::runTool;

namespace {

class ToolLockWait : public att::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        const auto demo = runTool(ATT_ATTDB, {"demo", "--connect-file", testDb().connectFile()});
        ASSERT_EQ(demo.status, 0) << demo.err.toStdString();
        punches_ = testDb().dir() + "/punches.txt";
        QFile f(punches_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("E001;3;05/01/2563;08:01;IN\r\nE001;3;05/01/2563;17:02;OUT\r\n");
    }

    struct Tool {
        const char* program;
        QStringList args;
        const char* serverLock;  // the named lock the tool waits for on a server; none: SQLite only
        const char* waitsFor;    // as the notice says it on that backend
    };
    std::vector<Tool> tools()
    {
        const bool server = GetParam() == Backend::MariaDB;
        const QString cf = testDb().connectFile();
        const QStringList period = {"--from", "01/01/2020", "--to", "02/01/2020"};
        const char* file = "waiting for the attendance database, which another program is writing (up to 100 s)...";
        std::vector<Tool> out = {
            {ATT_ATTPROCESS, QStringList{"--connect-file", cf, "--mode", "multi"} + period, "att_run_",
             server ? "waiting for another processing run on the attendance database to end (up to 60 s)..." : file},
            {ATT_ATTIMPORT, {"--connect-file", cf, punches_}, "att_import_",
             server ? "waiting for another punch import into the attendance database to end (up to 600 s)..." : file},
        };
        if (!server)
            out.push_back({ATT_ATTREPORT, QStringList{"--connect-file", cf, "--type", "0"} + period, nullptr, file});
        return out;
    }

    // Takes, on a connection of this process, the lock that holds the tool up.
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

    QString punches_;
};
ATT_INSTANTIATE_DB_TEST(ToolLockWait);

TEST_P(ToolLockWait, HeldUpItSaysSoOnceAndThenSucceeds)
{
    for (const Tool& t : tools()) {
        SCOPED_TRACE(t.program);
        auto holder = testDb().openAnother();
        hold(*holder, t);
        QProcess p;
        p.setReadChannel(QProcess::StandardError);
        p.start(t.program, t.args);
        ASSERT_TRUE(p.waitForStarted(10000));
        // The lock stays held until the tool has said that it waits (a tool that never
        // says so fails after a bounded wait), and a while after that.
        QString err;
        QElapsedTimer waited;
        waited.start();
        while (!err.contains("waiting for") && p.state() == QProcess::Running && waited.elapsed() < 60000) {
            p.waitForReadyRead(200);
            err += QString::fromUtf8(p.readAllStandardError());
        }
        EXPECT_TRUE(err.contains("waiting for")) << "the tool did not say that it waits: " << err.toStdString();
        EXPECT_FALSE(p.waitForFinished(1500)) << "the tool did not wait for the lock";
        release(*holder, t);
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished(10000);
            ADD_FAILURE() << "the tool did not end after the lock was given back";
        }
        err += QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
        const QString notice = QFileInfo(t.program).fileName() + ": " + t.waitsFor + "\n";
        EXPECT_EQ(err.count(notice), 1) << err.toStdString();
        EXPECT_EQ(err.count("waiting for"), 1) << err.toStdString();
    }
}

TEST_P(ToolLockWait, NotHeldUpItSaysNothingOfWaiting)
{
    for (const Tool& t : tools()) {
        SCOPED_TRACE(t.program);
        const auto r = runTool(t.program, t.args);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("waiting")) << r.err.toStdString();
    }
}

}  // namespace
