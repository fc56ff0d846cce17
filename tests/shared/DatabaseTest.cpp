#include "shared/db/Database.h"
#include "shared/db/ServerWaits.h"
#include "shared/db/TextStatement.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/settings/RegEdit.h"
#include "tests/support/SilentServer.h"
#include "tests/support/TestDb.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <unistd.h>

using att::db::Connection;
using att::db::DbError;

TEST(ConnectionString, QuotesValuesThatCouldAddAttributes)
{
    struct Case {
        QString value, quoted;
    } cases[] = {
        {"plain", "plain"},
        {"pa;ss", "{pa;ss}"},
        {"x}y", "{x}}y}"},
        {"{abc}", "{{abc}}}"},
        {"a=b", "{a=b}"},
        {" lead", "{ lead}"},
        {"ไทย", "ไทย"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(att::db::quoteOdbcValue(c.value), c.quoted) << c.value.toStdString();
}

TEST(ConnectionString, BuildsAndReadsBackEveryValue)
{
    const QString pwd = "p;w}d=1;Driver={evil}";
    const QString cs = att::db::buildConnectionString(
        {{"Driver", "MariaDB Unicode"}, {"Server", "127.0.0.1"}, {"Port", ""}, {"PWD", pwd}});
    EXPECT_FALSE(cs.contains("Port="));  // empty values are left out
    EXPECT_EQ(att::db::connectionAttribute(cs, "pwd"), pwd);
    EXPECT_EQ(att::db::connectionAttribute(cs, "DRIVER"), "MariaDB Unicode");
    EXPECT_EQ(att::db::connectionAttribute(cs, "Server"), "127.0.0.1");
}

TEST(OpenDatabase, MissingSqliteFileIsAnErrorAndIsNotCreated)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("absent.db");
    try {
        Connection::open("Driver=SQLite3;Database=" + file + ";");
        FAIL() << "opened a missing file";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("does not exist")) << e.text().toStdString();
    }
    EXPECT_FALSE(QFile::exists(file));
}

// A wait setting is whole seconds; one longer than the longest wait taken is refused,
// naming the setting and that figure, however many digits it has (in milliseconds it
// would overflow and end every wait at once or show a negative figure). Text that is no
// number, and a number that is not positive, leave the default.
TEST(WaitSettings, AWaitTooLargeToCountIsRefusedByName)
{
    using Read = int (*)();
    const struct Setting {
        const char* name;
        Read read;
        int fallback;
    } settingsRead[] = {{"LockTimeout", att::db::lockWaitSeconds, att::db::kDefaultLockWait},
                        {"LoginTimeout", att::db::serverLoginWaitSeconds, att::db::kDefaultLoginWait},
                        {"QueryTimeout", att::db::serverAnswerWaitSeconds, att::db::kDefaultAnswerWait}};
    const struct Case {
        const char* value;
        int seconds;  // 0: refused; -1: the default
    } cases[] = {{"1000000", 1000000}, {" 1000000 ", 1000000}, {"7", 7},       {"1000001", 0},
                 {"3000000", 0},       {"2147483648", 0},      {"99999999999999999999", 0},
                 {"+3000000", 0},      {"", -1},               {"abc", -1}, {"0", -1},
                 {"-5", -1},           {"-99999999999999999999", -1}};
    ASSERT_EQ(att::db::kLongestWaitSeconds, 1000000);
    for (const Setting& s : settingsRead) {
        const QString path = att::settings::kMesqinKey + "\\" + s.name;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s.name) + " = " + c.value);
            att::settings::RegWritePath(path, c.value);
            if (c.seconds != 0) {
                EXPECT_EQ(s.read(), c.seconds < 0 ? s.fallback : c.seconds);
                continue;
            }
            try {
                const int got = s.read();
                ADD_FAILURE() << "taken as " << got;
            } catch (const DbError& e) {
                EXPECT_TRUE(e.text().contains(QString("The setting %1 (%2 s,").arg(s.name, QString(c.value).trimmed())))
                    << e.text().toStdString();
                EXPECT_TRUE(e.text().contains("longest wait taken, 1000000 s")) << e.text().toStdString();
            }
        }
        att::settings::RegDeletePath(path);
    }
}

