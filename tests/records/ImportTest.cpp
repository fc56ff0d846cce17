// The text-file punch import: the parser, the stamp builder, the importer over both
// databases, and the attimport harness end to end.

#include "engine/DayKeys.h"
#include "records/PunchImport.h"
#include "tests/support/FoldedCodes.h"
#include "tests/support/TestDb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sys/stat.h>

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

// A punch line of ASCII, and one with a Thai employee code whose UTF-8 bytes are all
// defined in code page 874.
const QString kAsciiPunch = "E001;3;05/01/2553;08:01;IN\r\n";
const QString kThaiPunch = "มาร1001;1;02/12/2569;08:00:00;IN\r\n";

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
        {"31/12/2399", "00:00", "2942/12/31 00:00:00"},  // below 2400: Christian
        {"01/01/2501", "00:00", "2501/01/01 00:00:00"},  // from 2400: Buddhist
        {"31/12/3042", "23:59", "3042/12/31 23:59:00"},
        {"01/01/1958", "00:00", "2501/01/01 00:00:00"},
        // Days the day keys do not hold: no run could ever read them.
        {"01/01/2400", "00:00", ""},  // Buddhist 2400 is 1857
        {"31/12/2499", "00:00", ""},  // Buddhist 2499 is 1956
        {"01/01/2500", "00:00", ""},
        {"31/12/2500", "00:00", ""},
        {"31/12/3043", "00:00", ""},
        {"01/01/9999", "00:00", ""},
        {"01/01/0001", "00:00", ""},  // would be stored as 0544/01/01
        {"31/12/1957", "00:00", ""},
        {"1957/12/31", "00:00", ""},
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
        {"codes as long as their columns", QString(100, 'H') + ";" + QString(100, 'T') + ";05/01/2553;08:01;IN\r\n",
         {{QString(100, 'H'), QString(100, 'T'), "2553/01/05 08:01:00", "IN"}}},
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

// An empty line ends the data; the lines with text after it are counted, not read.
TEST(PunchFile, LinesAfterTheEndingEmptyLineAreCounted)
{
    const QByteArray good = cp874("E001;3;05/01/2553;08:01;IN\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        size_t punches;
        int emptyLine, unread;
    } cases[] = {
        {"nothing after the empty line", good + good + "\r\n", 2, 3, 0},
        {"empty, then text", good + "\r\n" + good + "\r\n\r\nx\r\n", 1, 2, 2},
        {"blanks only end the data too", good + " \t \r\n" + good, 1, 2, 1},
        {"text after the last empty line without a line end", good + "\n\n" + good.chopped(2), 1, 2, 1},
        {"no empty line", good + good, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedFile parsed = parsePunchFile(c.bytes);
        EXPECT_TRUE(parsed.ok());
        EXPECT_EQ(parsed.punches.size(), c.punches);
        EXPECT_EQ(parsed.emptyLine, c.emptyLine);
        EXPECT_EQ(parsed.unreadLines, c.unread);
    }
}

// Values that would be stored wrong are refused with their line, as bad dates are.
TEST(PunchFile, LinesThatWouldStoreWrongValuesAreRefused)
{
    const QByteArray good = cp874("E001;3;05/01/2553;08:01;IN\r\n");
    const QByteArray rest = cp874(";3;05/01/2553;08:01;IN\r\n");
    struct Case {
        const char* name;
        QByteArray line;  // the second line of the file
        const char* reason;  // a part of the message
    } cases[] = {
        {"a byte code page 874 does not define", QByteArray("E0\xFC") + rest, "0xFC"},
        {"an undefined byte in the ignored tail is still refused",
         cp874("E001;3;05/01/2553;08:01;IN;") + QByteArray("\x81\r\n"), "0x81"},
        {"a NUL inside the code", QByteArray("E0\0" "01", 5) + rest, "อักขระควบคุม"},
        {"a tab inside the code", QByteArray("E0\t01") + rest, "อักขระควบคุม"},
        {"a DEL in the terminal", cp874("E001;3\x7F;05/01/2553;08:01;IN\r\n"), "อักขระควบคุม"},
        {"an empty employee code", cp874(" ") + rest, "รหัสพนักงาน"},
        {"a code longer than its column", QByteArray(101, 'E') + rest, "100"},
        {"a terminal longer than its column", "E001;" + QByteArray(101, 'T') + ";05/01/2553;08:01;IN\r\n", "100"},
        {"a code of 100,000 characters", QByteArray(100000, 'E') + rest, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedFile parsed = parsePunchFile(good + c.line + good);
        EXPECT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.errorLine, 2);
        EXPECT_EQ(parsed.punches.size(), 1u);
        EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(c.reason))) << str(parsed.error);
        EXPECT_LT(parsed.error.size(), 200) << "the message does not carry the whole field";
    }
}

