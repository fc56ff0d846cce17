#include "connconfig/ConnConfig.h"

#include "platform/Prompt.h"
#include "shared/db/Database.h"
#include "shared/settings/PasswordCode.h"
#include "shared/settings/RegEdit.h"

#include <exception>
#include <utility>
#include <vector>

namespace att::connconfig {

using settings::DriverKind;

namespace {

using Values = std::vector<std::pair<QString, QString>>;

void showError(const QString& text)
{
    platform::message(QStringLiteral("Error...!!"), text, platform::Icon::Critical);
}

// Writes the values in order and reads each back; false when one did not stick.
bool writeSettings(const Values& values)
{
    for (const auto& [name, value] : values)
        settings::RegWritePath(settingPath(name), value);
    for (const auto& [name, value] : values)
        if (settings::RegReadPath(settingPath(name)) != value)
            return false;
    return true;
}

QString encodedPassword(const QString& password)
{
    quint8 key = 0;
    return settings::EncodePassword(password, key, true);
}

}  // namespace

QString settingPath(const QString& name) { return settings::kMesqinKey + QLatin1Char('\\') + name; }

Lists filterLists(const QList<DataSource>& dataSources, const QStringList& installedDrivers)
{
    Lists out;
    for (const DataSource& ds : dataSources)
        if (isSupportedDriver(ds.driver))
            out.dataSources.append(ds);
    out.drivers = supportedAmong(installedDrivers);
    return out;
}

Lists GetDSNsAndDrivers() { return filterLists(listDataSources(), listInstalledDrivers()); }

StoredSettings LoadConnectionSettings()
{
    auto read = [](const char* name) { return settings::RegReadPath(settingPath(QLatin1String(name))); };
    return {read("UID"), read("Database"), read("Server"), read("Port"), read("Driver")};
}

QString driverEntryFor(const QString& storedDriver, const QStringList& drivers)
{
    const QString entry = settings::odbcDriverName(storedDriver.isEmpty() ? kAccessDriver : storedDriver);
    return drivers.contains(entry) ? entry : QString();
}

DriverKind chosenKind(const FormValues& form)
{
    const QString driver = form.driver.trimmed();
    return isSupportedDriver(driver) ? settings::driverKind(driver) : DriverKind::Other;
}

QString GetConnString(const FormValues& form)
{
    const auto q = [](const char* key) { return QString::fromLatin1(key); };
    if (form.dsnMode()) {
        Values pairs{{q("DSN"), form.dsn}, {q("UID"), form.uid}, {q("PWD"), form.pwd}};
        // A data source of the embedded database never creates a missing file.
        if (settings::driverKind(form.dsnDriver) == DriverKind::Access)
            pairs.emplace_back(q("NoCreat"), q("1"));
        return db::buildConnectionString(pairs);
    }
    const DriverKind kind = chosenKind(form);
    switch (kind) {
    case DriverKind::Access:
        return db::buildConnectionString({{q("Driver"), form.driver.trimmed()},
                                          {q("Database"), form.database.trimmed()},
                                          {q("NoCreat"), q("1")}});
    case DriverKind::SqlServer:
    case DriverKind::MySql:
        return db::buildConnectionString({{q("Driver"), form.driver.trimmed()},
                                          {q("DATABASE"), form.database},
                                          {q("Server"), form.server},
                                          {q("Port"), form.port},
                                          {q("UID"), form.uid},
                                          {q("PWD"), form.pwd}});
    case DriverKind::Other: break;
    }
    return {};
}

bool TestConnection(const QString& connectionString)
{
    bool ok = false;
    if (!connectionString.isEmpty()) {
        try {
            auto conn = db::Connection::open(connectionString);
            ok = true;
        } catch (const std::exception&) {
        }
    }
    if (!ok)
        platform::message(QStringLiteral("Warning"), QStringLiteral("Can't connect to server"),
                          platform::Icon::Critical);
    return ok;
}

bool SaveConnectionSettings(const FormValues& form)
{
    const auto q = [](const char* key) { return QString::fromLatin1(key); };
    Values values;
    if (form.dsnMode()) {
        // The driver-mode values go, so that no reader builds its string from a driver,
        // server or database of an earlier save.
        values = {{q("DSN"), form.dsn.trimmed()},
                  {q("PWD"), encodedPassword(form.pwd)},
                  {q("UID"), form.uid.trimmed()},
                  {q("Database"), {}},
                  {q("Driver"), {}},
                  {q("Server"), {}},
                  {q("Port"), {}},
                  {q("TYPE"), {}}};
    } else {
        bool created = false;
        QString storedDriver;
        QString database = form.database, server = form.server, port = form.port, uid = form.uid;
        QString type = q("1");
        switch (chosenKind(form)) {
        case DriverKind::Access:
            created = CreateAccessDSN(kVirez, form.database.trimmed());
            storedDriver = kAccessDriver;
            database = form.database.trimmed();
            server = form.server.trimmed();
            port.clear();
            uid = form.uid.trimmed();
            type = q("2");
            break;
        case DriverKind::SqlServer:
            created = CreateSqlServerDSN(kVirez, form.server.trimmed(), kDsnDescription,
                                         form.database.trimmed(), form.port.trimmed());
            storedDriver = kSqlServerDriver;
            break;
        case DriverKind::MySql:
            created = CreateMySqlDSN(kVirez, form.server.trimmed(), kDsnDescription, form.database.trimmed(),
                                     form.uid.trimmed(), form.port.trimmed());
            storedDriver = kMySqlDriver;
            port = form.port.trimmed();
            break;
        case DriverKind::Other: return false;
        }
        if (!created) {
            showError(QStringLiteral("Error Occured-DSN could not be Created"));
            return false;
        }
        values = {{q("Database"), database}, {q("Driver"), storedDriver}, {q("DSN"), kVirez},
                  {q("Port"), port},         {q("PWD"), encodedPassword(form.pwd)},
                  {q("Server"), server},     {q("TYPE"), type},
                  {q("UID"), uid}};
    }
    if (!writeSettings(values)) {
        showError(QStringLiteral("Error Occured-Connection Settings could not be Saved"));
        return false;
    }
    return true;
}

}  // namespace att::connconfig
