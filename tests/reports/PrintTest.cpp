// Printing into the work tables, the company header and the viewers' documents and PDF
// pages.

#include "reports/CompanyHeader.h"
#include "reports/ReportDocument.h"
#include "reports/ReportPrint.h"
#include "shared/db/ColumnWidths.h"
#include "shared/db/LockedSave.h"
#include "tests/engine/EngineFixture.h"
#include "tests/reports/ReportsFixture.h"
#include "tests/support/SaveRace.h"

#include "shared/lang/ThaiBreaks.h"

#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include <atomic>

using namespace att;
using namespace att::reports;
using test::tableRows;

namespace {

void fillRow(ReportGrid& grid, const QStringList& values)
{
    const int row = grid.addRow();
    for (int i = 0; i < values.size() && i < grid.columnCountOf(); ++i)
        grid.setValue(row, grid.columnDefs()[size_t(i)].key, values[i]);
}

const QString kSumColumns =
    "rID, rDep_Pos, rName, rTotalDate, rHoliday, rUsual, rLose, rBisAll, rBisMor, rBisAfter, rLateIn, rLateOver, "
    "rLateOut, rDisAll, rDisMor, rDisAfter, rSeminar, rOverTime, rNoRec, rSick, rSummer";

}  // namespace

class Printing : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        sum.setColumns(reportType(0)->columns);
        // Display order: rpt1..rpt5, rpt6, rpt7, rpt8, rpt20, rpt21, rpt9 .. rpt19.
        fillRow(sum, {"ขาย", "O'Neil \"สมศรี\"", "7", "4", "hidden", "4.5", "1", "2", "3", "0.5", "4", "5", "6", "7",
                      "8", "9", "10", "11", "13", "04:15", "12"});
        QStringList zeros{"ขาย", "มานะ", "7", "4", ""};
        for (int i = 0; i < 14; ++i)
            zeros << "0";
        fillRow(sum, zeros << "00:00" << "0");
        holiday.setColumns(reportType(3)->columns);
        fillRow(holiday, {"1", "01/01/2024", "วันขึ้นปีใหม่", ""});
        fillRow(holiday, {"2", "06/01/2024", "วันเด็ก", ""});
    }

    ReportGrid sum, holiday;
};

TEST_P(Printing, TypeZeroFillsTheSummaryTableWhetherOrNotItHasItsTotalColumn)
{
    conn().exec("INSERT INTO rptSumRecord (rID, rName) VALUES (9, 'an earlier report')");
    const QStringList rows{"1|ขาย|O'Neil \"สมศรี\"|7|4|4.5|1|2|4|5|6|7|8|9|10|11|13|04:15|12|3|0.5",
                           "1|ขาย|มานะ|7|4|" + QString("0|").repeated(12) + "00:00|0|0|0"};
    for (int round = 0; round < 2; ++round) {
        const PrintResult r = printReport(conn(), sum, {0, false, -1});
        ASSERT_TRUE(r.ok) << r.failure.toStdString();
        EXPECT_EQ(r.rows, 2);
        EXPECT_EQ(r.viewer, "rptSumReport");
        EXPECT_EQ(tableRows(conn(), "SELECT " + kSumColumns + ", rSumTime FROM rptSumRecord ORDER BY rName"),
                  (QStringList{rows[0] + "|", rows[1] + "|"}));
    }
    // A database made before rSumTime, which printing leaves empty: printed all the same,
    // and the table is left as it is.
    conn().exec("ALTER TABLE rptSumRecord DROP COLUMN rSumTime");
    const PrintResult r = printReport(conn(), sum, {0, false, -1});
    ASSERT_TRUE(r.ok) << r.failure.toStdString();
    EXPECT_EQ(tableRows(conn(), "SELECT " + kSumColumns + " FROM rptSumRecord ORDER BY rName"), rows);
    EXPECT_FALSE(conn().columnExists("rptSumRecord", "rSumTime"));
}

TEST_P(Printing, TypeThreeFillsTheHolidayTableAndNothingHappensWithoutAType)
{
    PrintResult r = printReport(conn(), holiday, {3, false, -1});
    ASSERT_TRUE(r.ok) << r.failure.toStdString();
    EXPECT_EQ(r.viewer, "rptHoliday");
    EXPECT_EQ(tableRows(conn(), "SELECT rNo, rHoliday, rHolidayName, rComm FROM rptHoliday ORDER BY rNo"),
              (QStringList{"1|01/01/2024|วันขึ้นปีใหม่|", "2|06/01/2024|วันเด็ก|"}));

    r = printReport(conn(), holiday, {-1, false, -1});
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.viewer.isEmpty());
    EXPECT_EQ(tableRows(conn(), "SELECT rNo FROM rptHoliday").size(), 2);

    // An empty grid empties the table.
    ReportGrid empty;
    empty.setColumns(reportType(3)->columns);
    r = printReport(conn(), empty, {3, false, -1});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.viewer, "rptHoliday");
    EXPECT_TRUE(tableRows(conn(), "SELECT rNo FROM rptHoliday").isEmpty());
}

TEST_P(Printing, AFailedPrintIsReportedAndKeepsTheTable)
{
    ASSERT_TRUE(printReport(conn(), holiday, {3, false, -1}).ok);
    // The second row of the next print is refused: nothing of it stays.
    ReportGrid next;
    next.setColumns(reportType(3)->columns);
    fillRow(next, {"1", "01/01/2025", "ใหม่", ""});
    fillRow(next, {"2", "02/01/2025", "bad", ""});
    test::refuseInserts(conn(), "rptHoliday", "NEW.rHolidayName = 'bad'");
    const PrintResult r = printReport(conn(), next, {3, false, -1});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.failure.isEmpty());
    EXPECT_TRUE(r.viewer.isEmpty());
    EXPECT_EQ(tableRows(conn(), "SELECT rHolidayName FROM rptHoliday ORDER BY rNo"),
              (QStringList{"วันขึ้นปีใหม่", "วันเด็ก"}));
    // A type number outside the list says so.
    const PrintResult other = printReport(conn(), next, {13, false, -1});
    EXPECT_FALSE(other.ok);
}

