/*
 * Reads and changes positions (nPosition) and the employees in them, returning a title and text
 * for the window instead of showing anything. Each change checks the read-only flag and its input
 * first, then runs as one locked save: it locks the rows it depends on, checks them again as
 * stored, and commits only when every check passes; each refusal returns before any insert, update
 * or delete. Matching through conn.sameAsStored appends parameters to a list, so the list must be
 * passed with the SQL whose fragments were built in that same order.
 */
#include "enrol/Positions.h"

#include "enrol/EmployeeRecords.h"
#include "enrol/FingerSession.h"
#include "shared/db/ColumnWidths.h"
#include "shared/db/Database.h"
#include "shared/db/LockedSave.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace att::enrol {

namespace {
const QString kNoticeTitle = QStringLiteral("แจ้งเตือน");
}

namespace {

// One more than the greatest all-digit PosID of `rows` (PosID first); "101" when there is none.
QString posIdAfter(const std::vector<db::Row>& rows)
{
    QStringList ids;
    for (const db::Row& r : rows)
        ids << r[0].toString();
    // Ids that are not all digits take no part, so a table of only such ids starts again at "101".
    const std::optional<QString> greatest = greatestNumber(ids);
    return greatest ? nextNumber(*greatest) : QStringLiteral("101");
}

}  // namespace

QString nextPosId(db::Connection& conn)
{
    // Read without a lock, so the number it shows may be taken before a save; addPosition works
    // out its own number under the lock.
    return posIdAfter(conn.rows(QStringLiteral("SELECT PosID FROM nPosition")));
}

QString positionComment(const QString& departmentRemark, const QString& positionRemark)
{
    // The stored pComment is both remarks joined around a fixed separator; its whole length is
    // what the pComment width check measures.
    return departmentRemark + QStringLiteral("/voravor/") + positionRemark;
}

PositionResult addPosition(db::Connection& conn, bool readWrite, const QString& department, const QString& position,
                           const QString& departmentRemark, const QString& positionRemark)
{
    PositionResult r;
    if (!readWrite) {
        r.title = QStringLiteral("ข้อผิดพลาด");
        r.text = kReadOnlyText;
        return r;
    }
    if (position.trimmed().isEmpty()) {
        r.title = kNoticeTitle;
        r.text = QStringLiteral("ยังไม่ระบุข้อมูลตำแหน่งของแผนก '") + department + QStringLiteral("' ");
        return r;
    }
    if (department.trimmed().isEmpty()) {
        r.title = kNoticeTitle;
        r.text = QStringLiteral("ยังไม่ระบุข้อมูลแผนกของตำแหน่ง '") + position + QStringLiteral("' ");
        return r;
    }
    // Sets the outer `r` when it refuses, so the lambda below can return `r` after a refusal made
    // inside the save.
    const auto tooLong = [&](const QString& field, const QString& column, const QString& text) {
        const std::optional<QString> refusal = db::tooLongFor(field, QStringLiteral("nPosition"), column, text);
        if (refusal) {
            r.title = kNoticeTitle;
            r.text = *refusal;
        }
        return refusal.has_value();
    };
    // Position name and comment are checked before locking, since neither depends on stored rows.
    if (tooLong(QStringLiteral("ชื่อตำแหน่ง"), QStringLiteral("PositionName"), position) ||
        tooLong(QStringLiteral("หมายเหตุ"), QStringLiteral("pComment"), positionComment(departmentRemark, positionRemark)))
        return r;
    return db::runLockedSave(conn, [&](db::LockedSave& save) {
        // Every position, locked until the save ends: the names a new one must not repeat
        // and the greatest PosID.
        const auto all = save.lockedRows(QStringLiteral("SELECT PosID, DepartmentName, PositionName FROM nPosition"));
        // A department stored already is written as stored; a new one's name must fit.
        if (std::none_of(all.begin(), all.end(), [&](const db::Row& p) { return p[1].toString() == department; }) &&
            tooLong(QStringLiteral("ชื่อแผนก"), QStringLiteral("DepartmentName"), department))
            return r;
        PositionResult result;
        for (const db::Row& p : all) {
            // Department is compared exactly while position names are trimmed on both sides:
            // "Clerk " beside a stored " Clerk" in the same department is a duplicate.
            if (p[1].toString() == department && p[2].toString().trimmed() == position.trimmed()) {
                result.title = kNoticeTitle;
                result.text = QStringLiteral("ตำแหน่ง ") + position + QStringLiteral("ได้มีอยู่แล้วภายในแผนก ") +
                              department + QStringLiteral("\n กรุณาใส่ชื่อตำแหน่งใหม่อีกครั้ง ");
                return result;
            }
        }
        // Computed from the locked rows, so no other save can take the same PosID before the
        // insert commits.
        result.posId = posIdAfter(all);
        conn.exec(QStringLiteral("INSERT INTO nPosition (PosID, PositionName, PosPeriod, DepartmentName, pComment, WorkID) "
                                 "VALUES (?, ?, '', ?, ?, '')"),
                  {result.posId, position, department, positionComment(departmentRemark, positionRemark)});
        save.commit();
        result.done = true;
        result.title = QStringLiteral("บันทึก");
        result.text = QStringLiteral("บันทึกข้อมูลเรียบร้อย");
        return result;
    });
}

