#pragma once
// Admin rows and stored connection settings for login and start-up tests.

#include "shared/db/Database.h"
#include "platform/Registry.h"
#include "shared/security/PasswordHash.h"
#include "shared/settings/ConnectionSettings.h"
#include "shared/settings/PasswordCode.h"
#include "shared/settings/RegEdit.h"

#include <QFile>

#include <QString>
#include <QVariant>

namespace att::test {

struct AdminRow {
    QString userid;
    QString password;  // stored as its hash; an empty text stores NULL
    QVariant privilege;
    QVariant status;
    QVariant department = {};
    QVariant position = {};
};

// Inserts the rows in order; the scope columns must exist.
inline void insertAdmins(db::Connection& conn, const std::vector<AdminRow>& rows)
{
    for (const AdminRow& r : rows)
        conn.exec(QStringLiteral("INSERT INTO Admin (userid, pwd, privilege, data_status, DepartmentName, PositionName) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {r.userid, r.password.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                  : QVariant(security::hashPassword(r.password)),
                   r.privilege, r.status, r.department, r.position});
}

// Stores a connection string as the connection settings, as the connection tool would:
// by driver and server, the password in its stored code. Other settings are dropped.
inline void storeConnectionSettings(const QString& cs)
{
    QFile::remove(platform::Registry::defaultPath());
    auto attr = [&](const char* key) { return db::connectionAttribute(cs, QLatin1String(key)); };
    auto put = [](const char* name, const QString& value) {
        settings::RegWritePath(settings::kMesqinKey + QLatin1Char('\\') + QLatin1String(name), value);
    };
    quint8 key = 0;
    put("DSN", QStringLiteral("(None)"));
    put("Driver", attr("Driver"));
    put("Server", attr("Server"));
    put("Port", attr("Port"));
    put("UID", attr("UID"));
    put("PWD", settings::EncodePassword(attr("PWD"), key, true));
    put("Database", attr("Database"));
}

}  // namespace att::test
