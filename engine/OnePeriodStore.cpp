/*
 * Two stores for the period runs, plus the frame that drives them. PeriodQueryStore sends every
 * read and write straight to the connection, inside one transaction per employee. PeriodBulkStore
 * reads punches through its reader, buffers the employee's rows, and writes them at commit in a
 * few chunked, prepared DELETE and INSERT statements. For each employee, runPeriodDays calls
 * beginEmployee, then the day work, then commitEmployee, and calls rollbackEmployee on any
 * exception. Both stores count the statements they send. setDayStatuses, isEngineWorkStatus and
 * cutToMinutes are the day rules that the per-day work shares.
 */
#include "engine/OnePeriodStore.h"

#include "engine/DayKeys.h"

#include <QSqlQuery>

namespace att::engine {

namespace {

// Values per statement stay well below every backend's limit on bound parameters.
constexpr int kMaxParams = 900;
constexpr int kDayRecordColumns = 23;
constexpr int kTotalOTColumn = 20;  // wTotalOT in dayRecordColumns()

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

QVariant bound(const QString& s)
{
    // A null string is bound as an empty one, so an unset time or total is stored as empty text.
    return QVariant(s.isNull() ? QStringLiteral("") : s);
}

// The 23 values of a wDravole row with its overtime total.
void appendDravoleValues(QVariantList& values, const DayRecord& record, const QString& totalOT)
{
    const qsizetype at = values.size();
    appendDayRecordValues(values, record);
    // The total overwrites wTotalOT, index 20 of the 23 values just appended.
    values[at + kTotalOTColumn] = bound(totalOT);
}

// Schedule rows are found through the employee's position; every query using this part binds
// HumanID first, then the weekday name as wDateType.
const QString kScheduleFrom = QStringLiteral(
    " FROM wSetTimeEmp w INNER JOIN Employee e ON w.PosID = e.PosID WHERE e.HumanID = ? AND w.wDateType = ?");

}  // namespace

// ---------------------------------------------------------------- PeriodQueryStore

void PeriodQueryStore::exec(const QString& sql, const QVariantList& params)
{
    ++statements_;
    conn_.exec(sql, params);
}

QStringList PeriodQueryStore::column(const QString& sql, const QVariantList& params, bool firstOnly)
{
    ++statements_;
    QStringList out;
    conn_.forEach(sql, params, [&](const QSqlQuery& q) {
        out << text(q.value(0));
        // Returning !firstOnly tells forEach whether to go on; with firstOnly set, reading stops
        // after the first row.
        return !firstOnly;
    });
    return out;
}

std::vector<TimeWindowRow> PeriodQueryStore::timeWindows()
{
    ++statements_;
    std::vector<TimeWindowRow> out;
    for (const db::Row& r : conn_.rows(QStringLiteral("SELECT Time_Type, Time_Del, Time_Add FROM BetweenTime")))
        out.push_back({text(r.value(0)), text(r.value(1)), text(r.value(2))});
    return out;
}

std::vector<EmployeeRow> PeriodQueryStore::employees(const Selection& selection)
{
    return selectEmployees(conn_, selection, &statements_);
}

void PeriodQueryStore::beginEmployee(const EmployeeRow& employee, const QString&, const QString&)
{
    // Remembers the employee for the HumanID of every later query, then opens the transaction that
    // the day work writes into; the day keys are not used here.
    humanId_ = employee.humanId;
    conn_.begin();
    ++statements_;
    inTransaction_ = true;
}

void PeriodQueryStore::commitEmployee()
{
    // If commit throws, inTransaction_ stays true, so rollbackEmployee still rolls back.
    conn_.commit();
    ++statements_;
    inTransaction_ = false;
}

void PeriodQueryStore::rollbackEmployee() noexcept
{
    if (inTransaction_)
        conn_.rollback();
    inTransaction_ = false;
}

bool PeriodQueryStore::hasSchedule(const QString& dayName)
{
    return !column(QStringLiteral("SELECT w.wRecordIN1") + kScheduleFrom, {humanId_, dayName}, true).isEmpty();
}

ScheduleRow PeriodQueryStore::schedule(const QString& dayName)
{
    // Counted here because forEach is called directly. Only the first matching row is read; with
    // no row, every time stays empty and the matcher's sides stay unscheduled.
    ++statements_;
    ScheduleRow s;
    conn_.forEach(QStringLiteral("SELECT w.wRecordIN1, w.wRecordOUT1, w.wRecordIN2, w.wRecordOUT2, "
                                 "w.wRecordIN3, w.wRecordOUT3, w.wRecordIN4, w.wRecordOUT4, "
                                 "w.wRecordIN5, w.wRecordOUT5, w.wRecordIN6, w.wRecordOUT6") +
                      kScheduleFrom,
                  {humanId_, dayName}, [&](const QSqlQuery& q) {
                      for (int k = 0; k < 6; ++k) {
                          s.in[size_t(k)] = text(q.value(2 * k));
                          s.out[size_t(k)] = text(q.value(2 * k + 1));
                      }
                      return false;
                  });
    return s;
}

QStringList PeriodQueryStore::dayPunches(const QString& dayKey, const QString& stat)
{
    // LIKE with the day key as a prefix takes every stamp of that day, in ascending order, as
    // DayPunches expects.
    return column(QStringLiteral("SELECT StampDateTime FROM tblTransaction WHERE HumanID = ? "
                                 "AND StampDateTime LIKE ? AND StampStat = ? ORDER BY StampDateTime"),
                  {humanId_, QString(dayKey + QLatin1Char('%')), stat});
}

QString PeriodQueryStore::dayStatus(const QString& dayName)
{
    // Gives the first row's wDateStatus, or an empty string when the position has no row for that
    // weekday.
    return column(QStringLiteral("SELECT w.wDateStatus FROM Employee e "
                                 "INNER JOIN nPosition p ON e.PosID = p.PosID "
                                 "INNER JOIN wSetTimeEmp w ON p.PosID = w.PosID "
                                 "WHERE e.HumanID = ? AND w.wDateType = ?"),
                  {humanId_, dayName}, true)
        .value(0);
}

bool PeriodQueryStore::isHoliday(const QString& dayKey)
{
    return !column(QStringLiteral("SELECT hDate FROM HolidayType WHERE hDate = ?"), {dayKey}, true).isEmpty();
}

QStringList PeriodQueryStore::dayRecordStatuses(const QString& dayKey)
{
    return column(QStringLiteral("SELECT wWorkStatus FROM wDravole WHERE HumanID = ? AND wDate = ?"),
                  {humanId_, dayKey});
}

void PeriodQueryStore::replaceDravoleEmp(const DayRecord& record)
{
    exec(QStringLiteral("DELETE FROM wDravoleEmp WHERE HumanID = ? AND wDate = ?"), {humanId_, record.dayKey});
    QVariantList values;
    appendDayRecordValues(values, record);
    exec(QStringLiteral("INSERT INTO wDravoleEmp (%1) VALUES (%2)").arg(dayRecordColumns(), placeholders(23)),
         values);
}

void PeriodQueryStore::writeDravole(const DayRecord& record, const QString& totalOT, bool deleteExisting)
{
    if (deleteExisting)
        exec(QStringLiteral("DELETE FROM wDravole WHERE HumanID = ? AND wDate = ?"), {humanId_, record.dayKey});
    QVariantList values;
    appendDravoleValues(values, record, totalOT);
    exec(QStringLiteral("INSERT INTO wDravole (%1) VALUES (%2)").arg(dayRecordColumns(), placeholders(23)),
         values);
}

// ---------------------------------------------------------------- PeriodBulkStore

void PeriodBulkStore::run(const QString& sql, const QVariantList& params)
{
    // Each distinct SQL text is prepared once per store and reused; chunk statements of different
    // sizes count as distinct texts.
    auto it = prepared_.find(sql);
    if (it == prepared_.end())
        it = prepared_.emplace(sql, conn_.prepare(sql)).first;
    ++statements_;
    it->second.run(params);
}

void PeriodBulkStore::beginEmployee(const EmployeeRow& employee, const QString& firstKey, const QString& lastKey)
{
    // Starts from empty buffers; nothing reaches the database until commitEmployee.
    clearEmployee();
    humanId_ = employee.humanId;
    reader_.beginEmployee(employee, firstKey, lastKey);
}

void PeriodBulkStore::clearEmployee()
{
    empRows_.clear();
    dravoleRows_.clear();
    dravoleTotals_.clear();
    dravoleDeletes_.clear();
}

QStringList PeriodBulkStore::dayPunches(const QString& dayKey, const QString& stat)
{
    return reader_.openPunches(dayKey, stat);
}

void PeriodBulkStore::replaceDravoleEmp(const DayRecord& record)
{
    empRows_.push_back(record);
}

void PeriodBulkStore::writeDravole(const DayRecord& record, const QString& totalOT, bool deleteExisting)
{
    // dravoleTotals_ stays aligned by index with dravoleRows_, and a day key is queued for
    // deletion only when asked.
    if (deleteExisting)
        dravoleDeletes_ << record.dayKey;
    dravoleRows_.push_back(record);
    dravoleTotals_ << totalOT;
}

void PeriodBulkStore::deleteDays(const QString& table, const QStringList& keys)
{
    // Chunks of 899 keys plus the HumanID keep each DELETE at 900 values: 2000 keys are sent as
    // 899, 899 and 202. With no keys, no statement is sent.
    for (qsizetype at = 0; at < keys.size(); at += kMaxParams - 1) {
        const QStringList chunk = keys.mid(at, kMaxParams - 1);
        QVariantList params{humanId_};
        for (const QString& k : chunk)
            params << k;
        run(QStringLiteral("DELETE FROM %1 WHERE HumanID = ? AND wDate IN (%2)")
                .arg(table, placeholders(int(chunk.size()))),
            params);
    }
}

void PeriodBulkStore::insertRows(const QString& table, const std::vector<DayRecord>& rows, const QStringList& totals)
{
    // 900 / 23 = 39 rows, or 897 values, per INSERT: 100 rows are sent as 39, 39 and 22.
    const size_t perStatement = kMaxParams / kDayRecordColumns;
    const QString row = QLatin1Char('(') + placeholders(kDayRecordColumns) + QLatin1Char(')');
    for (size_t at = 0; at < rows.size(); at += perStatement) {
        const size_t n = std::min(perStatement, rows.size() - at);
        QStringList tuples;
        QVariantList params;
        params.reserve(qsizetype(n * kDayRecordColumns));
        for (size_t i = 0; i < n; ++i) {
            tuples << row;
            // For wDravoleEmp the totals list is empty, so value() yields a null string and
            // wTotalOT is written as empty text.
            appendDravoleValues(params, rows[at + i], totals.value(qsizetype(at + i)));
        }
        run(QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table, dayRecordColumns(), tuples.join(QLatin1Char(','))),
            params);
    }
}

