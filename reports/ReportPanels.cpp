/*
 * Builds the side-panel lists by putting SQL text together step by step. It starts from a base
 * query and adds optional equality filters bound as parameters. Then UserScope::limitToDepartment
 * adds the scope's restriction, and only after that comes the GROUP BY or ORDER BY tail. Each list
 * is the first column of the rows, read as text. The fixed item texts are compared with the
 * chooser values to decide which filter applies. A choice equal to one of them therefore means no
 * department or position filter, not a name to match.
 */
#include "reports/ReportPanels.h"

namespace att::reports {

QString allPositionsItem()
{
    return QStringLiteral("แสดงข้อมูลตำแหน่งทั้งหมด");
}

QString allEmployeesItem()
{
    return QStringLiteral("แสดงข้อมูลพนักงานทุกตำแหน่ง");
}

QString wholeDepartmentItem()
{
    return QStringLiteral("แสดงข้อมูลพนักงานทั้งแผนก");
}

QString noEmployeeItem()
{
    return QStringLiteral("ไม่พบข้อมูลพนักงาน");
}

namespace {

QStringList firstColumn(db::Connection& conn, const QString& sql, const QVariantList& params)
{
    QStringList out;
    for (const QStringList& r : conn.readText(sql, params))
        out << r.value(0);
    return out;
}

// WHERE 1 = 1 lets every later condition, the scope's included, be appended with a plain AND.
const QString kEmployeeJoin =
    QStringLiteral("SELECT e.Name, p.DepartmentName FROM Employee e INNER JOIN nPosition p ON e.PosID = p.PosID "
                   "WHERE 1 = 1");

}  // namespace

QStringList panelDepartments(db::Connection& conn, const records::UserScope& scope)
{
    QString sql = QStringLiteral("SELECT DepartmentName FROM nPosition WHERE DepartmentName IS NOT NULL");
    QVariantList params;
    // The scope is added while the WHERE clause is still open, before GROUP BY, which also makes
    // each department appear once.
    scope.limitToDepartment(conn, sql, params);
    sql += QStringLiteral(" GROUP BY DepartmentName ORDER BY DepartmentName");
    return firstColumn(conn, sql, params);
}

QStringList panelPositions(db::Connection& conn, const records::UserScope& scope, const QString& department)
{
    QString sql = QStringLiteral("SELECT PositionName FROM nPosition WHERE 1 = 1");
    QVariantList params;
    if (!department.isEmpty()) {
        sql += QStringLiteral(" AND DepartmentName = ?");
        params << department;
    }
    scope.limitToDepartment(conn, sql, params);
    sql += QStringLiteral(" ORDER BY PosID");
    return firstColumn(conn, sql, params);
}

QStringList positionsForChoice(db::Connection& conn, const records::UserScope& scope, const QString& combo1)
{
    if (combo1.isEmpty())
        return {};
    // An empty department text makes panelPositions skip its filter, so allPositionsItem() lists
    // the positions of every department.
    return panelPositions(conn, scope, combo1 == allPositionsItem() ? QString() : combo1);
}

EmployeeTabLists employeeTabForDepartment(db::Connection& conn, const records::UserScope& scope,
                                          const QString& combo7)
{
    EmployeeTabLists out;
    if (combo7.isEmpty())
        return out;
    const bool all = combo7 == allEmployeesItem();
    out.positions = panelPositions(conn, scope, all ? QString() : combo7);
    // wholeDepartmentItem() is offered only when there is at least one position to pick.
    if (!out.positions.isEmpty())
        out.positions << wholeDepartmentItem();

    QString sql = kEmployeeJoin;
    QVariantList params;
    if (!all) {
        sql += QStringLiteral(" AND p.DepartmentName = ?");
        params << combo7;
    }
    scope.limitToDepartment(conn, sql, params);
    sql += QStringLiteral(" ORDER BY e.HumanID");
    out.employees = firstColumn(conn, sql, params);
    // An empty result still gives the list one item, so the list is never empty for a chosen
    // department.
    if (out.employees.isEmpty())
        out.employees << noEmployeeItem();
    return out;
}

QStringList employeesForPosition(db::Connection& conn, const records::UserScope& scope, const QString& combo8,
                                 const QString& combo7, QString* department)
{
    if (combo8.isEmpty())
        return {};
    QString sql = kEmployeeJoin;
    QVariantList params;
    if (combo8 == wholeDepartmentItem()) {
        // With Combo7 at allEmployeesItem() no department filter is added, and every employee
        // within the scope is listed.
        if (combo7 != allEmployeesItem()) {
            sql += QStringLiteral(" AND p.DepartmentName = ?");
            params << combo7;
        }
    } else {
        sql += QStringLiteral(" AND p.PositionName = ?");
        params << combo8;
    }
    scope.limitToDepartment(conn, sql, params);
    sql += QStringLiteral(" ORDER BY e.HumanID");
    QStringList names;
    const auto rows = conn.readText(sql, params);
    for (const QStringList& r : rows)
        names << r.value(0);
    // Column 1 of the join is p.DepartmentName. Only the first row's department is reported, and
    // only when the caller passed a target.
    if (!rows.empty() && department)
        *department = rows.front().value(1);
    return names;
}

}  // namespace att::reports
