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

ScheduleRow emptyWeekday(const QString& day)
{
    ScheduleRow row;
    row[0] = day;
    return row;
}

// A stored row of a week: its texts with its wID, and its columns as read (NULL kept).
struct StoredRow {
    ScheduleRow row;
    db::Row values;  // kColumns
};
// The rows read by kStoredRows: a position's week in the order it was added (by wID).
std::vector<StoredRow> storedRows(const std::vector<db::Row>& read)
{
    std::vector<StoredRow> out;
    for (const db::Row& r : read) {
        StoredRow s{{}, r.mid(1)};
        s.row.storedId = r[0];
        for (size_t i = 0; i < s.row.size(); ++i)
            s.row[i] = s.values[int(i)].toString();
        out.push_back(std::move(s));
    }
    return out;
}
const QString kStoredRows = QStringLiteral("SELECT wID, %1 FROM wSetTimeEmp WHERE PosID = ? ORDER BY wID").arg(kColumns);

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
        for (StoredRow& r : storedRows(conn.rows(kStoredRows, {s.posId})))
            s.rows.push_back(std::move(r.row));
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
        for (const QString& day : scheduleWeekdays())
            s.rows.push_back(emptyWeekday(day));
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

// Normalises the time cells of every row; nullopt when one the user typed is no time. A
// cell that still holds what was shown in it (`shown[i]` for `rows[i]`) and is no time
// (stored so by another program) is kept as it is.
std::optional<std::vector<ScheduleRow>> normalisedRows(const std::vector<ScheduleRow>& rows,
                                                       const std::vector<ScheduleRow>& shown)
{
    std::vector<ScheduleRow> normalised = rows;
    for (size_t i = 0; i < normalised.size(); ++i) {
        ScheduleRow& r = normalised[i];
        for (size_t c = kFirstTimeCell; c < r.size(); ++c) {
            const auto t = normaliseScheduleTime(r[c]);
            if (t)
                r[c] = *t;
            else if (i >= shown.size() || r[c] != shown[i][c])
                return std::nullopt;
        }
    }
    return normalised;
}

// Whether two rows hold the same cells, whatever rows they were read from.
bool sameCells(const ScheduleRow& a, const ScheduleRow& b)
{
    return std::equal(a.begin(), a.end(), b.begin());
}

// Whether the (normalised) row still holds what the window showed: a time shown as it was
// stored ("8:00") is the same as its normalised form ("08:00:00").
bool unchanged(const ScheduleRow& row, const ScheduleRow& shown)
{
    for (size_t c = 0; c < row.size(); ++c) {
        const QString was = c >= size_t(kFirstTimeCell) ? normaliseScheduleTime(shown[c]).value_or(shown[c]) : shown[c];
        if (row[c] != was)
            return false;
    }
    return true;
}

// The stored row whose wID is `id`; nullptr when no row or several rows of the week have
// it (a row that cannot be told apart from another is not written).
const StoredRow* rowWithId(const std::vector<StoredRow>& stored, const QVariant& id)
{
    if (id.isNull())
        return nullptr;
    const StoredRow* found = nullptr;
    for (const StoredRow& s : stored)
        if (!s.row.storedId.isNull() && s.row.storedId.toLongLong() == id.toLongLong()) {
            if (found)
                return nullptr;
            found = &s;
        }
    return found;
}

// A changed row and the stored row it is written to (nullptr: a row to add).
struct Write {
    const ScheduleRow* row;
    const StoredRow* to;
};

