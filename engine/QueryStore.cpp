/*
 * Issues each of the run's reads and writes as its own SQL statement on the connection and counts
 * every one in statements_. Statements that filter on the employee go through ofEmployee, which
 * fills their "%1" with the connection's exact-match test on humanId_; since beginEmployee sets
 * humanId_, those calls must come after it. beginEmployee opens the write transaction and, with
 * Marks::Set, resets the employee's Process marks. Each day runs inside the att_day savepoint from
 * beginDay until keepDay or undoDay. commitEmployee or rollbackEmployee then ends the transaction.
 */
#include "engine/QueryStore.h"

#include "engine/RunLock.h"

#include <QSqlQuery>

namespace att::engine {

namespace {

// The join yields the schedule rows of the employee's position. ofEmployee fills %1 with the test
// on e.HumanID, and the trailing ? takes the weekday name.
const QString kScheduleFrom = QStringLiteral(
    " FROM wSetTimeEmp w INNER JOIN Employee e ON w.PosID = e.PosID WHERE %1 AND w.wDateType = ?");

// NULL columns come back as empty strings, so callers only need to test isEmpty.
QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

QueryStore::Bound QueryStore::ofEmployee(const QString& sql, const QVariantList& rest, const QString& column) const
{
    Bound b;
    // sameAsStored puts its own values into b.params first, so `rest` goes after them. In every
    // statement here the %1 stands before the other placeholders, which matches that order.
    b.sql = sql.arg(conn_.sameAsStored(column, humanId_, b.params));
    b.params += rest;
    return b;
}

int QueryStore::exec(const QString& sql, const QVariantList& params)
{
    // The count is raised before the statement runs, so a statement that fails is still counted.
    ++statements_;
    return conn_.exec(sql, params);
}

QStringList QueryStore::column(const QString& sql, const QVariantList& params, bool firstOnly)
{
    ++statements_;
    QStringList out;
    conn_.forEach(sql, params, [&](const QSqlQuery& q) {
        out << text(q.value(0));
        // The callback's result tells forEach whether to go on, so with firstOnly only one row is
        // taken.
        return !firstOnly;
    });
    return out;
}

std::vector<TimeWindowRow> QueryStore::timeWindows()
{
    // This counts the single SELECT by hand, since rows() does not go through column.
    ++statements_;
    std::vector<TimeWindowRow> out;
    for (const db::Row& r : conn_.rows(QStringLiteral("SELECT Time_Type, Time_Del, Time_Add FROM BetweenTime")))
        out.push_back({text(r.value(0)), text(r.value(1)), text(r.value(2))});
    return out;
}

std::vector<EmployeeRow> QueryStore::employees(const Selection& selection)
{
    // selectEmployees adds its own statements to the counter through the pointer.
    return selectEmployees(conn_, selection, &statements_);
}

QueryStore::~QueryStore()
{
    // Destruction rolls back an employee left open, for example when an exception leaves the run
    // between begin and commit.
    rollbackEmployee();
}

void QueryStore::beginEmployee(const EmployeeRow& employee, const QString&, const QString&)
{
    humanId_ = employee.humanId;
    beginWrite(conn_);
    // beginWrite and commitWrite bypass exec, so their statements are counted by hand.
    ++statements_;
    inTransaction_ = true;
    // The UPDATE covers every punch of the employee, not only those in the range. It runs inside
    // the same transaction, so openPunches sees all of them again and a rollback restores the old
    // marks with the rest.
    if (marks_ == Marks::Set)
        exec(ofEmployee(QStringLiteral("UPDATE tblTransaction SET Process = '0' WHERE %1")));
}

bool QueryStore::commitEmployee()
{
    commitWrite(conn_);
    ++statements_;
    inTransaction_ = false;
    return true;
}

bool QueryStore::rollbackEmployee() noexcept
{
    // Because of this guard a second call, or a call after commit, issues no further rollback. No
    // statement is counted here.
    if (inTransaction_)
        rollbackWrite(conn_);
    inTransaction_ = false;
    return true;  // the employees before it were committed each on its own
}

void QueryStore::beginDay()
{
    exec(QStringLiteral("SAVEPOINT att_day"));
}

void QueryStore::keepDay()
{
    exec(QStringLiteral("RELEASE SAVEPOINT att_day"));
}

void QueryStore::undoDay()
{
    // ROLLBACK TO leaves the savepoint defined, so the RELEASE drops it before the next beginDay
    // sets it again.
    exec(QStringLiteral("ROLLBACK TO SAVEPOINT att_day"));
    exec(QStringLiteral("RELEASE SAVEPOINT att_day"));
}

bool QueryStore::hasSchedule(const QString& dayName)
{
    // Only whether a row exists matters here; firstOnly stops at one row and only the first column
    // is read.
    return !column(ofEmployee(QStringLiteral("SELECT w.wRecordIN1, w.wRecordOUT1, w.wTimeStart, w.wRecordIN2, "
                                             "w.wRecordOUT2, w.wRecordIN3, w.wRecordOUT3") +
                                  kScheduleFrom,
                              {dayName}, QStringLiteral("e.HumanID")),
                   true)
                .isEmpty();
}

ScheduleRow QueryStore::schedule(const QString& dayName)
{
    // Counted here because forEach is called directly rather than through column.
    ++statements_;
    ScheduleRow s;
    const Bound b = ofEmployee(QStringLiteral("SELECT w.wRecordIN1, w.wRecordOUT1, w.wTimeStart, "
                                              "w.wRecordIN2, w.wRecordOUT2, w.wRecordIN3, w.wRecordOUT3, "
                                              "w.wRecordIN4, w.wRecordOUT4, w.wRecordIN5, w.wRecordOUT5, "
                                              "w.wRecordIN6, w.wRecordOUT6") +
                                   kScheduleFrom,
                               {dayName}, QStringLiteral("e.HumanID"));
    conn_.forEach(b.sql, b.params, [&](const QSqlQuery& q) {
                      s.in[0] = text(q.value(0));
                      s.out[0] = text(q.value(1));
                      // The columns run IN1, OUT1, TimeStart, then IN/OUT pairs from index 3. For
                      // k=1, IN2 is value(3) and OUT2 is value(4); for k=5, IN6 is value(11) and
                      // OUT6 is value(12). value(2) is not read.
                      for (int k = 1; k < 6; ++k) {
                          s.in[size_t(k)] = text(q.value(1 + 2 * k));
                          s.out[size_t(k)] = text(q.value(2 + 2 * k));
                      }
                      // Only the first schedule row is taken; with no row the default ScheduleRow
                      // is returned.
                      return false;
                  });
    return s;
}

QStringList QueryStore::openPunches(const QString& dayKey, const QString& stat)
{
    // A day key K plus '%' matches every stamp that begins with K. Only punches whose Process mark
    // is '0' are returned.
    return column(ofEmployee(QStringLiteral("SELECT StampDateTime FROM tblTransaction WHERE %1 "
                                            "AND StampDateTime LIKE ? AND StampStat = ? AND Process = '0' "
                                            "ORDER BY StampDateTime"),
                             {QString(dayKey + QLatin1Char('%')), stat}));
}

QStringList QueryStore::dayPunches(const QString& dayKey, const QString& stat)
{
    // This is the same query as openPunches without the Process filter, so processed punches count
    // too.
    return column(ofEmployee(QStringLiteral("SELECT StampDateTime FROM tblTransaction WHERE %1 "
                                            "AND StampDateTime LIKE ? AND StampStat = ? ORDER BY StampDateTime"),
                             {QString(dayKey + QLatin1Char('%')), stat}));
}

QString QueryStore::firstOpenOut(const QString& fromStamp, const QString& toStamp)
{
    // BETWEEN includes both stamps. value(0) on an empty list gives an empty QString, which is how
    // no OUT punch in the span is reported.
    return column(ofEmployee(QStringLiteral("SELECT StampDateTime FROM tblTransaction WHERE %1 "
                                            "AND StampStat = 'OUT' AND Process = '0' "
                                            "AND StampDateTime BETWEEN ? AND ? ORDER BY StampDateTime"),
                             {fromStamp, toStamp}),
                  true)
        .value(0);
}

void QueryStore::markPunch(const QString& stamp, const QString& stat)
{
    // Only the punch with exactly this stamp and status is marked. If none matches, nothing
    // changes and no error is raised here.
    exec(ofEmployee(QStringLiteral("UPDATE tblTransaction SET Process = '1' "
                                   "WHERE %1 AND StampDateTime = ? AND StampStat = ?"),
                    {stamp, stat}));
}

QString QueryStore::dayStatus(const QString& dayName)
{
    // Joining through nPosition means an employee whose PosID has no nPosition row gets an empty
    // status, even when wSetTimeEmp has a row.
    return column(ofEmployee(QStringLiteral("SELECT w.wDateStatus FROM Employee e "
                                            "INNER JOIN nPosition p ON e.PosID = p.PosID "
                                            "INNER JOIN wSetTimeEmp w ON p.PosID = w.PosID "
                                            "WHERE %1 AND w.wDateType = ?"),
                             {dayName}, QStringLiteral("e.HumanID")),
                  true)
        .value(0);
}

bool QueryStore::isHoliday(const QString& dayKey)
{
    // Holidays hold for everyone, so this statement does not go through ofEmployee.
    return !column(QStringLiteral("SELECT hDate FROM HolidayType WHERE hDate = ?"), {dayKey}, true).isEmpty();
}

QStringList QueryStore::dayRecordStatuses(const QString& dayKey)
{
    return column(ofEmployee(QStringLiteral("SELECT wWorkStatus FROM wDravole WHERE %1 AND wDate = ?"), {dayKey}));
}

void QueryStore::replaceDravoleEmp(const DayRecord& record)
{
    // Every stored row of the day is deleted, duplicates included, before the single insert.
    exec(ofEmployee(QStringLiteral("DELETE FROM wDravoleEmp WHERE %1 AND wDate = ?"), {record.dayKey}));
    QVariantList values;
    appendDayRecordValues(values, record);
    // placeholders(23) has to match the column count of dayRecordColumns and the values
    // appendDayRecordValues adds.
    exec(QStringLiteral("INSERT INTO wDravoleEmp (%1) VALUES (%2)").arg(dayRecordColumns(), placeholders(23)),
         values);
}

void QueryStore::writeDravole(const DayRecord& record, bool deleteExisting)
{
    // Without deleteExisting the insert goes beside any row already stored for the day.
    if (deleteExisting)
        exec(ofEmployee(QStringLiteral("DELETE FROM wDravole WHERE %1 AND wDate = ?"), {record.dayKey}));
    QVariantList values;
    appendDayRecordValues(values, record);
    exec(QStringLiteral("INSERT INTO wDravole (%1) VALUES (%2)").arg(dayRecordColumns(), placeholders(23)),
         values);
}

}  // namespace att::engine
