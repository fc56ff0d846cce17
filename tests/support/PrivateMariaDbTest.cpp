// The private server of tests: its temporary tables in a folder of its own, a first port
// that another program holds given up for another one, and a server that ends at once
// seen ended, with its reason, without waiting for an answer.

#include "tests/support/PrivateMariaDb.h"
#include "tests/support/SilentServer.h"
#include "tests/support/ThrowawayServers.h"

#include "shared/db/Database.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using att::test::PrivateMariaDb;
using att::test::PrivateMariaDbOptions;
using ::testing::HasSubstr;

class PrivateMariaDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = PrivateMariaDb::skipReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
};

TEST_F(PrivateMariaDbTest, KeepsItsTemporaryTablesInItsOwnFolder)
{
    PrivateMariaDb server;
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    auto conn = att::db::Connection::open(server.connectionString());
    const QString tmpdir = conn->scalar(QStringLiteral("SELECT @@tmpdir")).toString();
    EXPECT_TRUE(att::test::insideFolder(tmpdir, server.folder()))
        << tmpdir.toStdString() << " is not inside " << server.folder().toStdString();
}

TEST_F(PrivateMariaDbTest, GivesUpATakenFirstPortForAnother)
{
    const att::test::SilentServer taken;
    ASSERT_TRUE(taken.listening());
    PrivateMariaDb server(PrivateMariaDbOptions{.firstPort = taken.port()});
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();

    const QList<int> tried = server.portsTried();
    ASSERT_GE(tried.size(), 2);
    EXPECT_EQ(tried.first(), taken.port());
    EXPECT_EQ(tried.last(), server.port());
    EXPECT_NE(server.port(), taken.port());
    auto conn = att::db::Connection::open(server.connectionString());
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT @@port")).toInt(), server.port());
}

// The exit code is known only to a start that saw its server end; one that kept asking
// would say the server did not answer.
TEST_F(PrivateMariaDbTest, TellsWhyAServerThatEndedAtOnceDidNotStart)
{
    QTemporaryDir bin;
    const QString standIn =
        att::test::writeProgram(bin.path(), QStringLiteral("mariadbd"),
                                att::test::endingServer("stand-in: the data folder is damaged", 7));
    ASSERT_FALSE(standIn.isEmpty());

    PrivateMariaDb server(PrivateMariaDbOptions{.serverProgram = standIn});
    const std::string error = server.error().toStdString();
    EXPECT_THAT(error, HasSubstr("mariadbd ended with exit code 7 before it answered"));
    EXPECT_THAT(error, HasSubstr("stand-in: the data folder is damaged"));
    EXPECT_FALSE(server.running());
    EXPECT_EQ(server.portsTried().size(), 1) << "an end that is not a taken port is no reason to try another";
}

}  // namespace
