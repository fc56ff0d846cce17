/*
 * Holds the configuration program's captions by number, with built-in English as the fallback for
 * every number and a language table that may override some of them. loadLanguage reads a language
 * file through the shared language folder and keeps only the numbers the English table knows, and
 * useLanguage filters that result again into a ConfigTexts.
 */
#include "dbconfig/ConfigTexts.h"

#include "shared/lang/LangFile.h"
#include "shared/lang/LanguageFolder.h"

#include <QDir>
#include <QFileInfo>

namespace att::dbconfig {

namespace {

const QString kSubfolder = QStringLiteral("Config");

// Built once on first use; its keys define the valid caption numbers for numbers(), useLanguage
// and loadLanguage.
const QMap<int, QString>& englishTexts()
{
    static const QMap<int, QString> texts{
        // Config window
        {201, QStringLiteral("Language")},
        {202, QStringLiteral("English")},
        {203, QStringLiteral("Thai")},
        {204, QStringLiteral("Config")},
        {301, QStringLiteral("Database Server")},
        {302, QStringLiteral("Data Link")},
        {303, QStringLiteral("Employee image source path(For update)")},
        {304, QStringLiteral("OK")},
        {305, QStringLiteral("Close")},
        {306, QStringLiteral("Build")},
        // Data Link window
        {205, QStringLiteral("Data Link")},
        {307, QStringLiteral("OLEDB Provider")},
        {308, QStringLiteral("Connection")},
        {309, QStringLiteral("Create DSN")},
        {310, QStringLiteral("Next")},
        {311, QStringLiteral("Test Connection")},
        {312, QStringLiteral("OK")},
        {313, QStringLiteral("Cancel")},
        {316, QStringLiteral("2. Select Information to Log on Server")},
        {317, QStringLiteral("User name")},
        {318, QStringLiteral("Password")},
        {319, QStringLiteral("Use Window NT Intergrate Security")},
        {320, QStringLiteral("Use Specified Username and Password")},
        // ODBC window
        {206, QStringLiteral("ODBC")},
        {321, QStringLiteral("Create DSN")},
        {322, QStringLiteral("Delete DSN")},
        {323, QStringLiteral("Driver")},
        {324, QStringLiteral("DSN Name")},
        {325, QStringLiteral("Database")},
    };
    return texts;
}

shared::LanguageFolder languageFolder(const QString& clockFolder)
{
    return shared::LanguageFolder(QDir(clockFolder).filePath(shared::kLanguageFolderName), kSubfolder);
}

}  // namespace

// QMap keys come out in ascending order.
QList<int> ConfigTexts::numbers() { return englishTexts().keys(); }

QString ConfigTexts::english(int number) { return englishTexts().value(number); }

void ConfigTexts::useLanguage(const QMap<int, QString>& table)
{
    // Clearing first makes each call replace the previous language; numbers unknown to English and
    // empty texts are dropped, so those captions stay English.
    language_.clear();
    for (auto it = table.begin(); it != table.end(); ++it)
        if (englishTexts().contains(it.key()) && !it.value().isEmpty())
            language_.insert(it.key(), it.value());
}

// A number missing from both tables gives an empty string.
QString ConfigTexts::operator()(int number) const { return language_.value(number, english(number)); }

QString clockFolderOf(const QString& programFolder)
{
    // Example: "/opt/clock/Database Config/" cleans to "/opt/clock/Database Config" and gives
    // "/opt/clock"; "/opt/clock" is returned as it is.
    const QString folder = QDir::cleanPath(programFolder);
    if (QFileInfo(folder).fileName().compare(QLatin1String("Database Config"), Qt::CaseInsensitive) == 0)
        return QFileInfo(folder).path();
    return folder;
}

std::optional<QMap<int, QString>> loadLanguage(const QString& clockFolder, const QString& language)
{
    // English gives an empty table rather than nullopt, so useLanguage falls back to English
    // everywhere.
    if (language == kEnglish)
        return QMap<int, QString>();
    shared::LanguageTexts table;
    // Any result of prepare other than kRead counts as no file.
    if (languageFolder(clockFolder).prepare(language, table) != shared::kRead)
        return std::nullopt;
    QMap<int, QString> texts;
    for (int n : ConfigTexts::numbers())
        if (!table.text(n).isEmpty())
            texts.insert(n, table.text(n));
    return texts;
}

QString languageMasterFolder(const QString& clockFolder)
{
    return QFileInfo(languageFolder(clockFolder).masterPath(kThai)).path();
}

}  // namespace att::dbconfig
