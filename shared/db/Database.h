#pragma once
// Data access for every program of the suite: one Connection per use, opened from an
// ODBC connection string through Qt SQL's ODBC driver. Values always travel as bound
// parameters; table and column names come only from the code.

#include <QByteArray>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace att::db {

enum class Dialect { SQLite, MariaDB, SqlServer, Unknown };

namespace detail {
class BusyWait;
struct Diagnostic;
}

// A failed database step. The text never holds a password or a connection string.
class DbError : public std::runtime_error {
public:
    DbError(const QString& text, QString sqlState = {}, QString nativeCode = {});
    const QString& text() const { return text_; }
    const QString& sqlState() const { return sqlState_; }      // e.g. "42S02"; may be empty
    const QString& nativeCode() const { return nativeCode_; }  // the driver's own number; may be empty
    // The step gave up at the busy wait of an SQLite file that another program kept
    // writing (the server's own lock waits are told by their native code, see
    // lockWaitRanOut in LockedSave.h).
    bool busyWaitRanOut() const { return busyWaitRanOut_; }
    DbError& setBusyWaitRanOut()
    {
        busyWaitRanOut_ = true;
        return *this;
    }
    // How the step found the connection to the server: `Lost` (it was lost before or
    // during the step, or could not be opened again), `NoAnswer` (the step gave up waiting
    // for the server's answer, which ends the connection too).
    enum class Link { Kept, Lost, NoAnswer };
    Link link() const { return link_; }
    DbError& setLink(Link link)
    {
        link_ = link;
        return *this;
    }
    // The connection was lost while the server may have been storing the step's work: a
    // commit, or a write outside a transaction, whose answer never came. The server may
    // have stored it or not.
    bool outcomeUnknown() const { return outcomeUnknown_; }
    DbError& setOutcomeUnknown()
    {
        outcomeUnknown_ = true;
        return *this;
    }

private:
    QString text_;
    QString sqlState_;
    QString nativeCode_;
    bool busyWaitRanOut_ = false;
    Link link_ = Link::Kept;
    bool outcomeUnknown_ = false;
};

using Row = QVariantList;

// A statement prepared once and run many times with new values.
class Statement {
public:
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    ~Statement();
    // Runs with the values bound in order; throws DbError.
    void run(const QVariantList& params = {});
    // After run(): the next row, false at the end; throws DbError when it cannot be read.
    bool next();
    QVariant value(int column) const;
    int rowsAffected() const;

private:
    friend class Connection;
    Statement(QSqlQuery query, QString sql, const class Connection* owner);
    QSqlQuery query_;
    QString sql_;
    const Connection* owner_;
    quint64 session_ = 0;  // the owner's session it was prepared on
    bool waitsShortly_ = false;  // prepared to wait for locked rows a second at a time
};

class Connection {
public:
    // Opens the database; throws DbError with a clear text (no password) when it fails.
    static std::unique_ptr<Connection> open(const QString& connectionString);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Dialect dialect() const { return dialect_; }
    QSqlDatabase& qt() { return db_; }

