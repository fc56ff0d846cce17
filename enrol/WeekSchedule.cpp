#include "enrol/WeekSchedule.h"

#include "enrol/FingerSession.h"
#include "shared/db/Database.h"
#include "shared/db/LockedSave.h"

#include <QRegularExpression>

#include <algorithm>

namespace att::enrol {

namespace {

const QString kColumns = QStringLiteral(
    "wDateType, wDateStatus, wTimeStart, wTimeLate, wRecordIN1, wRecordOUT1, wRecordIN2, wRecordOUT2, wRecordIN3, "
    "wRecordOUT3, wRecordIN4, wRecordOUT4, wRecordIN5, wRecordOUT5, wRecordIN6, wRecordOUT6");

std::optional<QString> positionId(db::Connection& conn, const QString& department, const QString& position)
{
    const QVariant id = conn.scalar(
        QStringLiteral("SELECT PosID FROM nPosition WHERE PositionName = ? AND DepartmentName = ?"), {position, department});
    if (!id.isValid())
        return std::nullopt;
    return id.toString();
}

}  // namespace

const QStringList& scheduleWeekdays()
{
    static const QStringList days = {QStringLiteral("วันจันทร์"), QStringLiteral("วันอังคาร"),   QStringLiteral("วันพุธ"),
                                     QStringLiteral("วันพฤหัสบดี"), QStringLiteral("วันศุกร์"), QStringLiteral("วันเสาร์"),
                                     QStringLiteral("วันอาทิตย์")};
    return days;
}

std::optional<QString> normaliseScheduleTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d\\d)(?::(\\d\\d))?$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt(), min = m.captured(2).toInt(), sec = m.captured(3).toInt();
    if (h > 23 || min > 59 || sec > 59)
        return std::nullopt;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(min, 2, 10, QLatin1Char('0'))
        .arg(sec, 2, 10, QLatin1Char('0'));
}

Schedule loadSchedule(db::Connection& conn, const QString& department, const QString& position)
{
    Schedule s;
    s.posId = positionId(conn, department, position).value_or(QString());
    if (!s.posId.isEmpty()) {
        for (const db::Row& r : conn.rows(
                 QStringLiteral("SELECT %1 FROM wSetTimeEmp WHERE PosID = ? ORDER BY wID").arg(kColumns), {s.posId})) {
            ScheduleRow row;
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = r[int(i)].toString();
            s.rows.push_back(row);
        }
        // Monday to Sunday whatever order the rows come in (an index on the weekday's name
        // returns them in the order of the Thai names); a name that is no weekday goes last.
        const auto dayNumber = [](const ScheduleRow& row) {
            const qsizetype i = scheduleWeekdays().indexOf(row[0]);
            return i < 0 ? scheduleWeekdays().size() : i;
        };
        std::stable_sort(s.rows.begin(), s.rows.end(),
                         [&](const ScheduleRow& a, const ScheduleRow& b) { return dayNumber(a) < dayNumber(b); });
    }
    s.stored = !s.rows.empty();
    if (!s.stored)
        for (const QString& day : scheduleWeekdays()) {
            ScheduleRow row;
            row[0] = day;
            s.rows.push_back(row);
        }
    return s;
}

void copyFirstRow(std::vector<ScheduleRow>& rows)
{
    if (rows.empty())
        return;
    const ScheduleRow first = rows.front();
    for (ScheduleRow& r : rows)
        for (size_t c = 1; c < r.size(); ++c)
            if (!first[c].isEmpty())
                r[c] = first[c];
}

void clearRows(std::vector<ScheduleRow>& rows)
{
    for (ScheduleRow& r : rows)
        for (size_t c = 1; c < r.size(); ++c)
            r[c].clear();
}

