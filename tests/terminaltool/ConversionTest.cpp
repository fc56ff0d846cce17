// Converting downloaded logs into the work database, in the library and through attlog.

#include "terminaltool/LogConversion.h"
#include "terminaltool/ToolConnections.h"
#include "tests/terminaltool/ToolFixture.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRandomGenerator>

#include <sys/stat.h>

using namespace att;
using namespace att::terminaltool;
using att::test::hexBytes;

namespace {

// Each test gets a fresh work database in its own temporary folder, opened as work_. Because dir_
// is declared before work_, the connection is destroyed before the folder is removed.
class Conversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = test::makeWorkDatabase(dir_.path());
        work_ = openWorkDatabase(file_);
    }
    // Writes the bytes as a log under one fixed name, so a second call replaces the first log. A
    // true result from writeLogFile fails the test, and the path is returned either way.
    QString writeLog(const QByteArray& log)
    {
        const QString path = dir_.filePath("QM44_log.bin");
        EXPECT_FALSE(writeLogFile(path, log));
        return path;
    }
    QTemporaryDir dir_;
    QString file_;
    std::unique_ptr<db::Connection> work_;
};

// These are the export rows of kRecordA and kRecordB, in that order; the tests compare tblExport
// against them.
const QStringList kExampleRows = {"123456789 2 5 2009/03/07 08:05:09 1", "999999999999 1 0 2009/03/07 23:00:00 2"};

}  // namespace

TEST_F(Conversion, ExamplesTwiceGiveOneRowEach)
{
    // Record A appears twice, so the third record duplicates the first.
    const QString log = writeLog(hexBytes(test::kRecordA) + hexBytes(test::kRecordB) + hexBytes(test::kRecordA));
    QStringList progress;
    // Progress is reported once per record as 100 × done / total in text. For three records this
    // gives 33.3333333333333, 66.6666666666667 and 100.
    const auto first = convertLogFile(*work_, log, [&](const QString& p) { progress << p; });
    // converted counts each whole record read, while added counts only rows not yet in the table.
    // A, B, A gives 3 and 2; converting the same file again gives 3 and 0.
    EXPECT_EQ(first.converted, 3);
    EXPECT_EQ(first.added, 2);
    EXPECT_EQ(progress, (QStringList{"33.3333333333333", "66.6666666666667", "100"}));
    const auto again = convertLogFile(*work_, log);
    EXPECT_EQ(again.converted, 3);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(test::exportRows(*work_), kExampleRows);
}

TEST_F(Conversion, TwoRecordsShowFiftyThenHundred)
{
    QStringList progress;
    convertLog(*work_, hexBytes(test::kRecordA) + hexBytes(test::kRecordB), [&](const QString& p) { progress << p; });
    EXPECT_EQ(progress, (QStringList{"50", "100"}));
}

TEST_F(Conversion, ImpossibleRecordsAndTrailingPartAreCounted)
{
    // kRecordBad is refused and A converts. The five 0x07 bytes do not make a record, so they are
    // counted as trailing bytes and nothing of them is stored.
    const auto result =
        convertLog(*work_, hexBytes(test::kRecordBad) + hexBytes(test::kRecordA) + QByteArray(5, '\x07'));
    EXPECT_EQ(result.converted, 1);
    EXPECT_EQ(result.refused, 1);
    EXPECT_EQ(result.trailingBytes, 5);
    EXPECT_EQ(test::exportRows(*work_), QStringList{kExampleRows[0]});
    // refusedText puts both the refused count and the trailing count into one message.
    const QString text = refusedText(result);
    EXPECT_TRUE(text.contains("1 record(s)")) << text.toStdString();
    EXPECT_TRUE(text.contains("5 byte(s)")) << text.toStdString();
}

TEST_F(Conversion, EmptyAndZeroByteFiles)
{
    // Two routes lead to an empty log: one through writeLogFile and one through a file created and
    // closed at once. Both convert nothing without throwing; only a file that does not exist
    // throws.
    EXPECT_EQ(convertLogFile(*work_, writeLog({})).converted, 0);
    QFile empty(dir_.filePath("empty.bin"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(convertLogFile(*work_, empty.fileName()).converted, 0);
    EXPECT_THROW(convertLogFile(*work_, dir_.filePath("missing.bin")), std::runtime_error);
}

TEST_F(Conversion, FailureWritesNothing)
{
    // A database whose table refuses one value: the whole log stays out.
    work_->exec("CREATE TRIGGER refuse BEFORE INSERT ON tblExport WHEN NEW.HID = '999999999999' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The trigger refuses only B's row. The empty table afterwards shows that A's row was undone
    // with it, so a log goes in whole or not at all.
    EXPECT_THROW(convertLog(*work_, hexBytes(test::kRecordA) + hexBytes(test::kRecordB)), db::DbError);
    EXPECT_TRUE(test::exportRows(*work_).isEmpty());
}

TEST(WorkDatabase, MissingOrForeignFileIsNamed)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("dataexport.db");
    // Opening a missing file throws DbError whose text names the path. The second open shows that
    // a file of 4096 bytes that are no database is refused as well.
    try {
        openWorkDatabase(missing);
        FAIL() << "opened";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.text().contains(missing)) << e.text().toStdString();
    }
    QFile garbage(missing);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'g'));
    garbage.close();
    EXPECT_THROW(openWorkDatabase(missing), db::DbError);
}