PositionResult deletePosition(db::Connection& conn, bool readWrite, const QString& department, const QString& position)
{
    PositionResult r;
    if (!readWrite) {
        r.title = QStringLiteral("ข้อผิดพลาด");
        r.text = kReadOnlyText;
        return r;
    }
    return db::runLockedSave(conn, [&](db::LockedSave& save) {
        // The position, locked until the delete ends: a save that puts an employee into it
        // locks it too, so the employees read below are all it has.
        // Names and codes compared as stored: a position whose names or code a table's
        // collation takes as equal ("Sales" beside "sales") is another one, and stays.
        QVariantList named;
        // Both fragments append to `named` in the order they appear in byName, department then
        // position, matching its placeholders.
        const QString ofDepartment = conn.sameAsStored(QStringLiteral("DepartmentName"), department, named);
        const QString ofPosition = conn.sameAsStored(QStringLiteral("PositionName"), position, named);
        const QString byName =
            QStringLiteral("SELECT PosID FROM nPosition WHERE %1 AND %2").arg(ofDepartment, ofPosition);
        const auto ids = save.lockedRows(byName, named);
        PositionResult result;
        // No stored position under both names means the choice in the window does not match any
        // stored row.
        if (ids.empty()) {
            result.title = QStringLiteral("Warning");
            result.text = QStringLiteral("กรุณาเลือกแผนก/ฝ่ายและตำแหน่งงานให้ครบถ้วนอีกครั้ง");
            return result;
        }
        // Every PosID under these names is checked before any is deleted, so one position with
        // employees stops the whole delete.
        for (const db::Row& id : ids) {
            QVariantList inIt;
            if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Employee WHERE ") +
                                conn.sameAsStored(QStringLiteral("PosID"), id[0], inIt),
                            inIt)
                    .toLongLong() > 0) {
                result.title = QStringLiteral("คำเตือน");
                result.text = QStringLiteral("ไม่สามารถลบข้อมูลตำแหน่งได้เนื่องจากมีการเชื่อมโยงกับพนักงานในฐานข้อมูล");
                return result;
            }
        }
        for (const db::Row& id : ids)
            for (const char* table : {"wSetTimeEmp", "nPosition"}) {
                QVariantList params;
                conn.exec(QStringLiteral("DELETE FROM %1 WHERE %2")
                              .arg(QLatin1String(table), conn.sameAsStored(QStringLiteral("PosID"), id[0], params)),
                          params);
            }
        save.commit();
        result.done = true;
        return result;
    });
}

QStringList departmentNames(db::Connection& conn, const records::UserScope& scope)
{
    // "1 = 1" gives the scope a WHERE clause to extend, whether or not it adds a condition.
    QString sql = QStringLiteral("SELECT DepartmentName FROM nPosition WHERE 1 = 1");
    QVariantList params;
    scope.limitToDepartment(conn, sql, params);
    // GROUP BY returns each department name once even when many positions share it.
    sql += QStringLiteral(" GROUP BY DepartmentName ORDER BY DepartmentName");
    QStringList out;
    for (const db::Row& r : conn.rows(sql, params))
        out << r[0].toString();
    return out;
}

