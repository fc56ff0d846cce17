/*
 * Names the three drivers the tool offers, and creates a data source for each kind. Each creator
 * builds the attribute list for its kind and passes it to the platform writer, either among the
 * user's data sources or wherever this process may write.
 */
#include "connconfig/OdbcSources.h"

#include "platform/Prompt.h"
#include "shared/settings/ConnectionSettings.h"

#include <QFileInfo>

namespace att::connconfig {

// The list is rebuilt on each call, mapping every stored driver name through odbcDriverName.
// Callers compare against these mapped names.
QStringList supportedDrivers()
{
    using settings::odbcDriverName;
    return {odbcDriverName(kAccessDriver),
            odbcDriverName(kMySqlDriver),
            odbcDriverName(kSqlServerDriver)};
}

// The match is exact and case-sensitive against the mapped names, so the unmapped stored names may
// not match.
bool isSupportedDriver(const QString& driver) { return supportedDrivers().contains(driver); }

// The output follows supportedDrivers(), not `installed`. For example, installed [SQL Server
// entry, Access entry, Access entry] gives [Access entry, SQL Server entry], each once.
QStringList supportedAmong(const QStringList& installed)
{
    QStringList out;
    for (const QString& d : supportedDrivers())
        if (installed.contains(d))
            out.append(d);
    return out;
}

namespace {

bool create(DsnPlace place, const QString& name, const QString& driver, const Attributes& attributes)
{
    // WherePossible leaves the choice between system and user data sources to the platform writer.
    return place == DsnPlace::User ? writeDataSource(platform::DsnScope::User, name, driver, attributes)
                                   : writeDataSourceWherePossible(name, driver, attributes);
}

}  // namespace

bool CreateAccessDSN(const QString& name, const QString& filePath, DsnPlace place)
{
    // isFile is false for a missing path and for a folder, so neither gets a data source.
    if (!QFileInfo(filePath).isFile()) {
        platform::message(QStringLiteral("Warning"), QStringLiteral("Database FilePath Not Found "),
                          platform::Icon::Warning);
        return false;
    }
    // NoCreat: the driver never creates a database file that has gone missing.
    return create(place, name, settings::odbcDriverName(kAccessDriver),
                  {{QStringLiteral("Database"), filePath}, {QStringLiteral("NoCreat"), QStringLiteral("1")}});
}

bool CreateSqlServerDSN(const QString& name, const QString& server, const QString& description,
                        const QString& database, const QString& port, DsnPlace place)
{
    Attributes attributes{{QStringLiteral("Server"), server},
                          {QStringLiteral("Description"), description},
                          {QStringLiteral("Database"), database}};
    // An empty port is left out, so the driver's own default applies. The MariaDB creator below
    // always writes Port, even when it is empty.
    if (!port.isEmpty())
        attributes.emplace_back(QStringLiteral("Port"), port);
    return create(place, name, settings::odbcDriverName(kSqlServerDriver), attributes);
}

bool CreateMySqlDSN(const QString& name, const QString& server, const QString& description,
                    const QString& database, const QString& userId, const QString& port, DsnPlace place)
{
    // The user id is written, but no password attribute is ever passed.
    return create(place, name, settings::odbcDriverName(kMySqlDriver),
                  {{QStringLiteral("Server"), server},
                   {QStringLiteral("Description"), description},
                   {QStringLiteral("Database"), database},
                   {QStringLiteral("User"), userId},
                   {QStringLiteral("Port"), port}});
}

}  // namespace att::connconfig
