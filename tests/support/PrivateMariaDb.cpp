/*
 * Runs a MariaDB server owned by one test and reports why when it cannot. The constructor finds
 * the programs, makes a private tmp folder, fills a data folder with mariadb-install-db, then
 * calls launch() on chosen ports until one answers, and finally creates a password user 'att'
 * through root's socket login. launch() starts mariadbd and polls it with `SELECT 1` through the
 * mariadb client until it answers, ends or the deadline passes, and it sorts an early end by the
 * error log. error_ is shared by all steps: each failing step writes its reason there, and a
 * launch that answers clears it. stop(), start() and the destructor work on server_, which is null
 * whenever no process is held.
 */
#include "tests/support/PrivateMariaDb.h"

#include "shared/db/Database.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace att::test {

namespace {

// All bounds are in milliseconds; runProgram waits kProgramWaitMs for a program, and a kill after
// a timed-out wait gets kStopWaitMs more.
constexpr int kProgramWaitMs = 60000;  // mariadb-install-db, one client call
constexpr int kStopWaitMs = 30000;
constexpr int kAnswerWaitMs = 60000;  // a server that neither answers nor ends
constexpr int kAnswerPauseMs = 200;    // between two questions, while watching for its end
constexpr int kLogLines = 20;          // of the error log, in a failure's reason

// PATH is searched first, then the listed system folders; an empty result means the program was
// found in neither.
QString program(const QString& name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                                      QStringLiteral("/usr/bin")});
    return found;
}

// Ports are taken below the range the system hands out to outgoing connections, so that
// no client socket of another test takes the port while the server is stopped; two servers
// that chose the same one find out at the bind, and the later one tries another.
constexpr int kFirstPort = 20000;
// bounded(kLastPort - kFirstPort + 1) yields 0 to 12000, so ports run from 20000 to 32000
// inclusive.
constexpr int kLastPort = 32000;
// This bounds the constructor's loop; a random port that portFree rejects still uses up one try.
constexpr int kPortTries = 20;

// Whether nothing listens on 127.0.0.1:`port` now.
bool portFree(int port)
{
    // A socket that cannot be made counts as a port that is not free, so that port is skipped.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(port));
    // A successful bind shows only that nothing holds the port at this instant; the socket is
    // closed at once, so another program may still take the port before the server binds, and
    // launch() detects that from the log.
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return free;
}

QString userName()
{
    // USER is used first, then `id -un`; if both fail, the result is empty and the programs are
    // passed `--user=` with no name.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        QProcess id;
        id.start(QStringLiteral("id"), {QStringLiteral("-un")});
        if (id.waitForFinished(kProgramWaitMs))
            user = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
    }
    return user;
}

// Runs a program to its end within the bounded wait; its output on failure.
bool runProgram(const QString& path, const QStringList& args, QString* failure,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    // Merged channels put stderr into readAll(), so the failure text includes the program's error
    // messages.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(path, args);
    // A program that outlives the wait is killed and reaped with a bounded wait, so one call
    // blocks at most kProgramWaitMs plus kStopWaitMs.
    if (!p.waitForFinished(kProgramWaitMs)) {
        p.kill();
        p.waitForFinished(kStopWaitMs);
        if (failure)
            *failure = QStringLiteral("%1 did not end in time").arg(path);
        return false;
    }
    // Success needs both a normal exit and exit code 0; a crash or a nonzero code returns false
    // with the collected output.
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    if (failure)
        *failure = QStringLiteral("%1 failed: %2").arg(path, QString::fromLocal8Bit(p.readAll()));
    return false;
}

}  // namespace

QString PrivateMariaDb::skipReason()
{
    // Only whether the variable is set matters here; its value is not read.
    if (qEnvironmentVariable("ATT_TEST_MARIADB").isEmpty())
        return QStringLiteral("no MariaDB server is given: set ATT_TEST_MARIADB (scripts/test.sh starts one)");
    return {};
}

