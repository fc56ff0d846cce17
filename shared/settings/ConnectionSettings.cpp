/*
 * Reads and writes the database connection values under `kMesqinKey`, with the password kept in
 * its encoded form, and turns them into an ODBC connection string. `driverKind` classifies a
 * driver name; the string builder and the acceptance check both branch on that kind.
 * `connectionStringNotHeld` names what a given string holds that the seven stored values cannot.
 * `GetConnectionString` also copies the values it reads into the program-wide globals.
 */
#include "shared/settings/ConnectionSettings.h"

#include "platform/Registry.h"
#include "shared/db/Database.h"
#include "shared/settings/PasswordCode.h"
#include "shared/settings/RegEdit.h"

namespace att::settings {

QString gDSN, gUID, gPWD, gDatabase, gDriver, gServer, gPort;

DriverKind driverKind(const QString& driverName)
{
    // The match is on lowercase substrings, tested in order. A name containing both "sqlite" and
    // "sql server" counts as Access, and "MariaDB Unicode" counts as MySql.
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
    // An unrecognised name is passed through as the driver name itself.
    return driverName;
}

ConnectionParts readConnectionParts()
{
    // Each value is read from its own path: the key, a backslash, then the value name.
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
    // The key given here is overwritten because `randomKey` is true; the chosen key travels as the
    // last byte of the encoded password.
    quint8 key = 0;
    auto text = [](const char* name, const QString& value) {
        return platform::NamedRegValue{QLatin1String(name), platform::RegValue::string(value)};
    };
    // TYPE is written with the seven values in the same single write, so a failed write leaves all
    // of them as they were.
    return platform::Registry().writeValues(kMesqinKey, {text("Database", p.database), text("Driver", p.driver),
                                                         text("DSN", p.dsn), text("Port", p.port),
                                                         text("PWD", EncodePassword(p.pwd, key, true)),
                                                         text("Server", p.server), text("TYPE", type),
                                                         text("UID", p.uid)}) == platform::RegResult::Ok;
}

QString connectionStringNotHeld(const QString& cs)
{
    static const QStringList held = {QStringLiteral("DSN"),    QStringLiteral("Driver"), QStringLiteral("Server"),
                                     QStringLiteral("Port"),   QStringLiteral("Database"), QStringLiteral("UID"),
                                     QStringLiteral("PWD")};
    const QString driver = db::connectionAttribute(cs, QStringLiteral("Driver"));
    QStringList notHeld;
    for (const auto& [key, value] : db::connectionAttributes(cs)) {
        // Empty values are ignored, and the held keys match regardless of case.
        if (value.isEmpty() || held.contains(key, Qt::CaseInsensitive))
            continue;
        // "NoCreat=1" for the SQLite kind is allowed because `connectionStringFrom` adds it again
        // on every build.
        if (key.compare(QLatin1String("NoCreat"), Qt::CaseInsensitive) == 0 && value.trimmed() == QLatin1String("1") &&
            driverKind(driver) == DriverKind::Access)
            continue;
        notHeld << QLatin1Char('"') + key + QLatin1Char('"');
    }
    if (!notHeld.isEmpty()) {
        // The last key is joined with "and". For example, NoCreat alone gives `key "NoCreat"`,
        // while A, B and C give `keys "A", "B" and "C"`.
        const QString last = notHeld.takeLast();
        return QStringLiteral("The connection string's %1 %2 cannot be stored: the connection settings hold only DSN, "
                              "Driver, Server, Port, Database, UID and PWD. Nothing was stored.")
            .arg(notHeld.isEmpty() ? QStringLiteral("key") : QStringLiteral("keys"),
                 notHeld.isEmpty() ? last : notHeld.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last);
    }
    const QString dsn = db::connectionAttribute(cs, QStringLiteral("DSN")).trimmed();
    // A DSN of "(None)" counts as no data source, the same marker `connectionStringFrom` tests.
    if (!driver.isEmpty() && !dsn.isEmpty() && dsn != QLatin1String("(None)"))
        return QStringLiteral("The connection string names both a driver and a data source (DSN \"%1\"): the "
                              "connection settings hold only one of the two. Nothing was stored.")
            .arg(dsn);
    return {};
}

QString connectionStringFrom(const ConnectionParts& p)
{
    std::vector<std::pair<QString, QString>> pairs;
    const DriverKind kind = driverKind(p.driver);
    // With a "(None)" DSN, the Driver/Server form is used.
    if (p.dsn.trimmed() == QLatin1String("(None)")) {
        pairs.emplace_back(QStringLiteral("Driver"), odbcDriverName(p.driver));
        pairs.emplace_back(QStringLiteral("Server"), p.server);
        // The SQLite kind gets no Port.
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
    // The globals are filled before the string is built, so they hold the decoded password too.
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