// The first line must already be data; a file written in UTF-8 is named as such.
TEST(PunchFile, ABlankFirstLineOrAUtf8FileIsRefusedWhole)
{
    const QByteArray good = cp874("E001;3;05/01/2553;08:01;IN\r\n");
    for (const QByteArray& first : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("  \t\r\n")}) {
        const ParsedFile parsed = parsePunchFile(first + good);
        EXPECT_TRUE(parsed.formatWrong);
        EXPECT_TRUE(parsed.punches.empty());
    }
    EXPECT_TRUE(utf8FileMessage(Utf8Sign::ByteOrderMark).contains("UTF-8"));
    EXPECT_TRUE(utf8FileMessage(Utf8Sign::ThaiLetters).contains("UTF-8"));
}

// A file in UTF-8 is refused whole, whatever its lines hold: with a byte-order mark, or
// with Thai letters in UTF-8, whose bytes code page 874 would read as other letters
// ("มาร1001" as "เธกเธฒเธฃ1001") or, for some letters, as bytes it does not define (then
// the lines before the first such letter would be imported); also when a stray byte or a
// letter cut short makes it invalid UTF-8. Code page 874 files, Thai "เธอ" and "เนตร"
// among them, one name of which forms a UTF-8 letter by chance, and files of plain ASCII
// are read as ever.
TEST(PunchFile, AFileInUtf8IsRefusedWholeAndCodePage874IsRead)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        Utf8Sign sign;
        QString firstId;  // of an accepted file
    } cases[] = {
        {"byte-order mark, ASCII", "\xEF\xBB\xBF" + kAsciiPunch.toUtf8(), Utf8Sign::ByteOrderMark, {}},
        {"byte-order mark, Thai", "\xEF\xBB\xBF" + kThaiPunch.toUtf8(), Utf8Sign::ByteOrderMark, {}},
        {"Thai whose bytes are all code page 874", kThaiPunch.toUtf8(), Utf8Sign::ThaiLetters, {}},
        {"Thai on a later line", (kAsciiPunch + kAsciiPunch + kThaiPunch).toUtf8(), Utf8Sign::ThaiLetters, {}},
        {"Thai letter with a byte code page 874 lacks after good lines",
         (kAsciiPunch + kAsciiPunch + "ก1001;1;02/12/2569;08:00:00;IN\r\n").toUtf8(), Utf8Sign::ThaiLetters, {}},
        {"Thai in the status field after the fifth separator",
         (kAsciiPunch + "E001;3;05/01/2553;17:00;OUT;ประตู\r\n").toUtf8(), Utf8Sign::ThaiLetters, {}},
        {"Thai after the empty line that ends the data", (kAsciiPunch + "\r\n" + kThaiPunch).toUtf8(),
         Utf8Sign::ThaiLetters, {}},
        {"a stray byte on a later line", kThaiPunch.toUtf8() + "E002\xA0;1;02/12/2569;08:00:00;IN\r\n",
         Utf8Sign::ThaiLetters, {}},
        {"a stray byte in a Thai code", kThaiPunch.toUtf8() + "ส\xC1มชาย;1;02/12/2569;08:00:00;IN\r\n",
         Utf8Sign::ThaiLetters, {}},
        {"the last Thai letter cut short", (kThaiPunch + "สมชาย;1;02/12/2569;08:00:00;IN\r\n").toUtf8() + "\xE0\xB8",
         Utf8Sign::ThaiLetters, {}},
        {"a Thai letter cut short inside a line",
         kThaiPunch.toUtf8() + "\xE0\xB8" + QString("สมชาย;1;02/12/2569;08:00:00;IN\r\n").toUtf8(),
         Utf8Sign::ThaiLetters, {}},
        {"code page 874 Thai", cp874(kThaiPunch), Utf8Sign::None, "มาร1001"},
        {"code page 874 เธอ", cp874("เธอ01;1;02/12/2569;08:00:00;IN\r\n"), Utf8Sign::None, "เธอ01"},
        // "เนต" is E0 B9 B5, well-formed UTF-8 of a code point the Thai block leaves free.
        {"code page 874 เนตร and สมชาย",
         cp874("เนตร;1;02/12/2569;08:00:00;IN\r\nสมชาย;1;02/12/2569;08:00:00;OUT\r\n"), Utf8Sign::None, "เนตร"},
        // "เธม" is E0 B8 A1, the UTF-8 of "ม": one such name among others stays code page 874.
        {"code page 874 names, one of them UTF-8 by chance",
         cp874("สมชาย;1;02/12/2569;08:00:00;IN\r\nเธม01;1;02/12/2569;08:00:00;IN\r\n"
               "เนตร;1;02/12/2569;08:00:00;IN\r\nมาร1001;1;02/12/2569;08:00:00;IN\r\n"),
         Utf8Sign::None, "สมชาย"},
        {"ASCII", kAsciiPunch.toUtf8(), Utf8Sign::None, "E001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedFile parsed = parsePunchFile(c.bytes);
        EXPECT_EQ(parsed.utf8, c.sign);
        if (c.sign != Utf8Sign::None) {
            EXPECT_FALSE(parsed.ok());
            EXPECT_TRUE(parsed.punches.empty());
            continue;
        }
        EXPECT_TRUE(parsed.ok()) << str(parsed.error);
        ASSERT_FALSE(parsed.punches.empty());
        EXPECT_EQ(parsed.punches[0].humanId, c.firstId);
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

namespace {

// The collations a server's punch table may have when it was made before the suite (or
// converted since): they take codes differing in case (and trailing spaces) for one.
const char* const kFoldingPunchTables[] = {"utf8mb4_general_ci", "tis620_thai_ci"};

// A file of e1's punches at the stamps of E1's two stored punches and one more.
const QString kPunchesOfLowerE1 = "e1;1;17/11/2569;07:56:31;IN\r\n"
                                  "e1;1;17/11/2569;17:01:00;OUT\r\n"
                                  "e1;1;18/11/2569;07:58:12;IN\r\n";

// tblTransaction in `collation` holding E1's two punches, processed and uploaded.
void storeTwoPunchesOfE1(att::db::Connection& conn, const char* collation)
{
    att::test::recollate(conn, "tblTransaction", collation);
    conn.exec("DELETE FROM tblTransaction");
    conn.exec("INSERT INTO tblTransaction VALUES ('1', 'E1', '2569/11/17 07:56:31', 'IN', '1', '1'),"
              "('1', 'E1', '2569/11/17 17:01:00', 'OUT', '1', '1')");
}

}  // namespace

// E1's two punches are stored; a file holds e1's punches at the same two stamps and one
// more. On a table that takes "e1" for "E1" each of e1's punches is still new: all three
// are stored beside E1's, which stay as they were, and a second import of the file finds
// e1's own three.
TEST_P(PunchImportDb, PunchesOfACodeTheTableTakesAsAnothersAreNotDuplicates)
{
    for (const char* collation : kFoldingPunchTables) {
        SCOPED_TRACE(collation);
        storeTwoPunchesOfE1(conn(), collation);
        const QString path = writeFile(cp874(kPunchesOfLowerE1));
        FileImportOutcome out = importPunchFile(conn(), path);
        ASSERT_TRUE(out.ok) << str(out.message);
        EXPECT_EQ(out.result.imported, 3);
        EXPECT_EQ(out.result.skipped, 0);
        QStringList rows;
        for (const QStringList& r : stored())
            rows << "[" + r.join("|") + "]";
        rows.sort();
        EXPECT_EQ(rows, (QStringList{"[1|E1|2569/11/17 07:56:31|IN|1|1]", "[1|E1|2569/11/17 17:01:00|OUT|1|1]",
                                     "[1|e1|2569/11/17 07:56:31|IN|0|0]", "[1|e1|2569/11/17 17:01:00|OUT|0|0]",
                                     "[1|e1|2569/11/18 07:58:12|IN|0|0]"}));
        out = importPunchFile(conn(), path);
        EXPECT_EQ(out.result.imported, 0);
        EXPECT_EQ(out.result.skipped, 3);
        EXPECT_EQ(stored().size(), 5u);
    }
}

// A punch is a duplicate only of a punch stored with the same texts, whatever a table's
// collation takes as equal: case, trailing spaces, Thai tone marks. On SQLite and on the
// suite's own tables every pair below is two codes anyway.
TEST_P(PunchImportDb, OnlyTheSameStoredTextsMakeADuplicate)
{
    for (const att::test::FoldedPair& c : att::test::kFoldedPairs) {
        SCOPED_TRACE(c.trace());
        att::test::recollate(conn(), "tblTransaction", c.collation);
        conn().exec("DELETE FROM tblTransaction");
        conn().exec("INSERT INTO tblTransaction VALUES ('1', ?, '2569/11/17 07:56:31', 'IN', '1', '1')", {c.stored});
        const QString path = writeFile(cp874(c.other + ";1;17/11/2569;07:56:31;IN\r\n"));
        FileImportOutcome out = importPunchFile(conn(), path);
        ASSERT_TRUE(out.ok) << str(out.message);
        EXPECT_EQ(out.result.imported, 1);
        EXPECT_EQ(out.result.skipped, 0);
        // Its own punch, now stored, is one.
        out = importPunchFile(conn(), path);
        EXPECT_EQ(out.result.imported, 0);
        EXPECT_EQ(out.result.skipped, 1);
        QStringList codes;
        for (const QStringList& r : stored())
            codes << "[" + r[1] + "]";
        codes.sort();
        QStringList expected{"[" + c.stored + "]", "[" + c.other + "]"};
        expected.sort();
        EXPECT_EQ(codes, expected);
    }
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
    EXPECT_TRUE(out.message.contains("บรรทัดที่ 251")) << str(out.message);
    EXPECT_TRUE(out.message.contains("LATE")) << str(out.message);
    EXPECT_TRUE(out.message.contains("250")) << str(out.message);
    EXPECT_EQ(stored().size(), 250u);
}

namespace {

// The dates of a line as the file may write them, and the stamp stored for each; no stamp
// where the day keys cannot hold the day, so that the line is a bad line.
struct KeyedDateCase {
    const char* date;
    const char* stamp;  // at 17:00; nullptr: the line is bad
};
// A file whose second line is dated `date`, between two good punches.
QString fileAround(const char* date)
{
    return QString("E001;3;05/01/2553;08:01;IN\r\nE001;3;%1;17:00;OUT\r\nE002;3;05/01/2553;08:00;IN\r\n").arg(date);
}

const KeyedDateCase kKeyedDateCases[] = {
    {"01/01/2500", nullptr},
    {"31/12/3043", nullptr},
    {"01/01/0001", nullptr},  // would be stored as 0544/01/01
    {"31/12/2499", nullptr},  // Buddhist 2499: 1956
    {"31/12/1957", nullptr},
    {"2500/06/15", nullptr},
    {"01/01/2501", "2501/01/01 17:00:00"},  // the first day held
    {"31/12/3042", "3042/12/31 17:00:00"},  // the last day held
    {"31/12/2399", "2942/12/31 17:00:00"},  // the last Christian year read as Christian
};

// Every stamp in tblTransaction is one a run can read.
void expectOnlyKeyedStamps(att::db::Connection& conn)
{
    for (const QStringList& r : conn.readText("SELECT StampDateTime FROM tblTransaction"))
        EXPECT_TRUE(att::engine::isKeyedStamp(r.value(0))) << str(r.value(0));
}

}  // namespace

// A line whose day the day keys cannot hold is a bad line: the punches before it are
// stored, nothing of it or after it, and the message names the line and the date.
TEST_P(PunchImportDb, ADayTheDayKeysCannotHoldIsABadLine)
{
    for (const KeyedDateCase& c : kKeyedDateCases) {
        SCOPED_TRACE(c.date);
        conn().exec("DELETE FROM tblTransaction");
        const QString text = fileAround(c.date);
        const FileImportOutcome out = importPunchFile(conn(), writeFile(cp874(text)));
        QStringList stamps;
        for (const QStringList& r : stored())
            stamps << r[1] + " " + r[2];
        if (c.stamp) {
            EXPECT_TRUE(out.ok) << str(out.message);
            EXPECT_EQ(out.result.imported, 3);
            EXPECT_TRUE(stamps.contains(QString("E001 ") + c.stamp)) << str(stamps.join(", "));
        } else {
            EXPECT_FALSE(out.ok);
            EXPECT_EQ(out.result.imported, 1);
            EXPECT_TRUE(out.message.startsWith("บรรทัดที่ 2: ")) << str(out.message);
            EXPECT_TRUE(out.message.contains(c.date)) << str(out.message);
            EXPECT_TRUE(out.message.contains(att::engine::keyedDaysMessage())) << str(out.message);
            EXPECT_TRUE(out.message.contains("นำเข้าข้อมูลก่อนบรรทัดนี้แล้ว 1 รายการ")) << str(out.message);
            EXPECT_EQ(stamps, QStringList{"E001 2553/01/05 08:01:00"});
        }
        expectOnlyKeyedStamps(conn());
    }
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
    // The second row does not fit a narrowed column on MariaDB; the table is gone on SQLite.
    if (GetParam() == att::test::Backend::SQLite)
        conn().exec("DROP TABLE tblTransaction");
    else
        conn().exec("ALTER TABLE tblTransaction MODIFY HumanID VARCHAR(3)");
    const QString text = "E01;1;05/01/2553;08:00;IN\r\nE0002;1;05/01/2553;08:00;IN\r\n";
    const FileImportOutcome out = importPunchFile(conn(), writeFile(cp874(text)));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.result.imported, 0);
    EXPECT_TRUE(out.message.contains("ไม่ได้นำเข้าข้อมูลลงเวลาเลย")) << str(out.message);
    if (GetParam() == att::test::Backend::MariaDB) {
        EXPECT_TRUE(stored().empty());
    }
}

// An import into a server database that finds another import holding the import lock
// waits for it up to its wait (set short here), and when the other still holds it then,
// imports nothing and says why; once the other ended, the same file imports.
TEST_P(PunchImportDb, AnImportFindingAnotherStillAtWorkAfterItsWaitImportsNothing)
{
    if (GetParam() != att::test::Backend::MariaDB)
        GTEST_SKIP() << "an SQLite file has no import lock: its write lock serialises the imports";
    const QString path = writeFile(cp874(kAsciiPunch));
    const int wait = importWaitSeconds();
    const auto restore = qScopeGuard([&] { setImportWaitSeconds(wait); });
    setImportWaitSeconds(2);
    const QString lock = "CONCAT('att_import_', MD5(COALESCE(DATABASE(), '')))";
    const auto other = testDb().openAnother();
    ASSERT_EQ(other->scalar(QString("SELECT GET_LOCK(%1, 0)").arg(lock)).toInt(), 1);
    QElapsedTimer took;
    took.start();
    FileImportOutcome out = importPunchFile(conn(), path);
    EXPECT_GE(took.elapsed(), 2000) << "did not wait for the other import";
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(str(out.message), str("มีการนำเข้าข้อมูลลงเวลาอื่นกำลังทำงานอยู่ในฐานข้อมูลนี้ "
                                    "ลองใหม่อีกครั้งเมื่อการนำเข้านั้นเสร็จ\r\nไม่ได้นำเข้าข้อมูลลงเวลาเลย"));
    EXPECT_TRUE(stored().empty());
    other->scalar(QString("SELECT RELEASE_LOCK(%1)").arg(lock));
    out = importPunchFile(conn(), path);
    EXPECT_TRUE(out.ok) << str(out.message);
    EXPECT_EQ(stored().size(), 1u);
}

TEST_P(PunchImportDb, LinesLeftUnreadAreTold)
{
    const QString text = "E001;3;05/01/2553;08:01;IN\r\n\r\nE002;3;05/01/2553;08:01;IN\r\nE003;3;05/01/2553;08:01;IN\r\n";
    const FileImportOutcome out = importPunchFile(conn(), writeFile(cp874(text)));
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.result.imported, 1);
    EXPECT_EQ(out.unreadLines, 2);
    EXPECT_TRUE(out.message.contains("บรรทัดที่ 2")) << str(out.message);
    EXPECT_TRUE(out.message.contains("อีก 2 บรรทัด")) << str(out.message);
    EXPECT_EQ(stored().size(), 1u);
}

