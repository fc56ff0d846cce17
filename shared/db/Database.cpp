#include "shared/db/Database.h"
#include "shared/db/ConnectionString.h"
#include "shared/db/ColumnWidths.h"
#include "shared/db/ServerWaits.h"
#include "shared/db/LockWait.h"
#include "shared/db/OdbcHandle.h"
#include "platform/OdbcSources.h"
#include "platform/OutputFile.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/settings/ProtectedDatabases.h"
#include "platform/OdbcSources.h"
#include "shared/settings/RegEdit.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace att::db {

DbError::DbError(const QString& text, QString sqlState, QString nativeCode)
    : std::runtime_error(text.toStdString()),
      text_(text),
      sqlState_(std::move(sqlState)),
      nativeCode_(std::move(nativeCode))
{
}

namespace {

QAtomicInt connectionCounter;

QString errorText(const QSqlError& e)
{
    QString text = e.databaseText().trimmed();
    const QString driver = e.driverText().trimmed();
    if (text.isEmpty())
        return driver;
    if (!driver.isEmpty() && !text.contains(driver))
        text = driver + QStringLiteral(": ") + text;
    return text;
}

// The SQLite handle the ODBC driver opens while Connection::open runs on this thread:
// SQLite calls every automatic extension for each connection it opens in the process,
// the driver's included, which links the same SQLite library.
thread_local bool capturingHandle = false;
thread_local sqlite3* capturedHandle = nullptr;

int captureHandle(sqlite3* handle, const char**, const sqlite3_api_routines*)
{
    if (capturingHandle)
        capturedHandle = handle;
    return SQLITE_OK;
}

void registerHandleCapture()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&captureHandle)); });
}

bool isSqliteDriver(const QString& driver)
{
    return driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
}

bool isMariaDbDriver(const QString& driver)
{
    return driver.contains(QLatin1String("mariadb"), Qt::CaseInsensitive) ||
           driver.contains(QLatin1String("mysql"), Qt::CaseInsensitive);
}

// Whether a setting's text is a whole number written in digits (a sign allowed): such a
// text that no int holds is a wait too large, never "not set".
bool isWholeNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    return number.match(text).hasMatch();
}

// Whether the whole number `text` is above `limit` (any length of digits).
bool aboveLimit(const QString& text, qint64 limit)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return !ok ? !text.startsWith(QLatin1Char('-')) : value > limit;
}

// A wait in whole seconds from the settings, or the default when it is not set (or not a
// positive number). A wait longer than kLongestWaitSeconds is refused with a DbError that
// names the setting and the largest value taken: in milliseconds it would overflow the
// counts of the waits, which would then end at once or show a negative figure.
int waitSetting(const QString& name, int fallback)
{
    const QString text = settings::RegReadPath(settings::kMesqinKey + QLatin1Char('\\') + name).trimmed();
    if (isWholeNumber(text) && aboveLimit(text, kLongestWaitSeconds))
        throw DbError(QStringLiteral("The setting %1 (%2 s, beside the connection settings under %3) is longer "
                                     "than the longest wait taken, %4 s.")
                          .arg(name, text, settings::kMesqinKey)
                          .arg(kLongestWaitSeconds));
    bool ok = false;
    const int seconds = text.toInt(&ok);
    return ok && seconds > 0 ? seconds : fallback;
}

// Why a connection did not open, without the password; a login that took the whole wait
// is named as a server that did not answer.
QString openFailureText(const QSqlError& error, const QString& secret, qint64 waitedMs, int loginWait)
{
    QString text = errorText(error);
    if (secret.size() >= 2)
        text.replace(secret, QStringLiteral("***"));
    if (waitedMs >= qint64(loginWait) * 1000)
        text = QStringLiteral("the server did not answer within %1 s (%2)").arg(loginWait).arg(text);
    return text;
}

Dialect dialectFromDbms(const QString& name)
{
    if (name.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return Dialect::SQLite;
    if (name.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("MySQL"), Qt::CaseInsensitive))
        return Dialect::MariaDB;
    if (name.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
        return Dialect::SqlServer;
    return Dialect::Unknown;
}

}  // namespace

detail::Diagnostic detail::firstDiagnostic(SQLSMALLINT type, SQLHANDLE handle)
{
    if (!handle)
        return {};
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR text[1024] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, 1, state, &native, text, SQLSMALLINT(std::size(text)), &length)))
        return {};
    const auto n = std::clamp<qsizetype>(length, 0, qsizetype(std::size(text)) - 1);
    return {QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5), QString::number(native),
            QString::fromUtf16(reinterpret_cast<const char16_t*>(text), n).trimmed()};
}