std::vector<std::pair<QString, QString>> positionsOf(db::Connection& conn, const QString& department,
                                                     const records::UserScope& scope)
{
    QString sql = QStringLiteral("SELECT PosID, PositionName FROM nPosition WHERE DepartmentName = ?");
    QVariantList params = {department};
    // A user limited to one position sees only that position's name in the department.
    if (!scope.allPositions()) {
        sql += QStringLiteral(" AND PositionName = ?");
        params << scope.position;
    }
    std::vector<std::pair<QString, QString>> out;
    for (const db::Row& r : conn.rows(sql, params))
        out.emplace_back(r[0].toString(), r[1].toString());
    // All-digit ids compare by number, so "9" comes before "10"; other pairs compare as strings,
    // and stable_sort keeps query order for ties.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return isAllDigits(a.first) && isAllDigits(b.first) ? numberLess(a.first, b.first) : a.first < b.first;
    });
    return out;
}

std::vector<std::pair<QString, QString>> employeesOf(db::Connection& conn, const QStringList& posIds)
{
    std::vector<std::pair<QString, QString>> out;
    // One query per id; the list keeps the order of `posIds`, each position's employees in HumanID
    // order.
    for (const QString& id : posIds)
        for (const db::Row& r :
             conn.rows(QStringLiteral("SELECT HumanID, Name FROM Employee WHERE PosID = ? ORDER BY HumanID"), {id}))
            out.emplace_back(r[0].toString(), r[1].toString());
    return out;
}

MoveResult moveEmployees(db::Connection& conn, bool readWrite, const QString& targetPosId,
                         const std::vector<ShownEmployee>& employees)
{
    MoveResult r;
    // An empty target is answered with the same ReadOnly outcome as a read-only login, and nothing
    // is read.
    if (!readWrite || targetPosId.isEmpty()) {
        r.outcome = MoveOutcome::ReadOnly;
        return r;
    }
    return db::runLockedSave(conn, [&](db::LockedSave& save) {
        // Employees first and then the position, in the order every save locks them.
        QHash<QString, QString> positionOf;
        for (const db::Row& e : save.lockedRows(QStringLiteral("SELECT HumanID, PosID FROM Employee")))
            positionOf.insert(e[0].toString(), e[1].toString());
        MoveResult result;
        QVariantList target;
        if (save.lockedRows(QStringLiteral("SELECT PosID FROM nPosition WHERE ") +
                                conn.sameAsStored(QStringLiteral("PosID"), targetPosId, target),
                            target)
                .empty()) {
            result.outcome = MoveOutcome::TargetGone;
            result.title = QStringLiteral("ข้อผิดพลาด");
            result.text = QStringLiteral("ไม่พบตำแหน่งงานที่เลือกในแผนกนี้ อาจถูกลบไปหลังจากเปิดขึ้นมาแสดง "
                                         "จึงไม่ได้ย้ายพนักงานใด ๆ");
            return result;
        }
        QStringList changedSince;
        // An employee missing from the table or no longer in the position the window showed
        // refuses the whole move, naming each such code.
        for (const ShownEmployee& e : employees) {
            const auto stored = positionOf.constFind(e.code);
            if (stored == positionOf.constEnd() || *stored != e.posId)
                changedSince << e.code;
        }
        if (!changedSince.isEmpty()) {
            result.outcome = MoveOutcome::EmployeesChanged;
            result.title = QStringLiteral("ข้อผิดพลาด");
            result.text = QStringLiteral("พนักงานรหัส %1 ถูกย้ายตำแหน่งหรือลบไปหลังจากเปิดขึ้นมาแสดง "
                                         "(เช่น ย้ายจากหน้าต่างอื่น) จึงไม่ได้ย้ายพนักงานใด ๆ "
                                         "กรุณาเลือกตำแหน่งงานเพื่อแสดงรายชื่อพนักงานอีกครั้ง")
                              .arg(changedSince.join(QStringLiteral(", ")));
            return result;
        }
        for (const ShownEmployee& e : employees) {
            // The employee of its own code, moved unless it is in the target as stored.
            QVariantList params{targetPosId};
            const QString employee = conn.sameAsStored(QStringLiteral("HumanID"), e.code, params);
            const QString there = conn.sameAsStored(QStringLiteral("PosID"), targetPosId, params);
            // An employee already in the target updates no row and adds 0, so `moved` counts only
            // the employees that actually changed position.
            result.moved += conn.exec(
                QStringLiteral("UPDATE Employee SET PosID = ? WHERE %1 AND PosID IS NOT NULL AND NOT (%2)").arg(employee, there),
                params);
        }
        save.commit();
        return result;
    });
}

}  // namespace att::enrol