// An SQLite file opens with a LockTimeout or a Timeout of the string up to the longest
// wait; a larger one is refused before anything is opened, naming it. A server's waits
// are no SQLite file's concern: a LoginTimeout too large stops no SQLite open.
TEST(WaitSettings, AnSqliteOpenRefusesAWaitTooLargeToCount)
{
    att::test::TestDb db(att::test::Backend::SQLite);
    const QString lock = att::settings::kMesqinKey + "\\LockTimeout";
    const QString login = att::settings::kMesqinKey + "\\LoginTimeout";
    const struct Case {
        const char* lockTimeout;
        const char* loginTimeout;
        const char* timeout;  // in the string; nullptr: none
        const char* refusal;  // nullptr: opens
    } cases[] = {
        {"1000000", "", nullptr, nullptr},
        {"3000000", "", nullptr, "The setting LockTimeout (3000000 s,"},
        {"", "", "1000000000", nullptr},
        {"", "", "1000000001", "The connection string's Timeout (1000000001 ms) is longer than the longest wait "
                               "taken, 1000000000 ms (1000000 s)."},
        {"", "", "2147483647", "The connection string's Timeout (2147483647 ms) is longer than the longest wait "
                               "taken, 1000000000 ms (1000000 s)."},
        {"", "", "99999999999999999999", "The connection string's Timeout (99999999999999999999 ms)"},
        {"3000000", "", "5000", nullptr},  // the string's own wait stands in for the setting
        {"", "3000000", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lockTimeout) + " / " + c.loginTimeout + " / " + (c.timeout ? c.timeout : "-"));
        att::settings::RegWritePath(lock, c.lockTimeout);
        att::settings::RegWritePath(login, c.loginTimeout);
        const QString cs = db.connectionString() + (c.timeout ? QString(";Timeout=") + c.timeout : QString());
        try {
            auto conn = Connection::open(cs);
            EXPECT_EQ(c.refusal, nullptr) << "opened";
            EXPECT_EQ(conn->scalar("SELECT 1").toInt(), 1);
        } catch (const DbError& e) {
            ASSERT_NE(c.refusal, nullptr) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.refusal)) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains(QRegularExpression("-[0-9]"))) << e.text().toStdString();
        }
    }
    att::settings::RegDeletePath(lock);
    att::settings::RegDeletePath(login);
}

