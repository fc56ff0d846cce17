// Every report type that builds rows (0 to 2 and 4 to 12) and the special report 0 over
// the engine's generated month: 1,000 employees x 31 days (20 x 7 with ATT_BENCH_SMOKE=1),
// processed by the multi-period run and saved, built for every department on the
// department tab, alone and with its print into the work table, on SQLite and, when
// ATT_TEST_MARIADB names a server, on MariaDB. Counters: the grid rows, employees per
// second, the statements of one build and their number per employee-day (the builders
// read in blocks: far below one), and for type 0 the normal days counted (records were
// found).

#include "bench/engine/BenchData.h"
#include "engine/MultiPeriod.h"
#include "reports/ReportBuilder.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportPanels.h"
#include "reports/ReportPrint.h"
#include "tests/support/TestDb.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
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

void BM_ReportMonth(benchmark::State& state, test::Backend backend, int type, bool special, bool print)
{
    Month& m = month(backend);
    if (!m.db) {
        state.SkipWithError(m.error.toStdString().c_str());
        return;
    }
    const reports::ReportType* rt = reports::reportType(type, special);
    reports::ReportGrid grid;
    grid.setColumns(rt->columns);
    reports::BuildRequest req;
    req.type = special ? -1 : type;
    req.special = special;
    req.specialType = special ? type : -1;
    req.tab = reports::Tab::Department;
    req.checkedItems = m.departments;
    req.firstDay = kFirst;
    req.dayCount = rt->input == reports::Input::SingleDay ? 1 : bench::benchSize().days;
    const reports::PrintRequest printRequest{req.type, special, req.specialType};
    reports::ReportBuilder builder(m.db->conn(), grid);
    reports::BuildResult r;
    int64_t employees = 0;
    for (auto _ : state) {
        r = builder.build(req);
        if (!r.ok) {
            state.SkipWithError(r.failure.toStdString().c_str());
            return;
        }
        if (print) {
            const reports::PrintResult p = reports::printReport(m.db->conn(), grid, printRequest);
            if (!p.ok) {
                state.SkipWithError(p.failure.toStdString().c_str());
                return;
            }
        }
        employees += r.employees;
    }
    state.counters["rows"] = grid.rowCountOf();
    state.counters["employees_per_s"] = benchmark::Counter(double(employees), benchmark::Counter::kIsRate);
    state.counters["statements"] = r.statements;
    state.counters["statements_per_employee_day"] =
        r.employees > 0 ? double(r.statements) / (double(r.employees) * std::max(1, req.dayCount)) : 0.0;
    if (type == 0 && !special) {
        double normal = 0;  // shows that the records were found
        for (int row = 1; row <= grid.rowCountOf(); ++row)
            normal += grid.value(row, QStringLiteral("rpt6")).toDouble();
        state.counters["normal_days"] = normal;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Type 3 takes its rows from the year list, not from a build.
    std::vector<std::pair<int, bool>> reports;
    for (int type = 0; type < reports::kReportTypes; ++type)
        if (type != 3)
            reports.push_back({type, false});
    reports.push_back({0, true});
    for (const test::Backend backend : test::backends()) {
        const std::string name = test::backendName(backend);
        for (const auto& [type, special] : reports) {
            const std::string report = (special ? "Special" : "Type") + std::to_string(type);
            for (const bool print : {false, true})
                benchmark::RegisterBenchmark(("ReportMonth/" + report + "/" + name + (print ? "/with-print" : "")).c_str(),
                                             BM_ReportMonth, backend, type, special, print)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    months.clear();
    return 0;
}
