/*
 * Helpers shared by the run stores: the column list and value order of a day-record insert, a
 * placeholder list to go with it, and the one query that picks a selection's employees. The values
 * that appendDayRecordValues adds must stay in the same order as dayRecordColumns.
 */
#include "engine/RunStore.h"

#include <QSet>

namespace att::engine {

const QString& dayRecordColumns()
{
    static const QString columns = QStringLiteral(
        "wID, HumanID, wDateType, wDate, wDateStatus, wWorkStatus, "
        "wRecordIN1, wRecordOUT1, wRecordIN2, wRecordOUT2, wRecordIN3, wRecordOUT3, "
        "wRecordIN4, wRecordOUT4, wRecordIN5, wRecordOUT5, wRecordIN6, wRecordOUT6, "
        "wTotalTime, wOTstate, wTotalOT, comLeave_Lose, wProcessed");
    return columns;
}

void appendDayRecordValues(QVariantList& values, const DayRecord& r)
{
    // Empty texts are bound as "" (a null QString would store NULL).
    auto text = [](const QString& s) { return QVariant(s.isNull() ? QStringLiteral("") : s); };
    // The values are wID bound as 1, five texts, the twelve times of r.times, two empty texts,
    // wTotalOT, an empty text and wProcessed: 1+5+12+2+2+1 = 23. A new column needs its value
    // added at the same place.
    values << 1 << text(r.humanId) << text(r.dayName) << text(r.dayKey) << text(r.dayStatus)
           << text(r.workStatus);
    for (const QString& t : r.times)
        values << text(t);
    values << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));  // wTotalTime, wOTstate
    values << text(r.totalOT) << QVariant(QStringLiteral(""));              // wTotalOT, comLeave_Lose
    values << text(r.processed);
}

QString placeholders(int n)
{
    QString s;
    // Each mark after the first takes three characters (", ?"), so n*3 is enough room. An n of
    // zero or less gives an empty text.
    s.reserve(n * 3);
    for (int i = 0; i < n; ++i)
        s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

std::vector<EmployeeRow> selectEmployees(db::Connection& conn, const Selection& selection, qint64* statements)
{
    // The fourth column is the text the selection's items name; a server's table may take
    // other texts for them ("sales" for "Sales", "a1" for "A1"), whose employees were not
    // chosen: only the rows whose text is an item as stored are taken.
    static const QString columns =
        QStringLiteral("SELECT e.HumanID, e.PosID, CASE WHEN e.PosID IS NULL THEN 1 ELSE 0 END, %2 FROM Employee e ");
    // key fills %2 in columns, the text that each row is checked against. Only Departments and
    // Positions use a column other than HumanID.
    QString key = QStringLiteral("e.HumanID");
    QString sql;
    QVariantList params;
    // Null items are bound as "" so that they compare with an empty stored text rather than with
    // NULL.
    for (const QString& item : selection.items)
        params << QVariant(item.isNull() ? QStringLiteral("") : item);
    switch (selection.kind) {
    case Selection::Kind::All:
        sql = columns + QStringLiteral("ORDER BY e.HumanID ASC");
        break;
    case Selection::Kind::Departments:
        key = QStringLiteral("p.DepartmentName");
        sql = columns + QStringLiteral("INNER JOIN nPosition p ON e.PosID = p.PosID "
                                       "WHERE p.DepartmentName IN (%1) ORDER BY e.HumanID ASC");
        break;
    case Selection::Kind::Positions:
        key = QStringLiteral("e.PosID");
        sql = columns + QStringLiteral("WHERE e.PosID IN (%1) ORDER BY e.HumanID ASC");
        break;
    case Selection::Kind::Employees:
        sql = columns + QStringLiteral("WHERE e.HumanID IN (%1) ORDER BY e.HumanID ASC");
        break;
    case Selection::Kind::None:
        return {};
    }
    QSet<QString> chosen;
    if (selection.kind != Selection::Kind::All) {
        // A selection with no items returns no employees without sending a query, and the
        // statement count stays as it was.
        if (params.isEmpty())
            return {};
        // arg(a, b) fills %1 with the placeholders and %2 with the key column. For All the text
        // holds only %2, which arg fills because it is the lowest marker present.
        sql = sql.arg(placeholders(int(params.size())), key);
        for (const QVariant& p : std::as_const(params))
            chosen.insert(p.toString());
    } else {
        sql = sql.arg(key);
    }
    std::vector<EmployeeRow> out;
    // The statement is counted before the query is sent, so a query that fails still counts.
    if (statements)
        ++*statements;
    for (const db::Row& r : conn.rows(sql, params))
        if (selection.kind == Selection::Kind::All || chosen.contains(r.value(3).toString()))
            out.push_back({r.value(0).toString(), r.value(1).toString(), r.value(2).toInt() != 0});
    return out;
}

}  // namespace att::engine