// ---------------------------------------------------------------- Connection

Connection::Connection(QSqlDatabase db, QString secret)
    : db_(std::move(db)), connectionName_(db_.connectionName()), secret_(std::move(secret))
{
    SQLHANDLE hdbc = detail::odbcHandle(db_.driver()->handle());
    if (hdbc) {
        SQLWCHAR name[128] = {};
        SQLSMALLINT len = 0;
        if (SQL_SUCCEEDED(SQLGetInfoW(hdbc, SQL_DBMS_NAME, name, sizeof(name), &len)))
            dialect_ = dialectFromDbms(
                QString::fromUtf16(reinterpret_cast<const char16_t*>(name), len / 2));
    }
}

std::unique_ptr<Connection> Connection::open(const QString& connectionString)
{
    // A trailing ";" makes some drivers (MariaDB's) refuse the whole string.
    QString cs = connectionString.trimmed();
    while (cs.endsWith(QLatin1Char(';')))
        cs.chop(1);
    const QString secret = connectionAttribute(cs, QStringLiteral("PWD"));
    const QString driver = connectionAttribute(cs, QStringLiteral("Driver"));
    // An SQLite file, named by its driver or through a data source of the SQLite driver:
    // both get the same checks and the same busy wait.
    const settings::SqliteTarget target = settings::sqliteTargetOf(cs);
    const bool sqlite = target.sqlite || isSqliteDriver(driver);
    int busyWaitMs = 0;
    auto pairs = connectionAttributes(cs);  // values unquoted
    if (sqlite) {
        // The SQLite driver would create a missing file; a missing database is an error.
        const QString file = target.file;
        if (file.isEmpty())
            throw DbError(QStringLiteral("No database file is set in the connection settings."));
        QFileInfo info(file);
        if (!info.exists())
            throw DbError(QStringLiteral("The database file \"%1\" does not exist.").arg(file));
        if (!info.isFile() || !info.isReadable())
            throw DbError(QStringLiteral("The database file \"%1\" cannot be read.").arg(file));
        // The busy wait: the string's Timeout (milliseconds), else the setting. SQLite
        // waits through this layer's handler (see BusyWait); the driver gets 1 ms, since it
        // retries a statement that SQLite gave up on for its own Timeout again (0 would be
        // its default of 100 s). A data source's own Timeout counts as the string's.
        QString timeout = connectionAttribute(cs, QStringLiteral("Timeout")).trimmed();
        if (timeout.isEmpty() && !target.dataSource.isEmpty())
            timeout = platform::dataSourceValue(target.dataSource, QStringLiteral("Timeout")).trimmed();
        if (isWholeNumber(timeout) && aboveLimit(timeout, qint64(kLongestWaitSeconds) * 1000))
            throw DbError(QStringLiteral("The connection string's Timeout (%1 ms) is longer than the longest wait "
                                         "taken, %2 ms (%3 s).")
                              .arg(timeout)
                              .arg(qint64(kLongestWaitSeconds) * 1000)
                              .arg(kLongestWaitSeconds));
        bool ok = false;
        busyWaitMs = timeout.toInt(&ok);
        if (!ok || busyWaitMs < 0)
            busyWaitMs = lockWaitSeconds() * 1000;
        std::erase_if(pairs, [](const auto& p) { return p.first.compare(QLatin1String("Timeout"), Qt::CaseInsensitive) == 0; });
        pairs.emplace_back(QStringLiteral("Timeout"), QStringLiteral("1"));
        if (connectionAttribute(cs, QStringLiteral("NoCreat")).isEmpty())
            pairs.emplace_back(QStringLiteral("NoCreat"), QStringLiteral("1"));
        registerHandleCapture();
    }
    // One attribute as the driver is handed it: quoted by the ODBC rules, but an SQLite
    // file as a URI (see sqliteDriverDatabase); `cs` keeps the path as named, for
    // everything that reads it back.
    const auto handed = [sqlite](const QString& key, const QString& value) {
        const bool file = sqlite && key.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0;
        return key + QLatin1Char('=') + (file ? sqliteDriverDatabase(value) : quoteOdbcValue(value));
    };
    QString driverString = cs;  // what the driver is handed
    if (sqlite) {
        QStringList parts;
        for (const auto& [key, value] : pairs)
            parts << handed(key, value);
        driverString = parts.join(QLatin1Char(';'));
    }
    // Qt's ODBC driver puts "DSN=" in front of a string that names neither a driver nor a
    // server; a string that opens by data source is handed over with the data source first
    // and without its own "DSN=", so the driver's prefix completes it.
    if (driver.isEmpty() && !cs.contains(QLatin1String("SERVER="), Qt::CaseInsensitive) &&
        !cs.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)) {
        const auto dsn = std::find_if(pairs.begin(), pairs.end(), [](const auto& p) {
            return p.first.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0;
        });
        // unixODBC resolves an empty data source name to a data source of the user's odbc.ini
        // (the time clock's, say), whose driver then opens or creates a file named after the
        // string: a string that names no data source is refused here.
        if (cs.isEmpty() || (dsn != pairs.end() && dsn->second.trimmed().isEmpty()))
            throw DbError(QStringLiteral("No data source or driver is named in the connection settings."));
        if (dsn != pairs.end()) {
            QStringList parts = {quoteOdbcValue(dsn->second)};
            pairs.erase(dsn);
            for (const auto& [key, value] : pairs)
                if (!value.isEmpty())
                    parts << handed(key, value);
            driverString = parts.join(QLatin1Char(';'));
        }
    }
    // A server that stops answering must not block a program for ever: the login and
    // every answer of the server wait a bounded time (settings, generous by default). A
    // string that sets its own waits keeps them.
    // (An SQLite file has no server: its waits are the busy wait's.)
    const int loginWait = sqlite ? kDefaultLoginWait : serverLoginWaitSeconds();
    const int answerWait = sqlite ? kDefaultAnswerWait : serverAnswerWaitSeconds();
    if (isMariaDbDriver(driver)) {
        for (const auto& [key, seconds] : {std::pair{QStringLiteral("CONN_TIMEOUT"), loginWait},
                                           std::pair{QStringLiteral("READ_TIMEOUT"), answerWait},
                                           std::pair{QStringLiteral("WRITE_TIMEOUT"), answerWait}})
            if (connectionAttribute(cs, key).isEmpty()) {
                cs += QStringLiteral(";%1=%2").arg(key).arg(seconds);
                driverString += QStringLiteral(";%1=%2").arg(key).arg(seconds);
            }
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        throw DbError(QStringLiteral("The ODBC database driver of Qt is not installed."));

    const QString name = QStringLiteral("att-%1").arg(connectionCounter.fetchAndAddOrdered(1));
    std::unique_ptr<Connection> conn;
    sqlite3* handle = nullptr;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(driverString);
        if (!sqlite)
            db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(loginWait));
        QElapsedTimer waited;
        waited.start();
        capturingHandle = true;
        capturedHandle = nullptr;
        const bool opened = db.open();
        capturingHandle = false;
        handle = capturedHandle;
        if (!opened) {
            const QString text = openFailureText(db.lastError(), secret, waited.elapsed(), loginWait);
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(QStringLiteral("Cannot open the database: ") + text);
        }
        conn.reset(new Connection(db, secret));
        conn->loginWaitSeconds_ = loginWait;
        if (isMariaDbDriver(driver))
            conn->answerWaitSeconds_ = std::max(0, connectionAttribute(cs, QStringLiteral("READ_TIMEOUT")).toInt());
    }
    // SQLite files keep a write-ahead log (set when the database is made); every commit
    // waits until it is on disk, so no punch is lost to a power cut.
    if (conn->dialect() == Dialect::SQLite) {
        // A statement that finds the file written by another program waits, up to the
        // busy wait; a watch makes that the limit of all the process's waits together.
        if (sqlite) {
            conn->lockFile_ = target.file;
            conn->busyWaitSeconds_ = (busyWaitMs + 999) / 1000;
            if (handle) {
                conn->busyWait_ = std::make_unique<detail::BusyWait>(busyWaitMs);
                sqlite3_busy_handler(handle, &detail::BusyWait::handler, conn->busyWait_.get());
            } else {
                // A driver built with its own copy of SQLite: SQLite's own busy wait, per
                // statement, rather than the driver's 1 ms.
                conn->exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyWaitMs));
            }
        }
        conn->exec(QStringLiteral("PRAGMA synchronous = FULL"));
        conn->watchWriteAheadLog();
        // The file and its companions are never an output target of this process.
        for (const Row& r : conn->rows(QStringLiteral("PRAGMA database_list")))
            if (r.value(1).toString() == QLatin1String("main"))
                platform::protectDatabaseFile(r.value(2).toString());
    }
    return conn;
}

