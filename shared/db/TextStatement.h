#pragma once
// A statement prepared once on the connection's own ODBC handle and run many times with
// values that are all bound as text: the write-side companion of Connection::readText for
// the run's batches of hundreds of values, where binding through Qt SQL costs about a
// microsecond a value. It takes part in the connection's transaction. Without an ODBC
// handle it runs through the connection's ordinary statements. On MariaDB the texts go as
// their UTF-8 bytes, which its driver takes without converting them.

#include "shared/db/Database.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace att::db {

class TextStatement {
public:
    // Prepares `sql`; throws DbError.
    TextStatement(Connection& conn, const QString& sql);
    ~TextStatement();
    TextStatement(const TextStatement&) = delete;
    TextStatement& operator=(const TextStatement&) = delete;

    // Runs with the values bound in order (a null text is bound as an empty text);
    // throws DbError.
    void run(const QStringList& values);
    // Runs once for each row of `values` (row after row, `columns` values each) with the
    // rows handed to the driver as one array; throws DbError when any row fails.
    void runRows(int columns, const QStringList& values);

private:
    // The error of a failed step of this statement, with the driver's reason.
    DbError statementError(const QString& what) const;

    // Whether the statement's handle belongs to the connection as it is open now.
    bool sameSession() const { return session_ == conn_.session(); }
    // Throws DbError when it does not.
    void checkSession() const;

    Connection& conn_;
    QString sql_;
    void* stmt_ = nullptr;  // SQLHSTMT
    quint64 session_ = 0;   // the connection's opening it was prepared on
    bool utf8_ = false;     // bind UTF-8 bytes rather than UTF-16 texts
    std::vector<std::u16string> texts_;
    std::vector<QByteArray> bytes_;
    std::vector<long> lengths_;  // SQLLEN
    std::vector<std::vector<char16_t>> columnTexts_;
    std::vector<std::vector<char>> columnBytes_;
    std::vector<std::vector<long>> columnLengths_;
    std::vector<unsigned short> rowStatus_;  // SQLUSMALLINT
};

}  // namespace att::db