namespace {

// Normalises the time cells of every row; nullopt when one is no time.
std::optional<std::vector<ScheduleRow>> normalisedRows(const std::vector<ScheduleRow>& rows)
{
    std::vector<ScheduleRow> normalised = rows;
    for (ScheduleRow& r : normalised)
        for (size_t c = kFirstTimeCell; c < r.size(); ++c) {
            const auto t = normaliseScheduleTime(r[c]);
            if (!t)
                return std::nullopt;
            r[c] = *t;
        }
    return normalised;
}

// Adds or updates the rows of `posId` inside the caller's locked unit, which holds the
// position's row: every save of the position's week waits for the one before it.
ScheduleResult writeRows(db::LockedSave& save, const QString& posId, const std::vector<ScheduleRow>& normalised,
                         const std::vector<ScheduleRow>& shown)
{
    db::Connection& conn = save.conn();
    const bool stored = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM wSetTimeEmp WHERE PosID = ?"), {posId}).toLongLong() > 0;
    // Locked: two new weeks of two positions at once do not take the same numbers.
    qint64 wId = stored ? 0 : save.lockedScalar(QStringLiteral("SELECT MAX(wID) FROM wSetTimeEmp")).toLongLong();
    for (size_t i = 0; i < normalised.size(); ++i) {
        const ScheduleRow& r = normalised[i];
        // A stored row the window shows as it was loaded stays as stored.
        if (stored && i < shown.size() && shown[i] == r)
            continue;
        QVariantList v;
        for (const QString& cell : r)
            v << cell;
        if (stored) {
            // wDateType, wDateStatus, wTimeStart, wTimeLate, the twelve times, keyed by position and weekday.
            conn.exec(QStringLiteral("UPDATE wSetTimeEmp SET wDateStatus = ?, wTimeStart = ?, wTimeLate = ?, wRecordIN1 = ?, "
                                     "wRecordOUT1 = ?, wRecordIN2 = ?, wRecordOUT2 = ?, wRecordIN3 = ?, wRecordOUT3 = ?, "
                                     "wRecordIN4 = ?, wRecordOUT4 = ?, wRecordIN5 = ?, wRecordOUT5 = ?, wRecordIN6 = ?, "
                                     "wRecordOUT6 = ? WHERE PosID = ? AND wDateType = ?"),
                      v.mid(1) + QVariantList{posId, r[0]});
        } else {
            conn.exec(QStringLiteral("INSERT INTO wSetTimeEmp (wID, PosID, wDateType, wDateStatus, wTimeStart, wRecordIN1, "
                                     "wRecordOUT1, wRecordIN2, wRecordOUT2, wRecordIN3, wRecordOUT3, wRecordIN4, wRecordOUT4, "
                                     "wRecordIN5, wRecordOUT5, wRecordIN6, wRecordOUT6, wOTstate, wOTin, wOTout, "
                                     "wRecordCount, wTimeLate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                     "'', '', '', '1', ?)"),
                      QVariantList{++wId, posId, r[0], r[1], r[2]} + v.mid(4) + QVariantList{r[3]});
        }
    }
    if (stored)
        return {ScheduleOutcome::Saved, QStringLiteral("ผลการทำงาน"),
                QStringLiteral("บันทึกการแก้ไขข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว")};
    return {ScheduleOutcome::Saved, QStringLiteral("ผลการทำงาน"), QStringLiteral("บันทึกข้อมูลเวลาเข้าออกงานเรียบร้อยแล้ว")};
}

}  // namespace

ScheduleResult saveScheduleOf(db::Connection& conn, bool readWrite, const QString& posId, std::vector<ScheduleRow>& rows,
                              const std::vector<ScheduleRow>& shown)
{
    if (!readWrite)
        return {ScheduleOutcome::ReadOnly, QStringLiteral("ข้อผิดพลาด"), kReadOnlyText};
    const auto normalised = normalisedRows(rows);
    if (!normalised)
        return {ScheduleOutcome::BadTime, QStringLiteral("Error Formatting"),
                QStringLiteral("กรุณากำหนดรูปแบบข้อมูลช่วงเวลาทำงาน  (HH:mm:ss) ตัวอย่าง 09:10:00 ใหม่อีกครั้ง")};
    const ScheduleResult r = db::runLockedSave(conn, [&](db::LockedSave& save) -> ScheduleResult {
        if (posId.isEmpty() ||
            save.lockedRows(QStringLiteral("SELECT PosID FROM nPosition WHERE PosID = ?"), {posId}).empty())
            return {ScheduleOutcome::PositionNotFound, QStringLiteral("ข้อผิดพลาด"),
                    QStringLiteral("ไม่พบตำแหน่งงานที่เลือกในแผนกนี้")};
        const ScheduleResult written = writeRows(save, posId, *normalised, shown);
        save.commit();
        return written;
    });
    if (r.outcome == ScheduleOutcome::Saved)
        rows = *normalised;
    return r;
}

}  // namespace att::enrol
