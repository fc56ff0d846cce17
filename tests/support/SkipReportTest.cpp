// Database cases that need a MariaDB server show as skipped when none is given.

#include "tests/support/TestDb.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// Probe fixture whose one case runs once for each backend that backends() yields, named
// Db/ServerCaseProbe.Opens/<backend>.
class ServerCaseProbe : public att::test::DbTest {};
ATT_INSTANTIATE_DB_TEST(ServerCaseProbe);

TEST_P(ServerCaseProbe, Opens)
{
    EXPECT_TRUE(conn().tableExists("tblTransaction"));
}

TEST(ServerCases, ShowAsSkippedWithoutAServer)
{
    QProcess self;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("ATT_TEST_MARIADB");
    self.setProcessEnvironment(env);
    // Runs this same test program again with ATT_TEST_MARIADB removed and only the probe cases
    // selected, so the child registers no MariaDB instance and its registerSkippedServerCases adds
    // the skipped twin instead.
    self.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=*ServerCaseProbe*"});
    ASSERT_TRUE(self.waitForFinished(60000));
    const QString out = QString::fromUtf8(self.readAllStandardOutput());
    EXPECT_EQ(self.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[       OK ] Db/ServerCaseProbe.Opens/SQLite")) << out.toStdString();
    // The twin's suite is "MariaDB/" put before the instantiated suite "Db/ServerCaseProbe", and
    // its name swaps the "/SQLite" ending for "/MariaDB".
    EXPECT_TRUE(out.contains("[  SKIPPED ] MariaDB/Db/ServerCaseProbe.Opens/MariaDB")) << out.toStdString();
    EXPECT_TRUE(out.contains("ATT_TEST_MARIADB")) << "the skip says what is missing";

    // With a server given, the MariaDB case runs instead.
    if (!qEnvironmentVariableIsEmpty("ATT_TEST_MARIADB")) {
        // This child inherits the parent's environment, ATT_TEST_MARIADB included, so the real
        // MariaDB instance exists and no twin is registered.
        QProcess withServer;
        withServer.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=*ServerCaseProbe*"});
        ASSERT_TRUE(withServer.waitForFinished(60000));
        const QString both = QString::fromUtf8(withServer.readAllStandardOutput());
        EXPECT_TRUE(both.contains("[       OK ] Db/ServerCaseProbe.Opens/MariaDB")) << both.toStdString();
        EXPECT_FALSE(both.contains("SKIPPED")) << both.toStdString();
    }
}

}  // namespace
