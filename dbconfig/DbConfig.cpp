/*
 * Carries the logic behind the configuration program's windows, working between the connection
 * tool's helpers, the registry-backed settings and the updater's rules. linkFormFrom and
 * linkConnectionString convert between a stored connection string and the Data Link form, and
 * testConnection opens it. clockFileProblem and checkImageFolder vet the user's choices before
 * storeConfig writes ServerDB, ServerImage and DBConfig together. The data-source helpers refuse
 * the clock's own data source by name.
 */
#include "dbconfig/DbConfig.h"

#include "dbconfig/ConfigTexts.h"
#include "shared/app/modRegistry.h"
#include "shared/db/Database.h"
#include "shared/lang/LanguageFolder.h"
#include "updater/ImageFolder.h"
#include "updater/ServerSettings.h"
#include "updater/UpdateErrors.h"

#include <QFileInfo>

namespace att::dbconfig {

using settings::DriverKind;

namespace {

// Case-insensitive comparison against an ASCII key.
bool sameKey(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// A string value as stored; empty when there is none. Unlike GetSettingString it writes
// nothing for a missing value.
QString storedString(const QString& name)
{
    platform::RegValue stored;
    // Only a value of string type counts; a missing value, a read failure or another type gives an
    // empty string.
    if (platform::Registry().readValue(updater::kUpdaterKey, name, &stored) == platform::RegResult::Ok
        && stored.type == platform::RegType::String)
        return stored.text;
    return {};
}

}  // namespace

LinkForm linkFormFrom(const QString& connectionString)
{
    LinkForm form;
    // Keys match without case, and unknown keys are ignored; if a key appears twice, the later
    // value wins.
    for (const auto& [key, value] : db::connectionAttributes(connectionString)) {
        if (sameKey(key, "DSN"))
            form.dsn = value;
        else if (sameKey(key, "Driver"))
            form.driver = value;
        else if (sameKey(key, "Server"))
            form.server = value;
        else if (sameKey(key, "Port"))
            form.port = value;
        else if (sameKey(key, "Database"))
            form.database = value;
        else if (sameKey(key, "UID") || sameKey(key, "User"))
            form.uid = value;
        else if (sameKey(key, "PWD") || sameKey(key, "Password"))
            form.pwd = value;
    }
    // A string without a data source maps to the connection tool's kNoDataSource entry; otherwise
    // the data source's Driver value is looked up for dsnDriver, as the combo's item data would
    // supply it.
    if (form.dsn.isEmpty())
        form.dsn = connconfig::kNoDataSource;
    else
        form.dsnDriver = platform::dataSourceValue(form.dsn, QStringLiteral("Driver"));
    return form;
}

QString linkConnectionString(const LinkForm& form) { return connconfig::GetConnString(form); }

TestResult testConnection(const QString& connectionString)
{
    // An empty string fails before any driver is called.
    if (connectionString.isEmpty())
        return {false, QStringLiteral("Choose a driver or a data source first.")};
    try {
        // The connection is a local that goes out of scope at return; only db::DbError becomes a
        // failed result, and any other exception passes to the caller.
        auto conn = db::Connection::open(connectionString);
        return {true, {}};
    } catch (const db::DbError& e) {
        return {false, e.text()};
    }
}

QString clockFileProblem(const QString& connectionString, const QString& clockFolder)
{
    const QString localDb = storedString(QStringLiteral("LocalDB"));
    // LocalDB is read without writing a default, and value_or turns "no problem" into an empty
    // text.
    return updater::clockFileAsServer(connectionString, updater::clockFilesOf(localDb, clockFolder))
        .value_or(QString());
}

ImageFolderCheck checkImageFolder(const QString& path)
{
    // The checks run in this order, so a whitespace-only path is Empty, and a path that
    // isUsableImageSource rejects is NotImages whether it exists or not; only a path that passes
    // is tested for being a directory.
    if (path.trimmed().isEmpty())
        return ImageFolderCheck::Empty;
    if (!updater::isUsableImageSource(path))
        return ImageFolderCheck::NotImages;
    if (!QFileInfo(path).isDir())
        return ImageFolderCheck::Missing;
    return ImageFolderCheck::Usable;
}

QString imageFolderProblem(ImageFolderCheck check, const QString& path)
{
    switch (check) {
    // Usable breaks out to the empty result below.
    case ImageFolderCheck::Usable: break;
    case ImageFolderCheck::Empty: return QStringLiteral("Choose the folder of the employee pictures.");
    case ImageFolderCheck::NotImages:
        return QStringLiteral("The updater copies the employee pictures only from a folder whose name ends in "
                              "\"images\" (for example /srv/attendance/Images).\n\"%1\" is not such a folder.")
            .arg(path);
    case ImageFolderCheck::Missing: return QStringLiteral("The folder \"%1\" does not exist.").arg(path);
    }
    return {};
}

StoredConfig readConfig()
{
    const QString key = updater::kUpdaterKey;
    // Built in StoredConfig order: ServerDB through the updater's reader, which may yield nullopt,
    // then ServerImage and DBConfig.
    return {updater::readServerDB(), shared::GetSettingString(key, QStringLiteral("ServerImage")),
            shared::GetSettingString(key, QStringLiteral("DBConfig"))};
}

bool storeConfig(const QString& serverDb, const QString& serverImage, const QString& ownProgram, QString* failure)
{
    const QString key = updater::kUpdaterKey;
    // Read without storing a default: nothing is written before the one write below.
    QString dbConfig = storedString(QStringLiteral("DBConfig"));
    // The stored DBConfig is kept only when it splits into a command line whose program is
    // executable; otherwise this program's own command line replaces it.
    const auto named = updater::splitCommandLine(dbConfig);
    if (!named || !QFileInfo(named->program).isExecutable())
        dbConfig = updater::commandLineFor(ownProgram);

    // Sealing comes before any write, so a sealing failure leaves all three values untouched;
    // sealedServerDB is given `failure` to fill.
    const auto sealed = updater::sealedServerDB(serverDb, failure);
    if (!sealed)
        return false;
    // One SaveSettings call carries all three values; on failure the registry's last failure text
    // goes to `failure`.
    if (shared::SaveSettings(key, {*sealed,
                                   {QStringLiteral("ServerImage"), platform::RegValue::string(serverImage)},
                                   {QStringLiteral("DBConfig"), platform::RegValue::string(dbConfig)}}))
        return true;
    if (failure)
        *failure = platform::Registry::lastFailure();
    return false;
}

QString clockLanguage()
{
    shared::LanguageChoice choice;
    choice.language = shared::GetSettingString(updater::kUpdaterKey, QStringLiteral("optLanguage"));
    choice.winsLang = shared::GetSettingLong(updater::kUpdaterKey, QStringLiteral("optWinsLang"));
    // The desktop language is fetched only when optWinsLang is positive; any result other than
    // Thai after trimming gives English.
    if (choice.winsLang > 0)
        choice.desktopLanguage = shared::desktopLanguageName();
    return choice.used().trimmed() == kThai ? kThai : kEnglish;
}

bool isDatabaseFileDriver(const QString& driver) { return settings::driverKind(driver) == DriverKind::Access; }

connconfig::Lists linkLists() { return connconfig::GetDSNsAndDrivers(); }

QStringList userDataSourceNames()
{
    QStringList names;
    for (const auto& ds : platform::listDataSources(platform::DsnScope::User))
        names << ds.name;
    return names;
}

bool isClockDataSource(const QString& name)
{
    return name.trimmed().compare(kClockDataSource, Qt::CaseInsensitive) == 0;
}

bool dataSourceExists(const QString& name)
{
    // Searches the data sources listDataSources returns with its default scope, comparing names
    // without case.
    for (const auto& ds : platform::listDataSources())
        if (ds.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool createUserDataSource(const QString& driver, const QString& name, const QString& database)
{
    using connconfig::DsnPlace;
    // The name is trimmed before every check and before the create, so a name padded with spaces
    // is treated as its trimmed form, in the clock check as well.
    const QString n = name.trimmed();
    if (n.isEmpty() || isClockDataSource(n) || !connconfig::isSupportedDriver(driver))
        return false;
    // Each driver kind has its own creator; the database is trimmed, the empty braces pass empty
    // values, and DriverKind::Other yields false.
    switch (settings::driverKind(driver)) {
    case DriverKind::Access: return connconfig::CreateAccessDSN(n, database.trimmed(), DsnPlace::User);
    case DriverKind::MySql:
        return connconfig::CreateMySqlDSN(n, {}, connconfig::kDsnDescription, database.trimmed(), {}, {},
                                          DsnPlace::User);
    case DriverKind::SqlServer:
        return connconfig::CreateSqlServerDSN(n, {}, connconfig::kDsnDescription, database.trimmed(), {},
                                              DsnPlace::User);
    case DriverKind::Other: break;
    }
    return false;
}

bool deleteUserDataSource(const QString& name)
{
    // isClockDataSource trims on its own, so the check and the removal agree on the name.
    if (isClockDataSource(name))
        return false;
    return platform::removeDataSource(platform::DsnScope::User, name.trimmed());
}

}  // namespace att::dbconfig
