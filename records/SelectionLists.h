#pragma once
// The lists of the processing-run selection dialog and the moves between them, without
// any widget: tab 0 chooses departments (plain lists), tab 1 positions, tab 2 employees
// (items with a key, a text and sub-items). The dialog shows these lists and hands the
// engine what OK makes of them.

#include "engine/HandOver.h"
#include "records/UserScope.h"
#include "shared/db/Database.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace att::records {

// ---- Lists read from the database (all values as parameters; throw db::DbError)

// The departments the user may choose from, ordered by name.
QStringList scopedDepartments(db::Connection& conn, const UserScope& scope);

struct ListItem {
    QString key;   // "*" followed by the PosID or the HumanID
    QString text;  // PositionName, or HumanID
    QStringList sub;  // sub-items 1, 2, 3: DepartmentName; or Name, PositionName, DepartmentName
    QString subItem(int n) const { return sub.value(n - 1); }
};

// The positions of a department (limited to the scope's position when the scope names a
// department and a position).
std::vector<ListItem> positionsOfDepartment(db::Connection& conn, const QString& department,
                                            const UserScope& scope);
// The position names of a department, ordered by name, limited as above.
QStringList positionNamesOfDepartment(db::Connection& conn, const QString& department, const UserScope& scope);
// The employees of every position with this name (blanks around it ignored), in any
// department, ordered by HumanID.
std::vector<ListItem> employeesOfPositionName(db::Connection& conn, const QString& positionName);

// ---- Moves

enum class MoveResult { Moved, Nothing, Duplicate };

// The texts of the two warnings of a duplicate move.
QString duplicatePositionMessage();
QString duplicateEmployeeMessage();

class SelectionLists {
public:
    // Tab 0: departments available and chosen.
    QStringList List1, List2;
    // Tab 1: positions available and chosen; tab 2: employees available and chosen.
    std::vector<ListItem> ListView1, ListView2, ListView3, ListView4;

    // Tab 0. `highlighted` is the row index, nullopt when no row is highlighted.
    void SelectList(std::optional<int> highlighted);
    void RemoveList(std::optional<int> highlighted);
    void SelectAllList();
    void RemoveAllList();

    // Tab 1. `comboDep` is the department shown in the department combo.
    MoveResult selectPosition(std::optional<int> current);
    void selectAllPositions();
    void removePosition(std::optional<int> current, const QString& comboDep);
    void removeAllPositions(const QString& comboDep);

    // Tab 2. `com1` and `com2` are the department and position shown in the combos.
    MoveResult selectEmployee(std::optional<int> current);
    void selectAllEmployees();
    void removeEmployee(std::optional<int> current, const QString& com1, const QString& com2);
    void removeAllEmployees(const QString& com1, const QString& com2);

    // The selection of a tab (0, 1, 2): chosen department names, PosID values (the keys
    // without their "*") or HumanID values; nullopt when that tab's chosen list is empty.
    std::optional<engine::Selection> chosen(int tab) const;
};

// Writes the hand-over values the runs read: "ALL" only sets gSelectMode; a tab sets
// gSelectMode to its number, gSelectCount to the count, and the matching list to the
// items followed by one empty slot. The other lists keep their values.
void writeHandOver(const engine::Selection& selection, engine::SelectionHandOver& handOver = engine::gSelection);

}  // namespace att::records