namespace {

// An entry as the chooser shows it: the first entry numbered `index`, or as `index`
// "number|name" picks it.
CompanyEntry shownEntry(db::Connection& conn, const QString& index)
{
    const QStringList picked = index.split('|');
    for (const CompanyEntry& e : companyEntries(conn))
        if (e.index == picked[0] && (picked.size() == 1 || e.company.name == picked[1]))
            return e;
    ADD_FAILURE() << "no entry " << index.toStdString();
    return {};
}

// The entries of CompanyList (or the header in Company) with every value, NULL as "NULL",
// in an order both databases give, or (`sorted` false) in the table's own order, the
// order the chooser reads them in.
QStringList storedEntries(db::Connection& conn, const char* table = "CompanyList", bool sorted = true)
{
    const QString index = QString::fromLatin1(table) == "Company"
                              ? QString()
                              : QStringLiteral("COALESCE(CAST(com_index AS CHAR), 'NULL'), ");
    const QString order = index.isEmpty() || !sorted ? "" : " ORDER BY com_index, com_Name, com_Address, com_Tel";
    return tableRows(conn, "SELECT " + index +
                               "COALESCE(com_Name, 'NULL'), COALESCE(com_Address, 'NULL'), "
                               "COALESCE(com_Tel, 'NULL') FROM " + table + order);
}

// The entry as the chooser shows the stored row `pick` (as storedEntries shows it; the
// first of rows alike).
CompanyEntry entryStoredAs(db::Connection& conn, const QString& pick)
{
    const qsizetype at = storedEntries(conn, "CompanyList", false).indexOf(pick);
    const std::vector<CompanyEntry> entries = companyEntries(conn);
    if (at < 0 || size_t(at) >= entries.size()) {
        ADD_FAILURE() << "no entry " << pick.toStdString();
        return {};
    }
    return entries[size_t(at)];
}

// Stores entries "number|name|address|tel", "NULL" for NULL, each value bound as a text
// (which an SQLite file keeps as a text in its number column unless it reads as a number).
void storeEntries(db::Connection& conn, const QStringList& entries)
{
    for (const QString& entry : entries) {
        QVariantList values;
        for (const QString& v : entry.split('|'))
            values << (v == "NULL" ? QVariant(QMetaType::fromType<QString>()) : QVariant(v));
        conn.exec("INSERT INTO CompanyList (com_index, com_Name, com_Address, com_Tel) VALUES (?, ?, ?, ?)", values);
    }
}

QString saidBy(const EntryOutcome& o) { return o.done ? QStringLiteral("done") : o.refusal; }

}  // namespace

TEST_P(Printing, CompanyListNumbersChoiceAndDeletion)
{
    auto& c = conn();
    EXPECT_FALSE(readCompanyHeader(c).has_value());
    EXPECT_EQ(saveCompanyEntry(c, {"A", "", ""}), 1);
    EXPECT_EQ(saveCompanyEntry(c, {"B", "", ""}), 2);
    EXPECT_EQ(saveCompanyEntry(c, {"C", "", ""}), 3);
    EXPECT_TRUE(deleteCompanyEntry(c, shownEntry(c, "3")).done);
    EXPECT_EQ(saveCompanyEntry(c, {"C2", "", ""}), 3);  // the highest number is reused
    EXPECT_TRUE(deleteCompanyEntry(c, shownEntry(c, "2")).done);
    EXPECT_EQ(saveCompanyEntry(c, {"D", "", ""}), 4);  // a gap is not

    const Company quoted{"บริษัท O'Reilly \"ไทย\" จำกัด", "1 ถนนสุขุมวิท\nกรุงเทพฯ", "02-123-4567"};
    const int n = saveCompanyEntry(c, quoted);
    const auto entries = companyEntries(c);
    ASSERT_EQ(entries.size(), 4u);
    const CompanyEntry entry = shownEntry(c, QString::number(n));
    EXPECT_EQ(entry.company, quoted);

    EXPECT_TRUE(chooseCompany(c, entry).done);
    EXPECT_TRUE(chooseCompany(c, entry).done);
    EXPECT_EQ(tableRows(c, "SELECT com_Name FROM Company").size(), 1);
    EXPECT_EQ(readCompanyHeader(c)->tel, "02-123-4567");
    // Deleting the entry keeps the header.
    EXPECT_TRUE(deleteCompanyEntry(c, entry).done);
    EXPECT_EQ(readCompanyHeader(c)->name, quoted.name);
    EXPECT_EQ(tableRows(c, "SELECT com_index, com_Name FROM CompanyList ORDER BY com_index"),
              (QStringList{"1|A", "3|C2", "4|D"}));
}

// A print that meets its work table held by another connection past the lock wait (another
// office's print; on a server its row lock, on an SQLite file its write lock) says so in
// Thai, leaves the table as the other left it and shows no viewer; once the other let go
// the same print goes through.
// A chosen entry becomes the header with its values as stored: NULL stays NULL, and on an
// SQLite file a blob another program left in a column stays that blob, not the text it reads as.
TEST_P(Printing, AChosenEntryIsTheHeaderWithItsValuesAsStored)
{
    auto& c = conn();
    const bool file = GetParam() == test::Backend::SQLite;
    c.exec(QString("INSERT INTO CompanyList (com_index, com_Name, com_Address, com_Tel) VALUES (1, %1, NULL, '02')")
               .arg(file ? "X'E0B89AE0B8A3E0B8B4E0B8A9E0B8B1E0B897'" : "'บริษัท'"));
    const auto form = [&](const QString& table) {
        const QString type = file ? "typeof(com_Name) || typeof(com_Address) || typeof(com_Tel)" : "''";
        return tableRows(c, QString("SELECT %1, HEX(com_Name), COALESCE(com_Address, 'NULL'), com_Tel FROM %2").arg(type, table));
    };
    ASSERT_TRUE(chooseCompany(c, shownEntry(c, "1")).done);
    EXPECT_EQ(form("Company"), form("CompanyList"));
    EXPECT_EQ(form("Company").value(0).section('|', 0, 0), file ? "blobnulltext" : "");
}

