// The delivered attendance database: its tables and columns as the programs expect them,
// the delivered rows, and provisioning that can run again without changing anything.

#include "shared/db/Database.h"
#include "shared/db/OdbcHandle.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QMetaType>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sql.h>
#include <sqlext.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The three kinds a column's value can take in these checks: kindOf sorts a result field's
// reported type into one, and each table spec names the one it expects.
enum class Kind { Text, Whole, Bytes };

// One expected column: its name and the kind of value a result set gives for it.
struct Column {
    QString name;
    Kind kind;
};

// One table of a fresh database, with its columns in the order the table holds them.
struct TableSpec {
    QString table;
    std::vector<Column> columns;
};

// Text columns from plain names, kept in the order given.
std::vector<Column> texts(std::initializer_list<const char*> names)
{
    std::vector<Column> out;
    for (const char* n : names)
        out.push_back({QString::fromLatin1(n), Kind::Text});
    return out;
}

// Joins column lists end to end, so a spec reads as the table's columns left to right:
// cat({{whole("hID")}, texts({"hDate", "hType"})}) gives hID, hDate, hType.
std::vector<Column> cat(std::initializer_list<std::vector<Column>> parts)
{
    std::vector<Column> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// whole and bytes build the one non-text column that sits between runs of texts in a spec.
Column whole(const char* n) { return {QString::fromLatin1(n), Kind::Whole}; }
Column bytes(const char* n) { return {QString::fromLatin1(n), Kind::Bytes}; }

// wRecordIN1, wRecordOUT1, ... wRecordIN6, wRecordOUT6
std::vector<Column> sixPairs()
{
    std::vector<Column> out;
    // Each IN is followed at once by its OUT, giving twelve interleaved columns rather than six
    // INs and then six OUTs.
    for (int i = 1; i <= 6; ++i) {
        out.push_back({QStringLiteral("wRecordIN%1").arg(i), Kind::Text});
        out.push_back({QStringLiteral("wRecordOUT%1").arg(i), Kind::Text});
    }
    return out;
}

// The column layout wDravoleEmp has as it stands and wDravole has before its two extra columns: 1
// + 5 + 12 + 5 = 23 columns.
std::vector<Column> dayRecord()
{
    return cat({{whole("wID")},
                texts({"HumanID", "wDateType", "wDate", "wDateStatus", "wWorkStatus"}),
                sixPairs(),
                texts({"wTotalTime", "wOTstate", "wTotalOT", "comLeave_Lose", "wProcessed"})});
}

// The six time slots that close the rptRewTimeIN_OUT layout.
std::vector<Column> sixSlots()
{
    return texts({"sTimeIN1", "sTimeOUT1", "sTimeIN2", "sTimeOUT2", "sTimeIN3", "sTimeOUT3"});
}

// The six columns rptTimeIN_OUT1 has and rptTimeIN_OUT begins with, before its five extra ones.
std::vector<Column> inOutReport()
{
    return cat({{whole("rID")}, texts({"rEmpName", "rDate", "rIN_OUT", "rProcess", "rComm"})});
}

// Every table a fresh database holds, with its columns in table order, those that came
// later (shared/db/SchemaUpdate.cpp) included.
const std::vector<TableSpec>& deliveredTables()
{
    // A function-local static is built on the first call and kept, so every test walks the same
    // list in the same order.
    static const std::vector<TableSpec> tables = {
        {"Admin", cat({texts({"userid", "pwd"}), {whole("privilege")}, texts({"data_status", "DepartmentName", "PositionName"})})},
        {"Employee",
         cat({texts({"HumanID", "InidialTH", "Name", "PosID", "PathPicture", "StampID", "TypeWorkID",
                     "InidialEN", "NameEN", "Address", "Country", "Post", "Tel", "NumPeople",
                     "BirthDay", "Blood", "WorkStatus", "WorkStart"}),
              {whole("UseKeys")}, texts({"NumBank"})})},
        {"Salary", texts({"HumanID", "Salary", "Type_Work", "ValueTime"})},
        {"DateRelax", texts({"HumanID", "dRelax"})},
        {"tbl_Userimage", cat({texts({"HumanID"}), {bytes("USR_Image"), whole("Image_Size")}})},
        {"nPosition",
         texts({"PosID", "PositionName", "PosPeriod", "DepartmentName", "pComment", "WorkID"})},
        {"wSetTimeEmp",
         cat({{whole("wID")},
              texts({"PosID", "wDateType", "wDateStatus", "wTimeStart"}),
              sixPairs(),
              texts({"wOTstate", "wOTin", "wOTout", "wRecordCount", "wTimeLate"})})},
        {"HolidayType", cat({{whole("hID")}, texts({"hDate", "hType"})})},
        {"tblTransaction",
         texts({"TerminalID", "HumanID", "StampDateTime", "StampStat", "Process", "Upload"})},
        {"DataFinger",
         cat({texts({"HumanID"}), {whole("FingerID")},
              texts({"FingerTypeName", "DataFinger", "Last_Update", "PRIO"})})},
        {"DataFinger2",
         cat({{whole("FingerID")}, texts({"HumanID", "FingerTypeName"}), {bytes("DataFinger")},
              texts({"PRIO", "Last_Update"})})},
        {"Finger_Update", texts({"Last_Update"})},
        {"BetweenTime", texts({"Time_Type", "Time_Del", "Time_Add"})},
        {"wDravoleEmp", dayRecord()},
        {"wDravole", cat({dayRecord(), texts({"wSumtime", "wDateth"})})},
        {"LeaveState", cat({{whole("LeaveID")}, texts({"LeaveType", "setColor"})})},
        {"Company", texts({"com_Name", "com_Address", "com_Tel"})},
        {"CompanyList", cat({{whole("com_index")}, texts({"com_Name", "com_Address", "com_Tel"})})},
        {"rptSumRecord",
         cat({{whole("rID")},
              texts({"rDep_Pos", "rName", "rTotalDate", "rHoliday", "rUsual", "rLose", "rBisAll",
                     "rBisMor", "rBisAfter", "rLateIn", "rLateOver", "rLateOut", "rDisAll",
                     "rDisMor", "rDisAfter", "rSeminar", "rOverTime", "rNoRec", "rSick",
                     "rSummer", "rSumTime"})})},
        {"rptEmp", texts({"rHumanID", "rName", "rPos", "rDep", "rComm"})},
        {"rptTimeIN_OUT", cat({inOutReport(), texts({"HumanID", "rLate1", "rLate2", "rLate3", "rSumLate"})})},
        {"rptTimeIN_OUT1", inOutReport()},
        {"rptHoliday", cat({{whole("rNo")}, texts({"rHoliday", "rHolidayName", "rComm"})})},
        {"rptLateIN_OUT",
         cat({{whole("rID")},
              texts({"Late_Emp", "Late_Date", "Late_IN", "Late_Over", "Late_OUT", "Late_Comm"})})},
        {"rptSumTimeIN_OUT",
         cat({{whole("rID")},
              texts({"Name", "sDate", "sTimeIN1", "sTimeOUT1", "sTimeIN2", "sTimeOUT2", "sTimeIN3",
                     "sTimeOUT3", "sTimeIN", "sTimeOUT", "Comment"})})},
        {"rptRewTimeIN_OUT", cat({texts({"Name", "tDate", "sDate"}), sixSlots()})},
    };
    return tables;
}

// Only a byte array or one of the six integer types counts as other than text, so a column the
// driver reports as decimal, floating point or date is taken as Text here.
Kind kindOf(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::QByteArray: return Kind::Bytes;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return Kind::Whole;
    default: return Kind::Text;
    }
}