    // Runs one statement with bound values and returns the number of rows it changed.
    int exec(const QString& sql, const QVariantList& params = {});
    // All rows of a query, each as a list of column values.
    std::vector<Row> rows(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or an invalid QVariant when there is none.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Streams the rows of a query to a callback; return false from it to stop early.
    void forEach(const QString& sql, const QVariantList& params,
                 const std::function<bool(const QSqlQuery&)>& onRow);
    // Reads every row of a query whose columns are all text, fetching rows in arrays
    // (much faster than one row at a time for large reads). Null reads as empty text.
    std::vector<QStringList> readText(const QString& sql, const QVariantList& params = {});
    Statement prepare(const QString& sql);

    // Begins a transaction. On an SQLite file every transaction takes the file's write lock
    // at once (waiting for another program's as a statement does), so one that reads and
    // then writes never meets a lock it could not wait for.
    void begin();
    // Begins a transaction that holds the database's write lock from its first step, for a
    // save that checks what it would write over (a row still as a window showed it, a code
    // not taken yet) before it writes: the check and the write are one locked unit, so of
    // two such saves at once the second waits for the first and is judged against what the
    // first stored. An SQLite file's write lock is taken at once (a second writer waits for
    // it up to the lock wait, as every statement does); on a server the check reads its
    // rows with lockedRead(), which keeps them locked until the transaction ends. On a
    // server a transaction's plain reads all see the database as it was at the first of
    // them: let a locked read come first, so that they see what the other save stored.
    void beginWrite();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }
    // What ends a SELECT that locks the rows it reads until the transaction ends
    // (" FOR UPDATE" on a server); empty on an SQLite file, whose write lock beginWrite()
    // already holds.
    QString lockedRead() const;
    // A condition of a WHERE that finds a stored row by what was read of it: it holds where
    // `column` stores exactly `value`, and appends the values it binds to `params`. NULL
    // matches only NULL, a number the same number, and a text only the same text as stored,
    // case, accents and trailing spaces counted, whatever collation or character set the
    // column has (a table made by another program may compare "Labour", "labour" and
    // "Labour " alike on a server, and an UPDATE or DELETE would take the first of them).
    QString sameAsStored(const QString& column, const QVariant& value, QVariantList& params) const;

    // Throws DbError when a write made now would be lost: on an SQLite file, its
    // write-ahead log is no longer the one this connection writes into (another program
    // deleted it, which it can do only once this process has lost its lock on the file).
    // begin(), commit(), exec() and a statement's run() check it themselves, inside a
    // transaction too: what a transaction writes goes into the same log.
    void checkWritable() const;

    bool tableExists(const QString& table);
    bool columnExists(const QString& table, const QString& column);
    QStringList columns(const QString& table);  // in catalogue order

    // ---- A lost server connection (an SQLite file never loses one)
    //
    // Once a step meets a connection to the server that is gone (the server stopped, the
    // network failed, the server ended the connection), every later step fails too, until
    // the connection is opened again. Nothing is opened again on its own in the middle of
    // work: a program's work may rely on its session (a transaction, a named lock held
    // across transactions), which the server dropped with the connection.

    // Whether a step met a lost server connection since the connection was opened (or
    // since it was last opened again).
    bool lost() const { return lost_; }
    // Opens a lost connection again in place, with the same connection string and
    // options, so that whoever holds this Connection goes on with it. Throws DbError (no
    // password in it) when the server still does not answer; the connection stays lost.
    // Refused with a DbError while a transaction is open (its work ended with the old
    // connection and is neither continued nor repeated; roll it back first) or while work
    // keeps the session (KeepSession). Does nothing on a connection that is not lost.
    void reopen();
    // A user's new action begins (a click, a key). On a server connection, the action's
    // first step outside a transaction first makes sure that the connection is there: one
    // known to be lost is opened again; one that may have gone stale since its last step
    // (the server restarted meanwhile, and nothing has told this side yet) is checked
    // with one round trip, and opened again when that round trip meets a lost server. The
    // action's own steps then run once each, on the connection as it is then: a statement
    // that failed is never run again. One try per action: a step that finds the
    // connection still lost fails. A check that gets no answer within the answer wait
    // ends the action there, with nothing of it run (the server would most likely not
    // answer a new login either); the next action opens the connection again. While work
    // keeps the session (KeepSession) the check waits until that work has ended. Nothing
    // happens on an SQLite file.
    void reopenAtNextStep();
    // What the connection tells its notice (below), with the reason (empty when there is
    // none): `Reopened` after an action opened it again, `NotReopened` when the server
    // still did not answer then, `Lost` as soon as a step meets a lost connection, and
    // `NoAnswer` as soon as a step gave up waiting for the server's answer (which leaves
    // the connection lost as well).
    enum class Event { Reopened, NotReopened, Lost, NoAnswer };
    using Notice = std::function<void(Event event, const QString& reason)>;
    void setNotice(Notice notice) { notice_ = std::move(notice); }
    // Counts the openings: a statement prepared on an earlier one cannot run on this one.
    quint64 session() const { return session_; }

