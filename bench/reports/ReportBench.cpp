// Report type 0 ("รายงานสรุปผลการทำงาน") over the engine's generated month: 1,000
// employees x 31 days (20 x 7 with ATT_BENCH_SMOKE=1), processed by the multi-period run
// and saved, built for every department on the department tab, on SQLite and, when
// ATT_TEST_MARIADB names a server, on MariaDB. Counters: employees per second, the
// statements of one build and the normal days counted (records were found).

#include "bench/engine/BenchData.h"
#include "engine/MultiPeriod.h"
#include "reports/ReportBuilder.h"
#include "reports/ReportPanels.h"
#include "reports/ReportPrint.h"
#include "tests/support/TestDb.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <map>
#include <memory>

using namespace att;

namespace {

const QDate kFirst(2023, 1, 1);

struct Month {
    std::unique_ptr<test::TestDb> db;
    QStringList departments;
    QString error;
};

std::map<test::Backend, Month> months;

Month& month(test::Backend backend)
{
    Month& m = months[backend];
    if (m.db || !m.error.isEmpty())
        return m;
    try {
        m.db = std::make_unique<test::TestDb>(backend);
        db::Connection& conn = m.db->conn();
        const bench::BenchSize size = bench::benchSize();
        bench::fillBenchData(conn, kFirst, size);
        const engine::RunResult r = engine::runMultiPeriod(conn, engine::Selection::all(), kFirst,
                                                           kFirst.addDays(size.days - 1), engine::Calendar::Christian);
        if (!r.ok)
            throw db::DbError(r.failure);
        // The supervisor's save marks the records processed.
        conn.exec(QStringLiteral("UPDATE wDravole SET wProcessed = '1'"));
        m.departments = reports::panelDepartments(conn, records::UserScope{});
    } catch (const db::DbError& e) {
        m.error = e.text();
        m.db.reset();
    }
    return m;
}

void BM_WorkSummaryMonth(benchmark::State& state, test::Backend backend, bool print)
{
    Month& m = month(backend);
    if (!m.db) {
        state.SkipWithError(m.error.toStdString().c_str());
        return;
    }
    reports::ReportGrid grid;
    grid.setColumns(reports::reportType(0)->columns);
    reports::BuildRequest req;
    req.type = 0;
    req.tab = reports::Tab::Department;
    req.checkedItems = m.departments;
    req.firstDay = kFirst;
    req.dayCount = bench::benchSize().days;
    reports::ReportBuilder builder(m.db->conn(), grid);
    reports::BuildResult r;
    int64_t employees = 0;
    for (auto _ : state) {
        r = builder.build(req);
        if (!r.ok) {
            state.SkipWithError(r.failure.toStdString().c_str());
            return;
        }
        if (print && !reports::printReport(m.db->conn(), grid, {0, false, -1}).ok) {
            state.SkipWithError("the print failed");
            return;
        }
        employees += grid.rowCountOf();
    }
    state.counters["employees"] = grid.rowCountOf();
    state.counters["employees_per_s"] = benchmark::Counter(double(employees), benchmark::Counter::kIsRate);
    state.counters["statements"] = r.statements;
    double normal = 0;  // shows that the records were found
    for (int row = 1; row <= grid.rowCountOf(); ++row)
        normal += grid.value(row, QStringLiteral("rpt6")).toDouble();
    state.counters["normal_days"] = normal;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (const test::Backend backend : test::backends()) {
        const std::string name = test::backendName(backend);
        benchmark::RegisterBenchmark(("WorkSummaryMonth/" + name).c_str(), BM_WorkSummaryMonth, backend, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("WorkSummaryMonth/" + name + "/with-print").c_str(), BM_WorkSummaryMonth,
                                     backend, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    months.clear();
    return 0;
}
