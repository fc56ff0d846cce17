/*
 * Builds the records window's employee tree and recomputes each position's work type.
 * ImportRoundTime derives nPosition.WorkID from the wSetTimeEmp schedules. buildEmployeeTree then
 * groups employees by that WorkID, then by department and position, into a plain TreeNode tree.
 * fillTreeModel copies that tree into a four-column item model in which every item is tagged with
 * its node's level. findInTree searches that model for an employee by prefix, and lookupEmployee
 * reads one employee's panel details and photo; since the tree follows WorkID as stored, work
 * types are recomputed before a build.
 */
#include "records/EmployeeTree.h"

#include "engine/DayWords.h"

#include <QHash>
#include <QStandardItemModel>

namespace att::records {

namespace {

using engine::kDayOff;

// A schedule time as the work-type rule sees it: a missing value is neither empty nor
// filled, so every test that involves it fails.
bool isEmptyTime(const QVariant& v)
{
    // A null value fails both this test and isFilledTime; a value of only spaces counts as empty.
    return !v.isNull() && v.toString().trimmed().isEmpty();
}
bool isFilledTime(const QVariant& v)
{
    return !v.isNull() && !v.toString().trimmed().isEmpty();
}

}  // namespace

QString workTypeText(int workType)
{
    // Any value other than 0 and 1, type 2 included, gets the text for two to three periods.
    switch (workType) {
    case 0: return QStringLiteral("ไม่สามารถระบุช่วงเวลาทำงานได้");
    case 1: return QStringLiteral("การทำงานประเภท  1 ช่วงเวลา");
    default: return QStringLiteral("การทำงานประเภท 2 - 3 ช่วงเวลา");
    }
}

void ImportRoundTime(db::Connection& conn)
{
    const auto positions = conn.rows(QStringLiteral("SELECT PosID, WorkID FROM nPosition ORDER BY PosID"));
    // Every schedule row at once, in the order the database gives them, by position.
    QHash<QString, std::vector<db::Row>> schedule;
    // The schedules are read once, before the loop, and kept per position as [status, IN1, OUT1,
    // IN2, OUT2], so the position loop runs no queries but its updates.
    conn.forEach(QStringLiteral("SELECT PosID, wDateStatus, wRecordIN1, wRecordOUT1, wRecordIN2, wRecordOUT2 "
                                "FROM wSetTimeEmp"),
                 {}, [&](const QSqlQuery& q) {
                     schedule[q.value(0).toString()].push_back(
                         {q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
                     return true;
                 });

    // Every WorkID update of the loop is committed together at the end.
    db::Transaction tx(conn);
    for (const db::Row& pos : positions) {
        const QString posId = pos[0].toString();
        const auto it = schedule.constFind(posId);
        // -1 means no decision was reached, and the position's WorkID is then left as stored.
        int type = -1;
        // A position with no schedule row at all is type 0.
        if (it == schedule.cend()) {
            type = 0;
        } else {
            // Working days are read in turn and a later day overwrites an earlier one, except that
            // the first day with both periods filled settles type 2. Example: a day 08:00-12:00
            // followed by a day with both first-period times blank gives 0; a day with only one
            // first-period time filled changes nothing; if every row is a day off or has a null
            // status, the type stays -1.
            for (const db::Row& r : *it) {
                if (r[0].isNull() || r[0].toString() == kDayOff)
                    continue;
                if (isEmptyTime(r[1]) && isEmptyTime(r[2])) {
                    type = 0;
                } else if (isFilledTime(r[1]) && isFilledTime(r[2])) {
                    type = 1;
                    if (isFilledTime(r[3]) && isFilledTime(r[4])) {
                        type = 2;
                        break;
                    }
                }
            }
        }
        // WorkID is compared as text, so a stored "1" for type 1 skips the write.
        if (type < 0 || pos[1].toString() == QString::number(type))
            continue;
        // The position of its own code as stored ("p1" and "P1" are two positions).
        QVariantList params{QString::number(type)};
        conn.exec(QStringLiteral("UPDATE nPosition SET WorkID = ? WHERE ") +
                      conn.sameAsStored(QStringLiteral("PosID"), posId, params),
                  params);
    }
    tx.commit();
}

std::vector<TreeNode> buildEmployeeTree(db::Connection& conn, const UserScope& scope)
{
    std::vector<TreeNode> tree;
    // One top node is added for each of the types 0, 1 and 2, even with nothing under it;
    // department and position nodes likewise stay even when they are empty.
    for (int type = 0; type <= 2; ++type) {
        const QString workId = QString::number(type);
        TreeNode typeNode{0, workTypeText(type), {}, {}, {}, {}};

        QString depSql = QStringLiteral("SELECT DepartmentName FROM nPosition WHERE WorkID = ?");
        QVariantList depParams{workId};
        // The user's scope narrows the departments here and the positions below; the employee
        // query itself adds no scope.
        scope.limitToDepartment(conn, depSql, depParams);
        depSql += QStringLiteral(" GROUP BY DepartmentName ORDER BY DepartmentName");

        for (const db::Row& dep : conn.rows(depSql, depParams)) {
            TreeNode depNode{1, dep[0].toString(), QString(), {}, {}, {}};
            QString posSql = QStringLiteral("SELECT PosID, PositionName FROM nPosition WHERE WorkID = ? AND ");
            QVariantList posParams{workId};
            posSql += conn.sameAsStored(QStringLiteral("DepartmentName"), dep[0], posParams);
            scope.limitToPosition(conn, posSql, posParams);
            posSql += QStringLiteral(" ORDER BY PosID");

            for (const db::Row& pos : conn.rows(posSql, posParams)) {
                TreeNode posNode{2, pos[1].toString(), pos[0].toString(), {}, {}, {}};
                // The join repeats the WorkID test, so only employees whose position has this type
                // appear.
                const auto employees = conn.rows(
                    QStringLiteral("SELECT e.HumanID, e.Name, e.NameEN FROM Employee e "
                                   "INNER JOIN nPosition p ON e.PosID = p.PosID "
                                   "WHERE e.PosID = ? AND p.WorkID = ? ORDER BY e.HumanID"),
                    {pos[0], workId});
                for (const db::Row& e : employees) {
                    const QString name = e[1].toString();
                    const QString nameEn = e[2].toString();
                    QString text;
                    // Name is tested after trimming but NameEN is not, so a NameEN made only of
                    // spaces still yields a node.
                    if (!name.trimmed().isEmpty())
                        text = name;
                    else if (!nameEn.isEmpty())
                        text = nameEn;
                    else
                        continue;  // nothing to show it by
                    posNode.children.push_back({3, text, e[0].toString(), name, nameEn, {}});
                }
                depNode.children.push_back(std::move(posNode));
            }
            typeNode.children.push_back(std::move(depNode));
        }
        tree.push_back(std::move(typeNode));
    }
    return tree;
}

namespace {

void addNodes(QStandardItem* parent, const std::vector<TreeNode>& nodes)
{
    for (const TreeNode& n : nodes) {
        QList<QStandardItem*> row{new QStandardItem(n.text), new QStandardItem(n.col1),
                                  new QStandardItem(n.col2), new QStandardItem(n.col3)};
        // Every column carries the level, so a search on any column can tell employees from group
        // nodes.
        for (QStandardItem* item : row) {
            item->setEditable(false);
            item->setData(n.level, kLevelRole);
        }
        // The whole text shows on hovering a node that the tree's width cuts.
        row.first()->setToolTip(n.text);
        parent->appendRow(row);
        addNodes(row.first(), n.children);
    }
}

QModelIndex findInColumn(const QStandardItemModel& model, const QModelIndex& parent, int column,
                         const QString& text)
{
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex node = model.index(r, 0, parent);
        // Only employee rows (level 3) are matched, by case-insensitive prefix, and their column-0
        // index is returned; group rows are descended into and employee rows are not.
        if (node.data(kLevelRole).toInt() == 3) {
            if (model.index(r, column, parent).data().toString().startsWith(text, Qt::CaseInsensitive))
                return node;
            continue;
        }
        const QModelIndex found = findInColumn(model, node, column, text);
        if (found.isValid())
            return found;
    }
    return {};
}

}  // namespace

void fillTreeModel(QStandardItemModel& model, const std::vector<TreeNode>& nodes)
{
    // clear() also drops the column count and the header labels, so both are set again.
    model.clear();
    model.setColumnCount(4);
    model.setHorizontalHeaderLabels({QStringLiteral("Main"), QString(), QString(), QString()});
    addNodes(model.invisibleRootItem(), nodes);
}

QModelIndex findInTree(const QStandardItemModel& model, const QString& text)
{
    // An empty text would prefix-match the first employee, so it finds nothing instead.
    if (text.isEmpty())
        return {};
    // Column 1 is searched over the whole tree before column 2, so a column-1 match anywhere wins
    // over a column-2 match on an earlier employee.
    for (int column = 1; column <= 3; ++column) {
        const QModelIndex found = findInColumn(model, {}, column, text);
        if (found.isValid())
            return found;
    }
    return {};
}

std::optional<EmployeeDetails> lookupEmployee(db::Connection& conn, const QString& humanId)
{
    // Because of the inner join, an employee whose PosID matches no position yields nullopt.
    const auto rows = conn.rows(
        QStringLiteral("SELECT e.HumanID, e.Name, p.DepartmentName, p.PositionName FROM Employee e "
                       "INNER JOIN nPosition p ON e.PosID = p.PosID WHERE e.HumanID = ?"),
        {humanId});
    if (rows.empty())
        return std::nullopt;
    EmployeeDetails d;
    d.humanId = rows[0][0].toString();
    d.name = rows[0][1].toString();
    d.departmentName = rows[0][2].toString();
    d.positionName = rows[0][3].toString();
    if (!d.humanId.isEmpty()) {
        // Only the first image row is read, since the callback returns false after it; without an
        // image row, photo stays empty.
        conn.forEach(QStringLiteral("SELECT USR_Image, Image_Size FROM tbl_Userimage WHERE HumanID = ?"),
                     {d.humanId}, [&](const QSqlQuery& q) {
                         d.photo = q.value(0).toByteArray();
                         d.photoSize = q.value(1).toLongLong();
                         return false;
                     });
    }
    return d;
}

}  // namespace att::records
