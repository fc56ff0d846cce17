#pragma once
// The employee tree of the records window: work type, department, position, employee,
// limited to the user's scope; the work types recomputed from the weekly schedules; the
// employee panel's lookup; the search.

#include "records/UserScope.h"
#include "shared/db/Database.h"

#include <QByteArray>
#include <QModelIndex>
#include <QString>

#include <optional>
#include <vector>

class QStandardItemModel;

namespace att::records {

// Level-0 texts of work types 0, 1 and 2 (nPosition.WorkID).
QString workTypeText(int workType);

// Recomputes nPosition.WorkID of every position from its rows of wSetTimeEmp: '0' when
// it has none; else, over the rows not marked "วันหยุด", the last row whose first pair is
// both empty (0) or both filled (1; 2 when the second pair is filled too, which decides
// at once). A position none of whose rows decides keeps its WorkID. Throws db::DbError.
void ImportRoundTime(db::Connection& conn);

struct TreeNode {
    int level = 0;   // 0 work type, 1 department, 2 position, 3 employee
    QString text;    // column 0
    QString col1;    // department: empty; position: PosID; employee: HumanID
    QString col2;    // employee: Name
    QString col3;    // employee: NameEN
    std::vector<TreeNode> children;
};

// The whole tree: the three work-type nodes, always, with the departments, positions
// and employees under them that the scope lets through. Throws db::DbError.
std::vector<TreeNode> buildEmployeeTree(db::Connection& conn, const UserScope& scope);

// Column 0 "Main" with the node texts, columns 1 to 3 the values. Each item keeps its
// level in Qt::UserRole.
inline constexpr int kLevelRole = Qt::UserRole;
void fillTreeModel(QStandardItemModel& model, const std::vector<TreeNode>& nodes);

// The employee node whose HumanID, else Name, else NameEN (searched in that order)
// begins with `text`, letter case ignored; the first in tree order. Invalid when none.
QModelIndex findInTree(const QStandardItemModel& model, const QString& text);

struct EmployeeDetails {
    QString humanId, name, departmentName, positionName;
    std::optional<QByteArray> photo;  // the bytes of tbl_Userimage, when it has a row
    qint64 photoSize = 0;             // Image_Size of that row
};

// The employee with this HumanID joined with their position; nullopt when there is none.
// Throws db::DbError.
std::optional<EmployeeDetails> lookupEmployee(db::Connection& conn, const QString& humanId);

}  // namespace att::records
