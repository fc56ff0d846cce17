/*
 * Checks command-line lists against the database in batched queries and reports every item that no
 * row matched, in the order given.
 */
#include "tools/common/ToolSelection.h"

#include <QSet>

namespace att::tools {

QStringList unknownItems(db::Connection& conn, const QString& table, const QString& column,
                         const QStringList& items)
{
    // This caps the placeholders per statement: 1200 items run three statements of 500, 500 and
    // 200.
    constexpr qsizetype kPerStatement = 500;
    QSet<QString> known;
    for (qsizetype from = 0; from < items.size(); from += kPerStatement) {
        const QStringList part = items.mid(from, kPerStatement);
        QStringList marks;
        QVariantList params;
        for (const QString& item : part) {
            marks << QStringLiteral("?");
            // A null string is bound as an empty one.
            params << QVariant(item.isNull() ? QStringLiteral("") : item);
        }
        const QString sql = QStringLiteral("SELECT DISTINCT %2 FROM %1 WHERE %2 IN (%3)")
                                .arg(table, column, marks.join(QStringLiteral(", ")));
        for (const db::Row& r : conn.rows(sql, params))
            known.insert(r.value(0).toString());
    }
    QStringList unknown;
    // Values are compared exactly as the database returned them, so when a row matches under a
    // case-insensitive collation, a differently cased item still counts as unknown.
    for (const QString& item : items)
        if (!known.contains(item) && !unknown.contains(item))
            unknown << item;
    return unknown;
}

QString unknownItemsText(const QString& option, const QString& what, const QStringList& unknown)
{
    return QStringLiteral("%1 names no known %2: %3").arg(option, what, unknown.join(QStringLiteral(", ")));
}

}  // namespace att::tools
