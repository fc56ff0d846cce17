#pragma once
// What the report builders read, in few statements: the holidays of the period and the
// weekly schedules once per build, the employees of a list item with one query, and the
// saved day records and punches of a block of employees at a time. Every lookup after
// that is by exact key (day key, PosID and weekday). Throws db::DbError.

#include "records/UserScope.h"
#include "shared/db/Database.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace att::reports {

// The tab whose list a build walks.
enum class Tab { Department, Position, Employee };

struct EmployeeInfo {
    QString humanId, name, department, position, posId;
};

// One weekday row of a position's schedule, times "hh:mm" (empty when none).
struct ScheduleRow {
    QString dateStatus;
    std::array<QString, 6> in, out;
    QString timeLate;
    // As stored ("hh:mm:ss"), for the reports that judge with seconds.
    std::array<QString, 6> rawIn;
    QString rawTimeLate;
};

// One saved day record (wDravole, wProcessed '1'), times "hh:mm" (empty when none).
struct DayRecord {
    QString dateType, dateStatus, workStatus;
    bool workStatusNull = false;  // the status holds no value at all
    std::array<QString, 6> in, out;
    QString totalTime, otState, totalOT, comment;
    bool processed = false;  // wProcessed is '1'
};

struct Punch {
    QString stamp;  // "yyyy/mm/dd hh:mm:ss"
    QString status;  // StampStat
};

class ReportData {
public:
    explicit ReportData(db::Connection& conn) : conn_(conn) {}

    // Holidays of the days firstKey..lastKey and every schedule row.
    void loadFixed(const QString& firstKey, const QString& lastKey);
    bool isHoliday(const QString& dayKey) const { return holidays_.contains(dayKey); }
    // The first row of the position for the weekday name; nullptr when there is none.
    const ScheduleRow* schedule(const QString& posId, const QString& weekdayName) const;

    // The employees of a checked item of a tab, within the scope, ordered by HumanID; on
    // the employee tab the item is a name, or a code when `byCode`.
    std::vector<EmployeeInfo> employeesOf(Tab tab, const QString& item, const records::UserScope& scope,
                                          bool byCode = false);

    // The day records come from the processing runs' own table (wDravoleEmp) rather than
    // the saved ones (wDravole); call before the first prefetch.
    void readEngineDays() { engineDays_ = true; }

    // Reads the day records (and, when asked, the punches) of the employees
    // list[from .. from + block) for the days firstKey..lastKey, unless `list[from]` was
    // read with an earlier block.
    void prefetch(const std::vector<EmployeeInfo>& list, size_t from, const QString& firstKey,
                  const QString& lastKey, bool withPunches);
    // The saved day record of an employee on a day (the first with wProcessed '1');
    // nullptr when there is none.
    const DayRecord* dayRecord(const QString& humanId, const QString& dayKey) const;
    // Every day record of an employee on a day, saved or not, in the order read.
    std::vector<DayRecord> dayRecords(const QString& humanId, const QString& dayKey) const;
    // The punches of an employee whose stamp begins with the day key, by stamp.
    std::vector<Punch> punchesOf(const QString& humanId, const QString& dayKey) const;

    int statements() const { return statements_; }

private:
    std::vector<QStringList> read(const QString& sql, const QVariantList& params = {});

    db::Connection& conn_;
    QSet<QString> holidays_;
    QHash<QString, ScheduleRow> schedules_;  // PosID + U+001F + weekday name
    QSet<QString> fetched_;                  // HumanIDs read with a block
    QHash<QString, QHash<QString, std::vector<DayRecord>>> records_;
    QHash<QString, std::vector<Punch>> punches_;  // by HumanID, ordered by stamp
    int statements_ = 0;
    bool engineDays_ = false;
};

}  // namespace att::reports
