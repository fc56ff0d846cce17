// The text-file punch import: the parser, the stamp builder, the importer over both
// databases, and the attimport harness end to end.

#include "records/PunchImport.h"
#include "tests/support/TestDb.h"

#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace att::records;

namespace {

QByteArray cp874(const QString& text)
{
    QStringEncoder enc("windows-874");
    QByteArray out = enc(text);
    EXPECT_FALSE(enc.hasError());
    return out;
}

std::string str(const QString& s)
{
    return s.toStdString();
}

}  // namespace

TEST(PunchStamp, DatesAndTimesReadByTheirOwnRule)
{
    struct Case {
        QString date, time;
        QString stamp;  // empty: refused
    } cases[] = {
        {"05/01/2553", "08:01", "2553/01/05 08:01:00"},  // day first
        {"05/01/2010", "08:01", "2553/01/05 08:01:00"},  // Christian year gets 543
        {"5/1/2010", "8:1", "2553/01/05 08:01:00"},
        {"05-01-2553", "08:01:30", "2553/01/05 08:01:30"},
        {"05.01.2553", "23:59:59", "2553/01/05 23:59:59"},
        {"2553/01/05", "08:01", "2553/01/05 08:01:00"},  // year first
        {"01/01/2399", "00:00", "2942/01/01 00:00:00"},  // below 2400: Christian
        {"01/01/2400", "00:00", "2400/01/01 00:00:00"},  // from 2400: Buddhist
        {"29/02/2555", "07:00", "2555/02/29 07:00:00"},  // 2012 is a leap year
        {"29/02/2554", "07:00", ""},
        {"29/02/2011", "07:00", ""},
        {"31/04/2553", "07:00", ""},
        {"05/13/2553", "07:00", ""},                     // never month first
        {"05/01/53", "07:00", ""},                       // two-digit years are not guessed
        {"2553/01/05/", "07:00", ""},
        {"05/01-2553", "07:00", ""},
        {"", "07:00", ""},
        {"05/01/2553", "24:00", ""},
        {"05/01/2553", "08:60", ""},
        {"05/01/2553", "8 am", ""},
        {"05/01/2553", "", ""},
    };
    for (const Case& c : cases) {
        QString why;
        const auto stamp = punchStamp(c.date, c.time, &why);
        if (c.stamp.isEmpty()) {
            EXPECT_FALSE(stamp.has_value()) << str(c.date) << " " << str(c.time);
            EXPECT_FALSE(why.isEmpty());
        } else {
            ASSERT_TRUE(stamp.has_value()) << str(c.date) << " " << str(c.time) << ": " << str(why);
            EXPECT_EQ(*stamp, c.stamp);
        }
    }
}

