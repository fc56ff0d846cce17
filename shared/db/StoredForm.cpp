/*
 * Turns what the SQLite driver reads of a value into the text a window shows: a query selects the
 * typeof() of each column as one comma-joined string, storageTypes splits it back into a list, and
 * shownText shows a blob read as X'..' as its UTF-8 text when the bytes decode without error.
 */
#include "shared/db/StoredForm.h"

#include <QByteArray>
#include <QStringDecoder>

namespace att::db {

QString storageTypesSql(Dialect dialect, const QStringList& columns)
{
    // With no typeof() to ask, the select list still gets an expression, a NULL, which
    // storageTypes reads as an empty list.
    if (dialect != Dialect::SQLite || columns.isEmpty())
        return QStringLiteral("NULL");
    QStringList types;
    for (const QString& c : columns)
        types << QStringLiteral("typeof(%1)").arg(c);
    return types.join(QStringLiteral(" || ',' || "));
}

QStringList storageTypes(const QVariant& read)
{
    if (read.isNull())
        return {};
    return read.toString().split(QLatin1Char(','));
}

QString shownText(const QVariant& value, const QString& storageType)
{
    if (value.isNull())
        return QStringLiteral("");
    const QString read = value.toString();
    if (storageType != QLatin1String("blob"))
        return read;
    // X'..': the bytes in hexadecimal.
    if (read.size() < 3 || !read.startsWith(QLatin1String("X'"), Qt::CaseInsensitive) || !read.endsWith(QLatin1Char('\'')) ||
        read.size() % 2 != 1)
        return read;
    // The odd length checked above leaves an even count of digits between X' and the closing
    // quote: X'4142' has seven characters and gives the digits 4142, two bytes.
    const QStringView hex = QStringView(read).mid(2, read.size() - 3);
    for (QChar c : hex)
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return read;
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError() || text.contains(QChar(0)))
        return read;
    return text;
}

}  // namespace att::db