// Kinds are compared by name so that a mismatch prints readable words; the "?" is reached only for
// a value outside the enum.
const char* kindName(Kind k)
{
    switch (k) {
    case Kind::Text: return "text";
    case Kind::Whole: return "whole number";
    case Kind::Bytes: return "bytes";
    }
    return "?";
}

// The spec's column names in order, the form conn().columns is compared against.
QStringList names(const std::vector<Column>& cols)
{
    QStringList out;
    for (const auto& c : cols)
        out << c.name;
    return out;
}

// Turns a Qt string into one gtest can print in a trace or failure message.
std::string str(const QString& s) { return s.toStdString(); }

// "insert into T (a, b) values (?, ?)"
QString insertSql(const QString& table, const QStringList& cols)
{
    // One placeholder per column, so ("BetweenTime", {"Time_Type", "Time_Del"}) gives "INSERT INTO
    // BetweenTime (Time_Type, Time_Del) VALUES (?, ?)"; names go in as written, values are bound.
    QStringList marks;
    for (qsizetype i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

class SchemaTest : public att::test::DbTest {
protected:
    // The number of rows the table holds now.
    int count(const QString& table)
    {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    // The columns of a table as a result set describes them (names and value types).
    QSqlRecord described(const QString& table)
    {
        QSqlQuery q(conn().qt());
        // WHERE 1 = 0 returns no rows, but the record still describes every column; on failure the
        // empty record is still returned, and the caller's count check then fails.
        if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)))
            ADD_FAILURE() << "cannot read " << str(table);
        return q.record();
    }

    // The primary key columns of a table of the open database, from the ODBC catalogue.
    QStringList primaryKey(const QString& table)
    {
        // The ODBC connection handle beneath the Qt driver; when there is none, the failure is
        // recorded and no keys are returned.
        SQLHANDLE hdbc = att::db::detail::odbcHandle(conn().qt().driver()->handle());
        if (!hdbc) {
            ADD_FAILURE() << "the connection has no ODBC handle";
            return {};
        }
        SQLHSTMT st = nullptr;
        // The statement allocated here is freed at the end on every path past this point.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &st))) {
            ADD_FAILURE() << "cannot make an ODBC statement";
            return {};
        }
        // Passed with SQL_NTS, so the bytes must end in a NUL, which QByteArray's data provides.
        QByteArray name = table.toLatin1();
        QStringList out;
        if (SQL_SUCCEEDED(SQLPrimaryKeys(st, nullptr, 0, nullptr, 0,
                                         reinterpret_cast<SQLCHAR*>(name.data()), SQL_NTS))) {
            while (SQL_SUCCEEDED(SQLFetch(st))) {
                char column[256] = {};
                SQLLEN len = 0;
                // Column 4 of an SQLPrimaryKeys result is the key column's name; the 256-byte
                // buffer cuts a longer name short.
                if (SQL_SUCCEEDED(SQLGetData(st, 4, SQL_C_CHAR, column, sizeof column, &len)))
                    out << QString::fromLatin1(column);
            }
        } else {
            ADD_FAILURE() << "the catalogue gives no keys for " << str(table);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        return out;
    }
};