TEST_P(Printing, APrintHeldPastTheLockWaitIsToldInThai)
{
    ASSERT_TRUE(printReport(conn(), holiday, {3, false, -1}).ok);
    const auto printer = test::shortWaitConnection(testDb());
    ReportGrid next;
    next.setColumns(reportType(3)->columns);
    fillRow(next, {"1", "01/01/2025", "ใหม่", ""});
    conn().beginWrite();
    conn().exec("UPDATE rptHoliday SET rComm = 'held'");
    // In the window's words, and in the command-line tool's (the error's own text, which
    // names what it waited for).
    const PrintResult held = printReport(*printer, next, {3, false, -1},
                                         [&](const db::DbError& e) { return db::saveFailureText(*printer, e); });
    const PrintResult heldForTheTool = printReport(*printer, next, {3, false, -1});
    conn().rollback();
    EXPECT_FALSE(held.ok);
    EXPECT_EQ(held.failure, test::lockWaitRanOutText(*printer)) << held.failure.toStdString();
    EXPECT_TRUE(held.viewer.isEmpty());
    EXPECT_FALSE(heldForTheTool.ok);
    EXPECT_TRUE(heldForTheTool.failure.contains(GetParam() == test::Backend::MariaDB ? "Lock wait timeout exceeded"
                                                                                     : "gave up after waiting 1 s"))
        << heldForTheTool.failure.toStdString();
    EXPECT_EQ(tableRows(conn(), "SELECT rHolidayName FROM rptHoliday ORDER BY rNo"),
              (QStringList{"วันขึ้นปีใหม่", "วันเด็ก"}));

    const PrintResult again = printReport(*printer, next, {3, false, -1});
    ASSERT_TRUE(again.ok) << again.failure.toStdString();
    EXPECT_EQ(tableRows(conn(), "SELECT rHolidayName FROM rptHoliday"), QStringList{"ใหม่"});
}

// An entry's text longer than its column holds is refused before anything is written,
// naming the field as the editor captions it and its limit, on an SQLite file (which would
// keep it whole) as on a server (which would refuse it in English). A text at its limit is
// stored whole; a character beyond the Basic Multilingual Plane counts as one.
TEST_P(Printing, ACompanyEntryLongerThanItsColumnIsRefusedOnEveryBackend)
{
    saveCompanyEntry(conn(), {"A", "1 ถนนสีลม", "02-111-2222"});
    const QString face = QString::fromUcs4(U"\U0001F600");
    const struct {
        const char* name;
        Company company;
        QString refusal;  // empty: stored
    } cases[] = {
        {"a name of 256", {QString(256, u'ก'), "", ""}, db::tooLongText("ชื่อบริษัท", 255)},
        {"an address of 16,384", {"B", QString(16384, u'ก'), ""}, db::tooLongText("ที่อยู่", 16383)},
        {"a telephone of 256", {"B", "", QString(256, '1')}, db::tooLongText("เบอร์โทร", 255)},
        {"a name of 256 faces", {face.repeated(256), "", ""}, db::tooLongText("ชื่อบริษัท", 255)},
        {"each at its limit", {QString(255, u'ก'), QString(16383, u'ก'), QString(255, '1')}, ""},
        {"a name of 255 faces", {face.repeated(255), "", ""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = storedEntries(conn());
        std::optional<QString> refused;
        int number = 0;
        try {
            number = saveCompanyEntry(conn(), c.company);
        } catch (const db::DbError& e) {
            refused = e.text();
        }
        if (c.refusal.isEmpty()) {
            EXPECT_FALSE(refused) << refused->toStdString();
            EXPECT_EQ(shownEntry(conn(), QString::number(number)).company, c.company);
            EXPECT_EQ(storedEntries(conn()).size(), before.size() + 1);
        } else {
            EXPECT_EQ(refused, c.refusal);
            EXPECT_EQ(storedEntries(conn()), before);
        }
    }
}

// A choice or a delete of an entry that changed since the chooser showed it writes
// nothing and names the entry; one still as shown goes through.
TEST_P(Printing, AChoiceOrDeleteOfAnEntryChangedSinceShownIsRefused)
{
    struct Case {
        const char* name;
        const char* meanwhile;  // what another window did after the list was shown
        const char* shown;      // the number chosen or deleted
        const char* refusal;    // the start of the refusal; empty when it goes through
    };
    const Case cases[] = {
        {"deleted", "DELETE FROM CompanyList WHERE com_index = 2", "2",
         "ข้อมูลบริษัทลำดับที่ 2 \"B\" ถูกลบไปแล้ว หลังจากเปิดขึ้นมาแสดง (บันทึกหรือลบจากหน้าต่างอื่น) จึง"},
        {"its number taken again",
         "DELETE FROM CompanyList WHERE com_index = 2; INSERT INTO CompanyList (com_index, com_Name, com_Address, "
         "com_Tel) VALUES (2, 'C', '', '')",
         "2",
         "ข้อมูลบริษัทลำดับที่ 2 \"B\" ถูกเปลี่ยนแปลง ลำดับที่ 2 ขณะนี้เป็น \"C\" หลังจากเปิดขึ้นมาแสดง "
         "(บันทึกหรือลบจากหน้าต่างอื่น) จึง"},
        {"its address changed", "UPDATE CompanyList SET com_Address = 'ใหม่' WHERE com_index = 2", "2",
         "ข้อมูลบริษัทลำดับที่ 2 \"B\" ถูกเปลี่ยนแปลง ลำดับที่ 2 ขณะนี้เป็น \"B\""},
        {"another entry deleted", "DELETE FROM CompanyList WHERE com_index = 1", "2", ""},
        // Still stored as shown: another entry under its number changes nothing.
        {"its number also given to another",
         "INSERT INTO CompanyList (com_index, com_Name, com_Address, com_Tel) VALUES (2, 'C', '', '')", "2", ""},
    };
    for (const bool choose : {true, false}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(choose ? "choose, " : "delete, ") + k.name);
            db_ = std::make_unique<test::TestDb>(GetParam());
            auto& c = conn();
            saveCompanyEntry(c, {"A", "1 ถนนสีลม", "02-111-2222"});
            saveCompanyEntry(c, {"B", "2 ถนนสาทร", "02-333-4444"});
            test::storeCompanyHeader(c, {"A", "1 ถนนสีลม", "02-111-2222"});
            const CompanyEntry shown = shownEntry(c, k.shown);
            for (const QString& statement : QString::fromUtf8(k.meanwhile).split("; "))
                c.exec(statement);
            const QStringList listBefore =
                tableRows(c, "SELECT com_index, com_Name, com_Address FROM CompanyList ORDER BY com_index, com_Name");
            const EntryOutcome o = choose ? chooseCompany(c, shown) : deleteCompanyEntry(c, shown);
            const QStringList list =
                tableRows(c, "SELECT com_index, com_Name, com_Address FROM CompanyList ORDER BY com_index, com_Name");
            if (!*k.refusal) {
                EXPECT_TRUE(o.done) << o.refusal.toStdString();
                EXPECT_EQ(readCompanyHeader(c)->name, choose ? "B" : "A");
                QStringList deleted = listBefore;
                if (!choose)
                    deleted.removeOne("2|B|2 ถนนสาทร");
                EXPECT_EQ(list, deleted);
                continue;
            }
            EXPECT_FALSE(o.done);
            EXPECT_TRUE(o.refusal.startsWith(QString::fromUtf8(k.refusal))) << o.refusal.toStdString();
            EXPECT_TRUE(o.refusal.endsWith(choose ? "ไม่ได้เลือกเป็นหัวรายงาน" : "ไม่ได้ลบข้อมูลใด ๆ"))
                << o.refusal.toStdString();
            EXPECT_EQ(readCompanyHeader(c)->name, "A");
            EXPECT_EQ(list, listBefore);
        }
    }
}

