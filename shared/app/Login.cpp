/*
 * Checks a user name and password against the Admin table and, through login, records the granted
 * access in the g* globals. checkLogin walks the rows whose userid matches as the server compares
 * stored names. It skips rows whose password does not verify or whose privilege and data_status do
 * not grant access, and takes the first row that grants. login alone sets the globals, and only on
 * success; resetLoginValues clears them.
 */
#include "shared/app/Login.h"

#include "shared/db/Database.h"
#include "shared/security/PasswordHash.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace att::shared {

// Set only by login on Granted. A failed login leaves them as they were, so callers clear them
// with resetLoginValues.
bool gLoginOK = false;
bool gReadOnly = false;
bool gReadWrite = false;
QString gDepartmentName;
QString gPositionName;

namespace {

QString textOf(const QSqlRecord& rec, const QString& column)
{
    const int i = rec.indexOf(column);
    return i < 0 ? QString() : rec.value(i).toString();
}

}  // namespace

LoginOutcome checkLogin(db::Connection& conn, int privilege, const QString& user, const QString& password,
                        LoginGrant* grant)
{
    bool passwordMatched = false;
    std::optional<LoginGrant> granted;
    // The user name as stored: a server's table may take "admin" for "Admin", and one
    // user never logs in as another.
    QVariantList params;
    const QString named = conn.sameAsStored(QStringLiteral("userid"), user, params);
    conn.forEach(QStringLiteral("SELECT * FROM Admin WHERE ") + named, params, [&](const QSqlQuery& q) {
        const QSqlRecord rec = q.record();
        if (!security::verifyPassword(textOf(rec, QStringLiteral("pwd")), password))
            return true;
        // Recorded before the privilege check, so a verified password without the right gives
        // NoRight rather than UserNotFound. A wrong password gives UserNotFound.
        passwordMatched = true;
        const QVariant rowPrivilege = rec.value(rec.indexOf(QStringLiteral("privilege")));
        bool numeric = false;
        const int rowPrivilegeNumber = rowPrivilege.toInt(&numeric);
        const QString status = textOf(rec, QStringLiteral("data_status"));
        // The privilege must be a number equal to the one asked for, and a status other than R or
        // RW grants nothing.
        if (rowPrivilege.isNull() || !numeric || rowPrivilegeNumber != privilege ||
            (status != QLatin1String("R") && status != QLatin1String("RW")))
            return true;
        LoginGrant g;
        g.readOnly = status == QLatin1String("R");
        g.readWrite = !g.readOnly;
        g.departmentName = textOf(rec, QStringLiteral("DepartmentName"));
        // With no department, the position column is not read and both scopes take kScopeAll.
        if (g.departmentName.isEmpty()) {
            g.departmentName = kScopeAll;
            g.positionName = kScopeAll;
        } else {
            g.positionName = textOf(rec, QStringLiteral("PositionName"));
        }
        granted = g;
        // The callback returns false at the first granting row and true for every row that does
        // not grant.
        return false;
    });
    if (granted) {
        if (grant)
            *grant = *granted;
        return LoginOutcome::Granted;
    }
    return passwordMatched ? LoginOutcome::NoRight : LoginOutcome::UserNotFound;
}

LoginOutcome login(db::Connection& conn, int privilege, const QString& user, const QString& password)
{
    LoginGrant g;
    const LoginOutcome outcome = checkLogin(conn, privilege, user, password, &g);
    if (outcome == LoginOutcome::Granted) {
        gLoginOK = true;
        gReadOnly = g.readOnly;
        gReadWrite = g.readWrite;
        gDepartmentName = g.departmentName;
        gPositionName = g.positionName;
    }
    return outcome;
}

void resetLoginValues()
{
    gLoginOK = false;
    gReadOnly = false;
    gReadWrite = false;
    gDepartmentName.clear();
    gPositionName.clear();
}

}  // namespace att::shared
