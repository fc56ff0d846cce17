/*
 * Runs one prepared statement with text parameters straight through ODBC on the connection's own
 * handle, binding each value as UTF-16 or, on MariaDB, as UTF-8 bytes. run sends one set of
 * values; runRows binds whole columns as arrays and sends every row in one execution. When the
 * driver gives no ODBC handle, no statement is prepared and both fall back to the connection's
 * exec, row by row. The statement belongs to the session it was prepared in; a use after the
 * connection was opened again throws.
 */
#include "shared/db/TextStatement.h"

#include "shared/db/LockWait.h"
#include "shared/db/OdbcHandle.h"

#include <QSqlDriver>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <optional>

namespace att::db {

// The length arrays are held as long and handed to the driver as SQLLEN pointers, so both must
// have the same size.
static_assert(sizeof(long) == sizeof(SQLLEN), "lengths are kept as SQLLEN");

DbError TextStatement::statementError(const QString& what) const
{
    // The statement's own diagnostics come first; the connection's are read only when the
    // statement has none.
    detail::Diagnostic d = detail::firstDiagnostic(SQL_HANDLE_STMT, stmt_);
    // A step that failed before the statement reached the driver: the connection says why.
    if (d.text.isEmpty())
        d = detail::firstDiagnostic(SQL_HANDLE_DBC, detail::odbcHandle(conn_.qt().driver()->handle()));
    return conn_.failure(what, d);
}

TextStatement::TextStatement(Connection& conn, const QString& sql)
    : conn_(conn), sql_(sql), utf8_(conn.dialect() == Dialect::MariaDB)
{
    conn.stepStarts();
    // The session is kept so that checkSession and the destructor can tell whether the connection
    // was opened again since.
    session_ = conn.session();
    SQLHANDLE hdbc = detail::odbcHandle(conn.qt().driver()->handle());
    // Without a handle stmt_ stays null, and run and runRows go through the connection's exec
    // instead.
    if (!hdbc)
        return;
    SQLHSTMT stmt = nullptr;
    conn.answerWaitStarts();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &stmt)))
        throw statementError(QStringLiteral("Preparing a statement failed"));
    stmt_ = stmt;
    const std::u16string text(reinterpret_cast<const char16_t*>(sql.utf16()), size_t(sql.size()));
    if (!SQL_SUCCEEDED(SQLPrepareW(stmt, (SQLWCHAR*)text.data(), SQLINTEGER(text.size())))) {
        // The reason is read before the handle is freed, since freeing it discards its
        // diagnostics.
        const DbError e = statementError(QStringLiteral("Preparing a statement failed"));
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        stmt_ = nullptr;
        throw e;
    }
}