namespace {

bool fileIdentity(const QString& path, quint64& device, quint64& inode)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    device = quint64(st.st_dev);
    inode = quint64(st.st_ino);
    return true;
}

}  // namespace

void Connection::watchWriteAheadLog()
{
    // The log exists once the file has been read in write-ahead mode. Only its status is
    // looked at: opening and closing any of SQLite's files here would release SQLite's
    // locks on it.
    if (scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return;
    scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    QString file;
    for (const Row& r : rows(QStringLiteral("PRAGMA database_list")))
        if (r.value(1).toString() == QLatin1String("main"))
            file = r.value(2).toString();
    if (file.isEmpty())
        return;
    const QString wal = file + QStringLiteral("-wal");
    if (fileIdentity(wal, walDevice_, walInode_))
        walPath_ = wal;
}

void Connection::checkWritable() const
{
    if (walPath_.isEmpty())
        return;
    quint64 device = 0, inode = 0;
    if (fileIdentity(walPath_, device, inode) && device == walDevice_ && inode == walInode_)
        return;
    throw DbError(QStringLiteral("The database's write-ahead log \"%1\" was removed by another program while "
                                 "this program had the database open, so nothing written now would be kept. "
                                 "Nothing was saved: close this program and start it again.")
                      .arg(walPath_));
}

Connection::~Connection()
{
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

QString Connection::scrub(QString text) const
{
    if (secret_.size() >= 2)
        text.replace(secret_, QStringLiteral("***"));
    return text;
}

detail::Diagnostic Connection::diagnosticOf(const QSqlQuery& query) const
{
    const QSqlError e = query.lastError();
    detail::Diagnostic d = detail::firstDiagnostic(SQL_HANDLE_STMT, detail::odbcHandle(query.result()->handle()));
    if (d.native.isEmpty())
        d.native = e.nativeErrorCode();
    d.text = errorText(e);
    // Qt's driver keeps no reason of its own when the statement could not even be made (no
    // statement handle on a connection that is gone): the connection's record says why.
    if (d.text.isEmpty())
        d = detail::firstDiagnostic(SQL_HANDLE_DBC, detail::odbcHandle(db_.driver()->handle()));
    return d;
}

DbError Connection::errorOf(const QSqlQuery& query, const QString& what) const
{
    return failure(what, diagnosticOf(query));
}

DbError Connection::failure(const QString& what, const detail::Diagnostic& d) const
{
    if (const auto limit = atLimit(d.state, d.native))
        return *limit;
    QString text = scrub(d.text);
    if (text.isEmpty())
        text = QStringLiteral("the database driver gave no reason");
    // MariaDB's driver reports an answer that did not come within the wait as a lost
    // connection (and ends the connection): the time the step waited tells which it was.
    DbError::Link link = DbError::Link::Kept;
    if (lostServer(d)) {
        link = answerWaitRanOut() ? DbError::Link::NoAnswer : DbError::Link::Lost;
        text = link == DbError::Link::NoAnswer
                   ? QStringLiteral("the server did not answer within %1 s (%2)").arg(answerWaitSeconds_).arg(text)
                   : QStringLiteral("the connection to the server was lost (%1)").arg(text);
    }
    if (!what.isEmpty())
        text = what + QStringLiteral(": ") + text;
    return DbError(text, d.state, d.native).setLink(link);
}

bool Connection::fetch(QSqlQuery& query) const
{
    answerWaitStarts();
    return query.next();
}

bool Connection::answerWaitRanOut() const
{
    return answerWaitSeconds_ > 0 && answering_.isValid() &&
           answering_.elapsed() >= qint64(answerWaitSeconds_) * 1000;
}

DbError Connection::connectionFailure(const QString& what) const
{
    // The driver's record of the connection tells a lost server from other failures.
    const detail::Diagnostic d = detail::firstDiagnostic(SQL_HANDLE_DBC, detail::odbcHandle(db_.driver()->handle()));
    if (lostServer(d))
        return failure(what, d);
    return DbError(scrub(what + QStringLiteral(": ") + errorText(db_.lastError())));
}

bool Connection::lostServer(const detail::Diagnostic& d) const
{
    // SQLSTATE class 08 is a connection failure (08S01 the link, 08003 no connection open).
    // MariaDB's client names some with a general state: 2006 a server gone away, 2013 and
    // 2055 a connection lost during a statement, 5013 and 5014 a read or a write on a
    // connection the server closed (the first statement after a restart may meet that);
    // and the server's 1927 says that it ended this connection.
    if (dialect_ == Dialect::SQLite)
        return false;
    static const QStringList mariaDbGone = {QStringLiteral("2006"), QStringLiteral("2013"), QStringLiteral("2055"),
                                            QStringLiteral("5013"), QStringLiteral("5014"), QStringLiteral("1927")};
    const bool gone = d.state.startsWith(QLatin1String("08")) ||
                      (dialect_ == Dialect::MariaDB && mariaDbGone.contains(d.native));
    if (gone && !lost_) {
        lost_ = true;
        // The check of an action's first step tells what it then does instead.
        if (!checking_)
            tell(answerWaitRanOut() ? Event::NoAnswer : Event::Lost, scrub(d.text));
    }
    return gone;
}

void Connection::tell(Event event, const QString& reason) const
{
    if (notice_)
        notice_(event, reason);
}

void Connection::reopenAtNextStep()
{
    // An SQLite file has no server to lose.
    if (dialect_ != Dialect::SQLite)
        actionBegan_ = true;
}

void Connection::stepStarts()
{
    if (actionBegan_ && !inTransaction_ && sessionKept_ == 0) {
        actionBegan_ = false;
        if (!lost_)
            checkServer();
        if (lost_) {
            try {
                reopen();
            } catch (const DbError& e) {
                tell(Event::NotReopened, e.text());
                throw;
            }
            tell(Event::Reopened, QString());
            return;
        }
    }
    // A reopening that failed left the connection closed: say why nothing runs.
    if (lost_ && !db_.isOpen())
        throw DbError(QStringLiteral("The connection to the server was lost and is not open again yet; the next "
                                     "action tries to open it."))
            .setLink(DbError::Link::Lost);
}

void Connection::checkServer()
{
    // A statement every server takes; a connection that was not lost since its last step
    // answers at once.
    if (dialect_ != Dialect::MariaDB && dialect_ != Dialect::SqlServer)
        return;
    answerWaitStarts();
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT 1")))
        return;
    const detail::Diagnostic d = diagnosticOf(q);
    checking_ = true;
    const bool gone = lostServer(d);
    checking_ = false;
    // Another failure is left to the action's own step, which tells its reason.
    if (!gone || !answerWaitRanOut())
        return;
    // A server that stopped answering would most likely not answer a new login either:
    // this action ends here, with nothing of it run, and the next one opens the connection.
    const DbError e = failure(QStringLiteral("The connection was checked before the action, and nothing of the "
                                             "action ran"),
                              d);
    tell(Event::NoAnswer, e.text());
    throw e;
}

DbError Connection::preparedEarlier()
{
    return DbError(QStringLiteral("Statement failed: the connection was opened again since the statement was "
                                  "prepared, so it cannot run; nothing was run."));
}

void Connection::reopen()
{
    if (!lost_)
        return;
    if (inTransaction_)
        throw DbError(QStringLiteral("The connection to the server was lost inside a transaction: it is opened again "
                                     "only once that transaction is rolled back, and nothing of it is run again."))
            .setLink(DbError::Link::Lost);
    if (sessionKept_ > 0)
        throw DbError(QStringLiteral("The connection to the server was lost in the middle of work that relies on it: "
                                     "it is opened again only once that work has ended, and nothing of it is run "
                                     "again."))
            .setLink(DbError::Link::Lost);
    // Qt's driver frees the old connection's handles on close (statements made on them are
    // never used again) and makes new ones with the same string and options on open.
    QElapsedTimer waited;
    waited.start();
    db_.close();
    if (!db_.open())
        throw DbError(QStringLiteral("The connection to the server was lost and cannot be opened again: ") +
                      openFailureText(db_.lastError(), secret_, waited.elapsed(), loginWaitSeconds_))
            .setLink(DbError::Link::Lost);
    lost_ = false;
    ++session_;
}

std::optional<DbError> Connection::atLimit(const QString& sqlState, const QString& nativeCode) const
{
    if (!busyWait_ || !busyWait_->takeGaveUp())
        return std::nullopt;
    return DbError(detail::gaveUpText(lockFile_, busyWaitSeconds_), sqlState, nativeCode).setBusyWaitRanOut();
}

QVariant Connection::bindable(const QVariant& value) const
{
    // Qt's ODBC driver binds a text with its terminating NUL counted in the length; the
    // MariaDB driver stores that NUL as part of the value ("A01" becomes "A01\0"). The
    // text goes as its UTF-8 bytes instead, which MariaDB takes as the text itself.
    if (dialect_ == Dialect::MariaDB && value.typeId() == QMetaType::QString && !value.isNull()) {
        // Half a character would go as "?": the server would keep another text than the
        // window shows. The forms refuse it naming the field (tooLongFor); this is one
        // they did not know of.
        if (hasHalfCharacter(value.toString()))
            throw DbError(halfCharacterText({}));
        return QVariant(value.toString().toUtf8());
    }
    return value;
}

bool Connection::waitsShortly(const QString& sql) const
{
    if (dialect_ != Dialect::MariaDB)
        return false;
    // Asked at the first statement of the connection, whatever it is: a write that comes
    // later still goes to the server as its first step, as the only one that may store.
    if (shortWaitsAsked_ != session_ + 1) {
        try {
            shortWaits_ = serverValue(QStringLiteral("SELECT @@innodb_rollback_on_timeout")).toInt() == 0;
        } catch (const DbError& e) {
            if (e.link() != DbError::Link::Kept)
                throw;
            // A server that does not say: the statement waits as the server has it.
            shortWaits_ = false;
        }
        shortWaitsAsked_ = session_ + 1;
    }
    return shortWaits_ && detail::mayWaitForRows(sql);
}

QVariant Connection::serverValue(const QString& sql) const
{
    answerWaitStarts();
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw errorOf(q, QStringLiteral("Statement failed"));
    if (fetch(q))
        return q.value(0);
    throw errorOf(q, QStringLiteral("Reading a value failed"));
}

int Connection::rowLockWaitSeconds() const
{
    return serverValue(QStringLiteral("SELECT @@innodb_lock_wait_timeout")).toInt();
}

QSqlQuery Connection::run(const QString& sql, const QVariantList& params, const QString& what, bool writes)
{
    stepStarts();
    const detail::StatementWait wait(busyWait_.get(), lockFile_, busyWaitSeconds_);
    const bool shortly = waitsShortly(sql);
    const QString text = shortly ? detail::shortRowLockWait(sql) : sql;
    answerWaitStarts();
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    // A write outside a transaction is stored when the server has run it, answer or not;
    // one on a connection known lost before it never reached a server.
    const auto runFailure = [&](bool wasLost) {
        DbError e = errorOf(q, what);
        if (writes && !inTransaction_ && !wasLost && e.link() != DbError::Link::Kept)
            e.setOutcomeUnknown();
        return e;
    };
    if (!params.isEmpty()) {
        if (!q.prepare(text))
            throw errorOf(q, what);
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, bindable(params[i]));
    }
    detail::RowLockWait rowLocks(shortly, [this] { return rowLockWaitSeconds(); });
    for (;;) {
        answerWaitStarts();
        const bool wasLost = lost_;
        if (params.isEmpty() ? q.exec(text) : q.exec())
            return q;
        const DbError e = runFailure(wasLost);
        if (!rowLocks.again(e))
            throw e;
    }
}

int Connection::exec(const QString& sql, const QVariantList& params)
{
    checkWritable();
    QSqlQuery q = run(sql, params, QStringLiteral("Statement failed"), true);
    return q.numRowsAffected();
}

std::vector<Row> Connection::rows(const QString& sql, const QVariantList& params)
{
    std::vector<Row> out;
    QSqlQuery q = run(sql, params);
    const int n = q.record().count();
    while (fetch(q)) {
        Row r;
        r.reserve(n);
        for (int i = 0; i < n; ++i)
            r.push_back(q.value(i));
        out.push_back(std::move(r));
    }
    if (q.lastError().isValid())
        throw errorOf(q, QStringLiteral("Reading rows failed"));
    return out;
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = run(sql, params);
    if (fetch(q))
        return q.value(0);
    if (q.lastError().isValid())
        throw errorOf(q, QStringLiteral("Reading a value failed"));
    return {};
}

void Connection::forEach(const QString& sql, const QVariantList& params,
                         const std::function<bool(const QSqlQuery&)>& onRow)
{
    QSqlQuery q = run(sql, params);
    while (fetch(q))
        if (!onRow(q))
            return;
    if (q.lastError().isValid())
        throw errorOf(q, QStringLiteral("Reading rows failed"));
}

Statement Connection::prepare(const QString& sql)
{
    stepStarts();
    const bool shortly = waitsShortly(sql);
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    answerWaitStarts();
    if (!q.prepare(shortly ? detail::shortRowLockWait(sql) : sql))
        throw errorOf(q, QStringLiteral("Preparing a statement failed"));
    Statement statement(std::move(q), sql, this);
    statement.waitsShortly_ = shortly;
    return statement;
}

void Connection::begin()
{
    checkWritable();
    if (dialect_ == Dialect::SQLite) {
        // SQLite's driver takes no lock at the start of its own transactions (a deferred
        // BEGIN). A transaction that read first and then writes would have to turn its
        // read into a write while another program holds the write lock; SQLite refuses
        // that at once, without the busy wait (waiting could not help: what it read may be
        // old by then). Every transaction therefore takes the write lock at its start,
        // waiting for it as a statement waits: begun by statement, and ended by one.
        run(QStringLiteral("BEGIN IMMEDIATE"), {}, QStringLiteral("Cannot begin a transaction"));
        inTransaction_ = statementTransaction_ = true;
        return;
    }
    stepStarts();
    answerWaitStarts();
    if (!db_.transaction())
        throw connectionFailure(QStringLiteral("Cannot begin a transaction"));
    inTransaction_ = true;
}

void Connection::beginWrite()
{
    begin();
}

QString Connection::lockedRead() const
{
    return dialect_ == Dialect::MariaDB ? QStringLiteral(" FOR UPDATE") : QString();
}

QString Connection::sameAsStored(const QString& column, const QVariant& value, QVariantList& params) const
{
    if (value.isNull())
        return column + QStringLiteral(" IS NULL");
    params << value;
    // An SQLite file compares texts as they are stored (no schema of the suite gives a
    // column another collation).
    if (dialect_ != Dialect::MariaDB || value.typeId() != QMetaType::QString)
        return column + QStringLiteral(" = ?");
    // The column's collation finds the rows it takes as equal (through the column's index
    // where it has one); of those, only one whose text has the same UTF-8 bytes as the
    // value, which is bound as its UTF-8 bytes (bindable()), whatever the column's own
    // character set. A column that holds no text (a decimal reads as text) compares as its
    // type does.
    params << value;
    return QStringLiteral("(%1 = ? AND (COLLATION(%1) = 'binary' OR "
                          "CAST(CONVERT(%1 USING utf8mb4) AS BINARY) = CAST(? AS BINARY)))")
        .arg(column);
}

bool sameStoredValue(const QVariant& a, const QVariant& b)
{
    return a.isNull() == b.isNull() && (a.isNull() || a == b);
}

bool sameStoredRow(const Row& a, const Row& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameStoredValue);
}