void PeriodBulkStore::commitEmployee()
{
    // Only the reader's in-memory state goes: it never wrote anything.
    reader_.rollbackEmployee();
    // The whole employee goes in one transaction. The deletes run before the inserts, so the
    // inserted days replace the stored ones rather than add to them.
    conn_.begin();
    ++statements_;
    inTransaction_ = true;
    QStringList empKeys;
    for (const DayRecord& r : empRows_)
        empKeys << r.dayKey;
    deleteDays(QStringLiteral("wDravoleEmp"), empKeys);
    deleteDays(QStringLiteral("wDravole"), dravoleDeletes_);
    insertRows(QStringLiteral("wDravoleEmp"), empRows_, {});
    insertRows(QStringLiteral("wDravole"), dravoleRows_, dravoleTotals_);
    conn_.commit();
    ++statements_;
    inTransaction_ = false;
    clearEmployee();
}

// Works at any point of an employee: before commitEmployee has begun its transaction, only the
// buffers and the reader's state are dropped.
void PeriodBulkStore::rollbackEmployee() noexcept
{
    reader_.rollbackEmployee();
    if (inTransaction_)
        conn_.rollback();
    inTransaction_ = false;
    clearEmployee();
}

// ---------------------------------------------------------------- the runs' frame

RunResult runPeriodDays(PeriodStore& store, const Selection& selection, const QDate& first, const QDate& last,
                        const RunProgress& progress, const PeriodDayWork& work)
{
    RunResult result;
    // The dates are checked before the store is touched, so `statements` stays 0.
    if (!first.isValid() || !last.isValid()) {
        result.ok = false;
        result.failure = QStringLiteral("The first or the last day is not a date.");
        return result;
    }
    const QString firstKey = dayKeyOf(first);
    const QString lastKey = dayKeyOf(last);
    // Keys compare as text, so a reversed range ends here with ok still true and no employee read.
    if (firstKey > lastKey) {
        result.statements = store.statements();
        return result;
    }
    std::vector<EmployeeRow> employees;
    try {
        employees = store.employees(selection);
    } catch (const db::DbError& e) {
        result.ok = false;
        result.failure = e.text();
        result.statements = store.statements();
        return result;
    }
    result.employeesChosen = int(employees.size());
    for (size_t i = 0; i < employees.size(); ++i) {
        const EmployeeRow& employee = employees[i];
        int written = 0;
        try {
            store.beginEmployee(employee, firstKey, lastKey);
            // An empty key from nextDayKey ends the loop, as does passing lastKey. Each key is
            // turned back into a date to get its weekday name.
            for (QString key = firstKey; !key.isEmpty() && key <= lastKey; key = nextDayKey(key)) {
                work(store, employee, key, DayNameOf(*dateOfDayKey(key)));
                ++written;
            }
            store.commitEmployee();
        } catch (const std::exception& e) {
            store.rollbackEmployee();
            const auto* dbError = dynamic_cast<const db::DbError*>(&e);
            result.ok = false;
            result.failure = QStringLiteral("%1: %2").arg(
                employee.humanId, dbError ? dbError->text() : QString::fromLocal8Bit(e.what()));
            break;
        }
        // Counted only after commitEmployee has returned, so the days of an undone employee never
        // reach daysWritten.
        ++result.employees;
        result.daysWritten += written;
        if (progress)
            progress(int(i + 1), int(employees.size()));
    }
    result.statements = store.statements();
    return result;
}

