/*
 * Loads the choices of departments, positions and employees within a user's scope, moves items
 * between each pair of available and chosen lists, and turns the chosen list of a tab into a
 * selection. List1 and List2 hold department names. ListView1 and ListView2 hold positions, and
 * ListView3 and ListView4 hold employees, each as an available list then a chosen list. Selecting
 * moves an item across unless an alike one is already chosen. Removing sends it back only when it
 * belongs to the department or position currently shown. chosen() builds the selection and
 * writeHandOver writes it into the hand-over fields.
 */
#include "records/SelectionLists.h"

#include <algorithm>

namespace att::records {

// ---------------------------------------------------------------- queries

QStringList scopedDepartments(db::Connection& conn, const UserScope& scope)
{
    // The fixed true condition gives the scope's limit a WHERE to follow, whether or not the scope
    // adds one.
    QString sql = QStringLiteral("SELECT DepartmentName FROM nPosition WHERE 1 = 1");
    QVariantList params;
    scope.limitToDepartment(conn, sql, params);
    // GROUP BY lists each department once, even when it has many positions.
    sql += QStringLiteral(" GROUP BY DepartmentName ORDER BY DepartmentName");
    QStringList out;
    for (const db::Row& r : conn.rows(sql, params))
        out << r[0].toString();
    return out;
}

namespace {

// The position limit of the lists: only when the scope names both a department and a
// position.
void positionLimit(const db::Connection& conn, QString& sql, QVariantList& params, const UserScope& scope)
{
    // A scope covering every department adds no position limit either.
    if (!scope.allDepartments())
        scope.limitToPosition(conn, sql, params);
}

}  // namespace

std::vector<ListItem> positionsOfDepartment(db::Connection& conn, const QString& department,
                                            const UserScope& scope)
{
    QString sql = QStringLiteral("SELECT PosID, PositionName, DepartmentName FROM nPosition WHERE ");
    QVariantList params;
    sql += conn.sameAsStored(QStringLiteral("DepartmentName"), department, params);
    positionLimit(conn, sql, params, scope);
    sql += QStringLiteral(" ORDER BY PosID");
    std::vector<ListItem> out;
    for (const db::Row& r : conn.rows(sql, params))
        out.push_back({QLatin1Char('*') + r[0].toString(), r[1].toString(), {r[2].toString()}});
    return out;
}

QStringList positionNamesOfDepartment(db::Connection& conn, const QString& department, const UserScope& scope)
{
    QString sql = QStringLiteral("SELECT PositionName FROM nPosition WHERE ");
    QVariantList params;
    sql += conn.sameAsStored(QStringLiteral("DepartmentName"), department, params);
    positionLimit(conn, sql, params, scope);
    sql += QStringLiteral(" ORDER BY PositionName");
    QStringList out;
    for (const db::Row& r : conn.rows(sql, params))
        out << r[0].toString();
    return out;
}

std::vector<ListItem> employeesOfPositionName(db::Connection& conn, const QString& positionName)
{
    // The position name is trimmed and compared with plain equality here, not through
    // sameAsStored. Each item's text is the HumanID, which chosen() hands on for employees.
    const auto rows = conn.rows(
        QStringLiteral("SELECT e.HumanID, e.Name, p.PositionName, p.DepartmentName FROM Employee e "
                       "INNER JOIN nPosition p ON e.PosID = p.PosID WHERE p.PositionName = ? ORDER BY e.HumanID"),
        {positionName.trimmed()});
    std::vector<ListItem> out;
    for (const db::Row& r : rows)
        out.push_back({QLatin1Char('*') + r[0].toString(), r[0].toString(),
                       {r[1].toString(), r[2].toString(), r[3].toString()}});
    return out;
}

// ---------------------------------------------------------------- moves

QString duplicatePositionMessage()
{
    return QStringLiteral("ตำแหน่งที่ถูกเลือกได้มีอยู่แล้ว");
}

QString duplicateEmployeeMessage()
{
    return QStringLiteral("พนักงานที่ถูกเลือกได้มีอยู่แล้ว");
}

namespace {

bool valid(std::optional<int> row, qsizetype size)
{
    // Both an empty optional and an index outside 0..size-1 count as nothing highlighted.
    return row && *row >= 0 && *row < size;
}

bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

// An item with the same text and sub-item 1.
bool holdsAlike(const std::vector<ListItem>& list, const ListItem& item)
{
    return std::any_of(list.begin(), list.end(), [&](const ListItem& i) {
        return i.text == item.text && i.subItem(1) == item.subItem(1);
    });
}

bool holdsKey(const std::vector<ListItem>& list, const QString& key)
{
    return std::any_of(list.begin(), list.end(), [&](const ListItem& i) { return i.key == key; });
}

MoveResult selectOne(std::vector<ListItem>& from, std::vector<ListItem>& to, std::optional<int> current)
{
    if (!valid(current, qsizetype(from.size()))) {
        // Nothing highlighted: the receiving list only loses its blank items.
        std::erase_if(to, [](const ListItem& i) { return blank(i.text) || blank(i.subItem(1)); });
        return MoveResult::Nothing;
    }
    const ListItem item = from[size_t(*current)];
    // A duplicate is neither added nor taken out of the source list.
    if (holdsAlike(to, item))
        return MoveResult::Duplicate;
    to.push_back(item);
    // The item was copied before the erase, so it survives its removal from `from`.
    from.erase(from.begin() + *current);
    return MoveResult::Moved;
}

void selectEvery(std::vector<ListItem>& from, std::vector<ListItem>& to)
{
    // Items alike to one already chosen are dropped, because the source list is cleared
    // regardless.
    for (const ListItem& item : from)
        if (!holdsAlike(to, item))
            to.push_back(item);
    from.clear();
}

template <typename GoesBack>
void removeOne(std::vector<ListItem>& chosen, std::vector<ListItem>& available, std::optional<int> current,
               GoesBack goesBack)
{
    if (!valid(current, qsizetype(chosen.size())))
        return;
    const ListItem item = chosen[size_t(*current)];
    // The item always leaves the chosen list. It returns only when `goesBack` accepts it and no
    // available item has its key, so it never appears twice.
    chosen.erase(chosen.begin() + *current);
    if (goesBack(item) && !holdsKey(available, item.key))
        available.push_back(item);
}

template <typename GoesBack>
void removeEvery(std::vector<ListItem>& chosen, std::vector<ListItem>& available, GoesBack goesBack)
{
    while (!chosen.empty())
        removeOne(chosen, available, 0, goesBack);
}

}  // namespace

void SelectionLists::SelectList(std::optional<int> highlighted)
{
    if (!valid(highlighted, List1.size())) {
        // Unlike the position and employee lists, these string lists have no duplicate check. With
        // nothing highlighted, only blank entries are purged from the receiving list.
        List2.removeIf(blank);
        return;
    }
    List2.append(List1.takeAt(*highlighted));
}

void SelectionLists::RemoveList(std::optional<int> highlighted)
{
    if (!valid(highlighted, List2.size())) {
        List1.removeIf(blank);
        return;
    }
    List1.append(List2.takeAt(*highlighted));
}

void SelectionLists::SelectAllList()
{
    // All departments are moved as they are, including ones already in List2.
    List2.append(List1);
    List1.clear();
}

void SelectionLists::RemoveAllList()
{
    List1.append(List2);
    List2.clear();
}

MoveResult SelectionLists::selectPosition(std::optional<int> current)
{
    return selectOne(ListView1, ListView2, current);
}

void SelectionLists::selectAllPositions()
{
    selectEvery(ListView1, ListView2);
}

void SelectionLists::removePosition(std::optional<int> current, const QString& comboDep)
{
    // A position returns to the available list only when its sub-item 1 equals the department now
    // in the combo.
    removeOne(ListView2, ListView1, current, [&](const ListItem& i) { return i.subItem(1) == comboDep; });
}

void SelectionLists::removeAllPositions(const QString& comboDep)
{
    removeEvery(ListView2, ListView1, [&](const ListItem& i) { return i.subItem(1) == comboDep; });
}

MoveResult SelectionLists::selectEmployee(std::optional<int> current)
{
    return selectOne(ListView3, ListView4, current);
}

void SelectionLists::selectAllEmployees()
{
    selectEvery(ListView3, ListView4);
}

void SelectionLists::removeEmployee(std::optional<int> current, const QString& com1, const QString& com2)
{
    // An employee returns only when sub-item 2 equals com2 and sub-item 3 equals com1.
    removeOne(ListView4, ListView3, current,
              [&](const ListItem& i) { return i.subItem(2) == com2 && i.subItem(3) == com1; });
}

void SelectionLists::removeAllEmployees(const QString& com1, const QString& com2)
{
    removeEvery(ListView4, ListView3,
                [&](const ListItem& i) { return i.subItem(2) == com2 && i.subItem(3) == com1; });
}

std::optional<engine::Selection> SelectionLists::chosen(int tab) const
{
    // Tab 0 gives departments, tab 1 gives position keys, and tab 2 gives employee texts. An empty
    // chosen list or an unknown tab gives nullopt.
    QStringList items;
    switch (tab) {
    case 0:
        if (List2.isEmpty())
            return std::nullopt;
        return engine::Selection::departments(List2);
    case 1:
        for (const ListItem& i : ListView2)
            items << i.key.mid(1);
        if (items.isEmpty())
            return std::nullopt;
        return engine::Selection::positions(items);
    case 2:
        for (const ListItem& i : ListView4)
            items << i.text;
        if (items.isEmpty())
            return std::nullopt;
        return engine::Selection::employees(items);
    default:
        return std::nullopt;
    }
}

void writeHandOver(const engine::Selection& selection, engine::SelectionHandOver& handOver)
{
    using Kind = engine::Selection::Kind;
    // Kind::All writes only SelectMode "ALL", and Kind::None writes nothing at all. Departments,
    // positions and employees get the codes "0", "1" and "2" and their own list.
    QStringList* list = nullptr;
    switch (selection.kind) {
    case Kind::All:
        handOver.SelectMode = QStringLiteral("ALL");
        return;
    case Kind::Departments:
        handOver.SelectMode = QStringLiteral("0");
        list = &handOver.SelDepartments;
        break;
    case Kind::Positions:
        handOver.SelectMode = QStringLiteral("1");
        list = &handOver.SelPositions;
        break;
    case Kind::Employees:
        handOver.SelectMode = QStringLiteral("2");
        list = &handOver.SelEmployees;
        break;
    case Kind::None:
        return;
    }
    handOver.SelectCount = QString::number(selection.items.size());
    *list = selection.items;
    // SelectCount is taken before this empty entry is appended. For example, 3 items give
    // SelectCount "3" and a list of 4 entries whose last is empty.
    list->append(QString());
}

}  // namespace att::records
