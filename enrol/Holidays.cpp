#include "enrol/Holidays.h"

#include "engine/DayKeys.h"
#include "enrol/FingerSession.h"
#include "shared/db/Database.h"
#include "shared/db/LockedSave.h"

#include <algorithm>

namespace att::enrol {

QStringList holidayYears(const QDate& today, engine::Calendar calendar)
{
    QStringList years;
    for (int y = today.year() - 10; y <= today.year() + 5; ++y)
        years << engine::ToSystemYear(y, calendar);
    return years;
}

std::vector<Holiday> listHolidays(db::Connection& conn, engine::Calendar calendar, const std::optional<QString>& year)
{
    QString sql = QStringLiteral("SELECT hID, hDate, hType FROM HolidayType");
    QVariantList params;
    if (year) {
        // The key's year in the Buddhist era.
        const int y = year->toInt();
        sql += QStringLiteral(" WHERE hDate LIKE ? ORDER BY hDate");
        params << engine::ToBuddhistYear(y) + QStringLiteral("/%");
    }
    std::vector<Holiday> out;
    for (const db::Row& r : conn.rows(sql, params)) {
        const QString key = r[1].toString();
        out.push_back({key, engine::YmdToSystemDmy(key, calendar).value_or(key), r[2].toString(), r});
    }
    return out;
}

HolidayResult addHoliday(db::Connection& conn, bool readWrite, const QDate& date, const QString& description)
{
    if (!readWrite)
        return {HolidayOutcome::ReadOnly, QStringLiteral("ข้อผิดพลาด"), kReadOnlyText};
    if (description.trimmed().isEmpty())
        return {HolidayOutcome::NoDescription, QStringLiteral("เตือน"), QStringLiteral(" กรอกรายระเอียดวันหยุด ")};
    // The picked date is a calendar date: only the years whose days the keys hold.
    if (!date.isValid() || date.year() < engine::kFirstKeyedYear || date.year() > engine::kLastKeyedYear)
        return {HolidayOutcome::OutOfRange, QStringLiteral("แจ้งเตือน"), engine::keyedDaysMessage()};
    const QString key = engine::dayKeyOf(date);
    return db::runLockedSave(conn, [&](db::LockedSave& save) -> HolidayResult {
        // Every holiday, locked until the save ends: the date must not be taken, and the
        // number is one more than the greatest.
        const auto taken = save.lockedRows(
            QStringLiteral("SELECT COUNT(CASE WHEN hDate = ? THEN 1 END), MAX(hID) FROM HolidayType"), {key});
        if (taken.front()[0].toLongLong() > 0)
            return {HolidayOutcome::Duplicate, QStringLiteral("แจ้งเตือน"),
                    QStringLiteral("ข้อมูลวันหยุดซ้ำกรุณาเลือกหรือแก้ไขข้อมูลอีกครั้ง")};
        const qint64 id = taken.front()[1].toLongLong() + 1;
        conn.exec(QStringLiteral("INSERT INTO HolidayType (hID, hDate, hType) VALUES (?, ?, ?)"), {id, key, description});
        save.commit();
        return {HolidayOutcome::Saved, QStringLiteral("ผลการทำงาน"), QStringLiteral("บันทึกข้อมูลเรียบร้อยแล้ว")};
    });
}

bool HolidayEdit::changed() const { return text != stored.value(2).toString(); }

HolidayResult updateHolidays(db::Connection& conn, bool readWrite, const std::vector<HolidayEdit>& rows)
{
    if (!readWrite)
        return {HolidayOutcome::ReadOnly, QStringLiteral("ข้อผิดพลาด"), kReadOnlyText};
    std::vector<HolidayEdit> changed;
    for (const HolidayEdit& row : rows)
        if (row.changed())
            changed.push_back(row);
    const HolidayResult saved = {HolidayOutcome::Saved, QStringLiteral("ผลการทำงาน"),
                                 QStringLiteral("บันทึกรายการแก้ไขข้อมูลเรียบร้อยแล้ว")};
    if (changed.empty())
        return saved;
    return db::runLockedSave(conn, [&](db::LockedSave& save) -> HolidayResult {
        // Every holiday, locked until the save ends, as an added one locks them.
        const std::vector<db::Row> stored = save.lockedRows(QStringLiteral("SELECT hID, hDate, hType FROM HolidayType"));
        QStringList changedSince, storedTwice;
        for (const HolidayEdit& row : changed) {
            const auto alike = std::count_if(stored.begin(), stored.end(),
                                             [&](const db::Row& r) { return db::sameStoredRow(r, row.stored); });
            const QString date = row.date.isEmpty() ? row.stored.value(1).toString() : row.date;
            if (alike == 0)
                changedSince << date;
            else if (alike > 1)
                storedTwice << date;
        }
        if (!changedSince.isEmpty())
            return {HolidayOutcome::ChangedSinceShown, QStringLiteral("ข้อผิดพลาด"),
                    QStringLiteral("ข้อมูลวันหยุดวันที่ %1 ในฐานข้อมูลถูกเปลี่ยนแปลงหรือลบไปหลังจากเปิดขึ้นมาแสดง "
                                   "(เช่น แก้ไขจากหน้าต่างอื่น) จึงไม่ได้บันทึกรายการแก้ไขใด ๆ "
                                   "กรุณาแสดงข้อมูลวันหยุดอีกครั้ง")
                        .arg(changedSince.join(QStringLiteral(", ")))};
        if (!storedTwice.isEmpty())
            return {HolidayOutcome::StoredTwice, QStringLiteral("ข้อผิดพลาด"),
                    QStringLiteral("ข้อมูลวันหยุดวันที่ %1 ถูกบันทึกไว้ซ้ำกันในฐานข้อมูลมากกว่าหนึ่งรายการ "
                                   "จึงไม่ได้บันทึกรายการแก้ไขใด ๆ กรุณาลบวันหยุดวันที่นี้แล้วเพิ่มใหม่อีกครั้ง")
                        .arg(storedTwice.join(QStringLiteral(", ")))};
        // Each row in the one stored row it shows (each value compared NULL-safe).
        const QString sql = QStringLiteral("UPDATE HolidayType SET hType = ? WHERE hID %1 ? AND hDate %1 ? AND hType %1 ?")
                                .arg(conn.nullSafeEquals());
        HolidayResult result = saved;
        for (const HolidayEdit& row : changed)
            result.changed += conn.exec(sql, QVariantList{row.text} + row.stored);
        save.commit();
        return result;
    });
}

int deleteHolidays(db::Connection& conn, bool readWrite, const QStringList& keys)
{
    if (!readWrite)
        return -1;
    db::Transaction tx(conn);
    int deleted = 0;
    for (const QString& key : keys)
        deleted += conn.exec(QStringLiteral("DELETE FROM HolidayType WHERE hDate = ?"), {key});
    tx.commit();
    return deleted;
}

}  // namespace att::enrol
