/*
 * Builds, once, a map from lower-case "table.column" to a character limit by parsing the CREATE
 * TABLE lines of the built-in schema script. The checks then compare texts against that map.
 * characterCount counts each surrogate pair as one character, and hasHalfCharacter finds
 * surrogates that have no partner. tooLongFor combines the length check and the half-character
 * check into the Thai message a save shows.
 */
#include "shared/db/ColumnWidths.h"

#include "shared/db/Database.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace att::db {

namespace detail {
// The text of a script built into the program (shared/db/Provision.cpp).
QString deliveredScript(const QString& path);
}  // namespace detail

namespace {

// TEXT holds 65,535 bytes; a character takes at most four.
constexpr int kTextCharacters = 65535 / 4;

QString keyOf(const QString& table, const QString& column)
{
    // Both parts are lowered, so lookups ignore letter case.
    return table.toLower() + QLatin1Char('.') + column.toLower();
}

// "table.column" (lower case) -> characters, read once from the server's schema.
const QHash<QString, int>& widths()
{
    // The static is filled on the first call and then reused for the rest of the run.
    static const QHash<QString, int> map = [] {
        QHash<QString, int> out;
        QString script;
        try {
            script = detail::deliveredScript(QStringLiteral(":/db/mariadb/schema.sql"));
        } catch (const DbError&) {
            // With an empty map, textWidth returns nullopt for every column, so every text fits.
            return out;  // a program built without its scripts knows no limits
        }
        static const QRegularExpression tableLine(QStringLiteral(R"(^\s*CREATE TABLE IF NOT EXISTS (\w+)\s*\()"),
                                                  QRegularExpression::CaseInsensitiveOption);
        // Group 1 is the column name and group 3 the digits of VARCHAR(n); for TEXT, group 3 is
        // empty.
        static const QRegularExpression columnLine(QStringLiteral(R"(^\s*(\w+)\s+(VARCHAR\s*\((\d+)\)|TEXT\b))"),
                                                   QRegularExpression::CaseInsensitiveOption);
        QString table;
        for (const QString& line : script.split(QLatin1Char('\n'))) {
            if (const auto m = tableLine.match(line); m.hasMatch()) {
                table = m.captured(1);
                continue;
            }
            // A line starting with ')' closes the table, so later lines that look like columns are
            // not given to it.
            if (line.trimmed().startsWith(QLatin1Char(')'))) {
                table.clear();
                continue;
            }
            if (table.isEmpty())
                continue;
            // "  Name VARCHAR(50)," inside table Person gives "person.name" with 50; "Note TEXT"
            // gives 16383.
            if (const auto m = columnLine.match(line); m.hasMatch())
                out.insert(keyOf(table, m.captured(1)),
                           m.captured(3).isEmpty() ? kTextCharacters : m.captured(3).toInt());
        }
        return out;
    }();
    return map;
}

}  // namespace

std::optional<int> textWidth(const QString& table, const QString& column)
{
    const auto it = widths().constFind(keyOf(table, column));
    if (it == widths().cend())
        return std::nullopt;
    return *it;
}

int characterCount(const QString& text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate followed by a low one counts once: "a😀" has size 3 but gives 2.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

bool hasHalfCharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return true;
    }
    return false;
}

bool fitsColumn(const QString& table, const QString& column, const QString& text)
{
    const std::optional<int> width = textWidth(table, column);
    // A column with no known limit accepts any text.
    return !width || characterCount(text) <= *width;
}

QString tooLongText(const QString& field, int width)
{
    return QStringLiteral("ข้อมูล \"%1\" ยาวเกินกว่าที่ฐานข้อมูลเก็บได้ (ไม่เกิน %2 ตัวอักษร) "
                          "จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาแก้ไขให้สั้นลงแล้วบันทึกอีกครั้ง")
        .arg(field, QLocale(QLocale::English).toString(width));
}

QString halfCharacterText(const QString& field)
{
    const QString what = field.isEmpty() ? QStringLiteral("ข้อความที่จะบันทึก")
                                         : QStringLiteral("ข้อมูล \"%1\"").arg(field);
    return what + QStringLiteral(" มีตัวอักษรที่ไม่ครบตัว (ครึ่งตัวอักษร) ซึ่งฐานข้อมูลเก็บไม่ได้ "
                                 "จึงยังไม่ได้บันทึกข้อมูลใด ๆ กรุณาลบตัวอักษรนั้นแล้วบันทึกอีกครั้ง");
}

std::optional<QString> tooLongFor(const QString& field, const QString& table, const QString& column,
                                  const QString& text)
{
    // The length is checked before half characters. Dereferencing is valid because fitsColumn is
    // false only when a width exists.
    if (!fitsColumn(table, column, text))
        return tooLongText(field, *textWidth(table, column));
    if (hasHalfCharacter(text))
        return halfCharacterText(field);
    return std::nullopt;
}

}  // namespace att::db
