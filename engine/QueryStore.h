#pragma once
// The run's reads and writes as plain statements, each issued when the run asks: the
// reference for BulkStore. Each employee's work is one transaction that holds the write
// lock from its start; each day's work is kept or undone through a savepoint.

#include "engine/RunStore.h"

namespace att::engine {

class QueryStore : public RunStore {
public:
    explicit QueryStore(db::Connection& conn, Marks marks = Marks::Set) : conn_(conn), marks_(marks) {}
    ~QueryStore() override;

    std::vector<TimeWindowRow> timeWindows() override;
    std::vector<EmployeeRow> employees(const Selection& selection) override;
    void beginEmployee(const EmployeeRow& employee, const QString& firstKey, const QString& lastKey) override;
    bool commitEmployee() override;
    bool rollbackEmployee() noexcept override;
    void commitRun() override {}
    void beginDay() override;
    void keepDay() override;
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
    // A statement and its values.
    struct Bound {
        QString sql;
        QVariantList params;
    };
    // `sql` on the employee's own rows: its "%1" stands for `column` holding the employee's
    // code as stored (whatever the table's collation: "e01" and "E01" are two employees),
    // whose values come before `rest`.
    Bound ofEmployee(const QString& sql, const QVariantList& rest = {},
                     const QString& column = QStringLiteral("HumanID")) const;
    int exec(const QString& sql, const QVariantList& params = {});
    int exec(const Bound& b) { return exec(b.sql, b.params); }
    // The first column of every row.
    QStringList column(const QString& sql, const QVariantList& params, bool firstOnly = false);
    QStringList column(const Bound& b, bool firstOnly = false) { return column(b.sql, b.params, firstOnly); }

    db::Connection& conn_;
    const Marks marks_;
    QString humanId_;
    bool inTransaction_ = false;
    qint64 statements_ = 0;
};

}  // namespace att::engine
