// The export runs on 100,000 punches (2,000 with ATT_BENCH_SMOKE=1): to a text file in a
// five-field layout, side by side with a plain loop that reads the same rows and writes
// the same fixed-width lines (the ratio of the two is the figure to watch), and into the
// attendance database on SQLite. Each export starts from the selection, as attexport
// runs it: the punches are selected, the work table is rebuilt and the lines are written.

#include "export/ExportRuns.h"
#include "terminaltool/BatchInsert.h"
#include "terminaltool/ToolConnections.h"
#include "tests/support/TestDb.h"
#include "tests/terminaltool/ToolFixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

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

// UID 12 right-aligned with zeros, a blank, the date in the Buddhist era, the time and the
// status, separated by commas.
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

// A work database whose tblExport holds the downloaded punches.
struct Downloaded {
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> work;
    Downloaded()
    {
        work = terminaltool::openWorkDatabase(test::makeWorkDatabase(dir.path()));
        db::Transaction tx(*work);
        terminaltool::BatchInsert insert(*work, "INSERT INTO tblExport (HID, FID, GID, wDate, wTime, Status)", 6);
        for (const WorkRow& r : workRows(rowCount()))
            insert.add({r.HID, r.FID, r.GID, r.wDate, r.wTime, r.Status});
        insert.finish();
        tx.commit();
    }
};

ExportChoices allDays()
{
    ExportChoices c;
    c.chosenDays = true;
    c.d1 = "2024/01/01";
    c.d2 = "2099/12/31";
    return c;
}

// The plain loop: the rows of the same selection through the data layer's bulk read, and
// the same lines formatted by hand into a file; for the processed log with the IN and OUT
// labels worked out on the way.
void plainLoop(db::Connection& work, const ExportChoices& c, const QString& path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the plain loop's file");
    QByteArray buffer;
    QString previousHid, previousDate;
    QByteArray last;
    for (const QStringList& r :
         work.readText("SELECT HID, FID, GID, wDate, wTime, Status FROM tblExport WHERE wDate >= ? AND wDate <= ? "
                       "ORDER BY HID, wDate, wTime",
                       {c.d1, c.d2})) {
        const QByteArray hid = r[0].toLatin1(), date = r[3].toLatin1();
        QByteArray status = r[5].toLatin1();
        if (c.processed) {
            const bool opens = r[0] != previousHid || r[3] != previousDate;
            previousHid = r[0];
            previousDate = r[3];
            if (opens)
                last.clear();
            if (status == "0")
                status = last = last == "1" ? "2" : "1";
            else if (opens && (status == "1" || status == "2"))
                last = status;
            status = status == "1" ? "I" : status == "2" ? "O" : "0";
        }
        buffer += QByteArray(12 - std::min<qsizetype>(12, hid.size()), '0') + hid.left(12);
        buffer += ", ,";
        buffer += date.mid(8, 2) + '/' + date.mid(5, 2) + '/' + QByteArray::number(date.left(4).toInt() + 543);
        buffer += ',' + r[4].toLatin1() + ',' + status + "\r\n";
        if (buffer.size() > (1 << 16)) {
            out.write(buffer);
            buffer.clear();
        }
    }
    out.write(buffer);
}

void exportRun(db::Connection& work, const ExportChoices& c, const QString& path)
{
    const RunResult r = exportText(work, nullptr, c, payrollLayout(), path);
    benchmark::DoNotOptimize(r.written);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Nanoseconds of processor time this process has used: unlike the time on the clock, it
// does not grow when other programs take the machine's processors.
qint64 processorNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The export (raw or processed by the argument) and the plain loop, one after the other
// in each iteration; the counters give each one's milliseconds on the clock and of
// processor time, and their ratios.
void BM_TextExportAgainstPlainLoop(benchmark::State& state)
{
    Downloaded data;
    ExportChoices c = allDays();
    c.processed = state.range(0) == 1;
    const QString plainFile = data.dir.filePath("plain.txt"), exportFile = data.dir.filePath("export.txt");
    plainLoop(*data.work, c, plainFile);
    exportRun(*data.work, c, exportFile);
    if (fileBytes(plainFile) != fileBytes(exportFile)) {
        state.SkipWithError("the plain loop and the export wrote different files");
        return;
    }
    qint64 plainNs = 0, exportNs = 0, plainCpu = 0, exportCpu = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        qint64 cpu = processorNs();
        plainLoop(*data.work, c, plainFile);
        plainNs += t.nsecsElapsed();
        plainCpu += processorNs() - cpu;
        t.restart();
        cpu = processorNs();
        exportRun(*data.work, c, exportFile);
        exportNs += t.nsecsElapsed();
        exportCpu += processorNs() - cpu;
    }
    const double n = double(state.iterations());
    const double ratio = double(exportNs) / double(std::max<qint64>(1, plainNs));
    const double cpuRatio = double(exportCpu) / double(std::max<qint64>(1, plainCpu));
    state.counters["rows"] = rowCount();
    state.counters["plain_ms"] = double(plainNs) / n / 1e6;
    state.counters["export_ms"] = double(exportNs) / n / 1e6;
    state.counters["ratio"] = ratio;
    state.counters["cpu_ratio"] = cpuRatio;
    std::printf("%s export / plain loop, %d punches: %.2f on the clock (%.1f ms / %.1f ms), %.2f of processor time "
                "(%.1f ms / %.1f ms)\n",
                c.processed ? "processed" : "raw", rowCount(), ratio, double(exportNs) / n / 1e6,
                double(plainNs) / n / 1e6, cpuRatio, double(exportCpu) / n / 1e6, double(plainCpu) / n / 1e6);
}
BENCHMARK(BM_TextExportAgainstPlainLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The parts of a text export on their own: the selection, the work table's rebuild, its
// read back and the lines into a file.
void BM_ExportParts(benchmark::State& state)
{
    Downloaded data;
    ExportChoices c = allDays();
    c.processed = state.range(1) == 1;
    const auto selected = selectRows(*data.work, nullptr, c, nullptr);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: benchmark::DoNotOptimize(selectRows(*data.work, nullptr, c, nullptr).size()); break;
        case 1: rebuildFromDownloaded(*data.work, c); break;
        case 2:
            rebuildFromDownloaded(*data.work, c);
            benchmark::DoNotOptimize(readWorkTable(*data.work).size());
            break;
        case 3: writeTextFile(data.dir.filePath("lines.txt"), lineOrder(selected), payrollLayout(), c.processed); break;
        }
    }
    state.SetLabel((QStringList{"select", "rebuild", "rebuild and read back", "lines"}[int(state.range(0))] +
                    (c.processed ? ", processed" : ", raw"))
                       .toStdString());
}
BENCHMARK(BM_ExportParts)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(5);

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
