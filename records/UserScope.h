#pragma once
// The right and the scope of the logged-in user, as the records windows use them: the
// right switches the commands that change data, the scope limits the departments and
// positions that the tree and the selection lists show.

#include "shared/db/Database.h"

#include <QString>
#include <QVariantList>

namespace att::records {

struct UserScope {
    bool readWrite = false;
    QString department = QStringLiteral("All");  // "All": every department
    QString position = QStringLiteral("All");    // "All": every position

    bool allDepartments() const { return department == QLatin1String("All"); }
    bool allPositions() const { return position == QLatin1String("All"); }

    // Appends to a query on nPosition whose WHERE is begun the conditions that keep its
    // rows in the scope's department and, when the scope names one, position.
    // Departments and positions are compared as stored (a server table whose collation
    // takes "Sales" and "sales" for one name still keeps them apart).
    void limitToDepartment(const db::Connection& conn, QString& sql, QVariantList& params) const
    {
        if (allDepartments())
            return;
        sql += QStringLiteral(" AND ") + conn.sameAsStored(QStringLiteral("DepartmentName"), department, params);
        limitToPosition(conn, sql, params);
    }
    // Appends the condition that keeps a query's rows in the scope's position, when the
    // scope names one.
    void limitToPosition(const db::Connection& conn, QString& sql, QVariantList& params) const
    {
        if (!allPositions())
            sql += QStringLiteral(" AND ") + conn.sameAsStored(QStringLiteral("PositionName"), position, params);
    }

    // The values the login left (gReadWrite, gDepartmentName, gPositionName).
    static UserScope fromLogin();
};

}  // namespace att::records
