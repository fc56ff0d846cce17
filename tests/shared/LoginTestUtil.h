#pragma once
// Admin rows for login tests.

#include "shared/db/Database.h"
#include "shared/security/PasswordHash.h"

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

}  // namespace att::test