TEST(PunchFile, GoodFiles)
{
    struct Case {
        const char* name;
        QString text;
        std::vector<std::array<QString, 4>> punches;  // human, terminal, stamp, status
    } cases[] = {
        {"one line", "E001;3;05/01/2553;08:01;IN\r\n", {{"E001", "3", "2553/01/05 08:01:00", "IN"}}},
        {"no line end", "E001;3;05/01/2010;08:01;OUT", {{"E001", "3", "2553/01/05 08:01:00", "OUT"}}},
        {"line feeds only", "E001;3;05/01/2553;08:01;IN\nE002;4;06/01/2553;17:00;OUT\n",
         {{"E001", "3", "2553/01/05 08:01:00", "IN"}, {"E002", "4", "2553/01/06 17:00:00", "OUT"}}},
        {"blanks around fields", " E001 ;  3 ; 05/01/2553 ; 08:01 ;  IN  \r\n",
         {{"E001", "3", "2553/01/05 08:01:00", "IN"}}},
        {"Thai text", "พนักงาน๐๑;ประตูหน้า;05/01/2553;08:01;IN\r\n",
         {{"พนักงาน๐๑", "ประตูหน้า", "2553/01/05 08:01:00", "IN"}}},
        {"status ends at the fifth separator",
         "E001;3;05/01/2553;08:01;IN;เครื่อง 3\r\nE001;3;05/01/2553;17:01;OUT;;x\r\n",
         {{"E001", "3", "2553/01/05 08:01:00", "IN"}, {"E001", "3", "2553/01/05 17:01:00", "OUT"}}},
        {"empty line ends the file",
         "A;1;01/01/2553;08:00;IN\r\nB;1;01/01/2553;08:00;IN\r\nC;1;01/01/2553;08:00;IN\r\n\r\n"
         "D;1;01/01/2553;08:00;IN\r\nnot a punch at all\r\n",
         {{"A", "1", "2553/01/01 08:00:00", "IN"},
          {"B", "1", "2553/01/01 08:00:00", "IN"},
          {"C", "1", "2553/01/01 08:00:00", "IN"}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedFile parsed = parsePunchFile(cp874(c.text));
        EXPECT_TRUE(parsed.ok()) << parsed.errorLine << " " << str(parsed.error);
        ASSERT_EQ(parsed.punches.size(), c.punches.size());
        for (size_t i = 0; i < c.punches.size(); ++i) {
            const FilePunch& p = parsed.punches[i];
            EXPECT_EQ(p.line, int(i) + 1);
            EXPECT_EQ(p.humanId, c.punches[i][0]);
            EXPECT_EQ(p.terminalId, c.punches[i][1]);
            EXPECT_EQ(p.stamp, c.punches[i][2]);
            EXPECT_EQ(p.status, c.punches[i][3]);
        }
    }
}

TEST(PunchFile, BadFilesStopAtTheFirstBadLine)
{
    const QString good = "E001;3;05/01/2553;08:01;IN\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        bool formatWrong;
        int errorLine;
        size_t punchesBefore;
    } cases[] = {
        {"commas", cp874("E001,3,05/01/2553,08:01,IN\r\n"), true, 0, 0},
        {"three separators", cp874("E001;3;05/01/2553;08:01\r\n" + good), true, 0, 0},
        {"later line with four separators then five (status runs on)",
         cp874(good + "E001;3;05/01/2553;17:00;OUT;x\r\n"), false, 2, 1},
        {"later line short of the fifth separator",
         cp874("E001;3;05/01/2553;08:01;IN;\r\nE001;3;05/01/2553;17:00;OUT\r\n"), false, 2, 1},
        {"later line with three separators", cp874(good + good + "E001;3;05/01/2553\r\n" + good), false, 3, 2},
        {"lower-case status", cp874(good + "E001;3;05/01/2553;17:00;out\r\n"), false, 2, 1},
        {"status with a slash", cp874("E001;3;05/01/2553;17:00;In/Out\r\n"), false, 1, 0},
        {"empty status", cp874(good + "E001;3;05/01/2553;17:00;\r\n"), false, 2, 1},
        {"no such day", cp874(good + good + "E001;3;31/02/2553;17:00;OUT\r\n"), false, 3, 2},
        {"unreadable time", cp874(good + "E001;3;05/01/2553;17h00;OUT\r\n"), false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedFile parsed = parsePunchFile(c.bytes);
        EXPECT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.formatWrong, c.formatWrong);
        EXPECT_EQ(parsed.errorLine, c.errorLine);
        EXPECT_EQ(parsed.punches.size(), c.punchesBefore);
        if (!c.formatWrong) {
            EXPECT_FALSE(parsed.error.isEmpty());
        }
    }
}

// ---------------------------------------------------------------- importer

class PunchImportDb : public att::test::DbTest {
protected:
    std::vector<QStringList> stored()
    {
        return conn().readText(
            "SELECT TerminalID, HumanID, StampDateTime, StampStat, Process, Upload FROM tblTransaction "
            "ORDER BY HumanID, StampDateTime, StampStat, TerminalID");
    }
    QString writeFile(const QByteArray& bytes)
    {
        const QString path = testDb().dir() + "/punches.txt";
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
};
ATT_INSTANTIATE_DB_TEST(PunchImportDb);

TEST_P(PunchImportDb, WritesNewPunchesAsOpenAndSkipsExactDuplicates)
{
    // Stored already: one equal punch, and three that differ in one part only.
    conn().exec("INSERT INTO tblTransaction VALUES ('3', 'E001', '2553/01/05 08:01:00', 'IN', '1', '1')");
    conn().exec("INSERT INTO tblTransaction VALUES ('4', 'E001', '2553/01/05 17:00:00', 'OUT', '1', '1')");
    conn().exec("INSERT INTO tblTransaction VALUES ('3', 'E001', '2553/01/05 12:00:00', 'OUT', '1', '1')");
    conn().exec("INSERT INTO tblTransaction VALUES ('3', 'E002', '2553/01/05 08:01:00', 'OUT', '1', '1')");

    const QString text =
        "E001;3;05/01/2553;08:01;IN\r\n"        // stored: skipped
        "E001;3;05/01/2553;17:00;OUT\r\n"       // other terminal stored: new
        "E001;3;05/01/2553;12:00;IN\r\n"        // other status stored: new
        "E002;3;05/01/2553;08:01;IN\r\n"        // other status stored: new
        "สมชาย;ประตู;06/01/2010;08:00;IN\r\n"    // Thai, Christian year: new
        "สมชาย;ประตู;06/01/2553;08:00:00;IN\r\n"; // the same punch again: skipped
    const QString path = writeFile(cp874(text));

    FileImportOutcome out = importPunchFile(conn(), path);
    EXPECT_TRUE(out.ok) << str(out.message);
    EXPECT_EQ(out.result.imported, 4);
    EXPECT_EQ(out.result.skipped, 2);

    const auto rows = stored();
    ASSERT_EQ(rows.size(), 8u);
    const QStringList thai = rows.back();
    EXPECT_EQ(thai, (QStringList{"ประตู", "สมชาย", "2553/01/06 08:00:00", "IN", "0", "0"}));
    int open = 0;
    for (const auto& r : rows)
        open += r[4] == "0" && r[5] == "0";
    EXPECT_EQ(open, 4);

    // Running the same file again adds nothing.
    out = importPunchFile(conn(), path);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.result.imported, 0);
    EXPECT_EQ(out.result.skipped, 6);
    EXPECT_EQ(stored().size(), 8u);
}

TEST_P(PunchImportDb, ABadLineKeepsTheRowsBeforeItAndSaysHowMany)
{
    QString text;
    for (int i = 1; i <= 250; ++i)  // more than one insert batch
        text += QString("E%1;1;05/01/2553;08:00;IN\r\n").arg(i, 3, 10, QChar('0'));
    text += "E999;1;05/01/2553;08:00;LATE\r\n";
    text += "E998;1;05/01/2553;08:00;IN\r\n";
    const FileImportOutcome out = importPunchFile(conn(), writeFile(cp874(text)));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.result.imported, 250);
    EXPECT_TRUE(out.message.contains("Line 251")) << str(out.message);
    EXPECT_TRUE(out.message.contains("LATE")) << str(out.message);
    EXPECT_TRUE(out.message.contains("250")) << str(out.message);
    EXPECT_EQ(stored().size(), 250u);
}