// Entries written by hand or by another program: one without a number (beside one
// numbered 0), two under one number, a pair alike in every value, and a pair that differs
// only in NULL against an empty text; on an SQLite file also numbers stored as a text or a
// fraction, which a plain read gives back converted ('' and 'x' as NULL, 5.5 as 5): an
// empty text beside the entry without a number, a word, and 5.5 beside 5. Each is chosen
// and deleted as the chooser shows it (a delete removes that one row); a refusal comes only
// when that entry is no longer stored as shown.
TEST_P(Printing, EntriesWithoutANumberOrSharingOneAreChosenAndDeletedAsShown)
{
    const bool sqlite = GetParam() == test::Backend::SQLite;
    QStringList entries = {
        "NULL|ไม่มีลำดับ|NULL|02-000-0000",
        "0|ศูนย์||",
        "2|B|2 ถนนสาทร|",
        "2|C||",
        "3|D|เหมือนกัน|",
        "3|D|เหมือนกัน|",
        "4|E|NULL|NULL",
        "4|E||",
    };
    if (sqlite)
        entries << "|ไม่มีลำดับ|NULL|02-000-0000" << "x|X||" << "5.5|F||" << "5|F||";
    struct Case {
        const char* name;
        const char* pick;       // the entry chosen or deleted, as storedEntries shows it
        const char* meanwhile;  // what another window did after the list was shown
        const char* refusal;    // the refusal; empty when it goes through
        bool sqliteOnly = false;
    };
    const Case cases[] = {
        {"without a number", "NULL|ไม่มีลำดับ|NULL|02-000-0000", "", ""},
        {"numbered 0", "0|ศูนย์||", "", ""},
        {"the first of two under one number", "2|B|2 ถนนสาทร|", "", ""},
        {"the second of two under one number", "2|C||", "", ""},
        {"one of two alike", "3|D|เหมือนกัน|", "", ""},
        {"the one with NULLs", "4|E|NULL|NULL", "", ""},
        {"the one with empty texts", "4|E||", "", ""},
        {"the other under its number deleted", "2|C||", "DELETE FROM CompanyList WHERE com_Name = 'B'", ""},
        {"deleted, the other under its number kept", "2|C||", "DELETE FROM CompanyList WHERE com_Name = 'C'",
         "ข้อมูลบริษัทลำดับที่ 2 \"C\" ถูกเปลี่ยนแปลง ลำดับที่ 2 ขณะนี้เป็น \"B\" หลังจากเปิดขึ้นมาแสดง "
         "(บันทึกหรือลบจากหน้าต่างอื่น) จึง"},
        {"without a number, deleted", "NULL|ไม่มีลำดับ|NULL|02-000-0000",
         "DELETE FROM CompanyList WHERE com_index IS NULL",
         "ข้อมูลบริษัทที่ไม่มีลำดับที่ \"ไม่มีลำดับ\" ถูกลบไปแล้ว หลังจากเปิดขึ้นมาแสดง (บันทึกหรือลบจากหน้าต่างอื่น) จึง"},
        {"without a number, its address written", "NULL|ไม่มีลำดับ|NULL|02-000-0000",
         "UPDATE CompanyList SET com_Address = '' WHERE com_index IS NULL",
         "ข้อมูลบริษัทที่ไม่มีลำดับที่ \"ไม่มีลำดับ\" ถูกเปลี่ยนแปลง รายการที่ไม่มีลำดับที่ขณะนี้เป็น \"ไม่มีลำดับ\" "
         "หลังจากเปิดขึ้นมาแสดง (บันทึกหรือลบจากหน้าต่างอื่น) จึง"},
        {"empty texts, deleted, the NULLs kept", "4|E||",
         "DELETE FROM CompanyList WHERE com_index = 4 AND com_Address IS NOT NULL",
         "ข้อมูลบริษัทลำดับที่ 4 \"E\" ถูกเปลี่ยนแปลง ลำดับที่ 4 ขณะนี้เป็น \"E\""},
        {"an empty text as the number, beside NULL", "|ไม่มีลำดับ|NULL|02-000-0000", "", "", true},
        {"a word as the number", "x|X||", "", "", true},
        {"a fraction as the number, beside its whole number", "5.5|F||", "", "", true},
        {"the whole number beside a fraction", "5|F||", "", "", true},
        {"a word as the number, deleted", "x|X||", "DELETE FROM CompanyList WHERE com_Name = 'X'",
         "ข้อมูลบริษัทลำดับที่ x \"X\" ถูกลบไปแล้ว หลังจากเปิดขึ้นมาแสดง (บันทึกหรือลบจากหน้าต่างอื่น) จึง", true},
        {"a fraction as the number, its address written", "5.5|F||",
         "UPDATE CompanyList SET com_Address = 'ใหม่' WHERE com_index = 5.5",
         "ข้อมูลบริษัทลำดับที่ 5.5 \"F\" ถูกเปลี่ยนแปลง ลำดับที่ 5.5 ขณะนี้เป็น \"F\" หลังจากเปิดขึ้นมาแสดง", true},
    };
    for (const bool choose : {true, false}) {
        for (const Case& k : cases) {
            if (k.sqliteOnly && !sqlite)
                continue;
            SCOPED_TRACE(std::string(choose ? "choose, " : "delete, ") + k.name);
            db_ = std::make_unique<test::TestDb>(GetParam());
            auto& c = conn();
            storeEntries(c, entries);
            test::storeCompanyHeader(c, {"A", "", ""});
            const CompanyEntry shown = entryStoredAs(c, QString::fromUtf8(k.pick));
            ASSERT_FALSE(shown.stored.isEmpty());
            // The number as stored.
            EXPECT_EQ(shown.index, QString::fromUtf8(k.pick).section('|', 0, 0).replace("NULL", ""));
            if (*k.meanwhile)
                c.exec(k.meanwhile);
            const QStringList stored = storedEntries(c);
            const EntryOutcome o = choose ? chooseCompany(c, shown) : deleteCompanyEntry(c, shown);
            if (*k.refusal) {
                EXPECT_FALSE(o.done);
                EXPECT_TRUE(o.refusal.startsWith(QString::fromUtf8(k.refusal))) << o.refusal.toStdString();
                EXPECT_EQ(storedEntries(c), stored);
                EXPECT_EQ(storedEntries(c, "Company"), QStringList{"A||"});
                continue;
            }
            ASSERT_TRUE(o.done) << o.refusal.toStdString();
            QStringList expected = stored;
            if (!choose)
                expected.removeOne(QString::fromUtf8(k.pick));  // that one row only
            EXPECT_EQ(storedEntries(c), expected);
            EXPECT_EQ(storedEntries(c, "Company"),
                      QStringList{choose ? QString::fromUtf8(k.pick).section('|', 1) : QStringLiteral("A||")});
        }
    }
}