TextStatement::~TextStatement()
{
    // A connection opened again has freed the handles of the one before.
    if (stmt_ && sameSession())
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

void TextStatement::checkSession() const
{
    if (!sameSession())
        throw Connection::preparedEarlier();
}

void TextStatement::run(const QStringList& values)
{
    if (!stmt_) {
        QVariantList params;
        // On this path a null value is sent as an empty text, never as NULL.
        for (const QString& v : values)
            params << QVariant(v.isNull() ? QStringLiteral("") : v);
        conn_.exec(sql_, params);
        return;
    }
    checkSession();
    conn_.checkWritable();
    SQLHSTMT stmt = stmt_;
    // Drops the bindings of the last run before the buffers they point into are resized and bound
    // again.
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    // All buffers are resized before any is bound, so that no later resize moves one that the
    // driver will read at SQLExecute.
    texts_.resize(size_t(values.size()));
    bytes_.resize(size_t(values.size()));
    lengths_.resize(size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (utf8_) {
            QByteArray& b = bytes_[size_t(i)];
            b = values[i].toUtf8();
            // The length is in bytes; the column size is at least 1, so an empty value binds with
            // length 0 and size 1.
            lengths_[size_t(i)] = long(b.size());
            if (!SQL_SUCCEEDED(SQLBindParameter(stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                                std::max<SQLULEN>(1, SQLULEN(b.size())), 0, (SQLPOINTER)b.constData(),
                                                SQLLEN(b.size()), reinterpret_cast<SQLLEN*>(&lengths_[size_t(i)]))))
                throw statementError(QStringLiteral("Statement failed"));
            continue;
        }
        std::u16string& t = texts_[size_t(i)];
        t.assign(reinterpret_cast<const char16_t*>(values[i].utf16()), size_t(values[i].size()));
        // The length without a terminator: MariaDB's driver counts a terminator against
        // the column's size.
        lengths_[size_t(i)] = long(t.size() * sizeof(char16_t));
        // The column size counts UTF-16 units while the length counts bytes: "ab" has column size
        // 2 and length 4.
        const SQLULEN columnSize = std::max<SQLULEN>(1, t.size());
        if (!SQL_SUCCEEDED(SQLBindParameter(stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                            columnSize, 0, (SQLPOINTER)t.data(), SQLLEN(lengths_[size_t(i)]),
                                            reinterpret_cast<SQLLEN*>(&lengths_[size_t(i)]))))
            throw statementError(QStringLiteral("Statement failed"));
    }
    const detail::StatementWait wait(conn_.busyWait_.get(), conn_.lockFile_, conn_.busyWaitSeconds_);
    conn_.answerWaitStarts();
    const SQLRETURN r = SQLExecute(stmt);
    // SQL_NO_DATA, as from a statement that affects no row, is not a failure.
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        throw statementError(QStringLiteral("Statement failed"));
}

void TextStatement::runRows(int columns, const QStringList& values)
{
    if (columns <= 0 || values.isEmpty())
        return;
    // A trailing partial row is dropped: 3 columns and 7 values give 2 rows and ignore the last
    // value; fewer values than columns give no row.
    const qsizetype rows = values.size() / columns;
    if (!stmt_ || rows == 1) {
        for (qsizetype r = 0; r < rows; ++r)
            run(values.mid(r * columns, columns));
        return;
    }
    checkSession();
    conn_.checkWritable();
    SQLHSTMT stmt = stmt_;
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    columnTexts_.resize(size_t(columns));
    columnBytes_.resize(size_t(columns));
    columnLengths_.resize(size_t(columns));
    // Exactly one of the two loops runs, the UTF-8 one on MariaDB and the UTF-16 one elsewhere.
    for (int c = 0; c < columns && utf8_; ++c) {
        std::vector<QByteArray> cells(static_cast<size_t>(rows));
        qsizetype width = 1;
        for (qsizetype r = 0; r < rows; ++r) {
            cells[size_t(r)] = values[r * columns + c].toUtf8();
            width = std::max(width, cells[size_t(r)].size());
        }
        std::vector<char>& bytes = columnBytes_[size_t(c)];
        std::vector<long>& length = columnLengths_[size_t(c)];
        // Each row gets a zero-filled slot of the widest cell plus one: cells "ab" and "abcd" give
        // width 4, 10 bytes, and the second row starting at byte 5.
        bytes.assign(size_t(rows * (width + 1)), '\0');
        length.resize(size_t(rows));
        for (qsizetype r = 0; r < rows; ++r) {
            std::copy_n(cells[size_t(r)].constData(), cells[size_t(r)].size(), bytes.data() + r * (width + 1));
            length[size_t(r)] = long(cells[size_t(r)].size());
        }
        if (!SQL_SUCCEEDED(SQLBindParameter(stmt, SQLUSMALLINT(c + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                            SQLULEN(width), 0, (SQLPOINTER)bytes.data(), SQLLEN(width + 1),
                                            reinterpret_cast<SQLLEN*>(length.data()))))
            throw statementError(QStringLiteral("Statement failed"));
    }
    for (int c = 0; c < columns && !utf8_; ++c) {
        qsizetype width = 1;
        for (qsizetype r = 0; r < rows; ++r)
            width = std::max(width, values[r * columns + c].size());
        std::vector<char16_t>& text = columnTexts_[size_t(c)];
        std::vector<long>& length = columnLengths_[size_t(c)];
        // The slot is counted in UTF-16 units, so the buffer length given to the driver is (width
        // + 1) times two bytes.
        text.assign(size_t(rows * (width + 1)), u'\0');
        length.resize(size_t(rows));
        for (qsizetype r = 0; r < rows; ++r) {
            const QString& v = values[r * columns + c];
            std::copy_n(reinterpret_cast<const char16_t*>(v.utf16()), v.size(), text.data() + r * (width + 1));
            length[size_t(r)] = long(v.size() * qsizetype(sizeof(char16_t)));
        }
        if (!SQL_SUCCEEDED(SQLBindParameter(stmt, SQLUSMALLINT(c + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                            SQLULEN(width), 0, (SQLPOINTER)text.data(),
                                            SQLLEN((width + 1) * qsizetype(sizeof(char16_t))),
                                            reinterpret_cast<SQLLEN*>(length.data()))))
            throw statementError(QStringLiteral("Statement failed"));
    }
    // Every row starts unused, so a driver that fills no row states raises no row failure.
    rowStatus_.assign(size_t(rows), SQL_PARAM_UNUSED);
    // Binding by column lets each parameter point at its own array of rows, with one SQLExecute
    // for all of them.
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, (SQLPOINTER)SQL_PARAM_BIND_BY_COLUMN, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, rowStatus_.data(), 0);
    SQLULEN processed = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)SQLULEN(rows), 0);
    const detail::StatementWait wait(conn_.busyWait_.get(), conn_.lockFile_, conn_.busyWaitSeconds_);
    conn_.answerWaitStarts();
    const SQLRETURN r = SQLExecute(stmt);
    bool failed = !SQL_SUCCEEDED(r) && r != SQL_NO_DATA;
    // Drivers that fill the row states tell each row's fate; one that does not leaves
    // them unused and counts the rows it processed.
    for (unsigned short status : rowStatus_)
        failed = failed || status == SQL_PARAM_ERROR || status == SQL_PARAM_DIAG_UNAVAILABLE;
    // The driver's reason is read before the attributes are reset: setting an attribute
    // clears the statement's diagnostics.
    const std::optional<DbError> error =
        failed ? std::optional<DbError>(statementError(QStringLiteral("Statement failed"))) : std::nullopt;
    // The set size and pointers go back to one row and null, so a later run sends a single set and
    // the driver keeps no pointer to the local count.
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)SQLULEN(1), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    if (error)
        throw *error;
    // A count of 0 means the driver counted nothing; any other count must equal the rows: 3
    // processed of 5 throws "3 of 5 rows written".
    if (processed != 0 && processed != SQLULEN(rows))
        throw DbError(QStringLiteral("Statement failed: %1 of %2 rows written").arg(processed).arg(rows));
}

}  // namespace att::db
