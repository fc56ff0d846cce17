// Lists of departments, positions, employees and IDs on a tool's command line: a name the
// database does not know ends the tool with a message naming it and exit status 1 before
// anything is written; a known selection without data in the period stays a success.

#include "shared/db/Database.h"
#include "tests/support/TestDb.h"
#include "tests/tools/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace att;
using att::test::runTool;
using att::test::ToolRun;

namespace {

// Builds on DbTest::SetUp, so the test database exists before these rows go in: Sales holds
// employee E1 in position P1, while Transport's position P2 has nobody.
class ToolSelection : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // BetweenTime is emptied first, so the IN and OUT rows below are the only ones, even if
        // the database came with rows of its own.
        conn().exec("DELETE FROM BetweenTime");
        conn().exec("INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES ('IN', '01:00', '00:30')");
        conn().exec("INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES ('OUT', '01:00', '01:00')");
        conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName, WorkID) VALUES "
                    "('P1', 'Clerk', 'Sales', '1'), ('P2', 'Driver', 'Transport', '1')");
        conn().exec("INSERT INTO Employee (HumanID, Name, PosID) VALUES ('E1', 'Anong', 'P1')");
        // This single IN stamp of E1 is the only transaction, so any day record a run writes can
        // only come from Sales.
        conn().exec("INSERT INTO tblTransaction (TerminalID, HumanID, StampDateTime, StampStat, Process, Upload) "
                    "VALUES ('T1', 'E1', '2566/01/02 07:55:00', 'IN', '0', '1')");
    }
    // Counts rows in wDravoleEmp. A failing run must leave this at 0, which shows it stopped
    // before writing anything.
    int dayRecords() { return conn().scalar("SELECT COUNT(*) FROM wDravoleEmp").toInt(); }
};

}  // namespace