// A choice or a delete the database did not carry out as one row (here the file's trigger
// skips it) writes nothing and says so: "done" only when it was.
TEST_P(Printing, AnEntryTheDatabaseDidNotWriteAsOneRowIsRefused)
{
    if (GetParam() != test::Backend::SQLite)
        GTEST_SKIP() << "a trigger that skips a row without an error is SQLite's";
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose ? "choose" : "delete");
        db_ = std::make_unique<test::TestDb>(GetParam());
        auto& c = conn();
        storeEntries(c, {"x|X|1 ถนนสีลม|", "1|B||"});
        test::storeCompanyHeader(c, {"A", "", ""});
        const CompanyEntry shown = entryStoredAs(c, "x|X|1 ถนนสีลม|");
        c.exec(choose ? "CREATE TRIGGER skip_it BEFORE INSERT ON Company BEGIN SELECT RAISE(IGNORE); END"
                      : "CREATE TRIGGER skip_it BEFORE DELETE ON CompanyList BEGIN SELECT RAISE(IGNORE); END");
        const QStringList stored = storedEntries(c);
        const EntryOutcome o = choose ? chooseCompany(c, shown) : deleteCompanyEntry(c, shown);
        EXPECT_FALSE(o.done);
        EXPECT_EQ(o.refusal.toStdString(),
                  choose ? "ข้อมูลบริษัทลำดับที่ x \"X\" บันทึกเป็นหัวรายงานไม่ได้ (ฐานข้อมูลบันทึกได้ 0 รายการ "
                           "แทนที่จะเป็น 1 รายการ) จึงไม่ได้เลือกเป็นหัวรายงาน"
                         : "ข้อมูลบริษัทลำดับที่ x \"X\" ลบออกจากฐานข้อมูลไม่ได้ (ฐานข้อมูลลบได้ 0 รายการ "
                           "แทนที่จะเป็น 1 รายการ) จึงไม่ได้ลบข้อมูลใด ๆ");
        EXPECT_EQ(storedEntries(c), stored);
        EXPECT_EQ(storedEntries(c, "Company"), QStringList{"A||"});  // the header emptied first is back
    }
}