TEST_P(SchemaTest, EveryTableHasItsColumnsInOrderWithTheirKinds)
{
    // The ASSERT on tableExists stops the whole test at the first table that is missing, not only
    // that table's checks.
    for (const TableSpec& t : deliveredTables()) {
        SCOPED_TRACE(str(t.table));
        ASSERT_TRUE(conn().tableExists(t.table));
        EXPECT_EQ(conn().columns(t.table), names(t.columns));

        const QSqlRecord rec = described(t.table);
        // The counts are checked before the loop indexes t.columns[i], so a table with more
        // columns than its spec cannot read past the spec.
        ASSERT_EQ(rec.count(), static_cast<int>(t.columns.size()));
        for (int i = 0; i < rec.count(); ++i)
            EXPECT_STREQ(kindName(kindOf(rec.field(i))), kindName(t.columns[i].kind))
                << "column " << str(rec.fieldName(i));
    }
}

// The second call shows that an empty answer for tblTransaction comes from a table without a key,
// not from a catalogue call that finds nothing anywhere.
TEST_P(SchemaTest, PunchTableHasNoKey)
{
    EXPECT_EQ(primaryKey(QStringLiteral("tblTransaction")), QStringList());
    // The same catalogue call does see a key where there is one.
    EXPECT_EQ(primaryKey(QStringLiteral("Employee")), QStringList{"HumanID"});
}

