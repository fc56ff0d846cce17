// Converting downloaded logs into the work database, in the library and through attlog.

#include "terminaltool/LogConversion.h"
#include "terminaltool/ToolConnections.h"
#include "tests/terminaltool/ToolFixture.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace att;
using namespace att::terminaltool;
using att::test::hexBytes;

namespace {

class Conversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = test::makeWorkDatabase(dir_.path());
        work_ = openWorkDatabase(file_);
    }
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

const QStringList kExampleRows = {"123456789 2 5 2009/03/07 08:05:09 1", "999999999999 1 0 2009/03/07 23:00:00 2"};

}  // namespace

TEST_F(Conversion, ExamplesTwiceGiveOneRowEach)
{
    const QString log = writeLog(hexBytes(test::kRecordA) + hexBytes(test::kRecordB) + hexBytes(test::kRecordA));
    QStringList progress;
    const auto first = convertLogFile(*work_, log, [&](const QString& p) { progress << p; });
    EXPECT_EQ(first.converted, 3);
    EXPECT_EQ(progress, (QStringList{"33.3333333333333", "66.6666666666667", "100"}));
    convertLogFile(*work_, log);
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
    const auto result =
        convertLog(*work_, hexBytes(test::kRecordBad) + hexBytes(test::kRecordA) + QByteArray(5, '\x07'));
    EXPECT_EQ(result.converted, 1);
    EXPECT_EQ(result.refused, 1);
    EXPECT_EQ(result.trailingBytes, 5);
    EXPECT_EQ(test::exportRows(*work_), QStringList{kExampleRows[0]});
    const QString text = refusedText(result);
    EXPECT_TRUE(text.contains("1 record(s)")) << text.toStdString();
    EXPECT_TRUE(text.contains("5 byte(s)")) << text.toStdString();
}

TEST_F(Conversion, EmptyAndZeroByteFiles)
{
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
    EXPECT_THROW(convertLog(*work_, hexBytes(test::kRecordA) + hexBytes(test::kRecordB)), db::DbError);
    EXPECT_TRUE(test::exportRows(*work_).isEmpty());
}

TEST(WorkDatabase, MissingOrForeignFileIsNamed)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("dataexport.db");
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

TEST(ServerCatalogue, EveryValueBraceQuoted)
{
    EXPECT_EQ(zofConnectionString({"10.0.0.9", "1433", "sa", "p;w}d"}),
              "Driver=FreeTDS;Server={10.0.0.9};Port={1433};UID={sa};PWD={p;w}}d};Database={ZEDEDI}");
    // A typed value cannot add an attribute of its own.
    const QString cs = zofConnectionString({"x;Driver=/tmp/evil.so", "1", "u", ""});
    EXPECT_EQ(db::connectionAttribute(cs, "Driver"), "FreeTDS");
    EXPECT_EQ(db::connectionAttribute(cs, "Server"), "x;Driver=/tmp/evil.so");
}

namespace {

struct ToolRun {
    int code;
    QString out, err;
};

ToolRun attlog(const QStringList& args)
{
    QProcess p;
    p.start(ATT_ATTLOG, args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

TEST_F(Conversion, AttlogEndToEnd)
{
    const QString log = writeLog(hexBytes(test::kRecordA) + hexBytes(test::kRecordB) + hexBytes(test::kRecordBad));
    work_.reset();
    for (int i = 0; i < 2; ++i) {
        const ToolRun r = attlog({"--workdb", file_, log});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("Converted 2 record(s); refused 1")) << r.out.toStdString();
    }
    auto work = openWorkDatabase(file_);
    EXPECT_EQ(test::exportRows(*work), kExampleRows);

    const ToolRun missing = attlog({"--workdb", dir_.filePath("nothing.db"), log});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains("nothing.db")) << missing.err.toStdString();
    EXPECT_EQ(attlog({"--workdb", file_}).code, 2);
    EXPECT_EQ(attlog({file_, log}).code, 2);
}

TEST_F(Conversion, ManyRecordsAcrossStatementBoundaries)
{
    // Record i punches user i % distinct: each log holds `distinct` punches, some repeated.
    struct Case {
        int records, distinct;
    } cases[] = {{149, 149}, {150, 150}, {151, 151}, {301, 300}, {450, 7}};
    for (const auto& c : cases) {
        work_->exec("DELETE FROM tblExport");
        QByteArray log;
        for (int i = 0; i < c.records; ++i) {
            QByteArray r = hexBytes(test::kRecordA);
            const int user = i % c.distinct;
            r[0] = char(user & 0xFF);
            r[1] = char(user >> 8);
            log += r;
        }
        const auto result = convertLog(*work_, log);
        EXPECT_EQ(result.converted, c.records) << c.records;
        EXPECT_EQ(work_->scalar("SELECT COUNT(*) FROM tblExport").toInt(), c.distinct) << c.records;
    }
}