// A new entry takes the whole number above every number stored: NULL does not count, nor
// on an SQLite file a text stored as the number (which MAX() there puts above every
// number); a fraction is followed by the next whole number. With no number after the
// highest stored, nothing is added.
TEST_P(Printing, ANewEntryTakesAWholeNumberAboveEveryStoredNumber)
{
    const bool sqlite = GetParam() == test::Backend::SQLite;
    struct Case {
        const char* name;
        QStringList stored;  // the numbers stored, "NULL" for NULL
        int next;            // 0: refused
        bool sqliteOnly = false;
    };
    const Case cases[] = {
        {"none", {}, 1},
        {"NULL beside numbers", {"NULL", "4", "2"}, 5},
        {"a word above the numbers", {"1", "x"}, 2, true},
        {"an empty text", {"3", ""}, 4, true},
        {"a word alone", {"x"}, 1, true},
        {"a fraction the highest", {"1", "2.5"}, 3, true},
        {"a fraction below a whole number", {"2.5", "7", "x"}, 8, true},
        {"the highest number there is", {"2147483647"}, 0},
        {"a number beyond 32 bits", {"99999999999", "x"}, 0, true},
    };
    for (const Case& k : cases) {
        if (k.sqliteOnly && !sqlite)
            continue;
        SCOPED_TRACE(k.name);
        db_ = std::make_unique<test::TestDb>(GetParam());
        auto& c = conn();
        QStringList entries;
        for (const QString& n : k.stored)
            entries << n + "|" + n + "||";
        storeEntries(c, entries);
        const QStringList before = storedEntries(c);
        if (!k.next) {
            try {
                saveCompanyEntry(c, {"ใหม่", "", ""});
                ADD_FAILURE() << "added";
            } catch (const db::DbError& e) {
                EXPECT_TRUE(e.text().startsWith("ลำดับที่สูงสุดของข้อมูลบริษัทที่บันทึกไว้คือ ")) << e.text().toStdString();
                EXPECT_TRUE(e.text().endsWith(" ไม่มีลำดับที่ถัดไปให้ใช้ จึงไม่ได้บันทึกข้อมูลบริษัทใหม่"));
            }
            EXPECT_EQ(storedEntries(c), before);
            continue;
        }
        EXPECT_EQ(saveCompanyEntry(c, {"ใหม่", "", ""}), k.next);
        QStringList expected = before;
        expected << QString::number(k.next) + "|ใหม่||";
        expected.sort();
        QStringList after = storedEntries(c);
        after.sort();
        EXPECT_EQ(after, expected);
    }
}

// Two windows add a company entry at once: the first one's save runs in another program
// and stops inside its locked unit (after its check found the list empty, or just before
// its commit); the second waits for it, before it reads anything, and takes the number
// after it. (On a server, two checks of an empty list lock only the gap after its end, and
// such locks do not wait for each other: without the save lock taken first, the two
// inserts would meet in a deadlock.)
TEST_P(Printing, TwoEntriesAddedAtOnceTakeTwoNumbers)
{
    for (const char* holdAt : {"Commit", "Read"}) {
        SCOPED_TRACE(holdAt);
        db_ = std::make_unique<test::TestDb>(GetParam());
        std::atomic<int> runs{0};
        db::setLockedStepHook([&](db::LockedStep s) {
            if (s == db::LockedStep::Begin)
                ++runs;
        });
        const test::RaceResult r =
            test::runRace(testDb(), "CompanyRaceFirst.Runs", QString::fromLatin1(holdAt), [](db::Connection& c) {
                return QString::number(saveCompanyEntry(c, {"B", "", ""}));
            });
        db::setLockedStepHook({});
        ASSERT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
        EXPECT_TRUE(r.secondWaited);
        EXPECT_EQ(runs, 1) << "the second save's unit ran again";
        EXPECT_EQ((QStringList{r.first, r.second}), (QStringList{"1", "2"}));
        EXPECT_EQ(tableRows(conn(), "SELECT com_index FROM CompanyList ORDER BY com_index"), (QStringList{"1", "2"}));
    }
}

// Entries 1 "A" and 2 "B", the list shown in a chooser; another window's save, held just
// before its commit in another program, and the chooser's choice or delete meanwhile.
// The chooser waits and is judged against what the other window stored.
TEST_P(Printing, AChooserIsJudgedAgainstTheEntriesStoredMeanwhile)
{
    struct Race {
        const char* name;     // the other window's save (see CompanyRaceFirst)
        const char* before;   // done by the other window after the list was shown, before the race
        const char* shown;    // the number the chooser chose or deleted ("number|name" among several)
        bool choose;          // a choice, else a delete
        const char* firstSaid;
        const char* secondSaid;  // "done", or the start of the refusal
        const char* list;        // CompanyList after, "number|name" lines
        const char* header;      // the name in Company after
        const char* byHand = "";  // stored before the list is shown
    };
    const char* const kB2 = "INSERT INTO CompanyList (com_index, com_Name, com_Address, com_Tel) VALUES (2, 'B2', '', '')";
    const Race races[] = {
        {"AddC", "DELETE FROM CompanyList WHERE com_index = 2", "2", false, "2",
         "ข้อมูลบริษัทลำดับที่ 2 \"B\" ถูกเปลี่ยนแปลง ลำดับที่ 2 ขณะนี้เป็น \"C\"", "1|A\n2|C", "A"},
        {"AddC", "", "1", false, "3", "done", "2|B\n3|C", "A"},
        {"DeleteB", "", "2", true, "done", "ข้อมูลบริษัทลำดับที่ 2 \"B\" ถูกลบไปแล้ว", "1|A", "A"},
        {"DeleteB", "", "2", false, "done", "ข้อมูลบริษัทลำดับที่ 2 \"B\" ถูกลบไปแล้ว", "1|A", "A"},
        {"DeleteB", "", "1", true, "done", "done", "1|A", "A"},
        {"AddC", "", "2", true, "3", "done", "1|A\n2|B\n3|C", "B"},
        // Another entry B2 stored under 2 by hand: what the other window does to B leaves
        // the chooser's B2 as shown.
        {"DeleteB", "", "2|B2", false, "done", "done", "1|A", "A", kB2},
        {"DeleteB", "", "2|B2", true, "done", "done", "1|A\n2|B2", "B2", kB2},
        {"DeleteB", "", "2|B", true, "done", "ข้อมูลบริษัทลำดับที่ 2 \"B\" ถูกเปลี่ยนแปลง ลำดับที่ 2 ขณะนี้เป็น \"B2\"",
         "1|A\n2|B2", "A", kB2},
    };
    for (const Race& race : races) {
        SCOPED_TRACE(std::string(race.name) + (race.choose ? " / choose " : " / delete ") + race.shown);
        db_ = std::make_unique<test::TestDb>(GetParam());
        saveCompanyEntry(conn(), {"A", "", ""});
        saveCompanyEntry(conn(), {"B", "", ""});
        test::storeCompanyHeader(conn(), {"A", "", ""});
        if (*race.byHand)
            conn().exec(race.byHand);
        const CompanyEntry shown = shownEntry(conn(), race.shown);
        if (*race.before)
            conn().exec(race.before);
        const test::RaceResult r =
            test::runRace(testDb(), "CompanyRaceFirst.Runs", QString::fromLatin1(race.name), [&](db::Connection& c) {
                return saidBy(race.choose ? chooseCompany(c, shown) : deleteCompanyEntry(c, shown));
            });
        ASSERT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
        EXPECT_TRUE(r.secondWaited);
        EXPECT_EQ(r.first.toStdString(), race.firstSaid);
        EXPECT_TRUE(r.second.startsWith(QString::fromUtf8(race.secondSaid))) << r.second.toStdString();
        EXPECT_EQ(tableRows(conn(), "SELECT com_index, com_Name FROM CompanyList ORDER BY com_index").join('\n'),
                  QString::fromUtf8(race.list));
        EXPECT_EQ(readCompanyHeader(conn())->name, race.header);
    }
}