// ---------------------------------------------------------------- harness

class AttImportTool : public att::test::DbTest {
protected:
    struct Run {
        int status;
        QString out, err;
    };
    Run attimport(const QStringList& args)
    {
        QProcess p;
        p.start(ATT_ATTIMPORT, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << "attimport did not end";
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    QString writeFile(const QByteArray& bytes, const QString& name = "p.txt")
    {
        const QString path = testDb().dir() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    int storedCount() { return conn().scalar("SELECT COUNT(*) FROM tblTransaction").toInt(); }
};
ATT_INSTANTIATE_DB_TEST(AttImportTool);

TEST_P(AttImportTool, PrintsCountsOrTheMessageWithAFailingStatus)
{
    const QString cf = testDb().connectFile();
    auto run = [&](const QByteArray& bytes, QString* out, QString* err) {
        const Run r = attimport({"--connect-file", cf, writeFile(bytes)});
        *out = r.out;
        *err = r.err;
        return r.status;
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
    EXPECT_EQ(err, "attimport: line 2: its status \"ขาเข้า\" is neither IN nor OUT; punches imported before it: 1\n");

    // Lines after the empty line that ended the data: imported, with its own status.
    EXPECT_EQ(run(cp874("E003;3;05/01/2553;08:01;IN\r\n\r\nE004;3;05/01/2553;08:01;IN\r\n"), &out, &err), 3);
    EXPECT_EQ(out, "imported 1\nskipped 0\n");
    EXPECT_EQ(err, "attimport: imported 1; the data ended at the empty line 2, and the lines with text after it "
                   "were not imported: 1\n");
}

// attimport of e1's punches beside E1's on a table that takes "e1" for "E1": all of
// e1's punches are stored and counted as imported.
TEST_P(AttImportTool, PunchesOfACodeTheTableTakesAsAnothersAreImported)
{
    const QString cf = testDb().connectFile();
    for (const char* collation : kFoldingPunchTables) {
        SCOPED_TRACE(collation);
        storeTwoPunchesOfE1(conn(), collation);
        const QString path = writeFile(cp874(kPunchesOfLowerE1));
        Run r = attimport({"--connect-file", cf, path});
        EXPECT_EQ(r.status, 0) << str(r.err);
        EXPECT_EQ(r.out, "imported 3\nskipped 0\n");
        EXPECT_EQ(conn().readText("SELECT HumanID, StampDateTime, StampStat FROM tblTransaction "
                                  "WHERE Process = '0' ORDER BY StampDateTime"),
                  (std::vector<QStringList>{{"e1", "2569/11/17 07:56:31", "IN"},
                                            {"e1", "2569/11/17 17:01:00", "OUT"},
                                            {"e1", "2569/11/18 07:58:12", "IN"}}));
        EXPECT_EQ(storedCount(), 5);
        r = attimport({"--connect-file", cf, path});
        EXPECT_EQ(r.out, "imported 0\nskipped 3\n");
    }
}

// A file in UTF-8 ends attimport with status 1 and the message of a UTF-8 file; nothing
// is stored. The same punch in code page 874 stores its Thai code as it was written.
TEST_P(AttImportTool, AFileInUtf8StoresNothing)
{
    const QString cf = testDb().connectFile();
    struct Case {
        const char* name;
        QByteArray bytes;
        QString says;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + kAsciiPunch.toUtf8(), "attimport: " + utf8FileEnglish(Utf8Sign::ByteOrderMark)},
        {"Thai letters", (kAsciiPunch + kThaiPunch).toUtf8(), "attimport: " + utf8FileEnglish(Utf8Sign::ThaiLetters)},
        {"Thai letters and a stray byte on a later line",
         (kThaiPunch + kAsciiPunch).toUtf8() + "E002;3;05/01/2553;08:01;IN\xFF\r\n",
         "attimport: " + utf8FileEnglish(Utf8Sign::ThaiLetters)},
        {"the last Thai letter cut short", (kThaiPunch + kAsciiPunch + "สมชาย").toUtf8().chopped(1),
         "attimport: " + utf8FileEnglish(Utf8Sign::ThaiLetters)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run r = attimport({"--connect-file", cf, writeFile(c.bytes)});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "imported 0\nskipped 0\n");
        EXPECT_EQ(r.err, c.says + "\n");
        EXPECT_EQ(storedCount(), 0);
    }
    const Run r = attimport({"--connect-file", cf, writeFile(cp874(kThaiPunch))});
    EXPECT_EQ(r.status, 0) << str(r.err);
    EXPECT_EQ(conn().readText("SELECT HumanID, StampDateTime FROM tblTransaction"),
              (std::vector<QStringList>{{"มาร1001", "2569/12/02 08:00:00"}}));
}

// attimport ends a file at a date the day keys cannot hold as at any bad line: exit 1,
// the line named, the punches before it stored and counted.
TEST_P(AttImportTool, ADayTheDayKeysCannotHoldEndsWithTheLineNamed)
{
    for (const KeyedDateCase& c : kKeyedDateCases) {
        SCOPED_TRACE(c.date);
        conn().exec("DELETE FROM tblTransaction");
        const QString text = fileAround(c.date);
        const Run r = attimport({"--connect-file", testDb().connectFile(), writeFile(cp874(text))});
        if (c.stamp) {
            EXPECT_EQ(r.status, 0) << str(r.err);
            EXPECT_EQ(r.out, "imported 3\nskipped 0\n");
            EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM tblTransaction WHERE StampDateTime = ?", {c.stamp}).toInt(), 1);
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "imported 1\nskipped 0\n");
            EXPECT_TRUE(r.err.startsWith("attimport: line 2: the date \"" + QString(c.date) + "\"")) << str(r.err);
            EXPECT_TRUE(r.err.contains("dates must lie in the years 1958 to 2499")) << str(r.err);
            EXPECT_EQ(conn().readText("SELECT HumanID, StampDateTime FROM tblTransaction"),
                      (std::vector<QStringList>{{"E001", "2553/01/05 08:01:00"}}));
        }
        expectOnlyKeyedStamps(conn());
    }
}

// Only regular files are read, and only up to the size limit: a device, a FIFO or a
// folder ends at once with a message.
TEST_P(AttImportTool, RefusesWhatIsNotARegularFileOrIsTooLarge)
{
    const QString fifo = testDb().dir() + "/fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = writeFile({}, "large.txt");
    ASSERT_TRUE(QFile::resize(large, kMaxFileBytes + 1));
    for (const QString& path : {QString("/dev/zero"), QString("/dev/urandom"), fifo, testDb().dir(), large}) {
        SCOPED_TRACE(str(path));
        const Run r = attimport({"--connect-file", testDb().connectFile(), path});
        EXPECT_EQ(r.status, 1) << str(r.err);
        EXPECT_TRUE(r.err.contains(path)) << str(r.err);
    }
    EXPECT_EQ(storedCount(), 0);
}

// The connection string comes from a file only its owner may read, or from the stored
// settings; a password is refused on the command line.
TEST_P(AttImportTool, ConnectionFromAPrivateFileOrTheStoredSettings)
{
    const QString punches = writeFile(cp874("E001;3;05/01/2553;08:01;IN\r\n"));
    const QString cf = testDb().connectFile();

    QFile::setPermissions(cf, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    Run r = attimport({"--connect-file", cf, punches});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("chmod 600")) << str(r.err);
    QFile::setPermissions(cf, QFileDevice::ReadOwner);
    r = attimport({"--connect-file", cf, punches});
    EXPECT_EQ(r.status, 0) << str(r.err);
    EXPECT_EQ(r.out, "imported 1\nskipped 0\n");

    r = attimport({"--connect", "Driver=SQLite3;Database=/nonexistent.db;PWD=Sup3rSecret", punches});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("--connect-file")) << str(r.err);
    EXPECT_FALSE(r.err.contains("Sup3rSecret"));

    // Without a connection option: the settings the programs use (none stored yet).
    QFile::remove(qEnvironmentVariable("ATT_REGISTRY"));
    r = attimport({punches});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("no connection settings")) << str(r.err);
    QProcess configure;
    configure.start(ATT_ATTDB, {"configure", "--connect-file", cf});
    ASSERT_TRUE(configure.waitForFinished(60000));
    ASSERT_EQ(configure.exitCode(), 0) << configure.readAllStandardError().toStdString();
    r = attimport({punches});
    EXPECT_EQ(r.status, 0) << str(r.err);
    EXPECT_EQ(r.out, "imported 0\nskipped 1\n");
}

