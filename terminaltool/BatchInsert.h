#pragma once
// Many rows into one table, a statement of many rows at a time (the SQLite driver
// prepares each statement again for every run, so one statement carries up to 150 rows).
// Runs in the caller's transaction.

#include "shared/db/TextStatement.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace att::terminaltool {

class BatchInsert {
public:
    // `head` is the statement up to VALUES, e.g. "INSERT INTO t (a, b)"; `columns` the
    // number of values of a row.
    BatchInsert(db::Connection& conn, QString head, int columns);
    ~BatchInsert();
    // Adds one row (exactly `columns` values); throws db::DbError when a statement fails.
    void add(const QStringList& values);
    // Writes the rows not yet written; throws db::DbError.
    void finish();

private:
    QString sql(qsizetype rows) const;

    db::Connection& conn_;
    QString head_;
    int columns_;
    int rowsPerStatement_;
    QStringList pending_;
    std::unique_ptr<db::TextStatement> full_;
};

}  // namespace att::terminaltool
