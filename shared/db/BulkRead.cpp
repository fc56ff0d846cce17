// Fast reads of all-text result sets: rows are fetched in arrays of bound columns on a
// statement of the connection's own ODBC handle instead of one row at a time. On MariaDB
// texts travel as UTF-8 bytes, which its driver passes without converting them.

#include "shared/db/Database.h"
#include "shared/db/OdbcHandle.h"

#include <QSqlDriver>
#include <QSqlRecord>

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <vector>

namespace att::db {

namespace {

constexpr SQLULEN kRowsPerFetch = 512;
constexpr SQLLEN kMaxChars = 1024;  // widest column read this way; wider falls back

struct StmtHandle {
    SQLHSTMT h = nullptr;
    ~StmtHandle()
    {
        if (h)
            SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
};

std::u16string toUtf16(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
}

// Thrown inside the fast path when the result does not suit it; the slow path takes over.
struct Unsuitable {};

}  // namespace

std::vector<QStringList> Connection::readText(const QString& sql, const QVariantList& params)
{
    stepStarts();
    SQLHANDLE hdbc = detail::odbcHandle(db_.driver()->handle());
    auto slow = [&] {
        std::vector<QStringList> out;
        forEach(sql, params, [&](const QSqlQuery& q) {
            QStringList r;
            const int n = q.record().count();
            r.reserve(n);
            for (int i = 0; i < n; ++i)
                r << q.value(i).toString();
            out.push_back(std::move(r));
            return true;
        });
        return out;
    };
    if (!hdbc)
        return slow();

    try {
        StmtHandle st;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &st.h)))
            throw Unsuitable{};
        // A statement that fails is run again on the ordinary path, which reports its error
        // as usual; a connection that is gone could not run it again, so its reason is
        // told here.
        const auto failed = [&] {
            const detail::Diagnostic d = detail::firstDiagnostic(SQL_HANDLE_STMT, st.h);
            if (lostServer(d))
                throw failure(QStringLiteral("Statement failed"), d);
            throw Unsuitable{};
        };
        const std::u16string text = toUtf16(sql);
        answerWaitStarts();
        if (!SQL_SUCCEEDED(SQLPrepareW(st.h, (SQLWCHAR*)text.data(), SQLINTEGER(text.size()))))
            failed();

        // Parameters: every value is bound as text, the way the statements compare them.
        const bool utf8 = dialect_ == Dialect::MariaDB;
        std::vector<std::u16string> paramText;
        std::vector<QByteArray> paramBytes;
        std::vector<SQLLEN> paramLen(size_t(params.size()));
        paramText.reserve(size_t(params.size()));
        for (const QVariant& p : params) {
            if (p.typeId() != QMetaType::QString && p.typeId() != QMetaType::Int &&
                p.typeId() != QMetaType::LongLong)
                throw Unsuitable{};
            if (utf8)
                paramBytes.push_back(p.toString().toUtf8());
            else
                paramText.push_back(toUtf16(p.toString()));
        }
        for (size_t i = 0; i < paramBytes.size(); ++i) {
            paramLen[i] = SQLLEN(paramBytes[i].size());
            if (!SQL_SUCCEEDED(SQLBindParameter(st.h, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                                std::max<SQLULEN>(1, SQLULEN(paramBytes[i].size())), 0,
                                                (SQLPOINTER)paramBytes[i].constData(), paramLen[i], &paramLen[i])))
                throw Unsuitable{};
        }
        for (size_t i = 0; i < paramText.size(); ++i) {
            paramLen[i] = SQLLEN(paramText[i].size() * sizeof(char16_t));
            const SQLULEN colSize = std::max<SQLULEN>(1, paramText[i].size());
            if (!SQL_SUCCEEDED(SQLBindParameter(st.h, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT,
                                                SQL_C_WCHAR, SQL_WVARCHAR, colSize, 0,
                                                (SQLPOINTER)paramText[i].data(), paramLen[i],
                                                &paramLen[i])))
                throw Unsuitable{};
        }
        answerWaitStarts();
        if (!SQL_SUCCEEDED(SQLExecute(st.h)))
            failed();
        SQLSMALLINT cols = 0;
        SQLNumResultCols(st.h, &cols);
        if (cols <= 0)
            return {};

        // Each column gets the width the driver declares for it (capped); the buffers are
        // left uninitialised, so a small result touches only the pages it fills.
        // A width counts UTF-16 units, or bytes (up to four a character) for UTF-8.
        const SQLLEN unitsPerChar = utf8 ? 4 : 1;
        const SQLLEN unit = utf8 ? 1 : SQLLEN(sizeof(SQLWCHAR));
        std::vector<SQLLEN> widths(size_t(cols), kMaxChars * unitsPerChar + 1);
        for (SQLSMALLINT c = 0; c < cols; ++c) {
            SQLULEN size = 0;
            if (SQL_SUCCEEDED(SQLDescribeColW(st.h, SQLUSMALLINT(c + 1), nullptr, 0, nullptr, nullptr, &size,
                                              nullptr, nullptr)) &&
                size > 0 && size < SQLULEN(kMaxChars))
                widths[size_t(c)] = SQLLEN(size) * unitsPerChar + 1;
        }
        std::vector<std::unique_ptr<char[]>> buffers;
        buffers.reserve(size_t(cols));
        for (SQLSMALLINT c = 0; c < cols; ++c)
            buffers.emplace_back(new char[size_t(widths[size_t(c)] * unit) * kRowsPerFetch]);
        std::vector<std::vector<SQLLEN>> ind{static_cast<size_t>(cols), std::vector<SQLLEN>(kRowsPerFetch)};
        SQLULEN fetched = 0;
        SQLSetStmtAttr(st.h, SQL_ATTR_ROW_BIND_TYPE, (SQLPOINTER)SQL_BIND_BY_COLUMN, 0);
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(st.h, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)kRowsPerFetch, 0)))
            throw Unsuitable{};
        SQLSetStmtAttr(st.h, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        for (SQLSMALLINT c = 0; c < cols; ++c) {
            if (!SQL_SUCCEEDED(SQLBindCol(st.h, SQLUSMALLINT(c + 1), utf8 ? SQL_C_CHAR : SQL_C_WCHAR,
                                          buffers[size_t(c)].get(), widths[size_t(c)] * unit, ind[size_t(c)].data())))
                throw Unsuitable{};
        }

        std::vector<QStringList> out;
        for (;;) {
            answerWaitStarts();
            const SQLRETURN r = SQLFetchScroll(st.h, SQL_FETCH_NEXT, 0);
            if (r == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(r))
                failed();
            for (SQLULEN row = 0; row < fetched; ++row) {
                QStringList values;
                values.reserve(cols);
                for (SQLSMALLINT c = 0; c < cols; ++c) {
                    const SQLLEN n = ind[size_t(c)][row];
                    if (n == SQL_NULL_DATA) {
                        values << QString();
                        continue;
                    }
                    const SQLLEN width = widths[size_t(c)];
                    if (n == SQL_NO_TOTAL || n / unit >= width)
                        throw Unsuitable{};
                    const char* p = buffers[size_t(c)].get() + row * SQLULEN(width * unit);
                    if (utf8)
                        values << QString::fromUtf8(p, n);
                    else
                        values << QString::fromUtf16(reinterpret_cast<const char16_t*>(p), n / unit);
                }
                out.push_back(std::move(values));
            }
        }
        return out;
    } catch (const Unsuitable&) {
        return slow();
    }
}

}  // namespace att::db