    // A value as it must be bound on this connection (see the MariaDB text note).
    QVariant bindable(const QVariant& value) const;
    // Builds a DbError from a failed query, with its state and native code.
    DbError errorOf(const QSqlQuery& query, const QString& what) const;

private:
    Connection(QSqlDatabase db, QString secret);
    // Runs a statement; a failure's text begins with `what`.
    // `writes`: the statement may change data (outside a transaction its answer tells
    // whether it was stored).
    QSqlQuery run(const QString& sql, const QVariantList& params,
                  const QString& what = QStringLiteral("Statement failed"), bool writes = false);
    QString scrub(QString text) const;
    // Whether `sql` runs with a short server lock wait and runs again while its figure
    // lasts (detail::RowLockWait): on a server, a statement that may wait for rows that
    // another connection keeps locked, unless the server undoes a whole transaction at the
    // end of a lock wait (innodb_rollback_on_timeout), where a statement is never run
    // again and waits its whole figure in one go. The server's setting is asked at the
    // first statement of each opening of the connection.
    bool waitsShortly(const QString& sql) const;
    // The session's row lock wait in seconds (innodb_lock_wait_timeout); throws DbError.
    int rowLockWaitSeconds() const;
    // The first column of the first row of `sql`, asked inside a step; throws DbError.
    QVariant serverValue(const QString& sql) const;
    // The error of a statement that gave up at the busy wait's limit, if the last one did.
    std::optional<DbError> atLimit(const QString& sqlState, const QString& nativeCode) const;
    // The error of a step that failed, "what: reason", from the driver's diagnostic: a
    // statement given up at the lock-wait limit, a server that did not answer or a lost
    // connection is named as such; a password never shows.
    DbError failure(const QString& what, const detail::Diagnostic& diagnostic) const;
    // The error of a step of the connection itself (begin, commit) that Qt reported as failed.
    DbError connectionFailure(const QString& what) const;
    // Whether the diagnostic says that the connection to the server is gone; marks the
    // connection lost and tells the notice when it was not yet.
    bool lostServer(const detail::Diagnostic& diagnostic) const;
    // The driver's diagnostic of a failed query (the connection's when the query has none).
    detail::Diagnostic diagnosticOf(const QSqlQuery& query) const;
    // Marks the start of a wait for the server's answer, right before a step talks to the
    // server (every kind of step: a statement run, prepared or fetched from, a transaction
    // begun, committed or rolled back, a check): a step that fails as lost after the whole
    // answer wait is named as a server that did not answer, one that failed sooner as a
    // lost connection, whenever the connection's step before it came.
    void answerWaitStarts() const { answering_.start(); }
    // The next row of a query, fetched as a step of its own.
    bool fetch(QSqlQuery& query) const;
    // Whether the step that failed waited for the server's answer as long as the answer
    // wait of this connection.
    bool answerWaitRanOut() const;
    // Before each step that may start work: when an action began (reopenAtNextStep) and no
    // transaction is open and no work keeps the session, checks a server connection and
    // opens it again when it is lost.
    void stepStarts();
    // The round trip of that check; throws DbError when the server did not answer within
    // the answer wait.
    void checkServer();
    void tell(Event event, const QString& reason) const;
    // The error of a statement prepared before the connection was opened again.
    static DbError preparedEarlier();

