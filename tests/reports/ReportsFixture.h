#pragma once
// A small workplace for the report tests, and helpers to build, print and read reports.
//
// January 2024 (2567/01/01 is a Monday). Departments "ขาย" and "ผลิต":
//   P10 พนักงานขาย / ขาย: Monday to Friday 08:00-17:00, late limit 08:15; Saturday and
//       Sunday days off.
//   P11 หัวหน้า / ขาย: Monday to Friday two periods 08:00-12:00 and 13:00-17:00, late
//       limit 08:10; no Saturday or Sunday row.
//   P12 พนักงานขาย / ผลิต: the name of P10 in another department, same schedule as P10.
// Employees: E10 สมศรี (P10), E11 สมชาย (P11), E12 สมศรี (P12: the same name as E10),
// E13 มานะ (P10).
// Holidays: 2567/01/01 (Monday) and 2567/01/06 (Saturday).

#include "reports/CompanyHeader.h"
#include "reports/ReportBuilder.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportGrid.h"
#include "shared/db/LockedSave.h"
#include "tests/records/DayRecordFixture.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

namespace att::test {

inline const QStringList kWeekdays = {"วันอาทิตย์", "วันจันทร์", "วันอังคาร", "วันพุธ", "วันพฤหัสบดี", "วันศุกร์", "วันเสาร์"};

inline void insertReportWorkplace(db::Connection& conn)
{
    position(conn, "P10", "พนักงานขาย", "ขาย");
    position(conn, "P11", "หัวหน้า", "ขาย");
    position(conn, "P12", "พนักงานขาย", "ผลิต");
    for (int d = 0; d < 7; ++d) {
        const bool weekend = d == 0 || d == 6;
        for (const char* pos : {"P10", "P12"})
            schedule(conn, pos, kWeekdays[d], weekend ? kOff : kWork,
                     weekend ? QStringList{} : QStringList{"08:00:00", "17:00:00"}, weekend ? "" : "08:15:00");
        if (!weekend)
            schedule(conn, "P11", kWeekdays[d], kWork, {"08:00:00", "12:00:00", "13:00:00", "17:00:00"}, "08:10:00");
    }
    employee(conn, "E10", "สมศรี", "Somsri", "P10");
    employee(conn, "E11", "สมชาย", "Somchai", "P11");
    employee(conn, "E12", "สมศรี", "Somsri 2", "P12");
    employee(conn, "E13", "มานะ", "Mana", "P10");
    conn.exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (1, '2567/01/01', 'วันขึ้นปีใหม่')");
    conn.exec("INSERT INTO HolidayType (hID, hDate, hType) VALUES (2, '2567/01/06', 'วันเด็ก')");
}

// A saved day record of wDravole.
inline void saved(db::Connection& conn, const QString& human, const QString& key, const QString& status,
                  const QStringList& times, const QString& totalOT = QStringLiteral(""))
{
    storedDay(conn, "wDravole", human, key, status, times, "1", "", totalOT);
}

inline reports::BuildRequest request(int type, reports::Tab tab, const QStringList& items, QDate first, int days)
{
    reports::BuildRequest r;
    r.type = type;
    r.tab = tab;
    r.checkedItems = items;
    r.firstDay = first;
    r.dayCount = days;
    r.calendar = engine::Calendar::Christian;
    return r;
}

// The grid's rows, each as "key=value" pairs of the non-empty cells joined by " ".
inline QStringList gridRows(const reports::ReportGrid& grid)
{
    QStringList out;
    for (int r = 1; r <= grid.rowCountOf(); ++r) {
        QStringList cells;
        for (const reports::ColumnDef& c : grid.columnDefs())
            cells << grid.value(r, c.key);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The rows of a query, each as its cells joined by "|".
inline QStringList tableRows(db::Connection& conn, const QString& sql)
{
    QStringList out;
    for (const QStringList& r : conn.readText(sql))
        out << r.join('|');
    return out;
}

// Runs a program and gives its exit code, standard output and error.
inline int runProgram(const QString& program, const QStringList& args, QString* out = nullptr,
                      QString* err = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) {  // a program that never ends fails the test
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not end: " << args.join(' ').toStdString();
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A database test on the report workplace with a grid and one builder for every build of
// a test (so that a build after another shows that each starts afresh).
class ReportTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        insertReportWorkplace(conn());
    }

    // Builds into the grid with the request's columns and gives the rows (gridRows).
    QStringList build(const reports::BuildRequest& r)
    {
        const reports::ReportType* type = reports::reportType(r.special ? r.specialType : r.type, r.special);
        if (type)
            grid.setColumns(type->columns);
        if (!builder)
            builder = std::make_unique<reports::ReportBuilder>(conn(), grid);
        const reports::BuildResult result = builder->build(r);
        EXPECT_TRUE(result.ok) << result.failure.toStdString();
        return gridRows(grid);
    }

    reports::ReportGrid grid;
    std::unique_ptr<reports::ReportBuilder> builder;
};

// Thai text as it comes back from a PDF, folded so that it compares with the text written:
// the shifted marks that Qt writes as private-use characters become the marks again,
// NFKC joins what was split (ำ), each character's marks are put in one order and every
// blank is dropped.
inline QString foldThai(const QString& text)
{
    static const char16_t shifted[] = {
        0x0E10, 0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C, 0x0E48, 0x0E49, 0x0E4A, 0x0E4B,
        0x0E4C, 0x0E0D, 0x0E31, 0x0E47, 0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C, 0x0E4D, 0x0E38, 0x0E39, 0x0E3A,
    };
    QString s;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        s += u >= 0xF700 && u <= 0xF71A ? QChar(shifted[u - 0xF700]) : c;
    }
    s = s.normalized(QString::NormalizationForm_KC);
    QString out;
    QString marks;
    auto flush = [&] {
        std::sort(marks.begin(), marks.end());
        out += marks;
        marks.clear();
    };
    for (QChar c : s) {
        if (c.isSpace())
            continue;
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining) {
            marks += c;
            continue;
        }
        flush();
        out += c;
    }
    flush();
    return out;
}

// The text of a PDF file by pdftotext -raw, folded.
inline QString pdfText(const QString& file)
{
    QString out, err;
    EXPECT_EQ(runProgram("pdftotext", {"-raw", file, "-"}, &out, &err), 0) << err.toStdString();
    return foldThai(out);
}

// Makes `company` the report header (the one row of Company), as a choice in the chooser
// leaves it.
inline void storeCompanyHeader(db::Connection& conn, const reports::Company& company)
{
    conn.exec("DELETE FROM Company");
    conn.exec("INSERT INTO Company (com_Name, com_Address, com_Tel) VALUES (?, ?, ?)",
              {company.name, company.address, company.tel});
}

// Another connection to the test's database that gives up after a second on a lock that
// another connection holds: the server's row-lock wait, or an SQLite file's busy wait.
inline std::unique_ptr<db::Connection> shortWaitConnection(const TestDb& db)
{
    if (db.backend() == Backend::MariaDB) {
        auto conn = db.openAnother();
        conn->exec("SET SESSION innodb_lock_wait_timeout = 1");
        return conn;
    }
    return db::Connection::open(db.connectionString() + ";Timeout=1000");
}

// What a window says, for its user, of a save on `conn` whose lock wait ran out.
inline QString lockWaitRanOutText(const db::Connection& conn)
{
    const bool server = conn.dialect() == db::Dialect::MariaDB;
    return db::saveFailureText(conn, db::DbError("lock wait", {}, server ? "1205" : "5"));
}

}  // namespace att::test