// The first save of the races above, in the program they start: an entry added ("Commit"
// and "Read" hold at that step, "AddC" just before the commit) or entry 2 "B" deleted.
TEST(CompanyRaceFirst, Runs)
{
    const QString name = test::raceCase();
    if (name.isEmpty())
        GTEST_SKIP() << "runs as the first save of the company list's races";
    const db::LockedStep step = name == "Read" ? db::LockedStep::Read : db::LockedStep::Commit;
    std::unique_ptr<db::Connection> conn = test::raceConnection();
    bool held = false;
    db::setLockedStepHook([&](db::LockedStep s) {
        if (s == step && !held) {
            held = true;
            test::holdUntilReleased();
        }
    });
    QString said;
    try {
        if (name == "DeleteB")
            said = saidBy(deleteCompanyEntry(*conn, shownEntry(*conn, "2|B")));
        else
            said = QString::number(saveCompanyEntry(*conn, {name == "AddC" ? "C" : "A", "", ""}));
    } catch (const db::DbError& e) {
        said = "DbError: " + e.text();
    }
    db::setLockedStepHook({});
    test::reportFirst(said);
}

TEST_P(Printing, ViewerDocumentsAndTheirPdfText)
{
    test::storeCompanyHeader(conn(), {"บริษัท ทดสอบ จำกัด", "99 ถนนพระราม 4", "02-000-1111"});
    ASSERT_TRUE(printReport(conn(), sum, {0, false, -1}).ok);
    ViewerContext ctx;
    ctx.begin = QDate(2024, 1, 1);
    ctx.end = QDate(2024, 1, 31);
    ctx.calendar = engine::Calendar::Buddhist;
    ReportDocument doc = loadReportDocument(conn(), "rptSumReport", ctx);
    EXPECT_EQ(doc.caption, "รายงานสรุปผลการทำงาน");
    EXPECT_EQ(doc.companyAddressLine, "99 ถนนพระราม 4 โทร 02-000-1111");
    EXPECT_EQ(doc.headerLines, QStringList{"ระหว่างวันที่  01/01/2567  ถึง  31/01/2567"});
    ASSERT_EQ(doc.rows.size(), 2u);

    const QString pdf = testDb().dir() + "/sum.pdf";
    ASSERT_TRUE(writeReportPdf(doc, pdf).ok);
    const QString text = test::pdfText(pdf);
    for (const QString& expected : {QString("บริษัท ทดสอบ จำกัด"), QString("99 ถนนพระราม 4 โทร 02-000-1111"),
                                    QString("ระหว่างวันที่ 01/01/2567 ถึง 31/01/2567"), QString("มานะ"),
                                    QString("04:15"), QString("ลากิจช่วงเช้า"), QString("หน้า 1/1")})
        EXPECT_TRUE(text.contains(test::foldThai(expected))) << expected.toStdString();

    // The holiday viewer: its title carries the Buddhist year, also for a Christian list.
    ASSERT_TRUE(printReport(conn(), holiday, {3, false, -1}).ok);
    ctx.yearText = "2024";
    ctx.calendar = engine::Calendar::Christian;
    doc = loadReportDocument(conn(), "rptHoliday", ctx);
    EXPECT_EQ(doc.headerLines, QStringList{"รายงานวันหยุดประจำปี พ.ศ.  2567"});
    EXPECT_EQ(doc.companyAddressLine, "99 ถนนพระราม 4\nโทร 02-000-1111");
    EXPECT_EQ(doc.rows.size(), 2u);

    // Without a company the header has no company lines; many rows make many pages.
    conn().exec("DELETE FROM Company");
    for (int i = 0; i < 150; ++i)
        fillRow(holiday, {QString::number(i + 3), "01/02/2024", "วันที่ " + QString::number(i), ""});
    ASSERT_TRUE(printReport(conn(), holiday, {3, false, -1}).ok);
    doc = loadReportDocument(conn(), "rptHoliday", ctx);
    EXPECT_FALSE(doc.company.has_value());
    ASSERT_TRUE(writeReportPdf(doc, pdf).ok);
    QPdfWriter probe(testDb().dir() + "/probe.pdf");
    probe.setResolution(300);
    probe.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), doc.orientation, QMarginsF(10, 10, 10, 10),
                                    QPageLayout::Millimeter));
    const int pages = pageCountOf(doc, probe);
    EXPECT_GT(pages, 1);
    const QString many = test::pdfText(pdf);
    EXPECT_TRUE(many.contains(QString("หน้า%1/%1").arg(pages))) << many.right(200).toStdString();
    EXPECT_TRUE(many.contains(test::foldThai("วันที่ 149")));

    EXPECT_FALSE(writeReportPdf(doc, testDb().dir() + "/no/such/folder/x.pdf").ok);
}

