#pragma once
// The right and the scope of the logged-in user, as the records windows use them: the
// right switches the commands that change data, the scope limits the departments and
// positions that the tree and the selection lists show.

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
    void limitToDepartment(QString& sql, QVariantList& params) const
    {
        if (allDepartments())
            return;
        sql += QStringLiteral(" AND DepartmentName = ?");
        params << department;
        if (!allPositions()) {
            sql += QStringLiteral(" AND PositionName = ?");
            params << position;
        }
    }

    // The values the login left (gReadWrite, gDepartmentName, gPositionName).
    static UserScope fromLogin();
};

}  // namespace att::records
