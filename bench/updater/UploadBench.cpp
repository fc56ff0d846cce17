// The updater's punch upload: 10,000 pending clock punches (500 with ATT_BENCH_SMOKE=1)
// into an attendance database that already holds 200,000 punches (10,000), on the SQLite
// file and, when ATT_TEST_MARIADB names a server, on MariaDB.

#include "shared/db/Database.h"
#include "updater/PunchUpload.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace att;

namespace {

bool smoke()
{
    return qEnvironmentVariable("ATT_BENCH_SMOKE") == QLatin1String("1");
}

class QuietHost : public updater::UpdaterHost {
public:
    void trayAdd(const QString&) override {}
    void traySetTip(const QString&) override {}
    void trayFailure(const QString&) override {}
    void trayBalloon(const QString&, const QString&) override {}
    void trayRemove() override {}
    void setStatusLabel(const QString&) override {}
    void stopProgram(const QString&) override {}
    bool startProgram(const QString&, const QStringList&, bool) override { return true; }
    void openFolder(const QString&) override {}
};

// Stamps are 97 seconds apart from 07:00 of the first day; for example, i = 1 gives 07:01:37. The
// first four characters are replaced by the year plus 543. The text is fixed-width, so stamps sort
// in the order of i, which the clean-up delete relies on.
QString stampOf(int i)
{
    const QDateTime at = QDateTime(QDate(2026, 1, 1), QTime(7, 0)).addSecs(qint64(i) * 97);
    return at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).replace(0, 4, QString::number(at.date().year() + 543));
}

// All rows go in one transaction. Employee ids cycle through E0000 to E0799, and `upload` fills
// the last column of every row.
void fill(db::Connection& conn, int from, int count, const QString& upload)
{
    db::Transaction tx(conn);
    auto insert = conn.prepare(QStringLiteral("INSERT INTO tblTransaction VALUES ('GATE', ?, ?, 'IN', '0', ?)"));
    for (int i = from; i < from + count; ++i)
        insert.run({QStringLiteral("E%1").arg(i % 800, 4, 10, QLatin1Char('0')), stampOf(i), upload});
    tx.commit();
}

void BM_Upload(benchmark::State& state, bool mariaDb)
{
    // The server first gets stamps 0 to stored-1, marked "1". The clock gets the next `pending`
    // stamps, marked "0", so every pending stamp comes after every stored one.
    const int pending = smoke() ? 500 : 10000, stored = smoke() ? 10000 : 200000;
    QTemporaryDir dir;
    const QString localFile = QDir(dir.path()).filePath(QStringLiteral("localdb.db"));
    db::createLocalFile(db::LocalFile::ClockDatabase, localFile);
    updater::UpdateConnections conns;
    conns.local = db::buildConnectionString(
        {{QStringLiteral("Driver"), QStringLiteral("SQLite3")}, {QStringLiteral("Database"), localFile}});
    // dropDb stays empty for the SQLite run, so the final DROP runs only for the MariaDB database.
    QString dropDb;
    if (mariaDb) {
        const QString server = qEnvironmentVariable("ATT_TEST_MARIADB");
        if (server.isEmpty()) {
            state.SkipWithError("ATT_TEST_MARIADB names no server");
            return;
        }
        // The process id and a random number give each run its own database name on a shared
        // server.
        dropDb = QStringLiteral("att_bench_up_%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::global()->bounded(1000000));
        // This short-lived connection names no database, since its only job is to create the one
        // the benchmark then uses.
        db::Connection::open(QStringLiteral("Driver={MariaDB Unicode};") + server)
            ->exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_bin").arg(dropDb));
        conns.server = QStringLiteral("Driver={MariaDB Unicode};%1;Database=%2").arg(server, dropDb);
    } else {
        // The attendance file is created empty before it is opened and provisioned like the server
        // database.
        const QString file = QDir(dir.path()).filePath(QStringLiteral("attendance.db"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.close();
        conns.server = db::buildConnectionString(
            {{QStringLiteral("Driver"), QStringLiteral("SQLite3")}, {QStringLiteral("Database"), file}});
    }
    auto server = db::Connection::open(conns.server);
    db::provision(*server);
    fill(*server, 0, stored, QStringLiteral("1"));
    auto local = db::Connection::open(conns.local);
    fill(*local, stored, pending, QStringLiteral("0"));

    QuietHost host;
    for (auto _ : state) {
        updater::RunFlags flags;
        // Each timed call should append exactly the pending punches; any other count marks the run
        // as failed.
        const auto r = updater::CheckUploadTransactions(conns, flags, host);
        if (r.appended != pending)
            state.SkipWithError("not every punch was appended");
        // The reset is untimed. It deletes exactly the appended rows, whose stamps are the only
        // ones at or after stampOf(stored), and marks every clock punch pending again. Each
        // iteration therefore starts from the same state.
        state.PauseTiming();
        server->exec(QStringLiteral("DELETE FROM tblTransaction WHERE StampDateTime >= ?"), {stampOf(stored)});
        local->exec(QStringLiteral("UPDATE tblTransaction SET Upload = '0'"));
        state.ResumeTiming();
    }
    state.counters["pending"] = pending;
    state.counters["stored"] = stored;
    // The database created for this run is dropped even when an iteration failed.
    if (!dropDb.isEmpty())
        server->exec(QStringLiteral("DROP DATABASE %1").arg(dropDb));
}
// Three fixed iterations, since each one moves the whole pending set and then resets it.
BENCHMARK_CAPTURE(BM_Upload, SQLite, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Upload, MariaDB, true)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