RunResult withPeriodStore(db::Connection& conn, StoreKind kind, const std::function<RunResult(PeriodStore&)>& run)
{
    if (kind == StoreKind::Query) {
        PeriodQueryStore store(conn);
        return run(store);
    }
    PeriodBulkStore store(conn);
    return run(store);
}

void setDayStatuses(PeriodStore& store, DayRecord& record, bool noTimes)
{
    static const QString working = QStringLiteral("ทำงาน");
    static const QString dayOff = QStringLiteral("วันหยุด");
    record.dayStatus = store.dayStatus(record.dayName);
    // A holiday overrides the schedule's status: a holiday on a working weekday with no times gets
    // an empty work status, not ขาดงาน.
    if (store.isHoliday(record.dayKey))
        record.dayStatus = dayOff;
    // Any other day status, and a working day that has times, counts as ปกติ.
    if (record.dayStatus == working && noTimes)
        record.workStatus = QStringLiteral("ขาดงาน");
    else if (record.dayStatus == dayOff)
        record.workStatus = QString();
    else
        record.workStatus = QStringLiteral("ปกติ");
}

bool isEngineWorkStatus(const QString& status)
{
    // Exactly the three work statuses that setDayStatuses can give, so a row the engine wrote
    // itself always counts as replaceable.
    return status.isEmpty() || status == QStringLiteral("ปกติ") || status == QStringLiteral("ขาดงาน");
}

bool cutToMinutes(std::array<QString, 12>& times)
{
    bool allEmpty = true;
    for (QString& t : times) {
        if (!t.isEmpty()) {
            // "08:15:30" becomes "08:15". The result is true only when all twelve times are empty.
            t = t.left(5);
            allEmpty = false;
        }
    }
    return allEmpty;
}

}  // namespace att::engine
