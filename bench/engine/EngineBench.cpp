// The multi-period run and the one-period run with overtime over a month of generated
// punches: 1,000 employees x 31 days (20 x 7 with ATT_BENCH_SMOKE=1; ATT_BENCH_EMPLOYEES,
// ATT_BENCH_DAYS and ATT_BENCH_HISTORY_YEARS set the size and the years of punches stored
// before the month), on the embedded SQLite file and, when ATT_TEST_MARIADB names a
// server, on MariaDB. "fresh" runs find no day records of the month yet and every punch
// unprocessed (Process '0'); "rerun" runs
// process the month again over their own records (the one-period run replaces the
// wDravole rows of a multi-period run made before the timing, as it writes no wDravole
// row where none is). "Floor" does the same reads and inserts bare: per block of
// employees one transaction that reads their punches and day records and inserts one row
// per employee and day into each day table.
// Counters: employee-days per second, statements per employee-day.

#include "bench/engine/BenchData.h"
#include "engine/MultiPeriod.h"
#include "engine/DayKeys.h"
#include "engine/OnePeriod.h"
#include "engine/RunLock.h"
#include "engine/RunStore.h"
#include "shared/db/TextStatement.h"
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

// Both the generated data and every run's range start on this day.
const QDate kFirst(2023, 1, 1);

// The SQLite file opened as the programs open it, and the same with write-ahead logging
// (JournalMode=WAL, SyncPragma=NORMAL: a commit does not wait for the disk).
enum class Backend { SQLite, SQLiteWal, MariaDB };

// Holds the temporary folder of a SQLite file, the name of the MariaDB database made for this
// process, and the open connection. When setting up failed, conn is empty and error holds the
// reason.
struct BenchDb {
    std::unique_ptr<QTemporaryDir> dir;
    QString mariaDbName;
    std::unique_ptr<db::Connection> conn;
    QString error;

    // Closes the connection first, then drops the MariaDB database over a new connection to the
    // server. Any failure is swallowed so the destructor does not throw.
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
    // The first call for a backend builds it, and every later call returns the same object. A
    // failed setup is not retried, and each benchmark on that backend reports its error.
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
            // An empty file is made first, and a folder that refuses it fails the setup like any
            // other DbError.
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
            // The process ID plus a random number below 1,000,000 keep concurrent benchmark runs
            // from sharing a database.
            b.mariaDbName = QStringLiteral("att_bench_%1_%2")
                                .arg(QCoreApplication::applicationPid())
                                .arg(QRandomGenerator::global()->bounded(1000000));
            db::Connection::open(QStringLiteral("Driver={MariaDB Unicode};") + server)
                ->exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_bin").arg(b.mariaDbName));
            cs = QStringLiteral("Driver={MariaDB Unicode};%1;Database=%2").arg(server, b.mariaDbName);
        }
        b.conn = db::Connection::open(cs);
        // Every backend gets the same data, because fillBenchData runs with its default seed of 7.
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
    // Runs the chosen processing over kFirst to last with the store kind given: multi-period on
    // the Christian calendar, or one-period with overtime.
    auto runOnce = [&](Run which) {
        return which == Run::MultiPeriod
                   ? engine::runMultiPeriod(*b.conn, engine::Selection::all(), kFirst, last,
                                            engine::Calendar::Christian, {}, store)
                   : engine::ProcessOnePeriodOT(*b.conn, engine::Selection::all(), kFirst, last, {}, store);
    };
    engine::RunResult r;
    // This happens once, before the timing loop, and only when wDravole is still empty.
    if (run == Run::OnePeriodOT && !fresh && !b.conn->scalar(QStringLiteral("SELECT COUNT(*) FROM wDravole")).toInt())
        runOnce(Run::MultiPeriod);
    int64_t employeeDays = 0;
    for (auto _ : state) {
        // Untimed reset: the day tables are emptied and every punch is marked unprocessed, so each
        // timed run meets the month as new.
        if (fresh) {
            state.PauseTiming();
            b.conn->exec(QStringLiteral("DELETE FROM wDravole"));
            b.conn->exec(QStringLiteral("DELETE FROM wDravoleEmp"));
            b.conn->exec(QStringLiteral("UPDATE tblTransaction SET Process = '0' WHERE Process <> '0'"));
            state.ResumeTiming();
        }
        r = runOnce(run);
        if (!r.ok) {
            state.SkipWithError(r.failure.toStdString().c_str());
            return;
        }
        // Every employee-day the run handled counts, whether written, without a schedule or
        // skipped.
        employeeDays += r.daysWritten + r.daysWithoutSchedule + r.daysSkipped;
    }
    // The per-run counters come from the last iteration only.
    const double perRun = double(r.daysWritten + r.daysWithoutSchedule + r.daysSkipped);
    state.counters["employee_days"] = perRun;
    // kIsRate divides the total by the measured time, which gives employee-days per second.
    state.counters["employee_days_per_s"] = benchmark::Counter(double(employeeDays), benchmark::Counter::kIsRate);
    state.counters["statements_per_employee_day"] = perRun > 0 ? double(r.statements) / perRun : 0.0;
}