TEST_P(SchemaTest, TablesWithoutAKeyTakeRepeatedRows)
{
    struct Case {
        QString table;
        QStringList columns;
        QVariantList values;
    };
    // Each row is inserted twice with identical values; a count of exactly 2 holds only if the
    // table starts empty and no key or unique index turns the second insert away.
    const std::vector<Case> cases = {
        {"tblTransaction", {"TerminalID", "HumanID", "StampDateTime", "StampStat", "Process", "Upload"},
         {"PC01", "001", "2566/01/09 08:00:00", "IN", "0", "0"}},
        {"wDravole", {"wID", "HumanID", "wDate", "wWorkStatus"}, {1, "001", "2566/01/09", "ปกติ"}},
        {"wDravoleEmp", {"wID", "HumanID", "wDate"}, {1, "001", "2566/01/09"}},
        {"wSetTimeEmp", {"wID", "PosID", "wDateType"}, {1, "101", "วันจันทร์"}},
        {"Admin", {"userid", "pwd", "privilege", "data_status"}, {"boss", "x", 2, "RW"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.table));
        const QString sql = insertSql(c.table, c.columns);
        conn().exec(sql, c.values);
        conn().exec(sql, c.values);
        EXPECT_EQ(count(c.table), 2);
    }
}

TEST_P(SchemaTest, WorkStatusWordsAreDeliveredInOrderWithColoursTheGridShows)
{
    // Row i must carry LeaveID i + 1, so a gap, a reordering or an extra word fails even when the
    // texts match.
    const std::vector<std::pair<QString, QString>> expected = {
        {"ปกติ", "เขียว"},        {"ขาดงาน", "ชมพู"},        {"ลางาน", "ส้ม"},
        {"ลาช่วงเช้า", "ส้ม"},     {"ลาช่วงบ่าย", "ส้ม"},      {"ลาป่วย", "ส้ม"},
        {"ลาพักร้อน", "ส้ม"},      {"ปฎิบัติงาน", "ฟ้า"},      {"ปฎิบัติงานเช้า", "ฟ้า"},
        {"ปฎิบัติงานบ่าย", "ฟ้า"}, {"สัมมนา", "ฟ้า"},         {"ล่วงเวลา", "เขียว"},
        {"เวรหยุด", "เทา"},       {"วันนักขัตฤกษ์", "เทา"},
    };
    const auto rows = conn().rows(
        QStringLiteral("SELECT LeaveID, LeaveType, setColor FROM LeaveState ORDER BY LeaveID"));
    // The size is asserted first so that the loop below never indexes past either list.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i][0].toInt(), static_cast<int>(i) + 1);
        EXPECT_EQ(rows[i][1].toString(), expected[i].first);
        EXPECT_EQ(rows[i][2].toString(), expected[i].second);
    }
}

// User rows are added and LeaveState 13 is removed before provisioning, so a provisioning that put
// the delivered rows back would bring LeaveState from 13 rows to 14 and fail.
TEST_P(SchemaTest, ProvisioningAgainKeepsTablesAndRows)
{
    conn().exec(insertSql(QStringLiteral("Employee"), {"HumanID", "Name", "PosID"}),
                {"001", "สมชาย", "101"});
    conn().exec(insertSql(QStringLiteral("tblTransaction"),
                          {"TerminalID", "HumanID", "StampDateTime", "StampStat", "Process", "Upload"}),
                {"PC01", "001", "2566/01/09 08:00:00", "IN", "0", "0"});
    conn().exec(insertSql(QStringLiteral("BetweenTime"), {"Time_Type", "Time_Del", "Time_Add"}),
                {"IN", "02:00", "02:00"});
    // A site that dropped a word keeps its list: the delivered rows are not put back.
    conn().exec(QStringLiteral("DELETE FROM LeaveState WHERE LeaveID = ?"), {13});

    // For each table, its column names and row count before provisioning, compared table by table
    // after it.
    std::map<QString, std::pair<QStringList, int>> before;
    for (const TableSpec& t : deliveredTables())
        before[t.table] = {conn().columns(t.table), count(t.table)};

    att::db::provision(conn());

    for (const TableSpec& t : deliveredTables()) {
        SCOPED_TRACE(str(t.table));
        EXPECT_EQ(conn().columns(t.table), before[t.table].first);
        EXPECT_EQ(count(t.table), before[t.table].second);
    }
}