    QSqlDatabase db_;
    QString connectionName_;
    QString secret_;  // the password, only to keep it out of error texts
    int loginWaitSeconds_ = 0;
    int answerWaitSeconds_ = 0;  // a server's answer wait on this connection; 0: none set
    mutable QElapsedTimer answering_;  // since the last step's wait for an answer began
    mutable bool lost_ = false;  // a step met a lost server connection
    bool actionBegan_ = false;   // an action began, its first step has not come yet
    bool checking_ = false;      // the check of an action's first step is running
    int sessionKept_ = 0;        // how many KeepSession objects live
    quint64 session_ = 0;
    Notice notice_;
    // The opening of the connection (session_ + 1) whose server was asked whether a
    // statement may run again after its lock wait ran out, and its answer.
    mutable quint64 shortWaitsAsked_ = 0;
    mutable bool shortWaits_ = false;
    Dialect dialect_ = Dialect::Unknown;
    bool inTransaction_ = false;
    bool statementTransaction_ = false;  // begun by BEGIN IMMEDIATE, ended by a statement
    // The SQLite file's write-ahead log as it was when the connection opened; an empty
    // path when there is none to watch.
    QString walPath_;
    // An SQLite file's path and the driver's busy wait in seconds, for LockWaitWatch.
    QString lockFile_;
    int busyWaitSeconds_ = 0;
    std::unique_ptr<detail::BusyWait> busyWait_;  // SQLite's busy handler for this connection
    friend class Statement;
    friend class TextStatement;
    friend class KeepSession;
    quint64 walDevice_ = 0;
    quint64 walInode_ = 0;
    void watchWriteAheadLog();
};

// Begins a transaction and rolls it back when left without commit(). `Lock::Write`: the
// transaction holds the write lock from its first step (Connection::beginWrite).
class Transaction {
public:
    enum class Lock { Deferred, Write };
    explicit Transaction(Connection& conn, Lock lock = Lock::Deferred);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& conn_;
    bool done_ = false;
};

// Work that relies on the connection's session beyond one transaction (a named lock held
// from one transaction to the next) keeps it while this object lives: nothing opens the
// connection again meanwhile, so a connection lost in the middle of the work stays lost
// and the work's next step fails; an action that began meanwhile is checked at its first
// step after the work.
class KeepSession {
public:
    explicit KeepSession(Connection& conn);
    ~KeepSession();
    KeepSession(const KeepSession&) = delete;
    KeepSession& operator=(const KeepSession&) = delete;

private:
    Connection& conn_;
};

// For work whose results can be rebuilt (a processing run rewrites the day records it
// derives from the punches): on an SQLite file a commit need not wait for the disk while
// this object lives. Every other write keeps full durability.
class RelaxedDurability {
public:
    explicit RelaxedDurability(Connection& conn);
    ~RelaxedDurability();
    RelaxedDurability(const RelaxedDurability&) = delete;
    RelaxedDurability& operator=(const RelaxedDurability&) = delete;

private:
    Connection& conn_;
    bool active_ = false;
};

// Whether two values read from one column hold the same stored value: NULL matches only
// NULL (a NULL number is not 0, a NULL text not an empty one). Two rows: every column so.
bool sameStoredValue(const QVariant& a, const QVariant& b);
bool sameStoredRow(const Row& a, const Row& b);

// Connection-string values: brace-quoted by the ODBC rules when needed, so that no
// value can add an attribute ("a;b" -> "{a;b}", "x}y" -> "{x}}y}").
QString quoteOdbcValue(const QString& value);
// "Key=value;" pairs in order, values quoted, empty values left out.
QString buildConnectionString(const std::vector<std::pair<QString, QString>>& pairs);
// The attributes of a connection string in order, values unquoted.
std::vector<std::pair<QString, QString>> connectionAttributes(const QString& connectionString);
// The value of one attribute of a connection string (key without case), unquoted.
QString connectionAttribute(const QString& connectionString, const QString& key);

// Creates the attendance database's tables and delivered rows when they are missing, and
// brings a database made before the later parts of the schema up to date (see
// SchemaUpdate.h), waiting a bounded time for tables other connections use; throws DbError
// when a part could not be brought in.
void provision(Connection& conn);

// The SQLite files that programs keep in their own folder, each made from its delivered
// script: the time clock's local database and the terminal tool's work database.
enum class LocalFile { ClockDatabase, TerminalWorkDatabase };
// Their file names in the program folder: "localdb.db", "dataexport.db".
QString localFileName(LocalFile which);
// Creates `path` (mode 0600, write-ahead log) with the file's tables. Throws DbError when
// the file exists already or cannot be made; a file it could not finish is removed.
void createLocalFile(LocalFile which, const QString& path);

}  // namespace att::db
