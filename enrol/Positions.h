#pragma once
// Departments and positions without widgets: departments exist only as the
// DepartmentName of positions (nPosition). Adding and deleting positions, moving
// employees between positions, and the lists the windows offer under the login scope.

#include "records/UserScope.h"

#include <QString>
#include <QStringList>

namespace att::db {
class Connection;
}

namespace att::enrol {

// One more than the greatest all-digit PosID; "101" when there is none. Throws db::DbError.
QString nextPosId(db::Connection& conn);
// The stored remark: department remark, "/voravor/", position remark.
QString positionComment(const QString& departmentRemark, const QString& positionRemark);

struct PositionResult {
    bool done = false;
    QString title, text;  // the message to show (of the refusal, or of the success)
    QString posId;        // of the new position
};

// Adds position `position` to `department` (a new department when it has no position
// yet). Refused: a read-only login, a blank department or position, a position of that
// name (trimmed) already in the department, a text longer than its column holds (the
// position's name, the two remarks, which share one column, and the name of a new
// department; a department stored already keeps its name as stored), named as the window
// captions it. The check, the new PosID and the insert are one locked unit (see
// shared/db/LockedSave.h). Throws db::DbError.
PositionResult addPosition(db::Connection& conn, bool readWrite, const QString& department, const QString& position,
                           const QString& departmentRemark, const QString& positionRemark);

// Deletes the position `position` of `department` with its weekly schedule rows, in one
// locked unit; refused while an employee belongs to it (one a save is putting into it at
// the same time included). Throws db::DbError.
PositionResult deletePosition(db::Connection& conn, bool readWrite, const QString& department,
                              const QString& position);

// Department names (grouped, sorted) under the scope rule.
QStringList departmentNames(db::Connection& conn, const records::UserScope& scope);
// The positions of `department` in PosID order as (PosID, PositionName); only the scope
// position when the scope names one.
std::vector<std::pair<QString, QString>> positionsOf(db::Connection& conn, const QString& department,
                                                     const records::UserScope& scope);
// The employees of the positions `posIds` as (HumanID, Name), by HumanID.
std::vector<std::pair<QString, QString>> employeesOf(db::Connection& conn, const QStringList& posIds);
enum class MoveOutcome { Moved, ReadOnly, TargetGone, EmployeesChanged };
struct MoveResult {
    MoveOutcome outcome = MoveOutcome::Moved;
    int moved = 0;
    QString title, text;  // why nothing moved, when it is to be told
};
// An employee as the move window lists it: its code and the position it is listed in.
struct ShownEmployee {
    QString code, posId;
};
// Moves the employees `employees` to position `targetPosId` in one locked unit (see
// shared/db/LockedSave.h); `moved` says how many moved. Refused, nothing moved: a read-only
// login (no text), a target position no longer stored (a move never leaves employees in
// a position that is gone), an employee no longer in the position the window listed it
// in (moved by another window since, or deleted), the codes named. Throws db::DbError.
MoveResult moveEmployees(db::Connection& conn, bool readWrite, const QString& targetPosId,
                         const std::vector<ShownEmployee>& employees);

}  // namespace att::enrol
