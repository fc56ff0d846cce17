#include "engine/BulkStore.h"

#include "engine/DayKeys.h"
#include "engine/RunLock.h"
#include "shared/db/TextStatement.h"

namespace att::engine {

namespace {

// Values per statement stay well below every backend's limit on bound parameters.
constexpr int kMaxParams = 900;

QString scheduleKey(const QString& posId, const QString& dayName)
{
    return posId + QChar(0x1f) + dayName;
}

// HumanID holding `code` as stored, whatever the table's collation ("e01" and "E01" are two
// employees); its values follow `values`.
QString ofCode(const db::Connection& conn, const QString& code, QStringList& values)
{
    QVariantList params;
    const QString where = conn.sameAsStored(QStringLiteral("HumanID"), code, params);
    for (const QVariant& v : params)
        values << v.toString();
    return where;
}

}  // namespace

std::vector<QStringList> BulkStore::read(const QString& sql, const QVariantList& params)
{
    ++statements_;
    return conn_.readText(sql, params);
}

db::TextStatement& BulkStore::statement(const QString& sql)
{
    auto it = prepared_.find(sql);
    if (it == prepared_.end())
        it = prepared_.emplace(sql, std::make_unique<db::TextStatement>(conn_, sql)).first;
    ++statements_;
    return *it->second;
}

void BulkStore::run(const QString& sql, const QStringList& values)
{
    statement(sql).run(values);
}

std::vector<TimeWindowRow> BulkStore::timeWindows()
{
    std::vector<TimeWindowRow> out;
    for (const QStringList& r : read(QStringLiteral("SELECT Time_Type, Time_Del, Time_Add FROM BetweenTime")))
        out.push_back({r.value(0), r.value(1), r.value(2)});
    return out;
}

std::vector<EmployeeRow> BulkStore::employees(const Selection& selection)
{
    employees_ = selectEmployees(conn_, selection, &statements_);
    cursor_ = 0;
    prefetched_.clear();
    return employees_;
}

void BulkStore::loadRunData(const QString& firstKey, const QString& lastKey)
{
    // The first row of each position and weekday is the one that counts.
    const auto rows = read(QStringLiteral(
        "SELECT PosID, wDateType, wDateStatus, wRecordIN1, wRecordOUT1, wRecordIN2, wRecordOUT2, "
        "wRecordIN3, wRecordOUT3, wRecordIN4, wRecordOUT4, wRecordIN5, wRecordOUT5, wRecordIN6, wRecordOUT6 "
        "FROM wSetTimeEmp WHERE PosID IS NOT NULL AND wDateType IS NOT NULL"));
    for (const QStringList& r : rows) {
        const QString key = scheduleKey(r.value(0), r.value(1));
        if (schedules_.contains(key))
            continue;
        ScheduleEntry e;
        e.dateStatus = r.value(2);
        for (int k = 0; k < 6; ++k) {
            e.row.in[size_t(k)] = r.value(3 + 2 * k);
            e.row.out[size_t(k)] = r.value(4 + 2 * k);
        }
        schedules_.insert(key, e);
    }
    for (const QStringList& r : read(QStringLiteral("SELECT PosID FROM nPosition WHERE PosID IS NOT NULL")))
        positions_.insert(r.value(0));
    for (const QStringList& r :
         read(QStringLiteral("SELECT hDate FROM HolidayType WHERE hDate >= ? AND hDate <= ?"), {firstKey, lastKey}))
        holidays_.insert(r.value(0));
    runDataLoaded_ = true;
}

void BulkStore::prefetch(const QString& humanId, const QString& firstKey, const QString& lastKey)
{
    size_t at = cursor_;
    while (at < employees_.size() && employees_[at].humanId != humanId)
        ++at;
    QStringList ids{humanId};
    for (size_t i = at + 1; i < employees_.size() && size_t(ids.size()) < employeesPerBlock_; ++i)
        if (!ids.contains(employees_[i].humanId))
            ids << employees_[i].humanId;
    if (at < employees_.size())
        cursor_ = at;

    prefetched_.clear();
    for (const QString& id : ids)
        prefetched_.insert(id, {});
    QVariantList params;
    for (const QString& id : ids)
        params << id;
    // The punches of the range and of the day after it (overnight slots look there).
    readFrom_ = firstKey;
    readTo_ = nextDayKey(nextDayKey(lastKey));
    for (const QStringList& r :
         read(QStringLiteral("SELECT HumanID, StampDateTime, StampStat, Process FROM tblTransaction "
                             "WHERE HumanID IN (%1) AND StampDateTime >= ? AND StampDateTime < ? "
                             "ORDER BY HumanID, StampDateTime")
                  .arg(placeholders(int(ids.size()))),
              params + QVariantList{readFrom_, readTo_}))
        prefetched_[r.value(0)].punches.push_back({r.value(1), r.value(2), r.value(3)});
    for (const QStringList& r : read(QStringLiteral("SELECT HumanID, wDate, wWorkStatus FROM wDravole "
                                                    "WHERE HumanID IN (%1) AND wDate >= ? AND wDate <= ?")
                                         .arg(placeholders(int(ids.size()))),
                                     params + QVariantList{firstKey, lastKey}))
        prefetched_[r.value(0)].dayRecordStatuses[r.value(1)] << r.value(2);
}

BulkStore::~BulkStore()
{
    if (inTransaction_)
        rollbackWrite(conn_);
}

void BulkStore::beginEmployee(const EmployeeRow& employee, const QString& firstKey, const QString& lastKey)
{
    if (!inTransaction_) {
        // A new block: its data is read inside its transaction, which another run's
        // writes then wait for.
        beginWrite(conn_);
        ++statements_;
        inTransaction_ = true;
        blockLost_ = false;
        prefetched_.clear();
    }
    if (!runDataLoaded_)
        loadRunData(firstKey, lastKey);
    clearEmployee();
    employee_ = employee;

    // Each employee's data is used once: met again, the employee is read afresh.
    if (!prefetched_.contains(employee.humanId))
        prefetch(employee.humanId, firstKey, lastKey);
    EmployeeData data = prefetched_.take(employee.humanId);
    punches_.reserve(data.punches.size());
    for (auto& [stamp, stat, stored] : data.punches) {
        days_[stamp.left(10)].push_back(punches_.size());
        punches_.push_back({std::move(stamp), std::move(stat), std::move(stored), false});
    }
    dayRecordStatuses_ = std::move(data.dayRecordStatuses);
}

void BulkStore::clearEmployee()
{
    punches_.clear();
    days_.clear();
    dayRecordStatuses_.clear();
    markLog_.clear();
    empRows_.clear();
    dravoleRows_.clear();
    dravoleDeletes_.clear();
    dayMarks_ = dayEmpRows_ = dayDravoleRows_ = 0;
    dayDeletes_ = 0;
}

void BulkStore::beginDay()
{
    dayMarks_ = markLog_.size();
    dayEmpRows_ = empRows_.size();
    dayDravoleRows_ = dravoleRows_.size();
    dayDeletes_ = dravoleDeletes_.size();
}

void BulkStore::undoDay()
{
    for (size_t i = dayMarks_; i < markLog_.size(); ++i)
        punches_[markLog_[i]].marked = false;
    markLog_.resize(dayMarks_);
    empRows_.resize(dayEmpRows_);
    dravoleRows_.resize(dayDravoleRows_);
    dravoleDeletes_.resize(dayDeletes_);
}

const BulkStore::ScheduleEntry* BulkStore::scheduleOf(const QString& dayName) const
{
    if (employee_.posIdNull)
        return nullptr;
    const auto it = schedules_.constFind(scheduleKey(employee_.posId, dayName));
    return it == schedules_.constEnd() ? nullptr : &it.value();
}

bool BulkStore::hasSchedule(const QString& dayName)
{
    return scheduleOf(dayName) != nullptr;
}

ScheduleRow BulkStore::schedule(const QString& dayName)
{
    const ScheduleEntry* e = scheduleOf(dayName);
    return e ? e->row : ScheduleRow{};
}

QString BulkStore::dayStatus(const QString& dayName)
{
    const ScheduleEntry* e = scheduleOf(dayName);
    return e && positions_.contains(employee_.posId) ? e->dateStatus : QString();
}

bool BulkStore::isHoliday(const QString& dayKey)
{
    return holidays_.contains(dayKey);
}

QStringList BulkStore::dayRecordStatuses(const QString& dayKey)
{
    return dayRecordStatuses_.value(dayKey);
}

QStringList BulkStore::openPunches(const QString& dayKey, const QString& stat)
{
    QStringList out;
    const auto it = days_.constFind(dayKey.left(10));
    if (it == days_.constEnd() || dayKey.size() != 10)
        return out;
    for (size_t i : it.value()) {
        const Punch& p = punches_[i];
        if (!p.marked && p.stat == stat)
            out << p.stamp;
    }
    return out;
}

QStringList BulkStore::dayPunches(const QString& dayKey, const QString& stat)
{
    QStringList out;
    const auto it = days_.constFind(dayKey);
    if (it == days_.constEnd())
        return out;
    for (size_t i : it.value())
        if (punches_[i].stat == stat)
            out << punches_[i].stamp;
    return out;
}

QString BulkStore::firstOpenOut(const QString& fromStamp, const QString& toStamp)
{
    // Every stamp between two stamps of one day begins with that day's key.
    const auto it = days_.constFind(fromStamp.left(10));
    if (it == days_.constEnd())
        return {};
    for (size_t i : it.value()) {
        const Punch& p = punches_[i];
        if (!p.marked && p.stat == QLatin1String("OUT") && p.stamp >= fromStamp && p.stamp <= toStamp)
            return p.stamp;
    }
    return {};
}

void BulkStore::markPunch(const QString& stamp, const QString& stat)
{
    const auto it = days_.constFind(stamp.left(10));
    if (it == days_.constEnd())
        return;
    for (size_t i : it.value()) {
        Punch& p = punches_[i];
        if (!p.marked && p.stat == stat && p.stamp == stamp) {
            p.marked = true;
            markLog_.push_back(i);
        }
    }
}

void BulkStore::replaceDravoleEmp(const DayRecord& record)
{
    empRows_.push_back(record);
}

void BulkStore::writeDravole(const DayRecord& record, bool deleteExisting)
{
    if (deleteExisting)
        dravoleDeletes_ << record.dayKey;
    dravoleRows_.push_back(record);
}

void BulkStore::writeMarks()
{
    // Every punch of the employee goes back to '0' except the ones the run read, marked by
    // stamp and status as the run's own statements would; only marks that change are
    // written. Outside the days read, no punch is read: the statement finds those that
    // are not '0' yet as three ranges of the (HumanID, Process) index, so a long history
    // of punches already at '0' is not visited. (Written as one OR of whole ranges: with
    // HumanID apart, SQLite would walk every index entry of the employee.)
    QStringList values;
    QStringList own;
    for (int range = 0; range < 3; ++range)
        own << ofCode(conn_, employee_.humanId, values);
    run(QStringLiteral("UPDATE tblTransaction SET Process = '0' WHERE ((%1 AND Process IS NULL) "
                       "OR (%2 AND Process < '0') OR (%3 AND Process > '0')) "
                       "AND NOT (StampDateTime >= ? AND StampDateTime < ?)")
            .arg(own[0], own[1], own[2]),
        values << readFrom_ << readTo_);
    // The stamps whose mark becomes '0' / '1', by status.
    std::map<std::pair<QString, QString>, QStringList> changes;
    QSet<QString> seen;
    for (const Punch& p : punches_) {
        const QString mark = p.marked ? QStringLiteral("1") : QStringLiteral("0");
        if (p.stored == mark)
            continue;
        const QString key = mark + p.stat + QChar(0x1f) + p.stamp;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        changes[{mark, p.stat}] << p.stamp;
    }
    for (const auto& [markAndStat, stamps] : changes) {
        for (qsizetype at = 0; at < stamps.size(); at += kMaxParams - 4) {
            const QStringList chunk = stamps.mid(at, kMaxParams - 4);
            QStringList values{markAndStat.first};
            const QString own = ofCode(conn_, employee_.humanId, values);
            run(QStringLiteral("UPDATE tblTransaction SET Process = ? WHERE %1 AND StampStat = ? "
                               "AND StampDateTime IN (%2)")
                    .arg(own, placeholders(int(chunk.size()))),
                values << markAndStat.second << chunk);
        }
    }
}

void BulkStore::deleteDays(const QString& table, const QStringList& keys)
{
    for (qsizetype at = 0; at < keys.size(); at += kMaxParams - 2) {
        const QStringList chunk = keys.mid(at, kMaxParams - 2);
        QStringList values;
        const QString own = ofCode(conn_, employee_.humanId, values);
        run(QStringLiteral("DELETE FROM %1 WHERE %2 AND wDate IN (%3)").arg(table, own, placeholders(int(chunk.size()))),
            values << chunk);
    }
}

void BulkStore::insertRows(const QString& table, const std::vector<DayRecord>& rows)
{
    // wID, the remark, the totals but wTotalOT of wDravole, and (in wDravoleEmp) the
    // statuses and wProcessed are the same on every row the runs write: they stand in the
    // statement as constants.
    const bool perEmployee = table == QLatin1String("wDravoleEmp");
    const int width = perEmployee ? 15 : 18;
    const QString tuple = perEmployee
                              ? QStringLiteral("(1, ?, ?, ?, '', '', %1, '', '', '', '', '')").arg(placeholders(12))
                              : QStringLiteral("(1, ?, ?, ?, ?, ?, %1, '', '', ?, '', '1')").arg(placeholders(12));
    auto valuesOf = [&](size_t from, size_t n) {
        QStringList values;
        values.reserve(qsizetype(n) * width);
        for (size_t i = from; i < from + n; ++i) {
            const DayRecord& r = rows[i];
            values << r.humanId << r.dayName << r.dayKey;
            if (!perEmployee)
                values << r.dayStatus << r.workStatus;
            for (const QString& t : r.times)
                values << t;
            if (!perEmployee)
                values << r.totalOT;
        }
        return values;
    };
    if (rows.empty())
        return;
    // The SQLite driver prepares a statement again for every row of an array of values:
    // there one statement carries many rows. Server drivers take the array in one go.
    if (conn_.dialect() != db::Dialect::SQLite) {
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table, dayRecordColumns(), tuple);
        statement(sql).runRows(width, valuesOf(0, rows.size()));
        return;
    }
    const size_t perStatement = size_t(kMaxParams / width);
    for (size_t at = 0; at < rows.size(); at += perStatement) {
        const size_t n = std::min(perStatement, rows.size() - at);
        QString& sql = insertSql_[{table, n}];
        if (sql.isEmpty()) {
            QStringList tuples;
            for (size_t i = 0; i < n; ++i)
                tuples << tuple;
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table, dayRecordColumns(), tuples.join(QLatin1Char(',')));
        }
        statement(sql).run(valuesOf(at, n));
    }
}