// Each case empties its table, inserts only its value and reads it back; an exact match shows the
// column neither cut nor converted it, from a 26-character terminal name up to 9332 characters of
// fingerprint text.
TEST_P(SchemaTest, LongestTextsTheProgramsWriteGoInUnchanged)
{
    struct Case {
        QString table;
        QString column;
        QString value;
    };
    const std::vector<Case> cases = {
        {"tblTransaction", "StampDateTime", "2569/12/31 23:59:59"},
        {"tblTransaction", "HumanID", "4294967295"},
        {"tblTransaction", "TerminalID", "RECEPTION-PC-NORTH-WING-01"},
        {"wDravole", "wDate", "2566/01/09"},
        {"wDravole", "wDateType", "วันพฤหัสบดี"},
        {"wDravole", "wWorkStatus", "ปฎิบัติงานบ่าย"},
        {"wDravole", "wTotalTime", "1234:59"},
        {"wDravoleEmp", "wRecordOUT6", "23:59:59"},
        {"wSetTimeEmp", "wTimeLate", "08:15:00"},
        {"HolidayType", "hType", "วันเฉลิมพระชนมพรรษาพระบาทสมเด็จพระเจ้าอยู่หัว"},
        {"BetweenTime", "Time_Del", "__:__"},
        {"Finger_Update", "Last_Update", "2569/12/31 23:59:59"},
        {"Employee", "NumPeople", "1-2345-67890-12-3"},
        {"Employee", "WorkStatus", "3-05/03/2569"},
        {"Company", "com_Address", QString(600, QLatin1Char('x')) + "\r\nกรุงเทพมหานคร 10110"},
        {"DataFinger", "DataFinger", QString(9332, QLatin1Char('A'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.table + "." + c.column));
        conn().exec(QStringLiteral("DELETE FROM %1").arg(c.table));
        // Employee's key HumanID, shown by PunchTableHasNoKey, is given a value alongside the
        // tested column.
        if (c.table == QLatin1String("Employee"))
            conn().exec(insertSql(c.table, {"HumanID", c.column}), {"001", c.value});
        else
            conn().exec(insertSql(c.table, {c.column}), {c.value});
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT %1 FROM %2").arg(c.column, c.table)).toString(),
                  c.value);
    }
}

TEST_P(SchemaTest, PhotoBytesComeBackExactly)
{
    // Byte i holds i * 7 cut to 8 bits; 7 is odd, so every 256 bytes hold each value once (i = 37
    // gives 259, stored as 3), zero and bytes that are not UTF-8 included.
    QByteArray photo(25000, '\0');
    for (int i = 0; i < photo.size(); ++i)
        photo[i] = static_cast<char>(i * 7);
    conn().exec(insertSql(QStringLiteral("tbl_Userimage"), {"HumanID", "USR_Image", "Image_Size"}),
                {"001", photo, static_cast<int>(photo.size())});
    const auto rows = conn().rows(QStringLiteral("SELECT USR_Image, Image_Size FROM tbl_Userimage"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toByteArray(), photo);
    // The stored size has to match the byte count sent, which here is 25000.
    EXPECT_EQ(rows[0][1].toInt(), photo.size());
}

// The same code is inserted in a table with a key and in one without; a different case or a
// trailing space has to find no row in either, so HumanID is compared as exact text in both.
TEST_P(SchemaTest, CodesMatchOnlyByTheirExactText)
{
    conn().exec(insertSql(QStringLiteral("Employee"), {"HumanID", "Name"}), {"A01", "x"});
    conn().exec(insertSql(QStringLiteral("tblTransaction"), {"HumanID", "StampStat"}), {"A01", "IN"});
    for (const char* table : {"Employee", "tblTransaction"}) {
        SCOPED_TRACE(table);
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE HumanID = ?").arg(table);
        EXPECT_EQ(conn().scalar(sql, {"A01"}).toInt(), 1);
        EXPECT_EQ(conn().scalar(sql, {"a01"}).toInt(), 0);
        EXPECT_EQ(conn().scalar(sql, {"A01 "}).toInt(), 0);
    }
}

ATT_INSTANTIATE_DB_TEST(SchemaTest);

}  // namespace