TEST_P(PunchImportDb, AFileInAnotherLayoutImportsNothing)
{
    const FileImportOutcome out = importPunchFile(conn(), writeFile(cp874("E001,3,05/01/2553,08:01,IN\r\n")));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, formatWrongMessage());
    EXPECT_TRUE(stored().empty());
}

TEST_P(PunchImportDb, AMissingFileIsReported)
{
    const FileImportOutcome out = importPunchFile(conn(), testDb().dir() + "/absent.txt");
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.message.contains("absent.txt"));
}

TEST_P(PunchImportDb, ADatabaseFailureWritesNothing)
{
    // A HumanID longer than the MariaDB column, or a missing table on SQLite.
    if (GetParam() == att::test::Backend::SQLite)
        conn().exec("DROP TABLE tblTransaction");
    const QString text = QString("E001;1;05/01/2553;08:00;IN\r\n") + QString(300, 'X') + ";1;05/01/2553;08:00;IN\r\n";
    const FileImportOutcome out = importPunchFile(conn(), writeFile(cp874(text)));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.result.imported, 0);
    EXPECT_TRUE(out.message.contains("No punch was imported")) << str(out.message);
    if (GetParam() == att::test::Backend::MariaDB) {
        EXPECT_TRUE(stored().empty());
    }
}

// ---------------------------------------------------------------- harness

class AttImportTool : public att::test::DbTest {};
ATT_INSTANTIATE_DB_TEST(AttImportTool);

TEST_P(AttImportTool, PrintsCountsOrTheMessageWithAFailingStatus)
{
    QTemporaryDir dir;
    auto run = [&](const QByteArray& bytes, QString* out, QString* err) {
        const QString path = dir.filePath("p.txt");
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        QProcess p;
        p.start(ATT_ATTIMPORT, {"--connect", testDb().connectionString(), path});
        EXPECT_TRUE(p.waitForFinished(60000));
        *out = QString::fromUtf8(p.readAllStandardOutput());
        *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    QString out, err;
    const QByteArray good = cp874("E001;3;05/01/2553;08:01;IN\r\nE001;3;05/01/2553;17:01;OUT\r\n");
    EXPECT_EQ(run(good, &out, &err), 0) << str(err);
    EXPECT_EQ(out, "imported 2\nskipped 0\n");
    EXPECT_EQ(run(good, &out, &err), 0);
    EXPECT_EQ(out, "imported 0\nskipped 2\n");

    EXPECT_NE(run(cp874("E001|3|05/01/2553|08:01|IN\r\n"), &out, &err), 0);
    EXPECT_TRUE(err.contains("Format Wrong")) << str(err);

    EXPECT_NE(run(cp874("E002;3;05/01/2553;08:01;IN\r\nE002;3;5/1/2553;08:01;ขาเข้า\r\n"), &out, &err), 0);
    EXPECT_EQ(out, "imported 1\nskipped 0\n");
    EXPECT_TRUE(err.contains("Line 2")) << str(err);
}
