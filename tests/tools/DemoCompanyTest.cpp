// The demo company on both databases: what it holds, that it refuses a database with
// employees, that today's punch file imports, and that a processing run over its month
// makes day records.

#include "engine/Calendar.h"
#include "engine/MultiPeriod.h"
#include "records/PunchImport.h"
#include "tests/support/TestDb.h"
#include "tools/attdb/DemoCompany.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace att;

namespace {

const QDate kToday(2026, 12, 14);  // a Monday

class DemoCompany : public test::DbTest {
protected:
    int count(const char* sql) { return conn().scalar(QString::fromUtf8(sql)).toInt(); }
    QTemporaryDir dir;
};
ATT_INSTANTIATE_DB_TEST(DemoCompany);

}  // namespace

TEST_P(DemoCompany, HoldsAMonthUpToYesterdayAndTodaysPunchFile)
{
    const QString file = dir.filePath("punches-today.txt");
    const tools::DemoSummary made = tools::fillDemoCompany(conn(), kToday, file);
    EXPECT_EQ(made.employees, 60);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Employee"), 60);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT Name) FROM Employee"), 60);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT DepartmentName) FROM nPosition"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM nPosition"), 7);
    // The night shift's break lies after midnight.
    EXPECT_EQ(count("SELECT COUNT(*) FROM wSetTimeEmp WHERE wRecordOUT1 = '02:00:00' AND wRecordIN2 = '02:30:00'"), 7);
    // The holidays of the current year.
    EXPECT_EQ(count("SELECT COUNT(*) FROM HolidayType WHERE hDate = '2569/12/05'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM HolidayType WHERE hDate NOT LIKE '2569/%'"), 0);

    // A month of punches as the import leaves them, none of today's day shifts.
    EXPECT_EQ(made.punchesStored, count("SELECT COUNT(*) FROM tblTransaction"));
    EXPECT_GT(made.punchesStored, 60 * 15);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblTransaction WHERE Process <> '0' OR Upload <> '0'"), 0);
    EXPECT_EQ(conn().scalar("SELECT MIN(StampDateTime) FROM tblTransaction").toString().left(10), "2569/11/14");
    EXPECT_LT(conn().scalar("SELECT MAX(StampDateTime) FROM tblTransaction").toString(), "2569/12/14 07:00:00");

    // Today's punches: a file the import reads whole, once.
    ASSERT_GT(made.punchesInFile, 30);
    QByteArray bytes;
    {
        // Closed before the import, which refuses a file this process holds open.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    EXPECT_TRUE(bytes.startsWith(QByteArray("1")));
    EXPECT_TRUE(bytes.contains(";14/12/2569;"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const records::FileImportOutcome first = records::importPunchFile(conn(), file);
    EXPECT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_EQ(first.result.imported + first.result.skipped, made.punchesInFile);
    EXPECT_GT(first.result.imported, 30);
    EXPECT_EQ(records::importPunchFile(conn(), file).result.imported, 0);
}

TEST_P(DemoCompany, ProcessingTheMonthMakesDayRecords)
{
    tools::fillDemoCompany(conn(), kToday, QString());
    const engine::RunResult r = engine::runMultiPeriod(conn(), engine::Selection::all(), QDate(2026, 11, 14),
                                                       QDate(2026, 12, 13), engine::Calendar::Christian);
    ASSERT_TRUE(r.ok) << r.failure.toStdString();
    EXPECT_EQ(r.employees, 60);
    EXPECT_EQ(r.daysWritten, 60 * 30);
    // Most working days end with both times of their first pair.
    EXPECT_GT(count("SELECT COUNT(*) FROM wDravole WHERE wRecordIN1 <> '' AND wRecordOUT1 <> ''"), 60 * 15);
    EXPECT_GT(count("SELECT COUNT(*) FROM wDravole WHERE wWorkStatus = 'ขาดงาน'"), 0);
}

TEST_P(DemoCompany, IsNeverMadeOverEmployees)
{
    conn().exec("INSERT INTO Employee (HumanID, Name, PosID, WorkStatus) VALUES ('A1', 'ลูกจ้างจริง', 'X', '1')");
    const QString file = dir.filePath("today.txt");
    EXPECT_THROW(tools::fillDemoCompany(conn(), kToday, file), tools::DemoRefused);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Employee"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM nPosition"), 0);
    EXPECT_FALSE(QFile::exists(file));

    // A file that cannot be written stops the demo before anything is stored, and a
    // second try with a file that can be written makes both.
    conn().exec("DELETE FROM Employee");
    const QString existing = dir.filePath("existing.txt");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    for (const QString& target : {dir.filePath("missing/folder/today.txt"), existing}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_THROW(tools::fillDemoCompany(conn(), kToday, target), tools::DemoRefused);
        for (const char* sql : {"SELECT COUNT(*) FROM Employee", "SELECT COUNT(*) FROM nPosition",
                                "SELECT COUNT(*) FROM HolidayType", "SELECT COUNT(*) FROM tblTransaction"})
            EXPECT_EQ(count(sql), 0) << sql;
    }
    const tools::DemoSummary made = tools::fillDemoCompany(conn(), kToday, file);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Employee"), 60);
    EXPECT_GT(made.punchesInFile, 30);
    EXPECT_TRUE(QFile::exists(file));
}
