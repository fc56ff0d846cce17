#include "shared/settings/ConnectionSettings.h"

#include "platform/Registry.h"
#include "shared/db/Database.h"
#include "shared/settings/PasswordCode.h"
#include "shared/settings/RegEdit.h"

namespace att::settings {

QString gDSN, gUID, gPWD, gDatabase, gDriver, gServer, gPort;

DriverKind driverKind(const QString& driverName)
{
    const QString d = driverName.toLower();
    if (d.contains(QLatin1String("access")) || d.contains(QLatin1String("sqlite")))
        return DriverKind::Access;
    if (d.contains(QLatin1String("mysql")) || d.contains(QLatin1String("mariadb")))
        return DriverKind::MySql;
    if (d.contains(QLatin1String("sql server")) || d.contains(QLatin1String("freetds")))
        return DriverKind::SqlServer;
    return DriverKind::Other;
}

QString odbcDriverName(const QString& driverName)
{
    switch (driverKind(driverName)) {
    case DriverKind::Access: return QStringLiteral("SQLite3");
    case DriverKind::MySql: return QStringLiteral("MariaDB Unicode");
    case DriverKind::SqlServer: return QStringLiteral("FreeTDS");
    case DriverKind::Other: break;
    }
    return driverName;
}

ConnectionParts readConnectionParts()
{
    auto read = [](const char* name) { return RegReadPath(kMesqinKey + QLatin1Char('\\') + QLatin1String(name)); };
    ConnectionParts p;
    p.dsn = read("DSN");
    p.uid = read("UID");
    p.pwd = DecodePassword(read("PWD"));
    p.database = read("Database");
    p.driver = read("Driver");
    p.server = read("Server");
    p.port = read("Port");
    return p;
}

bool storeConnectionParts(const ConnectionParts& p, const QString& type)
{
    quint8 key = 0;
    auto text = [](const char* name, const QString& value) {
        return platform::NamedRegValue{QLatin1String(name), platform::RegValue::string(value)};
    };
    return platform::Registry().writeValues(kMesqinKey, {text("Database", p.database), text("Driver", p.driver),
                                                         text("DSN", p.dsn), text("Port", p.port),
                                                         text("PWD", EncodePassword(p.pwd, key, true)),
                                                         text("Server", p.server), text("TYPE", type),
                                                         text("UID", p.uid)}) == platform::RegResult::Ok;
}

QString connectionStringFrom(const ConnectionParts& p)
{
    std::vector<std::pair<QString, QString>> pairs;
    const DriverKind kind = driverKind(p.driver);
    if (p.dsn.trimmed() == QLatin1String("(None)")) {
        pairs.emplace_back(QStringLiteral("Driver"), odbcDriverName(p.driver));
        pairs.emplace_back(QStringLiteral("Server"), p.server);
        if (kind != DriverKind::Access)
            pairs.emplace_back(QStringLiteral("Port"), p.port);
    } else if (kind == DriverKind::SqlServer) {
        pairs.emplace_back(QStringLiteral("Driver"), odbcDriverName(p.driver));
        pairs.emplace_back(QStringLiteral("DSN"), p.dsn);
        pairs.emplace_back(QStringLiteral("Server"), p.server);
        pairs.emplace_back(QStringLiteral("Port"), p.port);
    } else {
        pairs.emplace_back(QStringLiteral("DSN"), p.dsn);
    }
    pairs.emplace_back(QStringLiteral("UID"), p.uid);
    pairs.emplace_back(QStringLiteral("PWD"), p.pwd);
    pairs.emplace_back(QStringLiteral("Database"), p.database);
    QString cs = db::buildConnectionString(pairs);
    // An SQLite file is never created by opening it.
    if (kind == DriverKind::Access)
        cs += cs.isEmpty() ? QStringLiteral("NoCreat=1") : QStringLiteral(";NoCreat=1");
    return cs;
}

QString GetConnectionString()
{
    const ConnectionParts p = readConnectionParts();
    gDSN = p.dsn;
    gUID = p.uid;
    gPWD = p.pwd;
    gDatabase = p.database;
    gDriver = p.driver;
    gServer = p.server;
    gPort = p.port;
    return connectionStringFrom(p);
}

}  // namespace att::settings