TEST_P(ToolSelection, AttprocessNamesWhatItDoesNotKnow)
{
    // Every run shares the connection file, the period and the mode, and each case only appends
    // its own selection flags.
    const QStringList base{"--connect-file", testDb().connectFile(), "--from", "02/01/2023", "--to", "03/01/2023",
                           "--mode", "multi"};
    // Each case pairs a tool's arguments with the exit status it expects and a substring of the
    // stream that status goes to.
    struct Case {
        QStringList args;
        int status;
        const char* message;  // on standard error for a failure, standard output for a run
    } cases[] = {
        {{"--departments", "NoSuchDept"}, 1, "attprocess: --departments names no known department: NoSuchDept\n"},
        {{"--departments", "Sales,NoSuchDept,HR"}, 1, "--departments names no known department: NoSuchDept, HR\n"},
        {{"--departments", "sales"}, 1, "no known department: sales"},  // names are exact
        {{"--positions", "NOPE"}, 1, "--positions names no known position: NOPE\n"},
        {{"--positions", "Clerk"}, 1, "no known position: Clerk"},  // a code, not the name
        {{"--employees", "NOPE,E1"}, 1, "--employees names no known employee: NOPE\n"},
        // Known, but nobody in it, or nothing in the period: done.
        {{"--departments", "Transport"}, 0, ": 0 employees, 0 employee-days written"},
        {{"--positions", "P2"}, 0, ": 0 employees"},
        {{"--departments", "Sales"}, 0, ": 1 employees, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The day records are cleared before each run, so the count after a failing case reflects
        // that run alone and not an earlier success.
        conn().exec("DELETE FROM wDravoleEmp");
        const ToolRun r = runTool(ATT_ATTPROCESS, base + c.args);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        // The message is looked up on standard output for status 0 and on standard error
        // otherwise. Because this is a substring check, a case may give only part of the text,
        // such as "no known department: sales" without the tool's prefix.
        EXPECT_TRUE((c.status == 0 ? r.out : r.err).contains(c.message)) << r.out.toStdString() << r.err.toStdString();
        // A rejected selection must print nothing on standard output and write no day record.
        if (c.status != 0) {
            EXPECT_TRUE(r.out.isEmpty());
            EXPECT_EQ(dayRecords(), 0);
        }
    }
}

TEST_P(ToolSelection, AttreportNamesWhatItDoesNotKnow)
{
    const QStringList period{"--type", "2", "--from", "02/01/2023", "--to", "03/01/2023"};
    struct Case {
        QStringList args;
        int status;
        const char* message;
    } cases[] = {
        {period + QStringList{"--departments", "NoSuchDept"}, 1,
         "attreport: --departments names no known department: NoSuchDept\n"},
        {period + QStringList{"--employees", "NOPE"}, 1, "--employees names no known employee: NOPE\n"},
        // The report window lists positions by name.
        {period + QStringList{"--positions", "P1"}, 1, "--positions names no known position: P1\n"},
        {{"--type", "1", "--departments", "Sales,Nowhere"}, 1, "no known department: Nowhere\n"},
        // Known, but nobody works there, or nothing in the period: done, without rows.
        {period + QStringList{"--departments", "Transport"}, 0, ""},
        {{"--type", "2", "--from", "02/01/2024", "--to", "03/01/2024", "--positions", "Clerk"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Only the connection file is shared here, and each case carries its own report type and
        // period.
        const ToolRun r = runTool(ATT_ATTREPORT, QStringList{"--connect-file", testDb().connectFile()} + c.args);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        // An empty message, as in the two successes, is contained in any text. For those cases
        // only the status and the empty standard output are really checked.
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

// The TEST_P cases above run only for the parameters this instantiation supplies.
ATT_INSTANTIATE_DB_TEST(ToolSelection);

// attexport: the IDs are terminal user IDs of the work database.
TEST(AttexportIds, UnknownIdIsAnErrorAndTheOldFileStays)
{
    // The work database, the layout and the output file all live in this directory, which is
    // removed when the test ends.
    QTemporaryDir dir;
    const QString workdb = test::createLocalFile(db::LocalFile::TerminalWorkDatabase, dir.path());
    {
        // The enclosing braces end `work` before any tool runs, so this connection is closed by
        // then.
        auto work = db::Connection::open(test::localFileConnection(workdb));
        // IDs 123456789 and 77 are the only known ones, both dated 2009/03/07, so "nobody" and
        // "42" are unknown.
        work->exec("INSERT INTO tblExport (HID, FID, GID, wDate, wTime, Status) VALUES "
                   "('123456789', '2', '5', '2009/03/07', '08:05:09', '1'), "
                   "('77', '1', '0', '2009/03/07', '17:00:00', '2')");
    }
    // The layout has two rows joined by ';'. Section ROW\1 takes TextMatrix=UID and ROW\2 takes
    // Date, which gives lines such as "77;2009/03/07".
    const QString layout = dir.filePath("Plain.ini");
    {
        QFile f(layout);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[QIVDataView]\r\nRows=2\r\nDelimiter=;\r\nViewName=Plain\r\n");
        const char* kinds[] = {"UID", "Date"};
        for (int n = 1; n <= 2; ++n)
            f.write(QStringLiteral("[QIVData\\ROW\\%1]\r\nTextMatrix=%2\r\nFixedWidth=12\r\nAlignmentData=0\r\n"
                                   "spData=\r\nFormatDateType=1\r\nFormatTimeType=0\r\nFormatYear=EN\r\nIN=1\r\n"
                                   "OUT=2\r\nDataFormat=Test\r\n")
                        .arg(n)
                        .arg(kinds[n - 1])
                        .toLatin1());
    }
    const QString out = dir.filePath("out.txt");
    // This text is written back before every case, so the check at the end of the loop shows
    // whether that run replaced the file.
    const QByteArray old = "the previous export\r\n";
    struct Case {
        QString ids, from;
        int status;
        const char* message;
        bool written;
    } cases[] = {
        {"nobody", "01/03/2009", 1, "attexport: --ids names no known ID: nobody\n", false},
        {"77,nobody,42", "01/03/2009", 1, "--ids names no known ID: nobody, 42\n", false},
        {"77", "08/03/2009", 0, "No data for export !!!", false},  // known, nothing in the period
        {"123456789,77", "01/03/2009", 0, "2 line(s)", true},
        {" , ", "01/03/2009", 2, "usage: attexport", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.toStdString());
        QFile previous(out);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write(old);
        previous.close();
        // Each case sets its own start date. From 08/03/2009 the rows of 7 March fall outside the
        // period, so ID 77 is known but yields nothing.
        const ToolRun r = runTool(ATT_ATTEXPORT, {"--workdb", workdb, "--layout", layout, "--from", c.from, "--to",
                                                  "31/03/2009", "--ids", c.ids, "--out", out});
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE((c.status == 0 ? r.out : r.err).contains(c.message)) << r.out.toStdString() << r.err.toStdString();
        // Any nonzero status, including the usage status 2 for an ID list of only separators, must
        // leave standard output empty.
        if (c.status != 0) {
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        }
        ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
        const QByteArray now = previous.readAll();
        previous.close();
        // The file is compared byte for byte. Only a run that writes lines replaces it, with CRLF
        // endings; every other case, the "No data" success included, leaves the old text.
        EXPECT_EQ(now, c.written ? QByteArray("123456789;2009/03/07\r\n77;2009/03/07\r\n") : old);
    }
}
