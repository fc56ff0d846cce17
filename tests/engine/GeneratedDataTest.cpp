// The generated data fill (benchmarks, the demo company, tests that need a month of
// punches) stores exactly the rows its plan makes, in every table: none lost, none
// repeated, none changed. The fill writes many rows per statement and runs the batches of
// one size on one prepared statement, so the plan is big enough for several full
// statements and a shorter last one in the punches and the employees, and the schedules
// get one full statement and a shorter one. A prepared statement given another number of
// values than it takes refuses to run instead of taking the rest from its last run.

#include "bench/engine/BenchData.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

#include <QHash>

#include <map>

using namespace att;

namespace {

bench::DataPlan bigPlan()
{
    bench::DataPlan plan;
    for (int p = 0; p < 10; ++p) {
        const bool twoPeriods = p % 3 != 2;
        plan.positions.push_back({QStringLiteral("P%1").arg(p), QStringLiteral("ตำแหน่ง %1").arg(p),
                                  p % 2 ? QStringLiteral("ฝ่ายผลิต") : QStringLiteral("Office"),
                                  twoPeriods ? QStringList{"08:00:00", "12:00:00", "13:00:00", "17:00:00"}
                                             : QStringList{"22:00:00", "06:00:00"},
                                  p % 4 == 0, p % 2 ? QStringLiteral("08:15:00") : QString()});
    }
    plan.employees = 413;
    plan.first = QDate(2026, 3, 2);
    plan.days = 5;
    // Names in Thai, and now and then no English name (NULL).
    plan.person = [](int e) {
        return bench::PersonPlan{QStringLiteral("%1").arg(5001 + e), QStringLiteral("พนักงาน %1").arg(e),
                                 e % 3 ? QStringLiteral("Worker %1").arg(e) : QString()};
    };
    plan.holidays = {{QDate(2026, 3, 4), QStringLiteral("วันหยุด")}, {QDate(2026, 3, 5), QStringLiteral("holiday")}};
    plan.terminals = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    plan.seed = 41;
    return plan;
}

QString cells(const QVariantList& row)
{
    QStringList out;
    for (const QVariant& v : row)
        out << (v.isNull() ? QStringLiteral("<NULL>") : v.toString());
    return out.join(QLatin1Char('|'));
}

// Compares two lists of rows as multisets and names the rows one has more often than the
// other (at most a few of each).
::testing::AssertionResult sameRows(const QStringList& planned, const QStringList& stored)
{
    QHash<QString, int> balance;
    for (const QString& r : planned)
        ++balance[r];
    for (const QString& r : stored)
        --balance[r];
    QStringList missing, extra;
    for (auto it = balance.cbegin(); it != balance.cend(); ++it) {
        if (it.value() > 0)
            missing << QStringLiteral("%1 x %2").arg(it.value()).arg(it.key());
        else if (it.value() < 0)
            extra << QStringLiteral("%1 x %2").arg(-it.value()).arg(it.key());
    }
    if (missing.isEmpty() && extra.isEmpty())
        return ::testing::AssertionSuccess();
    missing.sort();
    extra.sort();
    auto failure = ::testing::AssertionFailure() << planned.size() << " rows planned, " << stored.size() << " stored";
    if (!missing.isEmpty())
        failure << "\n" << missing.size() << " planned rows missing or too few, for instance\n  "
                << missing.mid(0, 5).join(QStringLiteral("\n  ")).toStdString();
    if (!extra.isEmpty())
        failure << "\n" << extra.size() << " stored rows not planned or too many, for instance\n  "
                << extra.mid(0, 5).join(QStringLiteral("\n  ")).toStdString();
    return failure;
}

class GeneratedData : public test::DbTest {};
ATT_INSTANTIATE_DB_TEST(GeneratedData);

}  // namespace

TEST_P(GeneratedData, StoresExactlyTheRowsOfItsPlan)
{
    const bench::DataPlan plan = bigPlan();
    std::map<bench::GeneratedTable, QStringList> planned;
    bench::generateAttendanceRows(plan, [&](bench::GeneratedTable table, const QVariantList& row) {
        planned[table] << cells(row);
    });
    // The sizes named at the top: several full statements of punches and of employees.
    ASSERT_GT(planned[bench::GeneratedTable::Punches].size(), 4000);
    ASSERT_EQ(planned[bench::GeneratedTable::Employees].size(), 413);

    bench::fillAttendanceData(conn(), plan);
    for (const bench::GeneratedTable table : bench::kGeneratedTables) {
        const QString name = bench::tableName(table);
        SCOPED_TRACE(name.toStdString());
        QStringList stored;
        for (const db::Row& row :
             conn().rows(QStringLiteral("SELECT %1 FROM %2").arg(bench::tableColumns(table).join(", "), name)))
            stored << cells(row);
        EXPECT_TRUE(sameRows(planned[table], stored));
    }
}

TEST_P(GeneratedData, APreparedStatementRunsOnlyWithAllItsValues)
{
    db::Statement insert = conn().prepare(
        QStringLiteral("INSERT INTO BetweenTime (Time_Type, Time_Del, Time_Add) VALUES (?, ?, ?), (?, ?, ?)"));
    insert.run({"IN", "01:00", "00:30", "OUT", "01:00", "02:00"});
    const QVariantList fewer{"X", "03:00", "03:30"};
    const QVariantList more{"X", "03:00", "03:30", "Y", "04:00", "04:30", "Z", "05:00", "05:30"};
    for (const QVariantList& values : {fewer, more}) {
        SCOPED_TRACE(values.size());
        EXPECT_THROW(insert.run(values), db::DbError);
        QStringList stored;
        for (const db::Row& row : conn().rows(QStringLiteral("SELECT Time_Type, Time_Del, Time_Add FROM BetweenTime")))
            stored << cells(row);
        EXPECT_TRUE(sameRows({"IN|01:00|00:30", "OUT|01:00|02:00"}, stored));
    }
}
