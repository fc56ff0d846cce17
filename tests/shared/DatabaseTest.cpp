#include "shared/db/ConnectionString.h"
#include "shared/db/Database.h"
#include "shared/db/ServerWaits.h"
#include "shared/db/TextStatement.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/settings/RegEdit.h"
#include "tests/support/PathState.h"
#include "tests/support/SilentServer.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <sqlite3.h>
#include <sys/stat.h>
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

using att::test::pathsBelow;
using att::test::withFolders;

namespace {

// Paths (below a temporary folder) that the SQLite driver cannot be handed as they stand:
// characters outside ASCII in the folder, the file name or both, blanks, and characters
// that mean something in a connection string or in a URI.
const char* const kAwkwardPaths[] = {
    "เอกสาร/attendance.db",
    "เวลา.db",
    "ระบบ ลงเวลา/ข้อมูล เวลา.db",
    "My Files/time attendance.db",
    "100%/a%20b%.db",
    "a#1/b#2.db",
    "why?/x?mode=rwc.db",
    "semi;colon/a;b.db",
    "{braced}/x}y{.db",
    "file:/a.db",
    "Кириллица 日本語/😀.db",
    "it's/a=b&c+d.db",
};

// A new SQLite file at `path` made by SQLite itself, holding one row that names it.
void makeMarkedFile(const QString& path, const QString& marker)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_stmt* st = nullptr;
    const QByteArray text = marker.toUtf8();
    const bool made = opened == SQLITE_OK &&
                      sqlite3_exec(db, "CREATE TABLE marker (x TEXT)", nullptr, nullptr, nullptr) == SQLITE_OK &&
                      sqlite3_prepare_v2(db, "INSERT INTO marker VALUES (?)", -1, &st, nullptr) == SQLITE_OK &&
                      sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
                      sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close(db);
    ASSERT_TRUE(made) << path.toStdString();
}

// The marker rows of the file at `path`, read by SQLite itself; empty when it does not open.
QStringList markersOf(const QString& path)
{
    QStringList out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT x FROM marker ORDER BY rowid", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Runs the test's steps with a temporary working folder, so that a file made relative to
// it is seen (and removed with it).
class InWorkingFolder {
public:
    InWorkingFolder() : before_(QDir::currentPath()) { EXPECT_TRUE(QDir::setCurrent(work_.path())); }
    ~InWorkingFolder() { QDir::setCurrent(before_); }
    QString path() const { return work_.path(); }

private:
    QTemporaryDir work_;
    QString before_;
};

// Each awkward path below a temporary folder, with a temporary working folder.
class AwkwardPaths : public ::testing::Test {
protected:
    // Each path as named in kAwkwardPaths and in full.
    std::vector<std::pair<QString, QString>> paths() const
    {
        std::vector<std::pair<QString, QString>> out;
        for (const char* relative : kAwkwardPaths)
            out.emplace_back(QString::fromUtf8(relative), dir.filePath(QString::fromUtf8(relative)));
        return out;
    }
    QTemporaryDir dir;
    InWorkingFolder work;
};

}  // namespace

// A file at any path the file system holds is the file opened: read and written through
// the connection (the string as the settings write it, and as typed where the path holds
// nothing the string's syntax takes), found by SQLite at the path named, and nothing else
// made beside it or in the working folder.
TEST_F(AwkwardPaths, AFileAtAnyPathIsTheFileOpened)
{
    QStringList made;
    for (const auto& [name, file] : paths()) {
        SCOPED_TRACE(name.toStdString());
        makeMarkedFile(file, name);
        QStringList strings = {
            att::db::buildConnectionString({{"Driver", "SQLite3"}, {"Database", file}}),
            att::db::buildConnectionString({{"Driver", "SQLite3"}, {"Database", file}, {"NoCreat", "1"}})};
        if (!file.contains(';') && !file.contains('{') && !file.contains('}'))
            strings << "Driver=SQLite3;Database=" + file;
        QStringList written = {name};
        for (const QString& cs : strings) {
            SCOPED_TRACE(cs.toStdString());
            std::unique_ptr<Connection> conn;
            try {
                conn = Connection::open(cs);
            } catch (const DbError& e) {
                ADD_FAILURE() << e.text().toStdString();
                continue;
            }
            EXPECT_EQ(conn->scalar("SELECT x FROM marker ORDER BY rowid LIMIT 1").toString(), name);
            QString main;
            for (const auto& r : conn->rows("PRAGMA database_list"))
                if (r.value(1).toString() == "main")
                    main = r.value(2).toString();
            EXPECT_TRUE(sameFile(main, file)) << main.toStdString();
            written << QString("written %1").arg(written.size());
            conn->exec("INSERT INTO marker (x) VALUES (?)", {written.last()});
        }
        EXPECT_EQ(markersOf(file), written);  // the writes are in the file named
        made << name;
    }
    EXPECT_EQ(pathsBelow(dir.path()), withFolders(made));
    EXPECT_EQ(pathsBelow(work.path()), QStringList{});
}