void Connection::commit()
{
    // A transaction whose log was deleted under it would commit into a file nobody reads.
    checkWritable();
    if (statementTransaction_) {
        run(QStringLiteral("COMMIT"), {}, QStringLiteral("Cannot commit the changes"));
        inTransaction_ = statementTransaction_ = false;
        return;
    }
    const detail::StatementWait wait(busyWait_.get(), lockFile_, busyWaitSeconds_);
    answerWaitStarts();
    const bool wasLost = lost_;
    if (!db_.commit()) {
        if (const auto limit = atLimit({}, {}))
            throw *limit;
        // The server may have stored the transaction before its answer was lost.
        DbError e = connectionFailure(QStringLiteral("Cannot commit the changes"));
        if (!wasLost && e.link() != DbError::Link::Kept)
            e.setOutcomeUnknown();
        throw e;
    }
    inTransaction_ = false;
}

void Connection::rollback()
{
    if (statementTransaction_) {
        try {
            run(QStringLiteral("ROLLBACK"), {});
        } catch (const DbError&) {
            // SQLite ended the transaction itself (a full disk, an I/O error): nothing is left to undo.
        }
    } else {
        answerWaitStarts();
        // Nothing is left to undo when it fails; a lost connection is marked (and told)
        // all the same, so that the next action opens it again.
        if (!db_.rollback())
            lostServer(detail::firstDiagnostic(SQL_HANDLE_DBC, detail::odbcHandle(db_.driver()->handle())));
    }
    inTransaction_ = statementTransaction_ = false;
}