// In a tool folder whose path holds Thai and blanks, the tool opens its work database
// there and a converted log lands in that file; attlog given the file does the same.
TEST(WorkDatabase, OpensInAToolFolderWhosePathHoldsThai)
{
    QTemporaryDir dir;
    // The folder name holds Thai letters and a blank, and it has to reach both the library and
    // attlog's command line intact.
    const QString folder = dir.filePath("โปรแกรม เครื่องสแกน");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = test::makeWorkDatabase(folder);
    // ToolConnections is given only the tool folder. OpenLocalDatabase opens the work database
    // there, and cnLocal is the connection that receives record A.
    ToolConnections tool{ToolFolder(folder)};
    ASSERT_NO_THROW(tool.OpenLocalDatabase());
    convertLog(*tool.cnLocal(), hexBytes(test::kRecordA));
    // The connection is closed before attlog runs, so attlog is the only writer to the file.
    tool.closeLocal();

    const QString log = QDir(folder).filePath("QM44_log.bin");
    ASSERT_FALSE(writeLogFile(log, hexBytes(test::kRecordB)));
    QProcess p;
    // attlog adds record B to the same file. The fresh connection opened by path must then see A's
    // row from the library and B's row from attlog.
    p.start(ATT_ATTLOG, {"--workdb", file, log});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    auto byPath = db::Connection::open(test::localFileConnection(file));
    EXPECT_EQ(test::exportRows(*byPath),
              (QStringList{"123456789 2 5 2009/03/07 08:05:09 1", "999999999999 1 0 2009/03/07 23:00:00 2"}));
}

TEST(ServerCatalogue, EveryValueBraceQuoted)
{
    // Every value is wrapped in braces, and a closing brace inside a value is doubled. So "p;w}d"
    // becomes {p;w}}d}, and its semicolon stays part of the password.
    EXPECT_EQ(zofConnectionString({"10.0.0.9", "1433", "sa", "p;w}d"}),
              "Driver=FreeTDS;Server={10.0.0.9};Port={1433};UID={sa};PWD={p;w}}d};Database={ZEDEDI}");
    // A typed value cannot add an attribute of its own.
    const QString cs = zofConnectionString({"x;Driver=/tmp/evil.so", "1", "u", ""});
    EXPECT_EQ(db::connectionAttribute(cs, "Driver"), "FreeTDS");
    EXPECT_EQ(db::connectionAttribute(cs, "Server"), "x;Driver=/tmp/evil.so");
}

