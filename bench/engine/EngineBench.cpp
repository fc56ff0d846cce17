// The multi-period run and the one-period run with overtime over a month of generated
// punches: 1,000 employees x 31 days (20 x 7 with ATT_BENCH_SMOKE=1), on the embedded
// SQLite file and, when ATT_TEST_MARIADB names a server, on MariaDB. "fresh" runs find no
// day records of the month yet; "rerun" runs process the month again over their own
// records (the one-period run replaces the wDravole rows of a multi-period run made before
// the timing, as it writes no wDravole row where none is).
// Counters: employee-days per second, statements per employee-day.

#include "bench/engine/BenchData.h"
#include "engine/MultiPeriod.h"
#include "engine/OnePeriod.h"
#include "shared/db/Database.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <map>
#include <memory>

using namespace att;

namespace {

const QDate kFirst(2023, 1, 1);

// The SQLite file opened as the programs open it, and the same with write-ahead logging
// (JournalMode=WAL, SyncPragma=NORMAL: a commit does not wait for the disk).
enum class Backend { SQLite, SQLiteWal, MariaDB };

struct BenchDb {
    std::unique_ptr<QTemporaryDir> dir;
    QString mariaDbName;
    std::unique_ptr<db::Connection> conn;
    QString error;

    ~BenchDb()
    {
        conn.reset();
        if (!mariaDbName.isEmpty()) {
            try {
                db::Connection::open(QStringLiteral("Driver={MariaDB Unicode};") + qEnvironmentVariable("ATT_TEST_MARIADB"))
                    ->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(mariaDbName));
            } catch (...) {
            }
        }
    }
};

// One database per backend, filled once for the whole program and closed before the
// program's Qt objects go.
std::map<Backend, std::unique_ptr<BenchDb>> dbs;

BenchDb& benchDb(Backend backend)
{
    auto& slot = dbs[backend];
    if (slot)
        return *slot;
    slot = std::make_unique<BenchDb>();
    BenchDb& b = *slot;
    try {
        QString cs;
        if (backend != Backend::MariaDB) {
            b.dir = std::make_unique<QTemporaryDir>();
            const QString file = b.dir->filePath(QStringLiteral("attendance.db"));
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly))
                throw db::DbError(QStringLiteral("cannot create the database file"));
            f.close();
            std::vector<std::pair<QString, QString>> attributes{{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                                                                {QStringLiteral("Database"), file}};
            if (backend == Backend::SQLiteWal) {
                attributes.emplace_back(QStringLiteral("JournalMode"), QStringLiteral("WAL"));
                attributes.emplace_back(QStringLiteral("SyncPragma"), QStringLiteral("NORMAL"));
            }
            cs = db::buildConnectionString(attributes);
        } else {
            const QString server = qEnvironmentVariable("ATT_TEST_MARIADB");
            if (server.isEmpty())
                throw db::DbError(QStringLiteral("ATT_TEST_MARIADB names no MariaDB server"));
            b.mariaDbName = QStringLiteral("att_bench_%1_%2")
                                .arg(QCoreApplication::applicationPid())
                                .arg(QRandomGenerator::global()->bounded(1000000));
            db::Connection::open(QStringLiteral("Driver={MariaDB Unicode};") + server)
                ->exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_bin").arg(b.mariaDbName));
            cs = QStringLiteral("Driver={MariaDB Unicode};%1;Database=%2").arg(server, b.mariaDbName);
        }
        b.conn = db::Connection::open(cs);
        db::provision(*b.conn);
        bench::fillBenchData(*b.conn, kFirst, bench::benchSize());
    } catch (const db::DbError& e) {
        b.error = e.text();
        b.conn.reset();
    }
    return b;
}

enum class Run { MultiPeriod, OnePeriodOT };

void BM_Month(benchmark::State& state, Run run, Backend backend, bool fresh, engine::StoreKind store)
{
    BenchDb& b = benchDb(backend);
    if (!b.conn) {
        state.SkipWithError(b.error.toStdString().c_str());
        return;
    }
    const bench::BenchSize size = bench::benchSize();
    const QDate last = kFirst.addDays(size.days - 1);
    auto runOnce = [&](Run which) {
        return which == Run::MultiPeriod
                   ? engine::runMultiPeriod(*b.conn, engine::Selection::all(), kFirst, last,
                                            engine::Calendar::Christian, {}, store)
                   : engine::ProcessOnePeriodOT(*b.conn, engine::Selection::all(), kFirst, last, {}, store);
    };
    engine::RunResult r;
    if (run == Run::OnePeriodOT && !fresh && !b.conn->scalar(QStringLiteral("SELECT COUNT(*) FROM wDravole")).toInt())
        runOnce(Run::MultiPeriod);
    int64_t employeeDays = 0;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            b.conn->exec(QStringLiteral("DELETE FROM wDravole"));
            b.conn->exec(QStringLiteral("DELETE FROM wDravoleEmp"));
            state.ResumeTiming();
        }
        r = runOnce(run);
        if (!r.ok) {
            state.SkipWithError(r.failure.toStdString().c_str());
            return;
        }
        employeeDays += r.daysWritten + r.daysWithoutSchedule + r.daysSkipped;
    }
    const double perRun = double(r.daysWritten + r.daysWithoutSchedule + r.daysSkipped);
    state.counters["employee_days"] = perRun;
    state.counters["employee_days_per_s"] = benchmark::Counter(double(employeeDays), benchmark::Counter::kIsRate);
    state.counters["statements_per_employee_day"] = perRun > 0 ? double(r.statements) / perRun : 0.0;
}

void registerAll()
{
    using engine::StoreKind;
    for (auto [name, backend] : {std::pair{"SQLite", Backend::SQLite}, std::pair{"SQLite-WAL", Backend::SQLiteWal},
                                 std::pair{"MariaDB", Backend::MariaDB}}) {
        if (backend == Backend::MariaDB && qEnvironmentVariableIsEmpty("ATT_TEST_MARIADB"))
            continue;
        for (auto [runName, run] : {std::pair{"MultiPeriodMonth/", Run::MultiPeriod},
                                    std::pair{"OnePeriodOTMonth/", Run::OnePeriodOT}})
            for (bool fresh : {true, false})
                benchmark::RegisterBenchmark((runName + std::string(name) + (fresh ? "/fresh" : "/rerun")).c_str(),
                                             BM_Month, run, backend, fresh, StoreKind::Bulk)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
    }
    // The plain store that issues every query as the run asks, for comparison.
    benchmark::RegisterBenchmark("MultiPeriodMonth/SQLite/rerun/plain-queries", BM_Month, Run::MultiPeriod,
                                 Backend::SQLite, false, StoreKind::Query)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dbs.clear();
    return 0;
}
