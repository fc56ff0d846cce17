// Converting a downloaded terminal log into the work database: 100,000 records (2,000 with
// ATT_BENCH_SMOKE=1) into a fresh work database each run, a twentieth of them repeats.

#include "terminaltool/LogConversion.h"
#include "terminaltool/ToolConnections.h"
#include "tests/terminaltool/ToolFixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

int recordCount()
{
    return qEnvironmentVariable("ATT_BENCH_SMOKE") == QLatin1String("1") ? 2000 : 100000;
}

// Four punches a day for 500 users on 8 terminals, day after day from 2024.
QByteArray logBytes(int records)
{
    QByteArray log;
    log.reserve(records * 16);
    const QDate start(2024, 1, 1);
    const int hours[] = {7, 12, 13, 17};
    for (int i = 0; i < records; ++i) {
        const int k = (i % 20 == 19) ? i - 1 : i;  // every twentieth record repeats the one before
        const int user = k / 4 % 500, punch = k % 4;
        const QDate d = start.addDays(k / 2000);
        const quint64 id = 100000 + quint64(user) * 7919;
        unsigned char r[16];
        for (int b = 0; b < 6; ++b)
            r[b] = (id >> (8 * b)) & 0xFF;
        r[6] = user % 8 + 1;
        r[7] = 1;
        r[8] = d.year() & 0xFF;
        r[9] = d.year() >> 8;
        r[10] = d.month();
        r[11] = d.day();
        r[12] = hours[punch];
        r[13] = (user * 7 + punch) % 60;
        r[14] = user % 60;
        r[15] = punch % 2 + 1;
        log.append(reinterpret_cast<const char*>(r), 16);
    }
    return log;
}

void BM_ConvertLog(benchmark::State& state)
{
    const QByteArray log = logBytes(recordCount());
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto work = att::terminaltool::openWorkDatabase(att::test::makeWorkDatabase(dir.path()));
        state.ResumeTiming();
        const auto result = att::terminaltool::convertLog(*work, log, [](const QString&) {});
        benchmark::DoNotOptimize(result.converted);
        state.PauseTiming();
        work.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = recordCount();
}
BENCHMARK(BM_ConvertLog)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