bool Connection::tableExists(const QString& table)
{
    // The driver's table list spans every database of a MariaDB server; ask the
    // current database only.
    switch (dialect_) {
    case Dialect::MariaDB:
        return scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                                     "WHERE table_schema = DATABASE() AND LOWER(table_name) = ?"),
                      {table.toLower()})
                   .toInt() > 0;
    case Dialect::SQLite:
        return scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master "
                                     "WHERE type = 'table' AND LOWER(name) = ?"),
                      {table.toLower()})
                   .toInt() > 0;
    default: break;
    }
    const QStringList tables = db_.tables(QSql::Tables);
    for (const QString& t : tables)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList Connection::columns(const QString& table)
{
    // The catalogue functions differ between drivers; an empty result set's own
    // description gives the columns in table order everywhere. Table names come only
    // from the code.
    QStringList out;
    if (!tableExists(table))
        return out;
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    answerWaitStarts();
    if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)))
        throw errorOf(q, QStringLiteral("Reading the columns of a table failed"));
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}

bool Connection::columnExists(const QString& table, const QString& column)
{
    return columns(table).contains(column, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------- Statement

Statement::Statement(QSqlQuery query, QString sql, const Connection* owner)
    : query_(std::move(query)), sql_(std::move(sql)), owner_(owner), session_(owner->session_)
{
}
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;
Statement::~Statement() = default;

void Statement::run(const QVariantList& params)
{
    if (session_ != owner_->session_)
        throw Connection::preparedEarlier();
    // The query keeps the values of its earlier runs and Qt binds every value bound so far:
    // run with fewer values than it has marks, it would take the rest from an earlier run.
    SQLSMALLINT marks = 0;
    if (SQL_SUCCEEDED(SQLNumParams(detail::odbcHandle(query_.result()->handle()), &marks)) && marks != params.size())
        throw DbError(QStringLiteral("Statement failed: it takes %1 values but was given %2; nothing was run.")
                          .arg(marks)
                          .arg(params.size()));
    owner_->checkWritable();
    for (int i = 0; i < params.size(); ++i)
        query_.bindValue(i, owner_->bindable(params[i]));
    const detail::StatementWait wait(owner_->busyWait_.get(), owner_->lockFile_, owner_->busyWaitSeconds_);
    detail::RowLockWait rowLocks(waitsShortly_, [this] { return owner_->rowLockWaitSeconds(); });
    for (;;) {
        owner_->answerWaitStarts();
        const bool wasLost = owner_->lost_;
        if (query_.exec())
            return;
        DbError e = owner_->errorOf(query_, QStringLiteral("Statement failed"));
        // Outside a transaction, as a lone write: stored when the server has run it.
        if (!owner_->inTransaction_ && !wasLost && e.link() != DbError::Link::Kept)
            e.setOutcomeUnknown();
        if (!rowLocks.again(e))
            throw e;
    }
}

bool Statement::next()
{
    if (owner_->fetch(query_))
        return true;
    if (query_.lastError().isValid())
        throw owner_->errorOf(query_, QStringLiteral("Reading rows failed"));
    return false;
}

QVariant Statement::value(int column) const
{
    return query_.value(column);
}

int Statement::rowsAffected() const
{
    return query_.numRowsAffected();
}

// ---------------------------------------------------------------- KeepSession

KeepSession::KeepSession(Connection& conn) : conn_(conn)
{
    ++conn_.sessionKept_;
}

KeepSession::~KeepSession()
{
    --conn_.sessionKept_;
}

// ---------------------------------------------------------------- RelaxedDurability

RelaxedDurability::RelaxedDurability(Connection& conn) : conn_(conn)
{
    if (conn_.dialect() != Dialect::SQLite)
        return;
    conn_.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    active_ = true;
}

RelaxedDurability::~RelaxedDurability()
{
    if (!active_)
        return;
    try {
        conn_.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    } catch (const DbError&) {
    }
}

// ---------------------------------------------------------------- server waits

int serverLoginWaitSeconds()
{
    return waitSetting(QStringLiteral("LoginTimeout"), kDefaultLoginWait);
}

int serverAnswerWaitSeconds()
{
    return waitSetting(QStringLiteral("QueryTimeout"), kDefaultAnswerWait);
}

int lockWaitSeconds()
{
    return waitSetting(QStringLiteral("LockTimeout"), kDefaultLockWait);
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Connection& conn, Lock lock) : conn_(conn)
{
    if (lock == Lock::Write)
        conn_.beginWrite();
    else
        conn_.begin();
}

Transaction::~Transaction()
{
    if (!done_)
        conn_.rollback();
}

void Transaction::commit()
{
    conn_.commit();
    done_ = true;
}

}  // namespace att::db
