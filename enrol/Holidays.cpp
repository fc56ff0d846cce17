#include "enrol/Holidays.h"

#include "engine/DayKeys.h"
#include "enrol/FingerSession.h"
#include "shared/db/ColumnWidths.h"
#include "shared/db/Database.h"
#include "shared/db/LockedSave.h"
#include "shared/db/UnkeyedRows.h"

#include <algorithm>

namespace att::enrol {

namespace {

// Nothing keeps holiday rows apart: rows written by hand or by another program may lack a
// number, share one, or store one date twice.
const db::UnkeyedTable& holidayTable()
{
    static const db::UnkeyedTable table(QStringLiteral("HolidayType"),
                                        {QStringLiteral("hID"), QStringLiteral("hDate"), QStringLiteral("hType")});
    return table;
}

// The date a refusal names: as the window shows it, else the stored day key.
QString dateOf(const QString& shown, const QVariantList& stored)
{
    return shown.isEmpty() ? stored.value(1).toString() : shown;
}

// What befell the rows a refusal names, and what the refused edit or delete did not do.
const QString kChangedSince = QStringLiteral(
    "ในฐานข้อมูลถูกเปลี่ยนแปลงหรือลบไปหลังจากเปิดขึ้นมาแสดง (เช่น แก้ไขจากหน้าต่างอื่น)");
const QString kNoEdit = QStringLiteral("จึงไม่ได้บันทึกรายการแก้ไขใด ๆ");
const QString kNoDelete = QStringLiteral("จึงไม่ได้ลบข้อมูลใด ๆ");

// A description longer than hType holds: refused naming `field` as the window captions it.
std::optional<HolidayResult> tooLong(const QString& field, const QString& description)
{
    const std::optional<QString> text =
        db::tooLongFor(field, QStringLiteral("HolidayType"), QStringLiteral("hType"), description);
    if (!text)
        return std::nullopt;
    return HolidayResult{HolidayOutcome::TooLong, QStringLiteral("แจ้งเตือน"), *text};
}

// A refusal naming `dates` (each once, in the order met): `what` befell their rows, so
// `nothingDone`.
HolidayResult refusal(HolidayOutcome outcome, QStringList dates, const QString& what, const QString& nothingDone)
{
    dates.removeDuplicates();
    return {outcome, QStringLiteral("ข้อผิดพลาด"),
            QStringLiteral("ข้อมูลวันหยุดวันที่ %1 %2 %3 กรุณาแสดงข้อมูลวันหยุดอีกครั้ง")
                .arg(dates.join(QStringLiteral(", ")), what, nothingDone)};
}

}  // namespace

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
    if (const auto refused = tooLong(QStringLiteral("รายละเอียด"), description))
        return *refused;
    const QString key = engine::dayKeyOf(date);
    return db::runLockedSave(conn, [&](db::LockedSave& save) -> HolidayResult {
        // Every holiday, locked until the save ends: the date must not be taken, and the
        // number is one more than the greatest.
        if (save.lockedScalar(QStringLiteral("SELECT COUNT(CASE WHEN hDate = ? THEN 1 END) FROM HolidayType"), {key})
                .toLongLong() > 0)
            return {HolidayOutcome::Duplicate, QStringLiteral("แจ้งเตือน"),
                    QStringLiteral("ข้อมูลวันหยุดซ้ำกรุณาเลือกหรือแก้ไขข้อมูลอีกครั้ง")};
        const qint64 id =
            db::nextNumber(save, QStringLiteral("HolidayType"), QStringLiteral("hID"), QStringLiteral("ข้อมูลวันหยุด"));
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
    for (const HolidayEdit& row : changed)
        if (const auto refused = tooLong(QStringLiteral("วันหยุด วันที่ %1").arg(dateOf(row.date, row.stored)), row.text))
            return *refused;
    return db::runLockedSave(conn, [&](db::LockedSave& save) -> HolidayResult {
        // Every holiday, locked until the save ends, as an added one locks them; each changed
        // row of the window takes a stored row of its own as it shows it.
        const std::vector<db::UnkeyedRow> stored = holidayTable().lockedRows(save);
        std::vector<bool> claimed;
        std::vector<int> target;
        QStringList changedSince;
        for (const HolidayEdit& row : changed) {
            target.push_back(db::claimStoredRow(stored, row.stored, claimed));
            if (target.back() < 0)
                changedSince << dateOf(row.date, row.stored);
        }
        if (!changedSince.isEmpty())
            return refusal(HolidayOutcome::ChangedSinceShown, changedSince, kChangedSince, kNoEdit);
        HolidayResult result = saved;
        QStringList notWritten;
        for (size_t i = 0; i < changed.size(); ++i) {
            const int written = holidayTable().update(conn, stored[size_t(target[i])], {QStringLiteral("hType")},
                                                      {changed[i].text});
            if (written != 1)
                notWritten << dateOf(changed[i].date, changed[i].stored);
            result.changed += written;
        }
        // Left without commit: nothing of the edit is written.
        if (!notWritten.isEmpty())
            return refusal(HolidayOutcome::NotWritten, notWritten,
                           QStringLiteral("ไม่ได้ถูกแก้ไขในฐานข้อมูลตามที่แสดง"), kNoEdit);
        save.commit();
        return result;
    });
}

HolidayResult deleteHolidays(db::Connection& conn, bool readWrite, const std::vector<HolidayTick>& rows)
{
    if (!readWrite)
        return {HolidayOutcome::ReadOnly, QStringLiteral("ข้อผิดพลาด"), kReadOnlyText};
    if (std::none_of(rows.begin(), rows.end(), [](const HolidayTick& r) { return r.ticked; }))
        return {};
    return db::runLockedSave(conn, [&](db::LockedSave& save) -> HolidayResult {
        const std::vector<db::UnkeyedRow> stored = holidayTable().lockedRows(save);
        // Each row of the window claims the stored row it shows, ticked rows first: of rows
        // alike, a ticked one takes one still as shown whatever another window did to the
        // others.
        std::vector<bool> claimed;
        std::vector<int> claim(rows.size(), -1);
        for (const bool ticked : {true, false})
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].ticked == ticked)
                    claim[i] = db::claimStoredRow(stored, rows[i].stored, claimed);
        // A ticked row deletes only the stored row it showed: one that another window
        // changed or deleted since (whatever that window stored in its place) refuses the
        // whole delete.
        QStringList changedSince;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].ticked && claim[i] < 0)
                changedSince << dateOf(rows[i].date, rows[i].stored);
        if (!changedSince.isEmpty())
            return refusal(HolidayOutcome::ChangedSinceShown, changedSince, kChangedSince, kNoDelete);
        HolidayResult result;
        QStringList notDeleted;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].ticked)
                continue;
            const int deleted = holidayTable().remove(conn, stored[size_t(claim[i])]);
            if (deleted != 1)
                notDeleted << dateOf(rows[i].date, rows[i].stored);
            result.changed += deleted;
        }
        // Left without commit: nothing is deleted.
        if (!notDeleted.isEmpty())
            return refusal(HolidayOutcome::NotWritten, notDeleted, QStringLiteral("ไม่ได้ถูกลบจากฐานข้อมูลตามที่แสดง"),
                           kNoDelete);
        save.commit();
        return result;
    });
}

}  // namespace att::enrol
