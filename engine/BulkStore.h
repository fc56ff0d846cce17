#pragma once
// The run's reads and writes done in bulk: the schedules, the positions and the holidays
// once per run; the punches and day records of the range for a block of employees at a
// time, each employee's data used once; the Process marks kept in memory exactly as the
// run's own reads would see them; and each employee's results written in a few prepared
// statements with many rows each. A block of employees is one transaction, begun before
// its data is read; each employee's writes in it can be undone alone (a savepoint).

#include "engine/RunStore.h"
#include "shared/db/TextStatement.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

namespace att::engine {

class BulkStore : public RunStore {
public:
    // The employees whose punches and day records are read with one statement, and whose
    // work is one transaction.
    static constexpr size_t kEmployeesPerBlock = 100;

    explicit BulkStore(db::Connection& conn, Marks marks = Marks::Set,
                       size_t employeesPerBlock = kEmployeesPerBlock)
        : conn_(conn), marks_(marks), employeesPerBlock_(std::max<size_t>(employeesPerBlock, 1))
    {
    }
    ~BulkStore() override;

    std::vector<TimeWindowRow> timeWindows() override;
    std::vector<EmployeeRow> employees(const Selection& selection) override;
    void beginEmployee(const EmployeeRow& employee, const QString& firstKey, const QString& lastKey) override;
    bool commitEmployee() override;
    bool rollbackEmployee() noexcept override;
    void commitRun() override;
    void beginDay() override;
    void keepDay() override {}
    void undoDay() override;
    bool hasSchedule(const QString& dayName) override;
    ScheduleRow schedule(const QString& dayName) override;
    QStringList openPunches(const QString& dayKey, const QString& stat) override;
    QString firstOpenOut(const QString& fromStamp, const QString& toStamp) override;
    QStringList dayPunches(const QString& dayKey, const QString& stat) override;
    void markPunch(const QString& stamp, const QString& stat) override;
    QString dayStatus(const QString& dayName) override;
    bool isHoliday(const QString& dayKey) override;
    QStringList dayRecordStatuses(const QString& dayKey) override;
    void replaceDravoleEmp(const DayRecord& record) override;
    void writeDravole(const DayRecord& record, bool deleteExisting) override;
    qint64 statements() const override { return statements_; }

private:
    struct Punch {
        QString stamp;
        QString stat;
        QString stored;  // Process as read
        bool marked = false;
    };
    struct ScheduleEntry {
        ScheduleRow row;
        QString dateStatus;
    };

    struct EmployeeData {
        std::vector<std::array<QString, 3>> punches;       // stamp, status, Process; ascending
        QHash<QString, QStringList> dayRecordStatuses;     // wDate -> wWorkStatus values
    };

    void loadRunData(const QString& firstKey, const QString& lastKey);
    // Reads the data of the employee and of those after it in the run's list.
    void prefetch(const QString& humanId, const QString& firstKey, const QString& lastKey);
    const ScheduleEntry* scheduleOf(const QString& dayName) const;
    std::vector<QStringList> read(const QString& sql, const QVariantList& params = {});
    // The statement of `sql`, prepared at its first use; counts one statement.
    db::TextStatement& statement(const QString& sql);
    void run(const QString& sql, const QStringList& values);
    void writeMarks();
    void deleteDays(const QString& table, const QStringList& keys);
    void insertRows(const QString& table, const std::vector<DayRecord>& rows);
    void clearEmployee();

    db::Connection& conn_;
    const Marks marks_;
    const size_t employeesPerBlock_;
    qint64 statements_ = 0;
    std::map<QString, std::unique_ptr<db::TextStatement>> prepared_;
    std::map<std::pair<QString, size_t>, QString> insertSql_;  // by table and number of rows

    // Per run.
    std::vector<EmployeeRow> employees_;
    size_t cursor_ = 0;  // where the next employee is looked for in employees_
    QHash<QString, EmployeeData> prefetched_;
    bool runDataLoaded_ = false;
    QString readFrom_, readTo_;                // the stamps read: readFrom_ <= stamp < readTo_
    QHash<QString, ScheduleEntry> schedules_;  // PosID + '\x1f' + wDateType -> first row
    QSet<QString> positions_;                  // PosID of nPosition
    QSet<QString> holidays_;                   // hDate within the range

    // Per employee.
    EmployeeRow employee_;
    std::vector<Punch> punches_;                      // ascending by stamp
    QHash<QString, std::vector<size_t>> days_;        // first ten characters -> punches
    QHash<QString, QStringList> dayRecordStatuses_;   // wDate -> wWorkStatus values
    std::vector<size_t> markLog_;                     // punches marked, in order
    std::vector<DayRecord> empRows_;
    std::vector<DayRecord> dravoleRows_;
    QStringList dravoleDeletes_;
    bool inTransaction_ = false;  // a block's transaction is open
    bool inSavepoint_ = false;    // an employee's writes are under way
    bool blockLost_ = false;      // the block's transaction ended with its work undone

    // Where the current day's work starts, to undo it.
    size_t dayMarks_ = 0, dayEmpRows_ = 0, dayDravoleRows_ = 0;
    qsizetype dayDeletes_ = 0;
};

}  // namespace att::engine