TEST(OpenDatabase, ByDataSourceName)
{
    att::test::TestDb file(att::test::Backend::SQLite, false);
    file.conn().exec("CREATE TABLE marker (x VARCHAR(10))");
    file.conn().exec("INSERT INTO marker (x) VALUES (?)", {"here"});
    const QString dbFile = att::db::connectionAttribute(file.connectionString(), "Database");
    QTemporaryDir dir;
    QFile ini(dir.filePath("odbc.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QString("[AttTest DSN]\nDriver=SQLite3\nDatabase=%1\nNoCreat=1\n").arg(dbFile).toUtf8());
    ini.close();
    const QByteArray userIni = qgetenv("ODBCINI");
    qputenv("ODBCINI", ini.fileName().toLocal8Bit());
    for (const QString cs : {"DSN=AttTest DSN", "DSN={AttTest DSN};UID=;PWD=", "UID=u;DSN=AttTest DSN"}) {
        auto conn = Connection::open(cs);
        EXPECT_EQ(conn->scalar("SELECT x FROM marker").toString(), "here") << cs.toStdString();
    }
    qputenv("ODBCINI", userIni);  // the process's own file again, never the account's
}

TEST(OpenDatabase, FailureTextNamesNoPassword)
{
    const QString secret = "Sup3rSecret;x";
    const QString cs = att::db::buildConnectionString(
        {{"Driver", "MariaDB Unicode"}, {"Server", "127.0.0.1"}, {"Port", "1"},
         {"UID", "nobody"}, {"PWD", secret}});
    try {
        Connection::open(cs);
        FAIL() << "connected to port 1";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.text().contains("Sup3rSecret")) << e.text().toStdString();
        EXPECT_FALSE(e.text().isEmpty());
    }
}

class DataAccessTest : public ::testing::TestWithParam<att::test::Backend> {
protected:
    void SetUp() override
    {
        db = std::make_unique<att::test::TestDb>(GetParam(), false);
        const QString blob = GetParam() == att::test::Backend::SQLite ? "BLOB" : "LONGBLOB";
        db->conn().exec("CREATE TABLE t (a VARCHAR(50), b VARCHAR(50), n INTEGER, bin " + blob + ")");
    }
    Connection& conn() { return db->conn(); }
    std::unique_ptr<att::test::TestDb> db;
};

TEST_P(DataAccessTest, BoundValuesRoundTrip)
{
    const QString thai = "วันจันทร์'; DROP TABLE t; --";
    QByteArray bytes(70000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    EXPECT_EQ(conn().exec("INSERT INTO t (a, b, n, bin) VALUES (?, ?, ?, ?)", {thai, "x", 5, bytes}), 1);
    const auto rows = conn().rows("SELECT a, b, n, bin FROM t WHERE a = ?", {thai});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), thai);
    EXPECT_EQ(rows[0][2].toInt(), 5);
    EXPECT_EQ(rows[0][3].toByteArray(), bytes);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM t").toInt(), 1);
    // Stored exactly: no terminator or padding comes with a bound text.
    EXPECT_EQ(conn().scalar("SELECT LENGTH(b) FROM t").toInt(), 1);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM t WHERE b = 'x'").toInt(), 1);
}

