#pragma once
// Generated attendance data: positions with weekly schedules (day, evening and overnight
// ones), employees spread over them, about one punch per scheduled time on each working
// day with a little jitter, a few late, missing and repeated punches, holidays, and the
// time windows. The processing-run benchmark uses it with its own plan; the demo company
// of the provisioning tool with another.

#include "shared/db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <utility>
#include <vector>

namespace att::bench {

struct PositionPlan {
    QString id, name, department;
    QStringList times;    // IN1, OUT1, IN2, OUT2 ... ("hh:mm:ss")
    bool weekends;        // works Saturday and Sunday too
    QString lateLimit{};  // wTimeLate ("hh:mm:ss", may be empty)
};

struct PersonPlan {
    QString humanId, name, nameEn;
};

struct GeneratedPunch {
    QString terminal, humanId, stamp, status;  // stamp "yyyy/mm/dd hh:mm:ss", Buddhist era
    QDate workDay;                             // the day whose schedule the punch belongs to
};

struct DataPlan {
    std::vector<PositionPlan> positions;
    int employees = 0;
    QDate first;  // the first work day
    int days = 0;
    // Employee number 0.. -> code and names; by default "E00001" as code and name.
    std::function<PersonPlan(int)> person;
    std::vector<std::pair<QDate, QString>> holidays;
    bool restOnHolidays = false;  // no punches on holidays (but for weekend workers)
    QStringList terminals{QStringLiteral("T1")};  // each employee punches at one of them
    QString process = QStringLiteral("0");
    QString upload = QStringLiteral("1");
    // Punches of work days from this day on are not written but handed back; an invalid
    // date writes them all.
    QDate heldBackFrom;
    unsigned seed = 7;
    // Days before `first` that get punches too, from a generator of their own, so the days
    // from `first` on hold the same punches whatever the history.
    int historyDays = 0;
};

// The tables a plan fills.
enum class GeneratedTable { BetweenTime, Positions, Schedules, Holidays, Employees, Punches };
inline constexpr GeneratedTable kGeneratedTables[] = {GeneratedTable::BetweenTime, GeneratedTable::Positions,
                                                      GeneratedTable::Schedules,   GeneratedTable::Holidays,
                                                      GeneratedTable::Employees,   GeneratedTable::Punches};
// Its name and the columns its generated rows give, in their order.
QString tableName(GeneratedTable table);
QStringList tableColumns(GeneratedTable table);

// Makes the rows of a plan without writing them: `row` gets each table's rows in the
// order they are made (the tables' rows come interleaved). Returns the punches held back.
std::vector<GeneratedPunch> generateAttendanceRows(const DataPlan& plan,
                                                   const std::function<void(GeneratedTable, const QVariantList&)>& row);

// Fills a provisioned database that holds no employees yet, in one transaction, with the
// rows generateAttendanceRows makes. Returns the punches held back (see
// DataPlan::heldBackFrom), in the order they were made.
std::vector<GeneratedPunch> fillAttendanceData(db::Connection& conn, const DataPlan& plan);
// The same within the caller's transaction, which decides whether the rows stay.
std::vector<GeneratedPunch> writeAttendanceData(db::Connection& conn, const DataPlan& plan);

struct BenchSize {
    int employees;
    int days;
    int historyYears = 0;  // years of punches already stored before the first day
};

// 1,000 employees x 31 days without history, or as ATT_BENCH_EMPLOYEES, ATT_BENCH_DAYS
// and ATT_BENCH_HISTORY_YEARS say; with ATT_BENCH_SMOKE=1, 20 employees x 7 days.
BenchSize benchSize();

// The benchmark's data: four two-period positions (two overnight), two holidays. The days
// are first..first + days - 1; overnight punches reach into the day after. Before them lie
// size.historyYears years (365 days each) of punches already processed (Process '0').
void fillBenchData(db::Connection& conn, const QDate& first, const BenchSize& size, unsigned seed = 7);

}  // namespace att::bench
