#include "enrol/WeekSchedule.h"

#include "enrol/FingerSession.h"
#include "shared/db/Database.h"
#include "shared/db/LockedSave.h"
#include "shared/db/UnkeyedRows.h"

#include <QRegularExpression>

#include <algorithm>

namespace att::enrol {

namespace {

// The columns of a week row as a window reads it (ScheduleRow::stored): its wID and
// position, the sixteen of the grid's cells, then those the grid does not show.
constexpr int kFirstCell = 2;
constexpr int kCells = 16;  // of a ScheduleRow
// A changed row is judged by its wID, its position and its cells.
constexpr int kJudged = kFirstCell + kCells;
const QStringList& weekColumns()
{
    static const QStringList columns = {
        QStringLiteral("wID"),         QStringLiteral("PosID"),       QStringLiteral("wDateType"),
        QStringLiteral("wDateStatus"), QStringLiteral("wTimeStart"),  QStringLiteral("wTimeLate"),
        QStringLiteral("wRecordIN1"),  QStringLiteral("wRecordOUT1"), QStringLiteral("wRecordIN2"),
        QStringLiteral("wRecordOUT2"), QStringLiteral("wRecordIN3"),  QStringLiteral("wRecordOUT3"),
        QStringLiteral("wRecordIN4"),  QStringLiteral("wRecordOUT4"), QStringLiteral("wRecordIN5"),
        QStringLiteral("wRecordOUT5"), QStringLiteral("wRecordIN6"),  QStringLiteral("wRecordOUT6"),
        QStringLiteral("wOTstate"),    QStringLiteral("wOTin"),       QStringLiteral("wOTout"),
        QStringLiteral("wRecordCount")};
    return columns;
}
const db::UnkeyedTable& weekTable()
{
    static const db::UnkeyedTable table(QStringLiteral("wSetTimeEmp"), weekColumns());
    return table;
}
// What a save writes in a changed row: cells 1..15.
const QStringList& writtenColumns()
{
    static const QStringList columns = weekColumns().mid(kFirstCell + 1, kCells - 1);
    return columns;
}
// A position's week in the order it was added (by wID).
const QString kOfPosition = QStringLiteral("WHERE PosID = ? ORDER BY wID");

std::optional<QString> positionId(db::Connection& conn, const QString& department, const QString& position)
{
    // The names as stored: a table's collation may take "Sales" and "sales" for one, and
    // the week is written to the position found.
    QVariantList named;
    const QString ofPosition = conn.sameAsStored(QStringLiteral("PositionName"), position, named);
    const QString ofDepartment = conn.sameAsStored(QStringLiteral("DepartmentName"), department, named);
    const QString byName = QStringLiteral("SELECT PosID FROM nPosition WHERE %1 AND %2").arg(ofPosition, ofDepartment);
    const QVariant id = conn.scalar(byName, named);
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

// A stored row of a week shown: its cells as texts, its columns as read.
ScheduleRow shownRow(const db::Row& stored)
{
    ScheduleRow row;
    for (int i = 0; i < kCells; ++i)
        row[size_t(i)] = stored.value(kFirstCell + i).toString();
    row.stored = stored;
    return row;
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
        const QString read =
            QStringLiteral("SELECT %1 FROM wSetTimeEmp %2").arg(weekColumns().join(QStringLiteral(", ")), kOfPosition);
        for (const db::Row& r : conn.rows(read, {s.posId}))
            s.rows.push_back(shownRow(r));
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

// The stored rows of the week of `posId` as kOfPosition orders them, read locked; the code
// compared as stored, so that a position whose code a table's collation takes as equal
// ("p1" beside "P1") keeps its own week.
std::vector<db::UnkeyedRow> weekOf(db::LockedSave& save, const QString& posId)
{
    QVariantList params;
    const QString of = save.conn().sameAsStored(QStringLiteral("PosID"), posId, params);
    return weekTable().lockedRows(save, QStringLiteral("WHERE %1 ORDER BY wID").arg(of), params);
}

// The columns a changed row is judged by.
db::Row judged(const db::Row& values)
{
    return values.mid(0, kJudged);
}

// The stored rows a changed week row may be written to, read in the save's locked unit,
// and the ones claimed by changed rows so far.
class StoredWeek {
public:
    StoredWeek(db::LockedSave& save, const QString& posId) : rows_(weekOf(save, posId))
    {
        for (const db::UnkeyedRow& r : rows_)
            judged_.push_back({judged(r.values), {}});
    }
    bool empty() const { return rows_.empty(); }
    const db::UnkeyedRow& operator[](int i) const { return rows_[size_t(i)]; }

    // A stored row still as `shown` was read, not claimed yet (of rows alike, each shown row
    // its own); -1 when none is left.
    int claim(const ScheduleRow& shown) { return db::claimStoredRow(judged_, judged(shown.stored), claimed_); }
    // The first row of the weekday `day`; -1 when it has none.
    int firstOf(const QString& day) const
    {
        for (size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].values.value(kFirstCell).toString() == day)
                return int(i);
        return -1;
    }

private:
    std::vector<db::UnkeyedRow> rows_;
    std::vector<db::UnkeyedRow> judged_;  // rows_ in the columns a row is judged by
    std::vector<bool> claimed_;
};

// A changed row and the index of the stored row it is written to (-1: a row to add).
struct Write {
    const ScheduleRow* row;
    int to;
};

// A refusal naming each weekday of `days` once in `text`.
ScheduleResult weekdaysRefused(ScheduleOutcome outcome, const QString& text, QStringList days)
{
    days.removeDuplicates();
    return {outcome, QStringLiteral("ข้อผิดพลาด"), text.arg(days.join(QStringLiteral(", ")))};
}

// Writes the week of `posId` inside the caller's locked unit, which holds the position's
// row: every save of the position's week waits for the one before it, and then finds
// what that one stored.
ScheduleResult writeRows(db::LockedSave& save, const QString& posId, const std::vector<ScheduleRow>& normalised,
                         const std::vector<ScheduleRow>& shown)
{
    db::Connection& conn = save.conn();
    StoredWeek stored(save, posId);
    const bool newWeek = stored.empty();

    // The rows the window changed, each judged against a stored row of its own: one still
    // as the row was read; for a weekday shown without a row, the first row of that weekday
    // (a week another window added since), which must still be an empty weekday.
    std::vector<Write> changed;
    QStringList changedSince;
    for (size_t i = 0; i < normalised.size(); ++i) {
        const ScheduleRow& r = normalised[i];
        const ScheduleRow was = i < shown.size() ? shown[i] : emptyWeekday(r[0]);
        if (unchanged(r, was))
            continue;
        int to = -1;
        if (!was.stored.isEmpty()) {
            to = stored.claim(was);
            if (to < 0)
                changedSince << r[0];
        } else if ((to = stored.firstOf(r[0])) >= 0 && !sameCells(shownRow(stored[to].values), was)) {
            changedSince << r[0];
        }
        changed.push_back({&r, to});
    }
    if (!changedSince.isEmpty())
        return weekdaysRefused(ScheduleOutcome::ChangedSinceShown,
                               QStringLiteral("ข้อมูลเวลาเข้าออกงานของ %1 ในฐานข้อมูลถูกเปลี่ยนแปลงหลังจากเปิดขึ้นมาแสดง "
                                              "(เช่น บันทึกจากหน้าต่างอื่น) จึงไม่ได้บันทึกข้อมูลใด ๆ "
                                              "กรุณาเลือกตำแหน่งงานเพื่อแสดงข้อมูลอีกครั้ง"),
                               changedSince);

    // A new week is added whole (seven rows); a stored one is written in the changed rows
    // only, each to its own stored row, a weekday it has no row for being added. Each write
    // must write exactly one row.
    QStringList notWritten;
    std::vector<const ScheduleRow*> added;
    if (newWeek) {
        for (const ScheduleRow& r : normalised)
            added.push_back(&r);
    }
    for (const Write& w : changed) {
        if (w.to < 0) {
            if (!newWeek)
                added.push_back(w.row);
            continue;
        }
        const db::UnkeyedRow& to = stored[w.to];
        // A cell that shows what is stored keeps it in the form it is stored in: NULL under
        // an empty cell, a blob another program left under the text it reads as.
        QStringList columns;
        QVariantList v;
        for (int c = 1; c < kCells; ++c) {
            const QVariant& was = to.values[kFirstCell + c];
            const QString& cell = (*w.row)[size_t(c)];
            if (cell == (was.isNull() ? QString() : was.toString()))
                continue;
            columns << writtenColumns()[c - 1];
            v << cell;
        }
        if (weekTable().update(conn, to, columns, v) != 1)
            notWritten << (*w.row)[0];
    }
    if (!added.empty()) {
        // Locked: two new weeks of two positions at once do not take the same numbers.
        qint64 wId = db::nextNumber(save, QStringLiteral("wSetTimeEmp"), QStringLiteral("wID"),
                                    QStringLiteral("ข้อมูลเวลาเข้าออกงาน"), int(added.size()));
        for (const ScheduleRow* r : added) {
            QVariantList times;
            for (size_t c = 4; c < r->size(); ++c)
                times << (*r)[c];
            if (conn.exec(QStringLiteral("INSERT INTO wSetTimeEmp (wID, PosID, wDateType, wDateStatus, wTimeStart, "
                                         "wRecordIN1, wRecordOUT1, wRecordIN2, wRecordOUT2, wRecordIN3, wRecordOUT3, "
                                         "wRecordIN4, wRecordOUT4, wRecordIN5, wRecordOUT5, wRecordIN6, wRecordOUT6, "
                                         "wOTstate, wOTin, wOTout, wRecordCount, wTimeLate) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                         "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', '', '1', ?)"),
                          QVariantList{wId++, posId, (*r)[0], (*r)[1], (*r)[2]} + times + QVariantList{(*r)[3]}) != 1)
                notWritten << (*r)[0];
        }
    }
    if (!notWritten.isEmpty())
        return weekdaysRefused(ScheduleOutcome::NotWritten,
                               QStringLiteral("ฐานข้อมูลไม่ได้บันทึกข้อมูลเวลาเข้าออกงานของ %1 ตามที่แก้ไข "
                                              "จึงไม่ได้บันทึกข้อมูลใด ๆ กรุณาเลือกตำแหน่งงานเพื่อแสดงข้อมูลอีกครั้ง"),
                               notWritten);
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
        QVariantList position;
        const QString stored = QStringLiteral("SELECT PosID FROM nPosition WHERE %1")
                                   .arg(conn.sameAsStored(QStringLiteral("PosID"), posId, position));
        if (posId.isEmpty() || save.lockedRows(stored, position).empty())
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
