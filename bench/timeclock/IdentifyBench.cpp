// One 1:N identification at the clock: the live template, which matches none of the
// stored ones, compared with every stored template (the whole table is walked). The clock
// keeps the templates in memory and asks the file at each identification whether another
// program changed it; BM_Identify1toN measures that, BM_ReadTemplates one read of the
// table, and the program prints the ratio of the two (goal: at most a quarter).
// 1,000 templates of 4,666 bytes (100 with ATT_BENCH_SMOKE=1).

#include "platform/SimulatedScanner.h"
#include "shared/db/Database.h"
#include "timeclock/Identification.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace att;

namespace {

int storedTemplates()
{
    return qEnvironmentVariable("ATT_BENCH_SMOKE") == QLatin1String("1") ? 100 : 1000;
}

struct TemplateFile {
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> conn;   // the clock's look-up connection
    std::unique_ptr<db::Connection> watch;  // the clock's punch connection

    explicit TemplateFile(int templates)
    {
        const QString file = QDir(dir.path()).filePath(QStringLiteral("localdb.db"));
        db::createLocalFile(db::LocalFile::ClockDatabase, file);
        conn = db::Connection::open(db::buildConnectionString(
            {{QStringLiteral("Driver"), QStringLiteral("SQLite3")}, {QStringLiteral("Database"), file}}));
        QRandomGenerator random(18);
        db::Transaction tx(*conn);
        auto insert = conn->prepare(QStringLiteral("INSERT INTO DataFinger (HumanID, FingerID, DataFinger) VALUES (?, ?, ?)"));
        for (int i = 0; i < templates; ++i) {
            QByteArray templ(platform::kMaxTemplateBytes, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32*>(templ.data()), templ.size() / 4);
            insert.run({QStringLiteral("E%1").arg(i / 2, 4, 10, QLatin1Char('0')), i % 2, templ});
        }
        tx.commit();
        watch = db::Connection::open(db::buildConnectionString(
            {{QStringLiteral("Driver"), QStringLiteral("SQLite3")}, {QStringLiteral("Database"), file}}));
    }
};

void BM_Identify1toN(benchmark::State& state)
{
    const int templates = storedTemplates();
    TemplateFile file(templates);
    platform::SimulatedScanner scanner;
    scanner.initialize();
    const QByteArray live = platform::SimulatedScanner::templateFor(3);
    timeclock::StoredTemplates stored(*file.conn, file.watch.get());
    stored.rows();  // read once when the clock starts
    for (auto _ : state) {
        const timeclock::IdentifyOutcome r = timeclock::IdentifyFingerprint(scanner, stored, live);
        if (r.kind != timeclock::IdentifyOutcome::Kind::NoMatch || r.compared != templates)
            state.SkipWithError("the walk did not compare every template");
    }
    if (stored.reads() != 1)
        state.SkipWithError("the templates were read again");
    state.counters["templates"] = templates;
}
BENCHMARK(BM_Identify1toN)->Unit(benchmark::kMillisecond);

// The reading alone, for comparison.
void BM_ReadTemplates(benchmark::State& state)
{
    TemplateFile file(storedTemplates());
    for (auto _ : state) {
        qsizetype bytes = 0;
        file.conn->forEach(QStringLiteral("SELECT HumanID, DataFinger FROM DataFinger"), {}, [&](const QSqlQuery& row) {
            bytes += row.value(1).toByteArray().size();
            return true;
        });
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadTemplates)->Unit(benchmark::kMillisecond);

}  // namespace
