#pragma once
// The reads and writes of the one-period and the two-period runs. They differ from the
// multi-period run's store in three ways: a day's punches are read whatever their Process
// mark, no Process mark is ever written, and a wDravole row carries the day's overtime
// total (wTotalOT).
//
// PeriodQueryStore issues every statement when the run asks; PeriodBulkStore reads the
// schedules, positions and holidays once per run and an employee's punches and day
// records once per employee, and writes each employee's rows in one transaction of a few
// multi-row statements. Both give the same rows. Each employee's work is one transaction
// in both.

#include "engine/BulkStore.h"
#include "engine/HandOver.h"
#include "engine/MultiPeriod.h"
#include "engine/RunStore.h"
#include "shared/db/Database.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace att::engine {

class PeriodStore {
public:
    virtual ~PeriodStore() = default;

    // ---- Once per run
    virtual std::vector<TimeWindowRow> timeWindows() = 0;
    virtual std::vector<EmployeeRow> employees(const Selection& selection) = 0;

    // ---- Per employee: the days firstKey..lastKey; the day after lastKey is read too.
    virtual void beginEmployee(const EmployeeRow& employee, const QString& firstKey, const QString& lastKey) = 0;
    virtual void commitEmployee() = 0;
    virtual void rollbackEmployee() noexcept = 0;

    // ---- Per day
    virtual bool hasSchedule(const QString& dayName) = 0;
    virtual ScheduleRow schedule(const QString& dayName) = 0;
    // The stamps of the employee's punches of the day with the status ("IN"/"OUT"),
    // whatever their Process mark, ascending.
    virtual QStringList dayPunches(const QString& dayKey, const QString& stat) = 0;
    virtual QString dayStatus(const QString& dayName) = 0;
    virtual bool isHoliday(const QString& dayKey) = 0;
    virtual QStringList dayRecordStatuses(const QString& dayKey) = 0;
    // Deletes the employee's wDravoleEmp rows of the day and inserts `record`.
    virtual void replaceDravoleEmp(const DayRecord& record) = 0;
    // Deletes the employee's wDravole rows of the day when `deleteExisting`, and inserts
    // `record` with `totalOT` as its wTotalOT.
    virtual void writeDravole(const DayRecord& record, const QString& totalOT, bool deleteExisting) = 0;

    virtual qint64 statements() const = 0;
};

class PeriodQueryStore : public PeriodStore {
public:
    explicit PeriodQueryStore(db::Connection& conn) : conn_(conn) {}

    std::vector<TimeWindowRow> timeWindows() override;
    std::vector<EmployeeRow> employees(const Selection& selection) override;
    void beginEmployee(const EmployeeRow& employee, const QString& firstKey, const QString& lastKey) override;
    void commitEmployee() override;
    void rollbackEmployee() noexcept override;
    bool hasSchedule(const QString& dayName) override;
    ScheduleRow schedule(const QString& dayName) override;
    QStringList dayPunches(const QString& dayKey, const QString& stat) override;
    QString dayStatus(const QString& dayName) override;
    bool isHoliday(const QString& dayKey) override;
    QStringList dayRecordStatuses(const QString& dayKey) override;
    void replaceDravoleEmp(const DayRecord& record) override;
    void writeDravole(const DayRecord& record, const QString& totalOT, bool deleteExisting) override;
    qint64 statements() const override { return statements_; }

private:
    QStringList column(const QString& sql, const QVariantList& params, bool firstOnly = false);
    void exec(const QString& sql, const QVariantList& params);

    db::Connection& conn_;
    QString humanId_;
    bool inTransaction_ = false;
    qint64 statements_ = 0;
};

class PeriodBulkStore : public PeriodStore {
public:
    explicit PeriodBulkStore(db::Connection& conn) : conn_(conn), reader_(conn) {}

    std::vector<TimeWindowRow> timeWindows() override { return reader_.timeWindows(); }
    std::vector<EmployeeRow> employees(const Selection& selection) override { return reader_.employees(selection); }
    void beginEmployee(const EmployeeRow& employee, const QString& firstKey, const QString& lastKey) override;
    void commitEmployee() override;
    void rollbackEmployee() noexcept override;
    bool hasSchedule(const QString& dayName) override { return reader_.hasSchedule(dayName); }
    ScheduleRow schedule(const QString& dayName) override { return reader_.schedule(dayName); }
    QStringList dayPunches(const QString& dayKey, const QString& stat) override;
    QString dayStatus(const QString& dayName) override { return reader_.dayStatus(dayName); }
    bool isHoliday(const QString& dayKey) override { return reader_.isHoliday(dayKey); }
    QStringList dayRecordStatuses(const QString& dayKey) override { return reader_.dayRecordStatuses(dayKey); }
    void replaceDravoleEmp(const DayRecord& record) override;
    void writeDravole(const DayRecord& record, const QString& totalOT, bool deleteExisting) override;
    qint64 statements() const override { return statements_ + reader_.statements(); }

private:
    void run(const QString& sql, const QVariantList& params);
    void deleteDays(const QString& table, const QStringList& keys);
    void insertRows(const QString& table, const std::vector<DayRecord>& rows, const QStringList& totals);
    void clearEmployee();

    db::Connection& conn_;
    // Reads what the run needs in bulk. Nothing it holds is ever committed: its in-memory
    // Process marks are all '0' and are dropped after each employee, so its open punches
    // are all of a day's punches.
    BulkStore reader_;
    qint64 statements_ = 0;
    std::map<QString, db::Statement> prepared_;

    // Per employee.
    QString humanId_;
    std::vector<DayRecord> empRows_;
    std::vector<DayRecord> dravoleRows_;
    QStringList dravoleTotals_;  // wTotalOT of each of dravoleRows_
    QStringList dravoleDeletes_;
    bool inTransaction_ = false;
};

// ---- The frame the one-period and the two-period runs share

// Processes one employee's day: writes its records through the store.
using PeriodDayWork = std::function<void(PeriodStore& store, const EmployeeRow& employee, const QString& dayKey,
                                         const QString& dayName)>;

// For each chosen employee in HumanID order, in one transaction per employee, runs `work`
// for every day first..last, then reports progress. A database failure undoes the
// failing employee's work, keeps the employees before it and ends the run. A range whose
// first day lies after its last writes nothing; an invalid date fails the run.
RunResult runPeriodDays(PeriodStore& store, const Selection& selection, const QDate& first, const QDate& last,
                        const RunProgress& progress, const PeriodDayWork& work);

// Runs `run` with a store of the kind on the connection.
RunResult withPeriodStore(db::Connection& conn, StoreKind kind, const std::function<RunResult(PeriodStore&)>& run);

// Sets the day status (the schedule's, or "วันหยุด" on a holiday) and the work status
// ("ขาดงาน" on a working day without any time, none on a day off, else "ปกติ") of a
// wDravole row.
void setDayStatuses(PeriodStore& store, DayRecord& record, bool noTimes);

// "ปกติ", "ขาดงาน" or empty: a work status the runs may replace (any other was set by hand).
bool isEngineWorkStatus(const QString& status);

// Cuts each time to "hh:mm"; true when all of them are empty.
bool cutToMinutes(std::array<QString, 12>& times);

}  // namespace att::engine