// Writes the week of `posId` inside the caller's locked unit, which holds the position's
// row: every save of the position's week waits for the one before it, and then finds
// what that one stored.
ScheduleResult writeRows(db::LockedSave& save, const QString& posId, const std::vector<ScheduleRow>& normalised,
                         const std::vector<ScheduleRow>& shown)
{
    db::Connection& conn = save.conn();
    const std::vector<StoredRow> stored = storedRows(save.lockedRows(kStoredRows, {posId}));
    const bool newWeek = stored.empty();

    // The rows the window changed, each judged against its own stored row: the one it was
    // read from, by its wID; for a weekday shown without a row, the first row of that
    // weekday (a week another window added since), or an empty weekday when there is none.
    std::vector<Write> changed;
    QStringList changedSince;
    for (size_t i = 0; i < normalised.size(); ++i) {
        const ScheduleRow& r = normalised[i];
        const ScheduleRow was = i < shown.size() ? shown[i] : emptyWeekday(r[0]);
        if (unchanged(r, was))
            continue;
        const StoredRow* now = nullptr;
        bool found = true;
        if (was.storedId.isValid()) {
            now = rowWithId(stored, was.storedId);
            found = now != nullptr;
        } else {
            const auto first =
                std::find_if(stored.begin(), stored.end(), [&](const StoredRow& s) { return s.row[0] == r[0]; });
            if (first != stored.end()) {
                now = rowWithId(stored, first->row.storedId);
                found = now != nullptr;
            }
        }
        if (!found || !sameCells(now ? now->row : emptyWeekday(r[0]), was))
            changedSince << r[0];
        changed.push_back({&r, now});
    }
    changedSince.removeDuplicates();
    if (!changedSince.isEmpty())
        return {ScheduleOutcome::ChangedSinceShown, QStringLiteral("ข้อผิดพลาด"),
                QStringLiteral("ข้อมูลเวลาเข้าออกงานของ %1 ในฐานข้อมูลถูกเปลี่ยนแปลงหลังจากเปิดขึ้นมาแสดง "
                               "(เช่น บันทึกจากหน้าต่างอื่น) จึงไม่ได้บันทึกข้อมูลใด ๆ "
                               "กรุณาเลือกตำแหน่งงานเพื่อแสดงข้อมูลอีกครั้ง")
                    .arg(changedSince.join(QStringLiteral(", ")))};

    // A new week is added whole (seven rows); a stored one is written in the changed rows
    // only, each to its own stored row, a weekday it has no row for being added.
    std::vector<const ScheduleRow*> added;
    if (newWeek) {
        for (const ScheduleRow& r : normalised)
            added.push_back(&r);
    }
    for (const Write& w : changed) {
        if (!w.to) {
            if (!newWeek)
                added.push_back(w.row);
            continue;
        }
        QVariantList v;
        for (size_t c = 1; c < w.row->size(); ++c) {
            // A cell left empty over a stored NULL stays NULL.
            const QVariant& was = w.to->values[int(c)];
            v << ((*w.row)[c].isEmpty() && was.isNull() ? was : QVariant((*w.row)[c]));
        }
        // wDateStatus, wTimeStart, wTimeLate, the twelve times, keyed by the row's wID.
        conn.exec(QStringLiteral("UPDATE wSetTimeEmp SET wDateStatus = ?, wTimeStart = ?, wTimeLate = ?, wRecordIN1 = ?, "
                                 "wRecordOUT1 = ?, wRecordIN2 = ?, wRecordOUT2 = ?, wRecordIN3 = ?, wRecordOUT3 = ?, "
                                 "wRecordIN4 = ?, wRecordOUT4 = ?, wRecordIN5 = ?, wRecordOUT5 = ?, wRecordIN6 = ?, "
                                 "wRecordOUT6 = ? WHERE PosID = ? AND wID = ?"),
                  v + QVariantList{posId, w.to->row.storedId.toLongLong()});
    }
    if (!added.empty()) {
        // Locked: two new weeks of two positions at once do not take the same numbers.
        qint64 wId = save.lockedScalar(QStringLiteral("SELECT MAX(wID) FROM wSetTimeEmp")).toLongLong();
        for (const ScheduleRow* r : added) {
            QVariantList times;
            for (size_t c = 4; c < r->size(); ++c)
                times << (*r)[c];
            conn.exec(QStringLiteral("INSERT INTO wSetTimeEmp (wID, PosID, wDateType, wDateStatus, wTimeStart, wRecordIN1, "
                                     "wRecordOUT1, wRecordIN2, wRecordOUT2, wRecordIN3, wRecordOUT3, wRecordIN4, wRecordOUT4, "
                                     "wRecordIN5, wRecordOUT5, wRecordIN6, wRecordOUT6, wOTstate, wOTin, wOTout, "
                                     "wRecordCount, wTimeLate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                     "'', '', '', '1', ?)"),
                      QVariantList{++wId, posId, (*r)[0], (*r)[1], (*r)[2]} + times + QVariantList{(*r)[3]});
        }
    }
    if (!newWeek)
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
    const auto normalised = normalisedRows(rows, shown);
    if (!normalised)
        return {ScheduleOutcome::BadTime, QStringLiteral("Error Formatting"),
                QStringLiteral("กรุณากำหนดรูปแบบข้อมูลช่วงเวลาทำงาน  (HH:mm:ss) ตัวอย่าง 09:10:00 ใหม่อีกครั้ง")};
    const ScheduleResult r = db::runLockedSave(conn, [&](db::LockedSave& save) -> ScheduleResult {
        if (posId.isEmpty() ||
            save.lockedRows(QStringLiteral("SELECT PosID FROM nPosition WHERE PosID = ?"), {posId}).empty())
            return {ScheduleOutcome::PositionNotFound, QStringLiteral("ข้อผิดพลาด"),
                    QStringLiteral("ไม่พบตำแหน่งงานที่เลือกในแผนกนี้")};
        const ScheduleResult written = writeRows(save, posId, *normalised, shown);
        if (written.outcome == ScheduleOutcome::Saved)
            save.commit();
        return written;
    });
    if (r.outcome == ScheduleOutcome::Saved)
        rows = *normalised;
    return r;
}

}  // namespace att::enrol
