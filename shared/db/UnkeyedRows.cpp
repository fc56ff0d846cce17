/*
 * Reads and writes single rows of a table that has no usable key. lockedRows reads the listed
 * columns through a LockedSave and, on SQLite, puts the rowid in front. update and remove build a
 * statement head and pass it to onOneRow. On SQLite, onOneRow narrows the statement by rowid. On a
 * server, it compares every column read and adds a one-row limit from onOneRowWhere. nextNumber
 * and claimStoredRow serve saves that add rows or pair window rows with stored ones.
 */
#include "shared/db/UnkeyedRows.h"

#include "shared/db/LockedSave.h"

#include <cmath>
#include <limits>

namespace att::db {

UnkeyedTable::UnkeyedTable(QString table, QStringList columns) : table_(std::move(table)), columns_(std::move(columns)) {}

std::vector<UnkeyedRow> UnkeyedTable::lockedRows(LockedSave& save, const QString& tail, const QVariantList& params) const
{
    const bool sqlite = save.conn().dialect() == Dialect::SQLite;
    // The rowid goes first so it can be taken off the front of each row, which leaves the values
    // in the order of columns_.
    QString sql = QStringLiteral("SELECT %1%2 FROM %3")
                      .arg(sqlite ? QStringLiteral("rowid, ") : QString(), columns_.join(QStringLiteral(", ")), table_);
    if (!tail.isEmpty())
        sql += QLatin1Char(' ') + tail;
    std::vector<UnkeyedRow> out;
    for (Row& r : save.lockedRows(sql, params)) {
        UnkeyedRow row;
        if (sqlite)
            row.rowId = r.takeFirst();
        row.values = std::move(r);
        out.push_back(std::move(row));
    }
    return out;
}

int UnkeyedTable::update(Connection& conn, const UnkeyedRow& row, const QStringList& setColumns,
                         const QVariantList& values) const
{
    bool holdsThem = true;
    QStringList set;
    for (qsizetype i = 0; i < setColumns.size(); ++i) {
        set << setColumns[i] + QStringLiteral(" = ?");
        const qsizetype at = columns_.indexOf(setColumns[i]);
        // A column not among columns_ cannot be checked against what was read, so the row is
        // written.
        if (at < 0 || !sameStoredValue(row.values.value(at), values.value(i)))
            holdsThem = false;
    }
    // On a server an UPDATE counts only the rows whose values it changed.
    if (holdsThem)
        return 1;
    return onOneRow(conn, QStringLiteral("UPDATE %1 SET %2").arg(table_, set.join(QStringLiteral(", "))), values, row);
}

int UnkeyedTable::remove(Connection& conn, const UnkeyedRow& row) const
{
    return onOneRow(conn, QStringLiteral("DELETE FROM %1").arg(table_), {}, row);
}

int UnkeyedTable::onOneRow(Connection& conn, const QString& head, QVariantList params, const UnkeyedRow& row) const
{
    // The rowid placeholder comes last, after any SET values already in `params`.
    if (conn.dialect() == Dialect::SQLite)
        return conn.exec(head + QStringLiteral(" WHERE rowid = ?"), params << row.rowId);
    QStringList where;
    // Every read column is compared, NULL included, so only rows stored exactly as read match;
    // onOneRowWhere then cuts any identical rows down to one.
    for (qsizetype i = 0; i < columns_.size(); ++i)
        where << conn.sameAsStored(columns_[i], row.values.value(i), params);
    return conn.exec(onOneRowWhere(conn.dialect(), table_, head, where.join(QStringLiteral(" AND "))), params);
}

QString onOneRowWhere(Dialect dialect, const QString& table, const QString& head, const QString& where)
{
    switch (dialect) {
    case Dialect::SQLite:
        // SQLite accepts LIMIT on UPDATE and DELETE only when built with a special option, so a
        // subquery picks one rowid instead.
        return head + QStringLiteral(" WHERE rowid = (SELECT rowid FROM %1 WHERE %2 LIMIT 1)").arg(table, where);
    case Dialect::MariaDB:
        return head + QStringLiteral(" WHERE ") + where + QStringLiteral(" LIMIT 1");
    case Dialect::SqlServer: {
        QString top = head;
        // SQL Server puts the row limit after the verb: "DELETE FROM t" becomes "DELETE TOP (1)
        // FROM t WHERE ...".
        top.replace(QStringLiteral("UPDATE "), QStringLiteral("UPDATE TOP (1) "));
        top.replace(QStringLiteral("DELETE FROM "), QStringLiteral("DELETE TOP (1) FROM "));
        return top + QStringLiteral(" WHERE ") + where;
    }
    default:
        // Other dialects get no row limit and may touch every matching row.
        return head + QStringLiteral(" WHERE ") + where;
    }
}

qint64 nextNumber(LockedSave& save, const QString& table, const QString& column, const QString& what, int count)
{
    const QString sql = save.conn().dialect() == Dialect::SQLite
                            ? QStringLiteral("SELECT CAST(MAX(%1) AS TEXT) FROM %2 WHERE typeof(%1) IN ('integer', 'real')")
                            : QStringLiteral("SELECT MAX(%1) FROM %2");
    const QVariant top = save.lockedScalar(sql.arg(column, table));
    // An empty table gives NULL, and so does an SQLite column with no numeric value; numbering
    // then starts at 1.
    if (!top.isValid() || top.isNull())
        return 1;
    bool number = false;
    const double greatest = top.toDouble(&number);
    constexpr double kLast = std::numeric_limits<int>::max();
    // The whole part plus `count` must fit an INT. With 2147483646 stored, count 1 gives
    // 2147483647 and count 2 throws. Text that is no number throws too, and a NaN fails the
    // comparison.
    if (!number || !(std::floor(greatest) + count <= kLast))
        throw DbError(QStringLiteral("ลำดับที่สูงสุดของ%1ที่บันทึกไว้คือ %2 ไม่มีลำดับที่ถัดไปให้ใช้ จึงไม่ได้บันทึก%1ใหม่")
                          .arg(what, top.toString()));
    // Above a stored number far below zero, the lowest number there is.
    return qint64(std::max(std::floor(greatest) + 1, double(std::numeric_limits<int>::min())));
}

int claimStoredRow(const std::vector<UnkeyedRow>& stored, const Row& shown, std::vector<bool>& claimed)
{
    // resize only grows the marks, so marks set by earlier calls for the same `stored` survive.
    claimed.resize(stored.size(), false);
    for (size_t i = 0; i < stored.size(); ++i)
        if (!claimed[i] && sameStoredRow(stored[i].values, shown)) {
            claimed[i] = true;
            return int(i);
        }
    return -1;
}

}  // namespace att::db