TEST(PdfFold, ShiftedMarksAndSplitSaraAm)
{
    // ่ written as its shifted private-use form, ำ split into ํ and า, blanks anywhere.
    EXPECT_EQ(test::foldThai(QString::fromUtf16(u"ท\uF70Aา น ํา")), test::foldThai("ท่า นำ"));
    EXPECT_EQ(test::foldThai(QString::fromUtf16(u"ค\u0E4D\u0E49า")), test::foldThai("ค้ำ"));
    EXPECT_NE(test::foldThai("ก่า"), test::foldThai("ก้า"));
}

ATT_INSTANTIATE_DB_TEST(Printing);

// ---------------------------------------------------------------- headings in their cells

namespace {

struct WordBox {
    double xMin, yMin, xMax, yMax;
    QString text;
};

// The words of the first page of a PDF with their boxes (points), by pdftotext -bbox.
std::vector<WordBox> pdfWords(const QString& file)
{
    QString out, err;
    EXPECT_EQ(test::runProgram("pdftotext", {"-bbox", "-f", "1", "-l", "1", file, "-"}, &out, &err), 0)
        << err.toStdString();
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<WordBox> words;
    for (auto m = word.globalMatch(out); m.hasNext();) {
        const auto w = m.next();
        words.push_back({w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                         w.captured(4).toDouble(), w.captured(5)});
    }
    return words;
}

}  // namespace

// Thai headings have no blanks to wrap at: the work results summary's narrow headings
// ("ปฎิบัติงานเช้า", "ปฎิบัติงานบ่าย", spelled with ฎ, which no dictionary knows) must
// still stay inside their own cells on the page, every word of the heading band within
// its column and the two neighbours' boxes apart.
TEST(ReportPdf, WorkSummaryHeadingsStayInTheirCells)
{
    QTemporaryDir dir;
    ReportDocument doc;
    doc.captionTitle = false;
    doc.columns = viewerLayout("rptSumReport")->columns;
    doc.orientation = QPageLayout::Landscape;
    const QString file = dir.filePath("headings.pdf");
    ASSERT_TRUE(writeReportPdf(doc, file).ok);

    // Column edges in points: A4 landscape less 10 mm at either side, shared by weight.
    const double mm = 72 / 25.4;
    const double left = 10 * mm, width = (297 - 20) * mm;
    int total = 0;
    for (const LayoutColumn& c : doc.columns)
        total += c.weight;
    std::vector<double> edges{left};
    for (const LayoutColumn& c : doc.columns)
        edges.push_back(edges.back() + width * c.weight / total);

    std::map<size_t, QString> textOf;  // column -> its words, in page order
    std::map<size_t, QRectF> boxOf;
    for (const WordBox& w : pdfWords(file)) {
        if (w.yMin > 595 / 2)
            continue;  // the page number at the foot
        const double mid = (w.xMin + w.xMax) / 2;
        const auto at = std::upper_bound(edges.begin(), edges.end(), mid) - edges.begin() - 1;
        ASSERT_GE(at, 0) << w.text.toStdString();
        ASSERT_LT(size_t(at), doc.columns.size()) << w.text.toStdString();
        const size_t c = size_t(at);
        EXPECT_GE(w.xMin, edges[c] - 0.5) << w.text.toStdString() << " runs into the cell on its left";
        EXPECT_LE(w.xMax, edges[c + 1] + 0.5) << w.text.toStdString() << " runs into the cell on its right";
        textOf[c] += w.text;
        boxOf[c] = boxOf[c].united(QRectF(QPointF(w.xMin, w.yMin), QPointF(w.xMax, w.yMax)));
    }
    // Every heading is on the page whole, in its own column.
    for (size_t c = 0; c < doc.columns.size(); ++c)
        EXPECT_EQ(test::foldThai(textOf[c]), test::foldThai(doc.columns[c].header)) << c;

    const auto column = [&](const char* field) {
        for (size_t c = 0; c < doc.columns.size(); ++c)
            if (doc.columns[c].field == QLatin1String(field))
                return c;
        return doc.columns.size();
    };
    const QRectF morning = boxOf[column("rDisMor")], afternoon = boxOf[column("rDisAfter")];
    ASSERT_FALSE(morning.isEmpty());
    ASSERT_FALSE(afternoon.isEmpty());
    EXPECT_FALSE(morning.intersects(afternoon)) << morning.right() << " " << afternoon.left();
}

// Where Thai headings may break: the boundary finder's places, and the suite's own words
// where it leaves a run whole.
TEST(ReportPdf, ThaiHeadingsBreakBetweenWords)
{
    struct Case {
        QString text;
        QStringList pieces;
    } cases[] = {
        {"ปฎิบัติงานเช้า", {"ปฎิบัติ", "งาน", "เช้า"}},
        {"ปฎิบัติงาน", {"ปฎิบัติ", "งาน"}},
        {"ลากิจช่วงบ่าย", {"ลา", "กิจ", "ช่วง", "บ่าย"}},
        {"สายเข้า1(นาที)", {}},  // only checked to join back
        {"Exit", {"Exit"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const QStringList pieces = shared::lineBreakPieces(c.text);
        EXPECT_EQ(pieces.join(QString()), c.text) << c.text.toStdString();
        if (!c.pieces.isEmpty()) {
            EXPECT_EQ(pieces, c.pieces) << c.text.toStdString() << ": " << pieces.join('|').toStdString();
        }
    }
    // A text that fits no width keeps its pieces whole, one to a line.
    const QStringList lines = shared::wrapPieces("ปฎิบัติงานเช้า", QFont(reportFontFamily(), 9), 1);
    EXPECT_EQ(lines, (QStringList{"ปฎิบัติ", "งาน", "เช้า"}));
}