// A missing file at such a path stays missing, and the driver is never handed a string it
// could create a file from: the file's URI itself forbids it, even when the string allows
// the driver to create one. Nothing is made in the working folder under the URI's text.
TEST_F(AwkwardPaths, AMissingFileAtAnyPathStaysMissing)
{
    QStringList folders;
    for (const auto& [name, file] : paths()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        try {
            Connection::open(att::db::buildConnectionString({{"Driver", "SQLite3"}, {"Database", file}}));
            ADD_FAILURE() << "opened a missing file";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains("does not exist")) << e.text().toStdString();
        }
        // Straight to the driver, with creating allowed.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "missing-file");
            db.setDatabaseName("Driver=SQLite3;Database=" + att::db::sqliteDriverDatabase(file) + ";NoCreat=0");
            EXPECT_FALSE(db.open());
            db.close();
        }
        QSqlDatabase::removeDatabase("missing-file");
        folders << QFileInfo(name).path();
    }
    EXPECT_EQ(pathsBelow(dir.path()), withFolders(folders));
    EXPECT_EQ(pathsBelow(work.path()), QStringList{});
}

// The driver keeps a file's name only up to its buffer and cuts a longer one short without
// a word: a path whose URI is longer is refused by name rather than opening the file that
// its first part names.
TEST(OpenDatabase, APathLongerThanTheDriverKeepsIsRefusedNotCutShort)
{
    QTemporaryDir dir;
    // A Thai folder and a name that bring the URI of `shorter` to exactly the driver's 511
    // bytes (SQLite itself takes the paths: they are far shorter than the URI).
    const QString top = dir.filePath(QString(40, QChar(0x0E01)));
    const auto uriBytes = [](const QString& path) { return 7 + QUrl::toPercentEncoding(path, "/").size(); };
    const qsizetype used = uriBytes(top + "/");
    ASSERT_LT(used, 480);
    const QString shorter = top + "/" + QString(511 - used, 'c');
    const QString longer = shorter + "เวลา";
    ASSERT_EQ(uriBytes(shorter), 511);
    makeMarkedFile(shorter, "shorter");
    makeMarkedFile(longer, "longer");

    try {
        auto conn = Connection::open(att::db::buildConnectionString({{"Driver", "SQLite3"}, {"Database", longer}}));
        EXPECT_EQ(conn->scalar("SELECT x FROM marker").toString(), "longer");
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(longer) && e.text().contains("too long")) << e.text().toStdString();
    }
    EXPECT_EQ(markersOf(shorter), QStringList{"shorter"});
}

// A data source whose file is at such a path: the driver reads the data source's values
// as they are written, so the path in odbc.ini is the plain path. The stored settings of a
// data source name the file in the string too, where it is the one the driver takes.
TEST_F(AwkwardPaths, ADataSourceNamesAFileAtAnyPath)
{
    QString sources = "[Bare]\nDriver=SQLite3\nNoCreat=1\n";
    int n = 0;
    for (const auto& [name, file] : paths()) {
        makeMarkedFile(file, name);
        sources += QString("[Awkward %1]\nDriver=SQLite3\nDatabase=%2\nNoCreat=1\n").arg(++n).arg(file);
    }
    QFile ini(dir.filePath("odbc.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(sources.toUtf8());
    ini.close();
    const QByteArray userIni = qgetenv("ODBCINI");
    qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
    n = 0;
    for (const auto& [name, file] : paths()) {
        SCOPED_TRACE(name.toStdString());
        for (const QString& cs : {QString("DSN=Awkward %1").arg(++n),
                                  att::settings::connectionStringFrom({"Bare", "", "", file, "SQLite3", "", ""})}) {
            SCOPED_TRACE(cs.toStdString());
            try {
                auto conn = Connection::open(cs);
                EXPECT_EQ(conn->scalar("SELECT x FROM marker").toString(), name);
            } catch (const DbError& e) {
                ADD_FAILURE() << e.text().toStdString();
            }
        }
        // A missing file beside the data source stays missing, whatever the string allows.
        const QString missing = QFileInfo(file).absolutePath() + "/missing.db";
        EXPECT_THROW(Connection::open("DSN=Bare;NoCreat=0;Database=" + att::db::quoteOdbcValue(missing)), DbError);
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
    qputenv("ODBCINI", userIni);  // the process's own file again, never the account's
    EXPECT_EQ(pathsBelow(work.path()), QStringList{});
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
