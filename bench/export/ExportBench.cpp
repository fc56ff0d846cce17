// The export runs on 100,000 work rows (2,000 with ATT_BENCH_SMOKE=1): to a text file in
// a five-field layout, and into the attendance database on SQLite. Each run starts from
// the selection: the work table is rebuilt, read back and written out.

#include "export/ExportRuns.h"
#include "terminaltool/ToolConnections.h"
#include "tests/support/TestDb.h"
#include "tests/terminaltool/ToolFixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

using namespace att;
using namespace att::exports;

int rowCount()
{
    return qEnvironmentVariable("ATT_BENCH_SMOKE") == QLatin1String("1") ? 2000 : 100000;
}

// Four punches a day for 500 users, day after day from 2024, none labelled.
std::vector<WorkRow> workRows(int n)
{
    std::vector<WorkRow> rows;
    rows.reserve(size_t(n));
    const QDate start(2024, 1, 1);
    const char* times[] = {"07:58:01", "12:01:30", "12:59:10", "17:05:45"};
    for (int i = 0; i < n; ++i) {
        const int user = i / 4 % 500;
        rows.push_back({QString::number(100000 + user), QString::number(user % 8 + 1), QStringLiteral("1"),
                        start.addDays(i / 2000).toString(QStringLiteral("yyyy/MM/dd")), QLatin1String(times[i % 4]),
                        QStringLiteral("0")});
    }
    std::sort(rows.begin(), rows.end(), [](const WorkRow& a, const WorkRow& b) {
        return std::tie(a.HID, a.wDate, a.wTime) < std::tie(b.HID, b.wDate, b.wTime);
    });
    return rows;
}

ExportLayout payrollLayout()
{
    ExportLayout l;
    l.fields = {{"UID", "12", 1, "0"}, {"Space", "1", 0, " "}, {"Date", "10", 0, " "}, {"Time", "8", 0, " "},
                {"Event", "2", 1, "0"}};
    l.dateFormat = "dd/MM/yyyy";
    l.timeFormat = "HH:mm:ss";
    l.yearEra = "TH";
    l.inCode = "I";
    l.outCode = "O";
    l.delimiter = ",";
    return l;
}

void BM_TextExport(benchmark::State& state)
{
    QTemporaryDir dir;
    auto work = terminaltool::openWorkDatabase(test::makeWorkDatabase(dir.path()));
    auto rows = workRows(rowCount());
    labelRows(rows);
    ExportChoices choices;
    choices.processed = true;
    const ExportLayout layout = payrollLayout();
    for (auto _ : state) {
        const RunResult r = exportText(*work, rows, choices, layout, dir.filePath("out.txt"), [](int) {});
        benchmark::DoNotOptimize(r.written);
    }
    state.counters["rows"] = rowCount();
}
BENCHMARK(BM_TextExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AttendanceExport(benchmark::State& state)
{
    QTemporaryDir dir;
    auto work = terminaltool::openWorkDatabase(test::makeWorkDatabase(dir.path()));
    auto rows = workRows(rowCount());
    labelRows(rows);
    for (auto _ : state) {
        state.PauseTiming();
        auto hv = std::make_unique<test::TestDb>(test::Backend::SQLite);
        state.ResumeTiming();
        const RunResult r = exportAttendance(*work, hv->conn(), rows, [](int) {});
        benchmark::DoNotOptimize(r.written);
        state.PauseTiming();
        hv.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rowCount();
}
BENCHMARK(BM_AttendanceExport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
