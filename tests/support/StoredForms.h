#pragma once
// Values stored in forms the windows do not write themselves, for tests that check such a
// value is kept: put in with SQL literals (a blob, NULL, a word in a number column), and
// read back as their storage type (on an SQLite file) and their bytes.

#include "shared/db/Database.h"

#include <QString>
#include <QVariantList>

#include <string>
#include <vector>

namespace att::test {

struct StoredValue {
    const char* table;
    const char* column;
    const char* stored;  // an SQL literal
    bool fileOnly;       // a server keeps no such value in the column
};

// "type HEX" of `column` of the one row of `table` that `where` finds (its type only on an
// SQLite file, "NULL" for NULL); "N rows" when it finds another number of rows.
inline std::string storedForm(db::Connection& conn, const QString& table, const QString& column, const QString& where,
                              const QVariantList& params = {})
{
    const bool file = conn.dialect() == db::Dialect::SQLite;
    const auto r = conn.rows(QString("SELECT %1, CASE WHEN %2 IS NULL THEN 'NULL' ELSE HEX(%2) END FROM %3 WHERE %4")
                                 .arg(file ? QString("typeof(%1)").arg(column) : QString("''"), column, table, where),
                             params);
    if (r.size() != 1)
        return std::to_string(r.size()) + " rows";
    return (r[0][0].toString() + " " + r[0][1].toString()).toStdString();
}

// The forms of `values` in the rows `where` finds.
inline std::vector<std::string> storedForms(db::Connection& conn, const std::vector<StoredValue>& values,
                                            const QString& where)
{
    std::vector<std::string> out;
    for (const StoredValue& v : values)
        out.push_back(storedForm(conn, v.table, v.column, where));
    return out;
}

// Stores `values` in the rows `where` finds (one a server cannot keep is left out there)
// and returns their forms.
inline std::vector<std::string> storeForms(db::Connection& conn, const std::vector<StoredValue>& values,
                                           const QString& where)
{
    for (const StoredValue& v : values)
        if (!v.fileOnly || conn.dialect() == db::Dialect::SQLite)
            conn.exec(QString("UPDATE %1 SET %2 = %3 WHERE %4").arg(v.table, v.column, v.stored, where));
    return storedForms(conn, values, where);
}

}  // namespace att::test