namespace {

// code is -1 when attlog did not exit normally, so a crash never matches an expected exit code.
struct ToolRun {
    int code;
    QString out, err;
};

ToolRun attlog(const QStringList& args)
{
    QProcess p;
    p.start(ATT_ATTLOG, args);
    // With standard input closed, any read of it by attlog gets end of file at once instead of
    // waiting.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000)) << args.join(' ').toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Record A with another year.
QByteArray recordOfYear(int year)
{
    QByteArray r = hexBytes(test::kRecordA);
    // Bytes 8 and 9 hold the year, low byte first. For example, 2010 is 0x07DA and is written as
    // 0xDA and then 0x07.
    r[8] = char(year & 0xFF);
    r[9] = char(year >> 8);
    return r;
}

}  // namespace

// Every way a log can be bad, as a user or a scheduled job meets it: a failure is never
// reported as done, the table keeps only whole, possible punches, and a rerun says that
// nothing new came.
TEST_F(Conversion, AttlogCases)
{
    // The first two cases convert the good log, so every later case starts with its two rows. The
    // partly refused case then adds one, which is why the later cases expect 3.
    const QString good = writeLog(hexBytes(test::kRecordA) + hexBytes(test::kRecordB));
    auto file = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QByteArray text;
    // The text log is 100 lines. The random log is 16001 bytes from a generator seeded with 42, so
    // it holds the same bytes on every run.
    for (int i = 0; i < 100; ++i)
        text += "08:00 IN 123456789 entrance\r\n";
    QByteArray random(16001, '\0');
    QRandomGenerator generator(42);
    for (char& b : random)
        b = char(generator.bounded(256));
    const QString fifo = dir_.filePath("fifo");
    // A FIFO opened for reading blocks until a writer appears, so attlog has to refuse it by its
    // file type rather than read it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A sparse file one byte larger than a log and its byte 0 may be: refused before any
    // record of it is stored.
    const QString huge = file("huge.bin", {});
    ASSERT_TRUE(QFile::resize(huge, kMaxLogBytes + 2));
    // In the partly refused case, A is already stored, year 65535 and kRecordBad are refused, and
    // year 2010 is new. Of the four bytes left, the final zero byte is not counted. The result is
    // 2 converted, 1 new, 1 already and 3 trailing bytes, with exit code 3.
    struct Case {
        const char* what;
        QString log;
        int code;
        const char* says;  // on standard output for 0 and 3, on standard error for 1
        int rows;          // in tblExport afterwards
    } cases[] = {
        {"a good log", good, 0, "Converted 2 record(s): 2 new, 0 already in the work database.", 2},
        {"the same log again", good, 0, "Converted 2 record(s): 0 new, 2 already in the work database.", 2},
        {"partly refused",
         file("partly.bin", hexBytes(test::kRecordA) + recordOfYear(65535) + hexBytes(test::kRecordBad) +
                                recordOfYear(2010) + QByteArray(3, '\x05') + QByteArray(1, '\0')),
         3, "Converted 2 record(s): 1 new, 1 already", 3},
        {"every date impossible",
         file("dates.bin", recordOfYear(1) + recordOfYear(999) + recordOfYear(65535) + hexBytes(test::kRecordBad) +
                               QByteArray(1, '\0')),
         1, "no punch that can be converted", 3},
        {"an empty log", file("empty.bin", QByteArray(1, '\0')), 1, "no punch that can be converted", 3},
        {"a file of no byte", file("zero.bin", {}), 1, "no punch that can be converted", 3},
        {"a text file", file("text.txt", text), 1, "no punch that can be converted", 3},
        {"a folder", dir_.path(), 1, "only a regular file is read", 3},
        {"a pipe", fifo, 1, "only a regular file is read", 3},
        {"random bytes", file("random.bin", random), 1, "no punch that can be converted", 3},
        {"an endless device", "/dev/zero", 1, "only a regular file is read", 3},
        {"a device of random bytes", "/dev/urandom", 1, "only a regular file is read", 3},
        {"too large", huge, 1, "is larger than the 67108865 bytes the tool takes", 3},
        {"missing", dir_.filePath("missing.bin"), 1, "cannot be read", 3},
    };
    // The fixture's connection is dropped so the test holds no handle on file_ while attlog runs.
    // Each case reopens the file to count rows.
    work_.reset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = attlog({"--workdb", file_, c.log});
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        // Exit code 1 reports on standard error only, while 0 and 3 report on standard output.
        EXPECT_TRUE((c.code == 1 ? r.err : r.out).contains(c.says)) << r.out.toStdString() << r.err.toStdString();
        if (c.code == 1) {
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        }
        // Only the partly refused case exits with 3, so these counts are that case's two refusals
        // and three trailing bytes.
        if (c.code == 3) {
            EXPECT_TRUE(r.err.contains("2 record(s) with an impossible date or time")) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains("3 byte(s)")) << r.err.toStdString();
        }
        auto work = openWorkDatabase(file_);
        EXPECT_EQ(test::exportRows(*work).size(), c.rows);
    }

    // A work database that does not exist gives exit code 1 and the file's name in the message. A
    // missing log argument or a missing --workdb flag gives exit code 2.
    EXPECT_EQ(attlog({"--workdb", dir_.filePath("nothing.db"), good}).code, 1);
    EXPECT_TRUE(attlog({"--workdb", dir_.filePath("nothing.db"), good}).err.contains("nothing.db"));
    EXPECT_EQ(attlog({"--workdb", file_}).code, 2);
    EXPECT_EQ(attlog({file_, good}).code, 2);
}

TEST_F(Conversion, ManyRecordsAcrossStatementBoundaries)
{
    // Record i punches user i % distinct: each log holds `distinct` punches, some repeated.
    struct Case {
        int records, distinct;
    } cases[] = {{149, 149}, {150, 150}, {151, 151}, {301, 300}, {450, 7}};
    for (const auto& c : cases) {
        // The table is emptied for each case, so the count reflects only this log.
        work_->exec("DELETE FROM tblExport");
        QByteArray log;
        for (int i = 0; i < c.records; ++i) {
            QByteArray r = hexBytes(test::kRecordA);
            // Once i reaches distinct, record i repeats an earlier user. With 301 records over 300
            // users, record 300 gets record 0's user, so 301 records convert but 300 rows remain.
            // With 450 records over 7 users, 7 rows remain.
            const int user = i % c.distinct;
            // The user number is written low byte first into bytes 0 and 1.
            r[0] = char(user & 0xFF);
            r[1] = char(user >> 8);
            log += r;
        }
        const auto result = convertLog(*work_, log);
        EXPECT_EQ(result.converted, c.records) << c.records;
        EXPECT_EQ(work_->scalar("SELECT COUNT(*) FROM tblExport").toInt(), c.distinct) << c.records;
    }
}