PrivateMariaDb::PrivateMariaDb(const PrivateMariaDbOptions& options)
{
    // A given serverProgram replaces the search entirely and is used as given.
    serverProgram_ = options.serverProgram.isEmpty() ? program(QStringLiteral("mariadbd")) : options.serverProgram;
    const QString install = program(QStringLiteral("mariadb-install-db"));
    // Each early return leaves server_ null, so running() is false and error_ holds the reason.
    if (!dir_.isValid() || serverProgram_.isEmpty() || install.isEmpty()) {
        error_ = QStringLiteral("mariadbd or mariadb-install-db is not installed, or no temporary folder");
        return;
    }
    // Temporary tables in a folder of the server's own: a server that starts clears the
    // ones it finds in its folder, which would be other servers' in a shared one.
    if (!QDir(dir_.path()).mkdir(QStringLiteral("tmp"))) {
        error_ = QStringLiteral("no folder for the server's temporary tables");
        return;
    }
    // Socket authentication for root lets rootSql log in without a password; the installer gets
    // the same TMPDIR and --tmpdir as the server, and its failure text goes straight into error_.
    if (!runProgram(install,
                    {QStringLiteral("--no-defaults"), QStringLiteral("--user=") + userName(),
                     QStringLiteral("--datadir=") + dir_.filePath(QStringLiteral("data")), tmpdirOption(),
                     QStringLiteral("--auth-root-authentication-method=socket")},
                    &error_, environment()))
        return;
    // The loop stops once a launch answers; PortTaken moves on to another port, and Failed returns
    // with launch's reason in error_. For example, a firstPort held by another program gives
    // PortTaken, portsTried_ becomes [that port], and the next try draws a random port.
    for (int i = 0; i < kPortTries && !running(); ++i) {
        // A given first port skips portFree, so the server's own bind decides whether it is free.
        if (i == 0 && options.firstPort != 0) {
            port_ = options.firstPort;
        } else {
            const int port = kFirstPort + int(QRandomGenerator::global()->bounded(kLastPort - kFirstPort + 1));
            if (!portFree(port))
                continue;
            port_ = port;
        }
        portsTried_.append(port_);
        if (launch() == Launch::Failed)
            return;
    }
    // Also reached when every try returned PortTaken; this message then replaces launch's last
    // reason.
    if (!running()) {
        error_ = QStringLiteral("no free port of 127.0.0.1 in %1 tries between %2 and %3")
                     .arg(kPortTries)
                     .arg(kFirstPort)
                     .arg(kLastPort);
        return;
    }
    // A 20-character password drawn from letters and digits only, so it needs no quoting inside
    // the single-quoted SQL literal below.
    static const QString letters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
    for (int i = 0; i < 20; ++i)
        password_ += letters.at(QRandomGenerator::global()->bounded(int(letters.size())));
    // On failure the server is stopped and error_ keeps the client's output, so error() is
    // non-empty and running() is false.
    if (!rootSql(QStringLiteral("CREATE USER 'att'@'127.0.0.1' IDENTIFIED BY '%1'; "
                                "GRANT ALL ON *.* TO 'att'@'127.0.0.1';")
                     .arg(password_)))
        stop();
}

PrivateMariaDb::~PrivateMariaDb()
{
    stop();
}

bool PrivateMariaDb::running() const
{
    // A non-null server_ is not enough: a process that has ended stays held until launch or stop
    // resets it.
    return server_ && server_->state() != QProcess::NotRunning;
}

bool PrivateMariaDb::start()
{
    // A server that is still running counts as started; otherwise one launch on the same port_,
    // where both PortTaken and Failed give false with the reason in error_.
    return running() || launch() == Launch::Answers;
}

PrivateMariaDb::Launch PrivateMariaDb::launch()
{
    // Removing the old log means errorLog() reads only this launch's messages, so an earlier
    // "Address already in use" cannot make this try look like a taken port.
    QFile::remove(dir_.filePath(QStringLiteral("error.log")));
    server_ = std::make_unique<QProcess>();
    server_->setProcessEnvironment(environment());
    server_->setProcessChannelMode(QProcess::MergedChannels);
    // The process output is discarded; the reasons for a failure come from error.log, which
    // --log-error names.
    server_->setStandardOutputFile(QProcess::nullDevice());
    server_->start(serverProgram_,
                   {QStringLiteral("--no-defaults"), QStringLiteral("--user=") + userName(),
                    QStringLiteral("--datadir=") + dir_.filePath(QStringLiteral("data")),
                    QStringLiteral("--socket=") + dir_.filePath(QStringLiteral("sock")),
                    QStringLiteral("--pid-file=") + dir_.filePath(QStringLiteral("pid")), tmpdirOption(),
                    QStringLiteral("--port=%1").arg(port_), QStringLiteral("--bind-address=127.0.0.1"),
                    QStringLiteral("--skip-name-resolve"),
                    QStringLiteral("--log-error=") + dir_.filePath(QStringLiteral("error.log")),
                    QStringLiteral("--innodb-buffer-pool-size=64M"),
                    QStringLiteral("--innodb-flush-log-at-trx-commit=2"), QStringLiteral("--max-connections=100")});
    // A program that cannot be run returns Failed, which ends the constructor's loop instead of
    // trying other ports.
    if (!server_->waitForStarted(kProgramWaitMs)) {
        error_ = QStringLiteral("mariadbd did not start: ") + server_->errorString();
        server_.reset();
        return Launch::Failed;
    }
    // QProcess learns of the end only in one of its own waits (no event loop runs here):
    // the pause between two questions is such a wait, so an ended server is seen at once.
    const QDeadlineTimer deadline(kAnswerWaitMs);
    for (;;) {
        if (answers()) {
            error_.clear();
            return Launch::Answers;
        }
        if (server_->waitForFinished(kAnswerPauseMs))
            break;
        if (deadline.hasExpired()) {
            error_ = QStringLiteral("mariadbd did not answer within %1 s; its error log ends:\n%2")
                         .arg(kAnswerWaitMs / 1000)
                         .arg(errorLogEnd());
            stop();
            return Launch::Failed;
        }
    }
    // A normal exit is reported with its code, for example "with exit code 7"; a crash is reported
    // as a signal, since its exit code means nothing.
    const QString how = server_->exitStatus() == QProcess::NormalExit
                            ? QStringLiteral("with exit code %1").arg(server_->exitCode())
                            : QStringLiteral("by a signal");
    server_.reset();
    // The log is read after server_ is released; errorLogEnd reads it again for the message.
    const QString log = errorLog();
    error_ = QStringLiteral("mariadbd ended %1 before it answered, on port %2; its error log ends:\n%3")
                 .arg(how)
                 .arg(port_)
                 .arg(errorLogEnd());
    // Another program listens on the port: the next try takes another one.
    return log.contains(QLatin1String("Address already in use")) ? Launch::PortTaken : Launch::Failed;
}

