/*
 * Keeps eighteen built-in English texts keyed by number, plus the texts of one loaded language.
 * useLanguage copies from a language table only the numbers the English table has, so a language
 * file cannot add new numbers. operator() looks each number up in the language texts first and
 * falls back to the English text for that number alone.
 */
#include "updater/UpdaterTexts.h"

namespace att::updater {

namespace {
const QMap<int, QString>& englishTable()
{
    static const QMap<int, QString> t{
        {901, "Status"},
        {902, "Warning!!"},
        {951, "Error"},
        {952, "Update Incomplete"},
        {953, "Connection Fail!!"},
        {954, "Upload Fail"},
        {955, "Tavrel Update"},
        {151, "Access Denied! because it 's not QIV Tavrel database or file version mismatch"},
        {152, "Database server is Read-only.Please share database to write-access"},
        {153, "-  Network connection fail!! or Database server is opened without full control shared"},
        {154, "Employee Image path not found!! Would you like to continue?"},
        {155, "Please uncheck read-only  images folder and sub on your computer"},
        {156, "Tavrel has been last update"},
        {157, "Update successful"},
        {158, "Update Successful!!"},
        {159, "-  Database server doesn ' t specific target or ODBC connection error, please check database config"},
        {160, "Please check your ploblem below :"},
        {109, "Click on a directory as Employee images storage"},
    };
    return t;
}
}  // namespace

const QList<int>& UpdaterTexts::numbers()
{
    static const QList<int> n = englishTable().keys();
    return n;
}

QString UpdaterTexts::english(int number)
{
    // A number outside the table gives an empty QString, QMap::value's default.
    return englishTable().value(number);
}

void UpdaterTexts::useLanguage(const QMap<int, QString>& table)
{
    // Clearing first means a second call keeps nothing from the language loaded earlier.
    language_.clear();
    // Entries under other numbers in the given table are ignored.
    for (int n : numbers())
        if (table.contains(n))
            language_.insert(n, table.value(n));
}

QString UpdaterTexts::operator()(int number) const
{
    const auto it = language_.constFind(number);
    return it != language_.cend() ? *it : english(number);
}

}  // namespace att::updater