// Two imports of the same file at once store every punch once: the second skips what the
// first stored. The second waits for the first however slow the machine is (an SQLite
// file's wait as long as a connection string may set it; a server's import lock 600 s),
// and nothing bounds the run but the test's own time limit.
TEST_P(AttImportTool, TwoImportsAtOnceStoreEachPunchOnce)
{
    QByteArray text;
    const int lines = 8000;
    for (int i = 0; i < lines; ++i)
        text += QString("E%1;1;%2/01/2553;08:%3;IN\r\n")
                    .arg(i % 500, 3, 10, QChar('0'))
                    .arg(1 + i / 500 % 28, 2, 10, QChar('0'))
                    .arg(i / 5600, 2, 10, QChar('0'))
                    .toLatin1();
    const QString path = writeFile(text);
    QString connection = testDb().connectionString();
    if (GetParam() == att::test::Backend::SQLite)
        connection += ";Timeout=1000000000";
    const QString cf = testDb().dir() + "/connect-patient.txt";
    {
        QFile f(cf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        f.write(connection.toUtf8() + '\n');
    }
    QProcess a, b;
    a.start(ATT_ATTIMPORT, {"--connect-file", cf, path});
    b.start(ATT_ATTIMPORT, {"--connect-file", cf, path});
    ASSERT_TRUE(a.waitForFinished(-1));
    ASSERT_TRUE(b.waitForFinished(-1));
    const QString outA = QString::fromUtf8(a.readAllStandardOutput());
    const QString outB = QString::fromUtf8(b.readAllStandardOutput());
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    // Between them, every line imported once and skipped once.
    const QStringList both = {outA, outB};
    int imported = 0, skipped = 0;
    for (const QString& out : both) {
        const QStringList parts = out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(parts.size(), 2) << str(out);
        imported += parts[0].section(' ', 1).toInt();
        skipped += parts[1].section(' ', 1).toInt();
    }
    EXPECT_EQ(imported, lines);
    EXPECT_EQ(skipped, lines);
    EXPECT_EQ(storedCount(), lines);
}
