#include "tests/support/SaveRace.h"

#include "shared/db/LockWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

namespace att::test {

namespace {

const QByteArray kHolding = "att-race: holding";
const QByteArray kFirst = "att-race: first=";

// The rest of the first line of the other program's standard output that starts with
// `marker`, once it is whole; nullopt when the program ends or `limitMs` pass first.
// `out` gathers what the program wrote.
std::optional<QByteArray> lineOf(QProcess& p, QByteArray& out, const QByteArray& marker, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        out += p.readAllStandardOutput();
        for (qsizetype at = out.indexOf(marker); at >= 0; at = out.indexOf(marker, at + 1)) {
            const qsizetype end = out.indexOf('\n', at);
            if ((at == 0 || out[at - 1] == '\n') && end >= 0)
                return out.mid(at + marker.size(), end - at - marker.size());
        }
        if (p.state() == QProcess::NotRunning || waited.elapsed() > limitMs)
            return std::nullopt;
        p.waitForReadyRead(200);
    }
}

// Lets the other program go on and waits for its end; one that does not end is stopped.
void finish(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.write("go\n");
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(10000);
    }
}

QString whatItWrote(QProcess& p, const QByteArray& out)
{
    return QString::fromUtf8(out + p.readAllStandardOutput() + "\n" + p.readAllStandardError());
}

}  // namespace

RaceResult runRace(TestDb& db, const QString& childTest, const QString& caseName,
                   const std::function<QString(db::Connection&)>& second)
{
    RaceResult result;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ATT_RACE_CASE"), caseName);
    env.insert(QStringLiteral("ATT_RACE_CONNECT"), db.connectFile());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + childTest});
    if (!child.waitForStarted(30000)) {
        result.failure = QStringLiteral("the other program did not start: ") + child.errorString();
        return result;
    }
    QByteArray out;
    if (!lineOf(child, out, kHolding, 120000)) {
        finish(child);
        result.failure = QStringLiteral("the first save did not hold its locks:\n") + whatItWrote(child, out);
        return result;
    }

    const bool server = db.backend() == Backend::MariaDB;
    std::mutex m;
    std::condition_variable cv;
    std::atomic<bool> noticed{false}, ended{false};
    std::atomic<qlonglong> saverId{0};
    auto tell = [&](std::atomic<bool>& flag) {
        {
            std::lock_guard lock(m);
            flag = true;
        }
        cv.notify_all();
    };
    // On an SQLite file the watch speaks once a statement of this program has waited for
    // another program's write lock.
    std::unique_ptr<db::LockWaitWatch> watch;
    if (!server)
        watch = std::make_unique<db::LockWaitWatch>(
            QStringLiteral("the race's database"), [&](const QString&, int) { tell(noticed); },
            std::chrono::milliseconds(100));
    std::thread saver([&] {
        QString said;
        try {
            std::unique_ptr<db::Connection> c = db.openAnother();
            if (server) {
                {
                    std::lock_guard lock(m);
                    saverId = c->scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
                }
                cv.notify_all();
            }
            said = second(*c);
        } catch (const db::DbError& e) {
            said = QStringLiteral("DbError: ") + e.text();
        } catch (const std::exception& e) {
            said = QStringLiteral("exception: ") + QString::fromUtf8(e.what());
        }
        result.second = said;
        tell(ended);
    });
    if (server) {
        {
            std::unique_lock lock(m);
            cv.wait_for(lock, std::chrono::seconds(60), [&] { return saverId != 0 || ended; });
        }
        // The second waits for a row lock inside its transaction, or for the save lock of
        // the database before it (see shared/db/LockedSave.h). The server refreshes its
        // list of transactions only after 0.1 s without a read of it: a pause between two
        // looks.
        try {
            for (int i = 0; i < 480 && !ended && !result.secondWaited && saverId != 0; ++i) {
                result.secondWaited =
                    db.conn()
                        .scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM information_schema.INNODB_TRX "
                                               "WHERE trx_mysql_thread_id = ? AND trx_state = 'LOCK WAIT') + "
                                               "(SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                               "WHERE ID = ? AND STATE = 'User lock')"),
                                {saverId.load(), saverId.load()})
                        .toInt() > 0;
                if (!result.secondWaited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        } catch (const db::DbError& e) {
            result.failure = QStringLiteral("the server's list of transactions: ") + e.text();
        }
    } else {
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::seconds(120), [&] { return noticed || ended; });
        result.secondWaited = noticed;
    }

    finish(child);
    const std::optional<QByteArray> first = lineOf(child, out, kFirst, 0);
    saver.join();
    watch.reset();
    if (first)
        result.first = QString::fromUtf8(QByteArray::fromBase64(*first));
    else if (result.failure.isEmpty())
        result.failure = QStringLiteral("the first save said nothing:\n") + whatItWrote(child, out);
    return result;
}

QString raceCase() { return qEnvironmentVariable("ATT_RACE_CASE"); }

std::unique_ptr<db::Connection> raceConnection()
{
    QFile f(qEnvironmentVariable("ATT_RACE_CONNECT"));
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("the race's connection file cannot be read"));
    return db::Connection::open(QString::fromUtf8(f.readAll()).trimmed());
}

void holdUntilReleased()
{
    std::fputs("\natt-race: holding\n", stdout);
    std::fflush(stdout);
    char line[16];
    // Returns on "go", or when the race's end of the pipe closes.
    (void)!std::fgets(line, sizeof line, stdin);
}

void reportFirst(const QString& said)
{
    std::printf("\natt-race: first=%s\n", said.toUtf8().toBase64().constData());
    std::fflush(stdout);
}

}  // namespace att::test
