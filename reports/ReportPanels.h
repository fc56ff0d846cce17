#pragma once
// The lists of the report window's side panels, without widgets: departments, positions
// and employees, each within the login scope. Every query takes its values as bound
// parameters and throws db::DbError.
//
// The scope limits every list: a user restricted to a department sees only that
// department, its positions and its employees, and a user restricted to a department and
// a position only that position of it, on every tab and after every choice.

#include "records/UserScope.h"
#include "shared/db/Database.h"

#include <QString>
#include <QStringList>

namespace att::reports {

// First items of the department choosers and the last item of the position chooser of
// the employee tab; the item of an empty employee list.
QString allPositionsItem();       // Combo1: "แสดงข้อมูลตำแหน่งทั้งหมด"
QString allEmployeesItem();       // Combo7: "แสดงข้อมูลพนักงานทุกตำแหน่ง"
QString wholeDepartmentItem();    // Combo8: "แสดงข้อมูลพนักงานทั้งแผนก"
QString noEmployeeItem();         // List2: "ไม่พบข้อมูลพนักงาน"

// The departments (List1, Combo1, Combo7), ordered by name.
QStringList panelDepartments(db::Connection& conn, const records::UserScope& scope);
// The position names of a department (every department for an empty text), one per
// position row, ordered by PosID (lstResults, Combo8).
QStringList panelPositions(db::Connection& conn, const records::UserScope& scope, const QString& department = {});

// Position tab, a choice in Combo1: the positions of that department, or of every
// department for allPositionsItem().
QStringList positionsForChoice(db::Connection& conn, const records::UserScope& scope, const QString& combo1);

// Employee tab, a choice in Combo7.
struct EmployeeTabLists {
    QStringList positions;  // Combo8, with wholeDepartmentItem() last when there is one
    QStringList employees;  // List2, or the single noEmployeeItem()
};
EmployeeTabLists employeeTabForDepartment(db::Connection& conn, const records::UserScope& scope,
                                          const QString& combo7);

// Employee tab, a choice in Combo8: the employees of every position of that name, or of
// the department in Combo7 for wholeDepartmentItem(); `department` gets the first
// employee's department (unchanged when none is found).
QStringList employeesForPosition(db::Connection& conn, const records::UserScope& scope, const QString& combo8,
                                 const QString& combo7, QString* department);

}  // namespace att::reports
