#pragma once
// The reads and writes of a processing run, behind one interface with two stores:
// QueryStore issues every query at the moment the run asks, one statement at a time;
// BulkStore reads once per run what does not change and once per employee its punches
// and day records, keeps the punches' Process marks in memory and writes each
// employee's results in one transaction. Both give the same rows and marks.

#include "engine/HandOver.h"
#include "shared/db/Database.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace att::engine {

// One row of BetweenTime.
struct TimeWindowRow {
    QString type;    // Time_Type
    QString before;  // Time_Del
    QString after;   // Time_Add
};

struct EmployeeRow {
    QString humanId;
    QString posId;
    bool posIdNull = false;  // PosID is NULL: the employee has no schedule
};

// The schedule of a position on one weekday: the texts of wRecordIN1..6 and
// wRecordOUT1..6 as stored (NULL reads as empty).
struct ScheduleRow {
    std::array<QString, 6> in;
    std::array<QString, 6> out;
};

// One day record: a row of wDravoleEmp (times "hh:mm:ss", statuses and wProcessed empty)
// or of wDravole (times "hh:mm", wProcessed "1").
struct DayRecord {
    QString humanId;
    QString dayName;  // wDateType
    QString dayKey;   // wDate
    QString dayStatus;
    QString workStatus;
    std::array<QString, 12> times;  // wRecordIN1, wRecordOUT1, ..., wRecordIN6, wRecordOUT6
    QString processed;
    QString totalOT;  // wTotalOT: the overtime of a wDravole row of the one-period run
};

// Whether a store sets the punches' Process marks as the run reads them (the
// multi-period run), or leaves every mark as it is (the one- and two-period runs, which
// read a day's punches whatever their mark).
enum class Marks { Set, Keep };

class RunStore {
public:
    virtual ~RunStore() = default;

    // ---- Once per run
    virtual std::vector<TimeWindowRow> timeWindows() = 0;
    // The chosen employees, ordered by HumanID.
    virtual std::vector<EmployeeRow> employees(const Selection& selection) = 0;

    // ---- Per employee
    // Starts the employee's work for the days firstKey..lastKey and, in a store that sets
    // the marks, sets Process back to '0' on every punch of the employee. The work goes
    // into the run's open transaction, begun here when none is open; such a transaction
    // holds the database's write lock from its start, and everything the employee's
    // writes depend on is read inside it.
    virtual void beginEmployee(const EmployeeRow& employee, const QString& firstKey, const QString& lastKey) = 0;
    // Adds the employee's work to the open transaction; true when the transaction was
    // committed with it (a store may commit a block of employees at a time).
    virtual bool commitEmployee() = 0;
    // Drops the employee's work. True when the employees before it in the open
    // transaction are still there, to be committed with the next commit; false when the
    // database ended the whole transaction (a lost connection, a failed commit, an error
    // that rolls back the transaction) and their work is undone as well.
    virtual bool rollbackEmployee() noexcept = 0;
    // Commits the open transaction, if any. When it throws, the work of the employees in
    // it is undone.
    virtual void commitRun() = 0;

    // ---- Per day: the work of a day can be undone as a whole.
    virtual void beginDay() = 0;
    virtual void keepDay() = 0;
    virtual void undoDay() = 0;

    // Whether the employee's position has a schedule row for the weekday.
    virtual bool hasSchedule(const QString& dayName) = 0;
    // The first schedule row of the employee's position for the weekday.
    virtual ScheduleRow schedule(const QString& dayName) = 0;
    // The stamps of the employee's punches that begin with the day key, with the status
    // ("IN"/"OUT") and Process '0', ascending.
    virtual QStringList openPunches(const QString& dayKey, const QString& stat) = 0;
    // The first stamp of an OUT punch with Process '0' from `fromStamp` to `toStamp`
    // (text comparison, both included), or an empty text.
    virtual QString firstOpenOut(const QString& fromStamp, const QString& toStamp) = 0;
    // The stamps of all the employee's punches that begin with the day key, with the
    // status, whatever their Process mark, ascending.
    virtual QStringList dayPunches(const QString& dayKey, const QString& stat) = 0;
    // Sets Process '1' on the employee's punches with this stamp and status.
    virtual void markPunch(const QString& stamp, const QString& stat) = 0;
    // wDateStatus of the first schedule row of the employee's position (through
    // nPosition) for the weekday; empty when there is none.
    virtual QString dayStatus(const QString& dayName) = 0;
    virtual bool isHoliday(const QString& dayKey) = 0;
    // The work statuses of the employee's wDravole rows of the day (NULL reads as empty).
    virtual QStringList dayRecordStatuses(const QString& dayKey) = 0;
    // Deletes the employee's wDravoleEmp rows of the day and inserts `record`.
    virtual void replaceDravoleEmp(const DayRecord& record) = 0;
    // Deletes the employee's wDravole rows of the day when `deleteExisting`, and inserts
    // `record`.
    virtual void writeDravole(const DayRecord& record, bool deleteExisting) = 0;

    // The number of statements sent to the database so far.
    virtual qint64 statements() const = 0;
};

// ---- Helpers shared by the stores

// The columns written to wDravoleEmp and wDravole, in table order.
const QString& dayRecordColumns();
// The 23 values of a day record in the order of dayRecordColumns().
void appendDayRecordValues(QVariantList& values, const DayRecord& record);
// "?, ?, ..., ?" with n marks.
QString placeholders(int n);
// The employees of a selection ordered by HumanID; one query.
std::vector<EmployeeRow> selectEmployees(db::Connection& conn, const Selection& selection, qint64* statements);

}  // namespace att::engine
