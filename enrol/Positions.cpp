#include "enrol/Positions.h"

#include "enrol/EmployeeRecords.h"
#include "enrol/FingerSession.h"
#include "shared/db/Database.h"

#include <QSqlQuery>

namespace att::enrol {

namespace {
const QString kNoticeTitle = QStringLiteral("แจ้งเตือน");
}

QString nextPosId(db::Connection& conn)
{
    QStringList ids;
    for (const db::Row& r : conn.rows(QStringLiteral("SELECT PosID FROM nPosition")))
        ids << r[0].toString();
    const std::optional<QString> greatest = greatestNumber(ids);
    return greatest ? nextNumber(*greatest) : QStringLiteral("101");
}

QString positionComment(const QString& departmentRemark, const QString& positionRemark)
{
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
    db::Transaction tx(conn);
    bool exists = false;
    conn.forEach(QStringLiteral("SELECT PositionName FROM nPosition WHERE DepartmentName = ?"), {department},
                 [&](const QSqlQuery& q) {
                     exists = q.value(0).toString().trimmed() == position.trimmed();
                     return !exists;
                 });
    if (exists) {
        r.title = kNoticeTitle;
        r.text = QStringLiteral("ตำแหน่ง ") + position + QStringLiteral("ได้มีอยู่แล้วภายในแผนก ") + department +
                 QStringLiteral("\n กรุณาใส่ชื่อตำแหน่งใหม่อีกครั้ง ");
        return r;
    }
    r.posId = nextPosId(conn);
    conn.exec(QStringLiteral("INSERT INTO nPosition (PosID, PositionName, PosPeriod, DepartmentName, pComment, WorkID) "
                             "VALUES (?, ?, '', ?, ?, '')"),
              {r.posId, position, department, positionComment(departmentRemark, positionRemark)});
    tx.commit();
    r.done = true;
    r.title = QStringLiteral("บันทึก");
    r.text = QStringLiteral("บันทึกข้อมูลเรียบร้อย");
    return r;
}

PositionResult deletePosition(db::Connection& conn, bool readWrite, const QString& department, const QString& position)
{
    PositionResult r;
    if (!readWrite) {
        r.title = QStringLiteral("ข้อผิดพลาด");
        r.text = kReadOnlyText;
        return r;
    }
    db::Transaction tx(conn);
    const auto ids = conn.rows(QStringLiteral("SELECT PosID FROM nPosition WHERE DepartmentName = ? AND PositionName = ?"),
                               {department, position});
    if (ids.empty()) {
        r.title = QStringLiteral("Warning");
        r.text = QStringLiteral("กรุณาเลือกแผนก/ฝ่ายและตำแหน่งงานให้ครบถ้วนอีกครั้ง");
        return r;
    }
    for (const db::Row& id : ids) {
        if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Employee WHERE PosID = ?"), {id[0]}).toLongLong() > 0) {
            r.title = QStringLiteral("คำเตือน");
            r.text = QStringLiteral("ไม่สามารถลบข้อมูลตำแหน่งได้เนื่องจากมีการเชื่อมโยงกับพนักงานในฐานข้อมูล");
            return r;
        }
    }
    for (const db::Row& id : ids) {
        conn.exec(QStringLiteral("DELETE FROM wSetTimeEmp WHERE PosID = ?"), {id[0]});
        conn.exec(QStringLiteral("DELETE FROM nPosition WHERE PosID = ?"), {id[0]});
    }
    tx.commit();
    r.done = true;
    return r;
}

QStringList departmentNames(db::Connection& conn, const records::UserScope& scope)
{
    QString sql = QStringLiteral("SELECT DepartmentName FROM nPosition WHERE 1 = 1");
    QVariantList params;
    scope.limitToDepartment(sql, params);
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
    if (!scope.allPositions()) {
        sql += QStringLiteral(" AND PositionName = ?");
        params << scope.position;
    }
    std::vector<std::pair<QString, QString>> out;
    for (const db::Row& r : conn.rows(sql, params))
        out.emplace_back(r[0].toString(), r[1].toString());
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return isAllDigits(a.first) && isAllDigits(b.first) ? numberLess(a.first, b.first) : a.first < b.first;
    });
    return out;
}

std::vector<std::pair<QString, QString>> employeesOf(db::Connection& conn, const QStringList& posIds)
{
    std::vector<std::pair<QString, QString>> out;
    for (const QString& id : posIds)
        for (const db::Row& r :
             conn.rows(QStringLiteral("SELECT HumanID, Name FROM Employee WHERE PosID = ? ORDER BY HumanID"), {id}))
            out.emplace_back(r[0].toString(), r[1].toString());
    return out;
}

int moveEmployees(db::Connection& conn, bool readWrite, const QString& targetPosId, const QStringList& humanIds)
{
    if (!readWrite || targetPosId.isEmpty())
        return 0;
    db::Transaction tx(conn);
    int moved = 0;
    for (const QString& id : humanIds)
        moved += conn.exec(QStringLiteral("UPDATE Employee SET PosID = ? WHERE HumanID = ? AND PosID <> ?"),
                           {targetPosId, id, targetPosId});
    tx.commit();
    return moved;
}

}  // namespace att::enrol