// A missing or unreadable log gives an empty string, so the failure message then ends with nothing
// after "ends:".
QString PrivateMariaDb::errorLog() const
{
    QFile log(dir_.filePath(QStringLiteral("error.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

QString PrivateMariaDb::errorLogEnd() const
{
    const QStringList lines = errorLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // std::max keeps the start index at zero for logs shorter than kLogLines lines.
    return lines.mid(std::max(0, int(lines.size()) - kLogLines)).join(QLatin1Char('\n'));
}

QString PrivateMariaDb::tmpdirOption() const
{
    return QStringLiteral("--tmpdir=") + dir_.filePath(QStringLiteral("tmp"));
}

// TMPDIR names the same private tmp folder that tmpdirOption passes, for both the installer and
// the server.
QProcessEnvironment PrivateMariaDb::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), dir_.filePath(QStringLiteral("tmp")));
    return env;
}

bool PrivateMariaDb::stop()
{
    // With no process held, stop() counts as done, so the constructor, launch and the destructor
    // can all call it safely.
    if (!server_)
        return true;
    if (server_->state() != QProcess::NotRunning) {
        server_->terminate();
        // SIGTERM comes first; after kStopWaitMs the process is killed and given kStopWaitMs more,
        // so stop blocks for at most about a minute.
        if (!server_->waitForFinished(kStopWaitMs)) {
            server_->kill();
            server_->waitForFinished(kStopWaitMs);
        }
    }
    // Returns false only when even SIGKILL left the process running; server_ is released either
    // way, so running() is false afterwards.
    const bool ended = server_->state() == QProcess::NotRunning;
    server_.reset();
    return ended;
}

bool PrivateMariaDb::answers()
{
    // Any successful client query counts as an answer; while the server starts, each failed try
    // overwrites error_ until launch decides.
    return rootSql(QStringLiteral("SELECT 1"));
}

bool PrivateMariaDb::rootSql(const QString& sql)
{
    // The client logs in as root over the server's socket, which the socket authentication set at
    // install permits without a password.
    const QString client = program(QStringLiteral("mariadb"));
    QString failure;
    const bool ok = !client.isEmpty() &&
                    runProgram(client,
                               {QStringLiteral("--no-defaults"), QStringLiteral("-S"), dir_.filePath(QStringLiteral("sock")),
                                QStringLiteral("-u"), QStringLiteral("root"), QStringLiteral("-e"), sql},
                               &failure);
    if (!ok)
        error_ = failure;
    return ok;
}

QString PrivateMariaDb::connectionString() const
{
    // Uses the TCP port and the att user rather than the socket, through the ODBC driver named
    // here.
    return QStringLiteral("Driver={MariaDB Unicode};Server=127.0.0.1;Port=%1;UID=att;PWD=%2;").arg(port_).arg(password_);
}

QString PrivateMariaDb::createAttendanceDatabase()
{
    // databases_ numbers this server's databases, so successive calls give att_private_1,
    // att_private_2 and so on.
    const QString name = QStringLiteral("att_private_%1").arg(++databases_);
    const QString server = connectionString();
    {
        auto conn = db::Connection::open(server);
        conn->exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_bin").arg(name));
    }
    const QString cs = server + QStringLiteral("Database=%1;").arg(name);
    auto conn = db::Connection::open(cs);
    db::provision(*conn);
    return cs;
}

void PrivateServerTest::SetUp()
{
    if (const QString why = PrivateMariaDb::skipReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    server_ = std::make_unique<PrivateMariaDb>();
    // ASSERT_TRUE returns from SetUp on failure, leaving cs_ and conn_ empty.
    ASSERT_TRUE(server_->error().isEmpty()) << server_->error().toStdString();
    cs_ = server_->createAttendanceDatabase();
    conn_ = db::Connection::open(cs_);
}

void PrivateServerTest::TearDown()
{
    // The connection is dropped before the server is stopped, so it never outlives that server.
    conn_.reset();
    server_.reset();
}

}  // namespace att::test
