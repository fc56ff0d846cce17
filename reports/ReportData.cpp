/*
 * Reads everything the report builders need and keeps it in maps, so that later lookups are by
 * exact key and cost no statement. loadFixed fills the holiday set and the schedule table once per
 * build. employeesOf runs one query per list item. prefetch reads the day records, and the punches
 * when asked, of up to 200 employees with one statement each. dayRecord, dayRecords and punchesOf
 * then read only those maps, so an employee not yet prefetched has no records and no punches.
 * Every statement goes through read, which counts it. readEngineDays must be called before the
 * first prefetch to change the table that is read.
 */
#include "reports/ReportData.h"

#include "engine/DayKeys.h"
#include "records/DayRecordModel.h"

#include <algorithm>

namespace att::reports {

namespace {

// Employees whose day records are read with one statement.
constexpr size_t kBlock = 200;

// The U+001F separator keeps keys such as "A" + "BC" and "AB" + "C" apart, as long as neither part
// holds that character.
QString scheduleKey(const QString& posId, const QString& dayName)
{
    return posId + QChar(0x1f) + dayName;
}

// Gives n question marks joined by commas, for example "?,?,?" for 3. prefetch always passes at
// least one, because list[from] is known to be unread when it gets here.
QString placeholders(size_t n)
{
    QStringList marks;
    for (size_t i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

QString hhmm(const QString& stored)
{
    return records::storedTimeText(stored);
}

// The twelve pair columns, IN before OUT for pairs 1 to 6. loadFixed reads them at 4 + 2p and 5 +
// 2p, and prefetch at 6 + 2p and 7 + 2p, so this order must not change.
const QString kPairColumns = QStringLiteral(
    "wRecordIN1, wRecordOUT1, wRecordIN2, wRecordOUT2, wRecordIN3, wRecordOUT3, "
    "wRecordIN4, wRecordOUT4, wRecordIN5, wRecordOUT5, wRecordIN6, wRecordOUT6");

}  // namespace

// Each statement of this class passes through here, so statements() counts all of them.
std::vector<QStringList> ReportData::read(const QString& sql, const QVariantList& params)
{
    ++statements_;
    return conn_.readText(sql, params);
}

// Both containers are cleared first, so a second build for another period keeps none of the
// previous holidays or schedules. Holidays are matched by the text range of the day keys, firstKey
// and lastKey both included.
void ReportData::loadFixed(const QString& firstKey, const QString& lastKey)
{
    holidays_.clear();
    schedules_.clear();
    for (const QStringList& r :
         read(QStringLiteral("SELECT hDate FROM HolidayType WHERE hDate >= ? AND hDate <= ?"), {firstKey, lastKey}))
        holidays_.insert(r.value(0));
    const auto rows = read(QStringLiteral("SELECT PosID, wDateType, wDateStatus, wTimeLate, %1 FROM wSetTimeEmp "
                                          "WHERE PosID IS NOT NULL AND wDateType IS NOT NULL")
                               .arg(kPairColumns));
    for (const QStringList& r : rows) {
        const QString key = scheduleKey(r.value(0), r.value(1));
        // The statement sets no order, so the row kept is the first one the database returns for
        // that PosID and weekday.
        if (schedules_.contains(key))
            continue;  // the first row of a position and weekday counts
        ScheduleRow s;
        s.dateStatus = r.value(2);
        s.timeLate = hhmm(r.value(3));
        // The raw texts are kept only for the IN times and the late time. The OUT times have no
        // raw copy.
        s.rawTimeLate = r.value(3).trimmed();
        for (size_t p = 0; p < 6; ++p) {
            s.in[p] = hhmm(r.value(4 + int(2 * p)));
            s.rawIn[p] = r.value(4 + int(2 * p)).trimmed();
            s.out[p] = hhmm(r.value(5 + int(2 * p)));
        }
        schedules_.insert(key, s);
    }
}

const ScheduleRow* ReportData::schedule(const QString& posId, const QString& weekdayName) const
{
    const auto it = schedules_.constFind(scheduleKey(posId, weekdayName));
    return it == schedules_.constEnd() ? nullptr : &*it;
}

// The WHERE clause is built from the tab's column, the item's comparison from sameAsStored, and
// then whatever condition the scope appends. Results are ordered by HumanID. All three Tab values
// are handled, so the column is never left empty.
std::vector<EmployeeInfo> ReportData::employeesOf(Tab tab, const QString& item, const records::UserScope& scope,
                                              bool byCode)
{
    QString sql = QStringLiteral(
        "SELECT e.HumanID, e.Name, p.DepartmentName, p.PositionName, p.PosID FROM Employee e "
        "INNER JOIN nPosition p ON e.PosID = p.PosID WHERE ");
    // The item as stored: a server's table may take "สมชาย " or "Sales" for "สมชาย" or
    // "sales", which are other employees and departments.
    QString column;
    switch (tab) {
    case Tab::Department: column = QStringLiteral("p.DepartmentName"); break;
    case Tab::Position: column = QStringLiteral("p.PositionName"); break;
    case Tab::Employee: column = byCode ? QStringLiteral("e.HumanID") : QStringLiteral("e.Name"); break;
    }
    QVariantList params;
    sql += conn_.sameAsStored(column, item, params);
    scope.limitToDepartment(conn_, sql, params);
    sql += QStringLiteral(" ORDER BY e.HumanID");
    std::vector<EmployeeInfo> out;
    for (const QStringList& r : read(sql, params))
        out.push_back({r.value(0), r.value(1), r.value(2), r.value(3), r.value(4)});
    return out;
}

// This returns at once when list[from] has already been read, so a builder can call it for every
// index and pay a statement only at block boundaries. For example, with 450 employees: the call at
// 0 reads 0..199, the calls at 1..199 return at once, the call at 200 reads 200..399, and the call
// at 400 reads 400..449. Duplicate HumanIDs in the list are read only once.
void ReportData::prefetch(const std::vector<EmployeeInfo>& list, size_t from, const QString& firstKey,
                          const QString& lastKey, bool withPunches)
{
    if (from >= list.size() || fetched_.contains(list[from].humanId))
        return;
    QStringList ids;
    for (size_t i = from; i < list.size() && size_t(ids.size()) < kBlock; ++i)
        if (!fetched_.contains(list[i].humanId) && !ids.contains(list[i].humanId))
            ids << list[i].humanId;
    QVariantList params;
    // Ids are marked as fetched before the statement runs. If the read throws, they stay marked
    // and are not read again. Their earlier entries are dropped so that rows are not appended a
    // second time.
    for (const QString& id : ids) {
        params << id;
        fetched_.insert(id);
        records_.remove(id);
        punches_.remove(id);
    }
    const QString in = placeholders(size_t(ids.size()));
    // Result columns: 0 HumanID, 1 wDate, 2 to 4 type, status and work status, 5 the NULL flag, 6
    // to 17 the pairs, 18 to 22 total, OT state, total OT, comment and wProcessed. The parameters
    // are the ids followed by the two keys.
    const auto rows = read(
        QStringLiteral("SELECT HumanID, wDate, wDateType, wDateStatus, wWorkStatus, "
                       "CASE WHEN wWorkStatus IS NULL THEN '1' ELSE '' END, %1, wTotalTime, wOTstate, wTotalOT, "
                       "comLeave_Lose, wProcessed FROM %3 WHERE HumanID IN (%2) AND wDate >= ? AND wDate <= ? "
                       "ORDER BY HumanID, wDate")
            .arg(kPairColumns, in, engineDays_ ? QStringLiteral("wDravoleEmp") : QStringLiteral("wDravole")),
        params + QVariantList{firstKey, lastKey});
    for (const QStringList& r : rows) {
        DayRecord d;
        d.dateType = r.value(2);
        d.dateStatus = r.value(3);
        d.workStatus = r.value(4);
        // The CASE column gives '1' only when wWorkStatus is NULL, which keeps a NULL status apart
        // from an empty text.
        d.workStatusNull = !r.value(5).isEmpty();
        for (size_t p = 0; p < 6; ++p) {
            d.in[p] = hhmm(r.value(6 + int(2 * p)));
            d.out[p] = hhmm(r.value(7 + int(2 * p)));
        }
        d.totalTime = r.value(18);
        d.otState = r.value(19);
        d.totalOT = r.value(20);
        d.comment = r.value(21);
        d.processed = r.value(22) == QLatin1String("1");
        // Rows are grouped by HumanID and then by wDate. Several rows for one day stay in the
        // order read, which is the order dayRecord scans.
        records_[r.value(0)][r.value(1)].push_back(d);
    }
    if (withPunches) {
        // Stamps of the days firstKey..lastKey: from the first key up to the key after
        // the last one.
        const auto punches = read(QStringLiteral("SELECT HumanID, StampDateTime, StampStat FROM tblTransaction "
                                                 "WHERE HumanID IN (%1) AND StampDateTime >= ? AND StampDateTime < ? "
                                                 "ORDER BY HumanID, StampDateTime, StampStat")
                                      .arg(in),
                                  params + QVariantList{firstKey, engine::nextDayKey(lastKey)});
        // The statement orders by HumanID and then stamp, so each employee's list is sorted by
        // stamp, as the binary search in punchesOf needs.
        for (const QStringList& r : punches)
            punches_[r.value(0)].push_back({r.value(1), r.value(2)});
    }
}

const DayRecord* ReportData::dayRecord(const QString& humanId, const QString& dayKey) const
{
    const auto e = records_.constFind(humanId);
    if (e == records_.constEnd())
        return nullptr;
    const auto d = e->constFind(dayKey);
    if (d == e->constEnd())
        return nullptr;
    // Unprocessed rows of the day are skipped. A day that has only unprocessed rows gives nullptr,
    // just like a day with no rows.
    for (const DayRecord& r : *d)
        if (r.processed)
            return &r;  // the first saved row of the day counts
    return nullptr;
}

std::vector<DayRecord> ReportData::dayRecords(const QString& humanId, const QString& dayKey) const
{
    const auto e = records_.constFind(humanId);
    if (e == records_.constEnd())
        return {};
    // value() returns a copy of the day's rows, or an empty vector when the day has none.
    return e->value(dayKey);
}

std::vector<Punch> ReportData::punchesOf(const QString& humanId, const QString& dayKey) const
{
    std::vector<Punch> out;
    const auto e = punches_.constFind(humanId);
    if (e == punches_.constEnd())
        return out;
    const auto& all = *e;
    // lower_bound finds the first stamp not less than the day key. Each stamp of that day begins
    // with the key and so sorts at or after it. The scan then stops at the first stamp that does
    // not start with the key, which is the next day.
    auto it = std::lower_bound(all.begin(), all.end(), dayKey,
                               [](const Punch& p, const QString& key) { return p.stamp < key; });
    for (; it != all.end() && it->stamp.startsWith(dayKey); ++it)
        out.push_back(*it);
    return out;
}

}  // namespace att::reports
