// One typed-ID punch at the clock (look-up, the day's last punch, insert) beside 100,000
// stored punches in the clock's local file (2,000 with ATT_BENCH_SMOKE=1).

#include "platform/Clock.h"
#include "shared/db/Database.h"
#include "timeclock/PunchRecorder.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

using namespace att;

namespace {

// Only the exact value "1" chooses the small count; an unset or other value gives the full one.
int storedPunches()
{
    return qEnvironmentVariable("ATT_BENCH_SMOKE") == QLatin1String("1") ? 2000 : 100000;
}

void BM_PunchBeside(benchmark::State& state)
{
    // The temporary folder and the database file in it last until the benchmark function returns.
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("localdb.db"));
    db::createLocalFile(db::LocalFile::ClockDatabase, file);
    auto conn = db::Connection::open(db::buildConnectionString(
        {{QStringLiteral("Driver"), QStringLiteral("SQLite3")}, {QStringLiteral("Database"), file}}));
    const int employees = 500, stored = storedPunches();
    {
        db::Transaction tx(*conn);
        auto emp = conn->prepare(QStringLiteral("INSERT INTO Employee (HumanID, Name, UseKeys) VALUES (?, ?, 1)"));
        for (int e = 0; e < employees; ++e)
            emp.run({QStringLiteral("E%1").arg(e, 4, 10, QLatin1Char('0')), QStringLiteral("Employee %1").arg(e)});
        // 'GATE' matches the terminal id given to the options below, so the stored punches belong
        // to the same terminal as the timed ones.
        auto punch = conn->prepare(QStringLiteral("INSERT INTO tblTransaction VALUES ('GATE', ?, ?, ?, '0', '1')"));
        const QDateTime first(QDate(2026, 1, 1), QTime(8, 0));
        for (int i = 0; i < stored; ++i) {
            // Rows come in blocks of 500, one per employee, and each block is 43,200 seconds (half
            // a day) after the previous one. For example, i = 1,001 is employee E0001 in block 2:
            // one day and one second after the first stamp, and IN because the block number is
            // even.
            const QDateTime at = first.addSecs(qint64(i / employees) * 43200 + i % employees);
            punch.run({QStringLiteral("E%1").arg(i % employees, 4, 10, QLatin1Char('0')), timeclock::GetStampText(at),
                       i / employees % 2 ? QStringLiteral("OUT") : QStringLiteral("IN")});
        }
        tx.commit();
    }
    timeclock::ClockOptions options = timeclock::ClockOptions::defaults(dir.path(), QStringLiteral("x"));
    options.terminalId = QStringLiteral("GATE");
    // The stored stamps span at most 200 half-days from the first one, and the test clock starts
    // after all of them.
    platform::TestClock clock(QDateTime(QDate(2026, 6, 1), QTime(8, 0)));
    int n = 0;
    for (auto _ : state) {
        // Each iteration is 61 seconds later, so no two timed punches fall in the same minute.
        clock.advanceSecs(61);
        // The modulo cycles through the 500 employees, so after 500 iterations each employee
        // punches again.
        const auto r = timeclock::recordPunch(*conn, QStringLiteral("E%1").arg(n++ % employees, 4, 10, QLatin1Char('0')),
                                              timeclock::PressedButton::None, options, {}, clock);
        if (r.kind != timeclock::PunchResult::Kind::Recorded)
            state.SkipWithError("punch not recorded");
    }
    state.counters["stored_punches"] = stored;
}
BENCHMARK(BM_PunchBeside)->Unit(benchmark::kMillisecond);

}  // namespace