bool BulkStore::commitEmployee()
{
    conn_.exec(QStringLiteral("SAVEPOINT att_employee"));
    ++statements_;
    inSavepoint_ = true;
    if (marks_ == Marks::Set)
        writeMarks();
    QStringList empKeys;
    for (const DayRecord& r : empRows_)
        empKeys << r.dayKey;
    deleteDays(QStringLiteral("wDravoleEmp"), empKeys);
    deleteDays(QStringLiteral("wDravole"), dravoleDeletes_);
    insertRows(QStringLiteral("wDravoleEmp"), empRows_);
    insertRows(QStringLiteral("wDravole"), dravoleRows_);
    conn_.exec(QStringLiteral("RELEASE SAVEPOINT att_employee"));
    ++statements_;
    inSavepoint_ = false;
    clearEmployee();
    if (!prefetched_.isEmpty())
        return false;
    commitRun();  // the block is done
    return true;
}

bool BulkStore::rollbackEmployee() noexcept
{
    if (inSavepoint_) {
        try {
            conn_.exec(QStringLiteral("ROLLBACK TO SAVEPOINT att_employee"));
            conn_.exec(QStringLiteral("RELEASE SAVEPOINT att_employee"));
        } catch (...) {
            // The savepoint went with the transaction (a lost connection, an error that
            // rolls back the whole transaction): the block's work is gone.
            rollbackWrite(conn_);
            inTransaction_ = false;
            blockLost_ = true;
        }
    }
    inSavepoint_ = false;
    clearEmployee();
    const bool othersKept = !blockLost_;
    blockLost_ = false;
    return othersKept;
}

void BulkStore::commitRun()
{
    if (!inTransaction_)
        return;
    inTransaction_ = false;
    try {
        commitWrite(conn_);
    } catch (...) {
        rollbackWrite(conn_);
        blockLost_ = true;  // told by rollbackEmployee when the commit was the employee's
        throw;
    }
    ++statements_;
}

}  // namespace att::engine