TEST_P(DataAccessTest, TransactionRollsBackWhenNotCommitted)
{
    {
        att::db::Transaction tx(conn());
        conn().exec("INSERT INTO t (a) VALUES (?)", {"gone"});
    }
    {
        att::db::Transaction tx(conn());
        conn().exec("INSERT INTO t (a) VALUES (?)", {"kept"});
        tx.commit();
    }
    const auto rows = conn().rows("SELECT a FROM t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), "kept");
}

TEST_P(DataAccessTest, BulkTextReadMatchesRowReads)
{
    auto ins = conn().prepare("INSERT INTO t (a, b) VALUES (?, ?)");
    att::db::Transaction tx(conn());
    for (int i = 0; i < 1500; ++i)
        ins.run({QString("E%1").arg(i, 4, 10, QChar('0')), i % 3 ? QString("ขาดงาน") : QString()});
    tx.commit();
    const auto fast = conn().readText("SELECT a, b FROM t WHERE a >= ? ORDER BY a", {"E0100"});
    const auto slow = conn().rows("SELECT a, b FROM t WHERE a >= ? ORDER BY a", {"E0100"});
    ASSERT_EQ(fast.size(), slow.size());
    ASSERT_EQ(fast.size(), 1400u);
    for (size_t i = 0; i < fast.size(); ++i) {
        EXPECT_EQ(fast[i][0], slow[i][0].toString());
        EXPECT_EQ(fast[i][1], slow[i][1].toString());
    }
}

TEST_P(DataAccessTest, CatalogueAndErrors)
{
    EXPECT_TRUE(conn().tableExists("t"));
    EXPECT_FALSE(conn().tableExists("nosuch"));
    // A table of another database on the same server is not ours.
    att::test::TestDb other(GetParam(), false);
    other.conn().exec("CREATE TABLE onlythere (x INTEGER)");
    EXPECT_TRUE(other.conn().tableExists("onlythere"));
    EXPECT_FALSE(conn().tableExists("onlythere"));
    EXPECT_EQ(conn().columns("t"), (QStringList{"a", "b", "n", "bin"}));
    EXPECT_TRUE(conn().columnExists("t", "N"));
    EXPECT_FALSE(conn().columnExists("t", "z"));
    try {
        conn().exec("SELECT * FROM nosuch WHERE a = ?", {"x"});
        FAIL();
    } catch (const DbError& e) {
        EXPECT_FALSE(e.text().isEmpty());
        EXPECT_FALSE(e.nativeCode().isEmpty()) << e.text().toStdString();
    }
}

TEST_P(DataAccessTest, AFailedBulkWriteKeepsTheDatabasesReason)
{
    conn().exec("CREATE TABLE k (code VARCHAR(10) PRIMARY KEY, v VARCHAR(10))");
    att::db::TextStatement ins(conn(), "INSERT INTO k (code, v) VALUES (?, ?)");
    // The third row repeats the key of the first: the whole array fails.
    try {
        ins.runRows(2, {"A1", "x", "A2", "y", "A1", "z", "A3", "w"});
        FAIL() << "a repeated key was written";
    } catch (const DbError& e) {
        const QString reason = GetParam() == att::test::Backend::SQLite ? "UNIQUE" : "Duplicate";
        EXPECT_TRUE(e.text().contains(reason, Qt::CaseInsensitive)) << e.text().toStdString();
        EXPECT_FALSE(e.sqlState().isEmpty());
    }
}

ATT_INSTANTIATE_DB_TEST(DataAccessTest);

TEST(SqliteDurability, WriteAheadLogAndFullSyncExceptWhileRelaxed)
{
    att::test::TestDb db(att::test::Backend::SQLite);
    auto conn = db.openAnother();
    EXPECT_EQ(conn->scalar("PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(conn->scalar("PRAGMA synchronous").toInt(), 2);
    {
        att::db::RelaxedDurability relaxed(*conn);
        EXPECT_EQ(conn->scalar("PRAGMA synchronous").toInt(), 1);
    }
    EXPECT_EQ(conn->scalar("PRAGMA synchronous").toInt(), 2);
}

// A server that stops answering ends the work with a message after the set wait.
class ServerWaits : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ATT_TEST_MARIADB"))
            GTEST_SKIP() << "no MariaDB server is given: set ATT_TEST_MARIADB";
    }
    void TearDown() override
    {
        att::settings::RegDeletePath(att::settings::kMesqinKey + "\\LoginTimeout");
        att::settings::RegDeletePath(att::settings::kMesqinKey + "\\QueryTimeout");
    }
    void setWaits(int login, int answer)
    {
        att::settings::RegWritePath(att::settings::kMesqinKey + "\\LoginTimeout", QString::number(login));
        att::settings::RegWritePath(att::settings::kMesqinKey + "\\QueryTimeout", QString::number(answer));
    }
};

TEST_F(ServerWaits, AStatementLongerThanTheWaitFailsWithAMessage)
{
    EXPECT_EQ(att::db::serverLoginWaitSeconds(), 30);
    EXPECT_EQ(att::db::serverAnswerWaitSeconds(), 600);
    att::test::TestDb db(att::test::Backend::MariaDB, false);
    setWaits(2, 1);
    auto conn = db.openAnother();
    QElapsedTimer t;
    t.start();
    try {
        conn->scalar("SELECT SLEEP(90)");
        FAIL() << "the statement outlived its wait";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("did not answer within 1 s")) << e.text().toStdString();
    }
    EXPECT_LT(t.elapsed(), 60000);  // far beyond the wait of 1 s, far below the statement's 90 s
}

TEST_F(ServerWaits, AServerThatNeverAnswersTheLoginFailsWithAMessage)
{
    const att::test::SilentServer server;
    ASSERT_TRUE(server.listening());
    setWaits(2, 2);
    QElapsedTimer t;
    t.start();
    try {
        Connection::open(QString("Driver={MariaDB Unicode};Server=127.0.0.1;Port=%1;UID=x").arg(server.port()));
        FAIL() << "connected to a silent server";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("did not answer")) << e.text().toStdString();
    }
    EXPECT_LT(t.elapsed(), 25000);  // far beyond the wait of 2 s, below the default of 30 s
}
