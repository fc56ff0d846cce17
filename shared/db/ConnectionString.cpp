#include "shared/db/Database.h"
#include "shared/db/ConnectionString.h"

#include <QFileInfo>
#include <QUrl>

namespace att::db {

QString quoteOdbcValue(const QString& value)
{
    // A value needs braces when it could end or start an attribute, or starts with a
    // brace itself; a closing brace inside braces is doubled.
    static const QString special = QStringLiteral(";{}=[]()?*!@,");
    bool needs = value.startsWith(QLatin1Char(' ')) || value.endsWith(QLatin1Char(' '));
    for (QChar c : value)
        if (special.contains(c)) {
            needs = true;
            break;
        }
    if (!needs)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

QString buildConnectionString(const std::vector<std::pair<QString, QString>>& pairs)
{
    QStringList parts;
    for (const auto& [key, value] : pairs)
        if (!value.isEmpty())
            parts << key + QLatin1Char('=') + quoteOdbcValue(value);
    return parts.join(QLatin1Char(';'));
}

namespace {

// Splits a connection string into key/value pairs by the ODBC rules (values may be
// enclosed in braces, with "}}" standing for one closing brace).
std::vector<std::pair<QString, QString>> parse(const QString& cs)
{
    std::vector<std::pair<QString, QString>> out;
    int i = 0;
    const int n = cs.size();
    while (i < n) {
        while (i < n && (cs[i] == QLatin1Char(';') || cs[i].isSpace()))
            ++i;
        const int eq = cs.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        QString key = cs.mid(i, eq - i).trimmed();
        i = eq + 1;
        QString value;
        if (i < n && cs[i] == QLatin1Char('{')) {
            ++i;
            while (i < n) {
                if (cs[i] == QLatin1Char('}')) {
                    if (i + 1 < n && cs[i + 1] == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += cs[i++];
            }
            while (i < n && cs[i] != QLatin1Char(';'))
                ++i;
        } else {
            const int semi = cs.indexOf(QLatin1Char(';'), i);
            const int end = semi < 0 ? n : semi;
            value = cs.mid(i, end - i);
            i = end;
        }
        out.emplace_back(key, value);
    }
    return out;
}

}  // namespace

std::vector<std::pair<QString, QString>> connectionAttributes(const QString& connectionString)
{
    return parse(connectionString);
}

QString connectionAttribute(const QString& connectionString, const QString& key)
{
    for (const auto& [k, v] : parse(connectionString))
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

QString sqliteDriverDatabase(const QString& path)
{
    // The driver copies the value into a buffer of 512 bytes, its NUL included.
    constexpr qsizetype kLongestValue = 511;
    // Everything but letters, digits, "-._~" and "/" is percent-encoded from UTF-8, so a
    // "?" or "#" of the path is never read as the URI's query or fragment. "file://"
    // with an empty authority keeps a path that starts with "//" a path.
    const QByteArray encoded = QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/");
    const QString uri = QStringLiteral("file://") + QString::fromLatin1(encoded) + QStringLiteral("?mode=rw");
    if (uri.size() > kLongestValue)
        throw DbError(QStringLiteral("The path of the database file \"%1\" is too long for the SQLite driver "
                                     "(%2 bytes as the driver is handed it, at most %3).")
                          .arg(path)
                          .arg(uri.size())
                          .arg(kLongestValue));
    return uri;
}

}  // namespace att::db
