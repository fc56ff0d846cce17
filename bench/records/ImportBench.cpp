// Importing a punch file into the embedded database through the attimport harness:
// 100,000 lines (2,000 with ATT_BENCH_SMOKE=1), a fresh database for each run, a tenth
// of the lines exact duplicates of earlier ones.

#include "shared/db/Database.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

int lineCount()
{
    return qEnvironmentVariable("ATT_BENCH_SMOKE") == QLatin1String("1") ? 2000 : 100000;
}

// Four punches a day for 250 employees (Thai codes among them), day after day.
QByteArray punchFile(int lines)
{
    QString text;
    // About 40 characters per line is reserved up front so the string is not regrown on every
    // append.
    text.reserve(lines * 40);
    const char* times[] = {"07:58", "12:01", "12:59", "17:05"};
    const char* status[] = {"IN", "OUT", "IN", "OUT"};
    int written = 0;
    // Months are 28 days long so every date is valid: day 30 gives 03/02/2566 and day 336 starts
    // 01/01/2567; each day holds 250 x 4 = 1,000 lines.
    for (int day = 0; written < lines; ++day) {
        const int d = day % 28 + 1, m = day / 28 % 12 + 1, y = 2566 + day / 336;
        for (int e = 0; e < 250 && written < lines; ++e)
            for (int k = 0; k < 4 && written < lines; ++k, ++written) {
                // Every tenth line repeats the line before it.
                const int kk = (written % 10 == 9 && k > 0) ? k - 1 : k;
                // Fields are separated by ';': the employee code (multiples of 5 get a non-Latin
                // prefix, the others "E" and five digits, e.g. 7 gives E00007), a value from 1 to
                // 3, the date, the time and the status.
                text += QStringLiteral("%1;%2;%3/%4/%5;%6;%7\r\n")
                            .arg(e % 5 == 0 ? QStringLiteral("พนง%1").arg(e) : QStringLiteral("E%1").arg(e, 5, 10, QLatin1Char('0')))
                            .arg(e % 3 + 1)
                            .arg(d, 2, 10, QLatin1Char('0'))
                            .arg(m, 2, 10, QLatin1Char('0'))
                            .arg(y)
                            .arg(QLatin1String(times[kk]))
                            .arg(QLatin1String(status[kk]));
            }
    }
    // The text is written in the windows-874 code page, not UTF-8.
    QStringEncoder enc("windows-874");
    return enc(text);
}

void BM_ImportPunchFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("punches.txt"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(punchFile(lineCount())) < 0) {
            state.SkipWithError("cannot write the punch file");
            return;
        }
    }
    // A provisioned database, copied afresh for every run.
    const QString templ = dir.filePath(QStringLiteral("template.db"));
    {
        QFile f(templ);
        // An empty file is created first, so the template database's path exists before the
        // connection opens it.
        f.open(QIODevice::WriteOnly);
    }
    try {
        auto conn = att::db::Connection::open(QStringLiteral("Driver=SQLite3;Database=") + templ);
        // Provisioning runs once; each run copies the result instead of provisioning again.
        att::db::provision(*conn);
    } catch (const att::db::DbError& e) {
        state.SkipWithError(e.what());
        return;
    }
    const QString db = dir.filePath(QStringLiteral("attendance.db"));
    for (auto _ : state) {
        // Removing the old database and copying the template are left out of the timing, so each
        // import starts on a freshly provisioned database.
        state.PauseTiming();
        QFile::remove(db);
        QFile::copy(templ, db);
        state.ResumeTiming();
        QProcess p;
        p.start(QStringLiteral(ATT_ATTIMPORT),
                {QStringLiteral("--connect"), QStringLiteral("Driver=SQLite3;Database=") + db, file});
        // The child gets 600,000 ms (ten minutes); a timeout or a non-zero exit skips the run with
        // the child's error output.
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError(p.readAllStandardError().constData());
            return;
        }
        state.PauseTiming();
        state.SetLabel(p.readAllStandardOutput().simplified().toStdString());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lineCount());
}
// Real time is used because the import runs in a child process, whose processor time this process
// does not count.
BENCHMARK(BM_ImportPunchFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