// The run's reads and inserts and nothing else.
void BM_Floor(benchmark::State& state, Backend backend)
{
    BenchDb& b = benchDb(backend);
    if (!b.conn) {
        state.SkipWithError(b.error.toStdString().c_str());
        return;
    }
    db::Connection& conn = *b.conn;
    const bench::BenchSize size = bench::benchSize();
    const QString firstKey = engine::dayKeyOf(kFirst);
    const QString lastKey = engine::dayKeyOf(kFirst.addDays(size.days - 1));
    // The punch read reaches through the day after the last day, where overnight punches land, and
    // stops before the day after that.
    const QString afterRange = engine::nextDayKey(engine::nextDayKey(lastKey));
    QStringList ids;
    for (const QStringList& r : conn.readText(QStringLiteral("SELECT HumanID FROM Employee ORDER BY HumanID")))
        ids << r.value(0);
    // Employees are written in blocks of 100, one transaction per block.
    constexpr qsizetype kBlock = 100;
    const bool sqlite = conn.dialect() == db::Dialect::SQLite;
    // Each row binds 15 values (ID, day name, day key and 12 times). SQLite therefore gets 900 /
    // 15 = 60 rows per statement, while MariaDB gets one statement per employee and table, with
    // one row per day.
    const int rowsPerStatement = sqlite ? 900 / 15 : size.days;
    // Statements are kept by table and row count. A table needs at most two: full statements and
    // the shorter last one. With 31 days on SQLite it needs only the 31-row one.
    std::map<std::pair<QString, int>, std::unique_ptr<db::TextStatement>> statements;
    auto insert = [&](const QString& table, const QStringList& values, int rows) {
        auto& statement = statements[{table, rows}];
        if (!statement) {
            QStringList tuples;
            for (int i = 0; i < rows; ++i)
                tuples << QStringLiteral("(1, ?, ?, ?, '', '', %1, '', '', '', '', '')").arg(engine::placeholders(12));
            statement = std::make_unique<db::TextStatement>(
                conn, QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                          .arg(table, engine::dayRecordColumns(), tuples.join(QLatin1Char(','))));
        }
        statement->run(values);
    };
    int64_t employeeDays = 0;
    for (auto _ : state) {
        state.PauseTiming();
        conn.exec(QStringLiteral("DELETE FROM wDravole"));
        conn.exec(QStringLiteral("DELETE FROM wDravoleEmp"));
        state.ResumeTiming();
        db::RelaxedDurability relaxed(conn);
        for (qsizetype at = 0; at < ids.size(); at += kBlock) {
            const QStringList block = ids.mid(at, kBlock);
            QVariantList params;
            for (const QString& id : block)
                params << id;
            // The two reads' results are thrown away; only what they cost is measured.
            engine::beginWrite(conn);
            conn.readText(QStringLiteral("SELECT HumanID, StampDateTime, StampStat, Process FROM tblTransaction "
                                         "WHERE HumanID IN (%1) AND StampDateTime >= ? AND StampDateTime < ? "
                                         "ORDER BY HumanID, StampDateTime")
                              .arg(engine::placeholders(int(block.size()))),
                          params + QVariantList{firstKey, afterRange});
            conn.readText(QStringLiteral("SELECT HumanID, wDate, wWorkStatus FROM wDravole "
                                         "WHERE HumanID IN (%1) AND wDate >= ? AND wDate <= ?")
                              .arg(engine::placeholders(int(block.size()))),
                          params + QVariantList{firstKey, lastKey});
            for (const QString& id : block) {
                for (const char* table : {"wDravoleEmp", "wDravole"}) {
                    QStringList values;
                    int rows = 0;
                    for (int d = 0; d < size.days; ++d) {
                        // Every row gets the same day-name literal, whatever the date.
                        values << id << QStringLiteral("วันจันทร์") << engine::dayKeyOf(kFirst.addDays(d));
                        for (int t = 0; t < 12; ++t)
                            values << QString();
                        // A statement is written when it holds rowsPerStatement rows or when the
                        // employee's last day is reached.
                        if (++rows == rowsPerStatement || d + 1 == size.days) {
                            insert(QString::fromLatin1(table), values, rows);
                            values.clear();
                            rows = 0;
                        }
                    }
                }
            }
            engine::commitWrite(conn);
        }
        // Every pass counts all employees times all days.
        employeeDays += int64_t(ids.size()) * size.days;
    }
    state.counters["employee_days_per_s"] = benchmark::Counter(double(employeeDays), benchmark::Counter::kIsRate);
}

void registerAll()
{
    using engine::StoreKind;
    for (auto [name, backend] : {std::pair{"SQLite", Backend::SQLite}, std::pair{"SQLite-WAL", Backend::SQLiteWal},
                                 std::pair{"MariaDB", Backend::MariaDB}}) {
        // MariaDB runs only when ATT_TEST_MARIADB is set.
        if (backend == Backend::MariaDB && qEnvironmentVariableIsEmpty("ATT_TEST_MARIADB"))
            continue;
        // Each backend gets the floor benchmark plus the two runs, each fresh and rerun, named
        // like "MultiPeriodMonth/SQLite-WAL/fresh".
        benchmark::RegisterBenchmark(("Floor/" + std::string(name)).c_str(), BM_Floor, backend)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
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
    // Closes the connections and drops any MariaDB database while the application object still
    // exists, instead of when the global map is destroyed after main.
    dbs.clear();
    return 0;
}
