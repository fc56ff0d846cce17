#include "shared/db/UnkeyedRows.h"

#include "shared/db/LockedSave.h"

namespace att::db {

UnkeyedTable::UnkeyedTable(QString table, QStringList columns) : table_(std::move(table)), columns_(std::move(columns)) {}

std::vector<UnkeyedRow> UnkeyedTable::lockedRows(LockedSave& save, const QString& tail, const QVariantList& params) const
{
    const bool sqlite = save.conn().dialect() == Dialect::SQLite;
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
    if (conn.dialect() == Dialect::SQLite)
        return conn.exec(head + QStringLiteral(" WHERE rowid = ?"), params << row.rowId);
    QStringList where;
    for (const QString& c : columns_)
        where << QStringLiteral("%1 %2 ?").arg(c, conn.nullSafeEquals());
    params += row.values;
    switch (conn.dialect()) {
    case Dialect::MariaDB:
        return conn.exec(head + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")) +
                             QStringLiteral(" LIMIT 1"),
                         params);
    case Dialect::SqlServer: {
        QString top = head;
        top.replace(QStringLiteral("UPDATE "), QStringLiteral("UPDATE TOP (1) "));
        top.replace(QStringLiteral("DELETE FROM "), QStringLiteral("DELETE TOP (1) FROM "));
        return conn.exec(top + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")), params);
    }
    default:
        return conn.exec(head + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")), params);
    }
}

int claimStoredRow(const std::vector<UnkeyedRow>& stored, const Row& shown, std::vector<bool>& claimed)
{
    claimed.resize(stored.size(), false);
    for (size_t i = 0; i < stored.size(); ++i)
        if (!claimed[i] && sameStoredRow(stored[i].values, shown)) {
            claimed[i] = true;
            return int(i);
        }
    return -1;
}

}  // namespace att::db
