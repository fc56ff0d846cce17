// The enrolment program's template work: the duplicate check of one new print against
// 1,000 templates in memory (the simulated scanner's matching), loading 1,000 templates of
// 4,666 bytes from DataFinger2, and filling DataFinger2 from 1,000 rows of DataFinger
// holding 9,332 hexadecimal characters each. On an SQLite file and, when
// ATT_TEST_MARIADB names a server, on MariaDB. ATT_BENCH_SMOKE=1: 50 rows.

#include "enrol/FingerSession.h"
#include "enrol/FingerStore.h"
#include "enrol/TemplateStore.h"
#include "platform/SimulatedScanner.h"
#include "tests/support/TestDb.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace att::enrol;
using att::test::Backend;

namespace {

// Any value other than exactly "1", such as "0", "true" or an empty value, gives the full 1,000
// rows; setup loops and the item counts call this again, so they always agree.
int rowCount() { return qEnvironmentVariable("ATT_BENCH_SMOKE") == QLatin1String("1") ? 50 : 1000; }

// Fills kTemplateRowBytes bytes with a pattern, byte k = (k*31 + i*7) & 0xFF; for i = 2, k = 3
// that is 93 + 14 = 107; since 7*256 is a multiple of 256, rows whose i differ by 256 get the same
// bytes.
QByteArray templateBytes(int i)
{
    QByteArray b(kTemplateRowBytes, '\0');
    for (int k = 0; k < b.size(); ++k)
        b[k] = char((k * 31 + i * 7) & 0xFF);
    return b;
}

// Only MariaDB is ever skipped, and only when the variable is unset or empty; SQLite always runs.
bool skipped(benchmark::State& state, Backend backend)
{
    if (backend == Backend::MariaDB && qEnvironmentVariableIsEmpty("ATT_TEST_MARIADB")) {
        state.SkipWithError("ATT_TEST_MARIADB is not set");
        return true;
    }
    return false;
}

void BM_DuplicateCheck(benchmark::State& state)
{
    TemplateStore store;
    // Ids run from 1 to rowCount(), so the fresh print below uses an index that none of the stored
    // templates were made from.
    for (int i = 1; i <= rowCount(); ++i)
        store.append(QString::number(i), fingerName(i % kFingerCount), att::platform::SimulatedScanner::templateFor(i));
    att::platform::SimulatedScanner sdk;
    const QByteArray fresh = att::platform::SimulatedScanner::templateFor(rowCount() + 1);
    for (auto _ : state) {
        const StoreMatch m = matchInStore(sdk, store, fresh);
        benchmark::DoNotOptimize(m);
    }
    // Counting every stored template per iteration makes the reported rate templates compared per
    // second.
    state.SetItemsProcessed(state.iterations() * rowCount());
}
BENCHMARK(BM_DuplicateCheck)->Unit(benchmark::kMillisecond);

void BM_LoadTemplates(benchmark::State& state, Backend backend)
{
    if (skipped(state, backend))
        return;
    att::test::TestDb db(backend);
    ensureFingerTable(db.conn());
    {
        // One transaction around all the inserts keeps the setup to a single commit.
        att::db::Transaction tx(db.conn());
        // HumanID is i / 2, so each person gets two rows (i = 0 and 1 both give "0") with
        // alternating finger names; the bytes go in raw.
        for (int i = 0; i < rowCount(); ++i)
            db.conn().exec(QStringLiteral("INSERT INTO DataFinger2 (FingerID, HumanID, FingerTypeName, DataFinger, PRIO, "
                                          "Last_Update) VALUES (?, ?, ?, ?, '0', '2567/01/01 08:00:00')"),
                           {i + 1, QString::number(i / 2), fingerName(i % 2), templateBytes(i)});
        tx.commit();
    }
    TemplateStore store;
    for (auto _ : state) {
        const auto r = store.load(db.conn());
        // A short load marks the run as failed, but the loop still finishes its iterations.
        if (r.loaded != rowCount())
            state.SkipWithError("not every template loaded");
    }
    state.SetItemsProcessed(state.iterations() * rowCount());
}
BENCHMARK_CAPTURE(BM_LoadTemplates, SQLite, Backend::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadTemplates, MariaDB, Backend::MariaDB)->Unit(benchmark::kMillisecond);

void BM_FillFromOldTable(benchmark::State& state, Backend backend)
{
    if (skipped(state, backend))
        return;
    att::test::TestDb db(backend);
    ensureFingerTable(db.conn());
    {
        att::db::Transaction tx(db.conn());
        // The old table holds each template as upper-case hex text, two characters per byte, so
        // 4,666 bytes become 9,332 characters.
        for (int i = 0; i < rowCount(); ++i)
            db.conn().exec(QStringLiteral("INSERT INTO DataFinger (HumanID, FingerID, FingerTypeName, DataFinger, "
                                          "Last_Update) VALUES (?, ?, ?, ?, '2566/01/01 08:00:00')"),
                           {QString::number(i / 2), i + 1, fingerName(i % 2),
                            QString::fromLatin1(templateBytes(i).toHex().toUpper())});
        tx.commit();
    }
    for (auto _ : state) {
        // The DELETE is left out of the timing, so every timed copy starts from an empty
        // DataFinger2.
        state.PauseTiming();
        db.conn().exec(QStringLiteral("DELETE FROM DataFinger2"));
        state.ResumeTiming();
        if (migrateOldTemplates(db.conn()) != rowCount())
            state.SkipWithError("not every row copied");
    }
    state.SetItemsProcessed(state.iterations() * rowCount());
}
BENCHMARK_CAPTURE(BM_FillFromOldTable, SQLite, Backend::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillFromOldTable, MariaDB, Backend::MariaDB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Initialize takes the benchmark library's own flags out of argc and argv; the exit code stays
    // 0 even when benchmarks were skipped with errors.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
