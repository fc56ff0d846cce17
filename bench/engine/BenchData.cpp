/*
 * Writes generated attendance data into an open database. generateAttendanceRows builds the rows
 * of a DataPlan from seeded Mersenne Twister generators and hands each row to a callback.
 * writeAttendanceData sends each row to one RowWriter per table, which groups rows into multi-row
 * INSERTs, and afterwards flushes every writer so the short last batches are written too.
 * fillAttendanceData does the same inside one transaction that it commits. benchSize reads the
 * benchmark's size from the environment, and fillBenchData builds the benchmark's fixed plan of
 * four positions and two holidays from it.
 */
#include "bench/engine/BenchData.h"

#include "engine/DayKeys.h"
#include "engine/RunStore.h"

#include <QSet>
#include <QVariantList>

#include <optional>
#include <random>

namespace att::bench {

namespace {

// Day statuses for the wDateStatus column: kOff goes to Saturday and Sunday of positions that do
// not work weekends, and kWork goes to every other day.
const QString kWork = QStringLiteral("ทำงาน");
const QString kOff = QStringLiteral("วันหยุด");

// Rows of one table written in multi-row statements of about 900 values within the
// caller's transaction. The full batches all have one size and run on one prepared
// statement (a new statement costs the SQLite driver dearly: it grows the statement's list
// of bound values one value at a time, copying it each time); the shorter last batch has
// a statement of its own.
class RowWriter {
public:
    // fullRows_ is 900 values divided by the row width, rounded up. A 3-column table gets 300 rows
    // per batch, and the 17-column schedule table gets (900 + 16) / 17 = 53 rows, which is 901
    // values.
    RowWriter(db::Connection& conn, GeneratedTable table)
        : conn_(conn), table_(tableName(table)), columns_(tableColumns(table).join(QStringLiteral(", "))),
          width_(int(tableColumns(table).size())), fullRows_((900 + width_ - 1) / width_)
    {
    }
    // Each row must hold width_ values in tableColumns order, because the placeholders are counted
    // from the columns. Values gather flat, and a full batch runs on the shared statement, which
    // is prepared when the first batch fills.
    void add(const QVariantList& row)
    {
        values_ += row;
        if (++rows_ == fullRows_) {
            if (!full_)
                full_.emplace(conn_.prepare(insertSql(fullRows_)));
            full_->run(values_);
            values_.clear();
            rows_ = 0;
        }
    }
    // Writes the rows of a last batch that is not full.
    void flush()
    {
        // A remainder such as 7 rows gets its own statement, built and run once. An empty
        // remainder writes nothing.
        if (rows_)
            conn_.exec(insertSql(rows_), values_);
        values_.clear();
        rows_ = 0;
    }

private:
    // One parenthesised group of width_ placeholders per row, joined by commas, after the table's
    // column list.
    QString insertSql(int rows) const
    {
        QStringList tuples;
        for (int i = 0; i < rows; ++i)
            tuples << QLatin1Char('(') + engine::placeholders(width_) + QLatin1Char(')');
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table_, columns_, tuples.join(QLatin1Char(',')));
    }

    db::Connection& conn_;
    QString table_, columns_;
    int width_;
    int fullRows_;
    int rows_ = 0;
    QVariantList values_;
    // Stays empty until a batch first fills, so a table with fewer rows than one batch never
    // prepares it.
    std::optional<db::Statement> full_;
};

}  // namespace

// ATT_BENCH_SMOKE=1 wins over the other variables. Otherwise a variable that is unset, not a
// number or negative falls back to its default, and 0 is accepted.
BenchSize benchSize()
{
    if (qEnvironmentVariable("ATT_BENCH_SMOKE") == QLatin1String("1"))
        return {20, 7, 0};
    auto number = [](const char* name, int otherwise) {
        bool ok = false;
        const int n = qEnvironmentVariableIntValue(name, &ok);
        return ok && n >= 0 ? n : otherwise;
    };
    return {number("ATT_BENCH_EMPLOYEES", 1000), number("ATT_BENCH_DAYS", 31), number("ATT_BENCH_HISTORY_YEARS", 0)};
}

void fillBenchData(db::Connection& conn, const QDate& first, const BenchSize& size, unsigned seed)
{
    DataPlan plan;
    // The last field says the position works weekends (SHOP and NIGHT do). NIGHT's last OUT at
    // 03:00 and GRAVE's times from 02:00 on come before the first IN, so those punches are stamped
    // on the following day.
    plan.positions = {
        {"DAY2", "DAY2", "Office", {"08:00:00", "12:00:00", "13:00:00", "17:00:00"}, false},
        {"SHOP", "SHOP", "Shop", {"09:00:00", "13:00:00", "14:00:00", "18:00:00"}, true},
        {"NIGHT", "NIGHT", "Plant", {"18:00:00", "22:00:00", "23:00:00", "03:00:00"}, true},
        {"GRAVE", "GRAVE", "Plant", {"22:00:00", "02:00:00", "02:30:00", "06:30:00"}, false},
    };
    plan.employees = size.employees;
    plan.first = first;
    plan.days = size.days;
    // Holidays fall a third and two thirds of the way in: with 31 days, on first + 10 and first +
    // 20. restOnHolidays stays false, so people still punch on them.
    plan.holidays = {{first.addDays(size.days / 3), QStringLiteral("holiday")},
                     {first.addDays(2 * size.days / 3), QStringLiteral("holiday")}};
    plan.seed = seed;
    // Each history year counts as 365 days; leap days are not added.
    plan.historyDays = 365 * size.historyYears;
    fillAttendanceData(conn, plan);
}

std::vector<GeneratedPunch> fillAttendanceData(db::Connection& conn, const DataPlan& plan)
{
    // The commit comes only after the rows are generated and every writer is flushed; an exception
    // on the way skips it.
    db::Transaction t(conn);
    std::vector<GeneratedPunch> heldBack = writeAttendanceData(conn, plan);
    t.commit();
    return heldBack;
}

QString tableName(GeneratedTable table)
{
    // A value outside the enum gives an empty name, and tableColumns gives an empty list the same
    // way.
    switch (table) {
    case GeneratedTable::BetweenTime: return QStringLiteral("BetweenTime");
    case GeneratedTable::Positions: return QStringLiteral("nPosition");
    case GeneratedTable::Schedules: return QStringLiteral("wSetTimeEmp");
    case GeneratedTable::Holidays: return QStringLiteral("HolidayType");
    case GeneratedTable::Employees: return QStringLiteral("Employee");
    case GeneratedTable::Punches: return QStringLiteral("tblTransaction");
    }
    return {};
}

QStringList tableColumns(GeneratedTable table)
{
    switch (table) {
    case GeneratedTable::BetweenTime: return {"Time_Type", "Time_Del", "Time_Add"};
    case GeneratedTable::Positions: return {"PosID", "PositionName", "DepartmentName", "WorkID"};
    case GeneratedTable::Schedules:
        return {"wID",        "PosID",       "wDateType",  "wDateStatus", "wRecordIN1", "wRecordOUT1",
                "wRecordIN2", "wRecordOUT2", "wRecordIN3", "wRecordOUT3", "wRecordIN4", "wRecordOUT4",
                "wRecordIN5", "wRecordOUT5", "wRecordIN6", "wRecordOUT6", "wTimeLate"};
    case GeneratedTable::Holidays: return {"hID", "hDate", "hType"};
    case GeneratedTable::Employees: return {"HumanID", "Name", "NameEN", "PosID", "WorkStatus"};
    case GeneratedTable::Punches: return {"TerminalID", "HumanID", "StampDateTime", "StampStat", "Process", "Upload"};
    }
    return {};
}

std::vector<GeneratedPunch> writeAttendanceData(db::Connection& conn, const DataPlan& plan)
{
    // Writers are indexed by size_t(table), which matches because kGeneratedTables lists the enum
    // in its declared order from 0.
    std::vector<RowWriter> writers;
    for (const GeneratedTable table : kGeneratedTables)
        writers.emplace_back(conn, table);
    std::vector<GeneratedPunch> heldBack = generateAttendanceRows(
        plan, [&](GeneratedTable table, const QVariantList& row) { writers[size_t(table)].add(row); });
    // Without this, each table's last batch that is shorter than fullRows_ would never be written.
    for (RowWriter& w : writers)
        w.flush();
    return heldBack;
}

std::vector<GeneratedPunch> generateAttendanceRows(const DataPlan& plan,
                                                   const std::function<void(GeneratedTable, const QVariantList&)>& add)
{
    // History days draw from historyRng, seeded with seed + 1, and the plan's own days draw from
    // rng. The draws for days from first on therefore come out the same whatever historyDays is.
    std::mt19937 rng(plan.seed);
    std::mt19937 historyRng(plan.seed + 1);
    std::mt19937* source = &rng;
    // pick(n) gives a uniform number from 0 to n - 1 from whichever generator source points at, so
    // pick(25) == 0 is a 1-in-25 chance.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(*source); };
    std::vector<GeneratedPunch> heldBack;

    add(GeneratedTable::BetweenTime, {QStringLiteral("IN"), QStringLiteral("01:00"), QStringLiteral("00:30")});
    add(GeneratedTable::BetweenTime, {QStringLiteral("OUT"), QStringLiteral("01:00"), QStringLiteral("02:00")});
    int wId = 0;
    for (const PositionPlan& p : plan.positions) {
        // WorkID is "2" for a position with more than two times (two periods) and "1" otherwise.
        add(GeneratedTable::Positions,
            {p.id, p.name, p.department, p.times.size() > 2 ? QStringLiteral("2") : QStringLiteral("1")});
        // Days 1 and 7 are treated as the weekend. wId keeps counting across positions, so four
        // positions give schedule IDs 1 to 28.
        for (int d = 1; d <= 7; ++d) {
            const bool weekend = d == 1 || d == 7;
            QVariantList row{++wId, p.id, engine::weekdayName(d), weekend && !p.weekends ? kOff : kWork};
            // Always 12 time columns; times the position lacks are written as empty strings.
            for (int i = 0; i < 12; ++i)
                row << p.times.value(i, QStringLiteral(""));
            row << (p.lateLimit.isNull() ? QStringLiteral("") : p.lateLimit);
            add(GeneratedTable::Schedules, row);
        }
    }
    int hId = 0;
    for (const auto& [date, name] : plan.holidays)
        add(GeneratedTable::Holidays, {++hId, engine::dayKeyOf(date), name});
    QSet<QDate> holidayDates;
    for (const auto& h : plan.holidays)
        holidayDates.insert(h.first);

    const int plans = int(plan.positions.size());
    for (int e = 0; e < plan.employees; ++e) {
        // Employee 0 gets the code "E00001": e + 1 padded to 5 digits with zeros.
        const QString code = QStringLiteral("E%1").arg(e + 1, 5, 10, QLatin1Char('0'));
        // The plan's person function, when set, replaces the default of the code as both ID and
        // name.
        const PersonPlan who = plan.person ? plan.person(e) : PersonPlan{code, code, QString()};
        const PositionPlan& position = plan.positions[size_t(e % plans)];
        // Employees go round the positions and terminals by number: employee e takes position e
        // mod count and terminal e mod count.
        const QString terminal = plan.terminals.value(e % int(plan.terminals.size()));
        // An empty nameEn is written as NULL rather than an empty string.
        add(GeneratedTable::Employees, {who.humanId, who.name, who.nameEn.isNull() ? QVariant() : QVariant(who.nameEn),
                                        position.id, QStringLiteral("1")});
        // Negative days are history before first, running from -historyDays up to days - 1.
        for (int day = -plan.historyDays; day < plan.days; ++day) {
            source = day < 0 ? &historyRng : &rng;
            const QDate date = plan.first.addDays(day);
            // Qt numbers Saturday and Sunday as 6 and 7.
            const bool weekend = date.dayOfWeek() >= 6;
            if (weekend && !position.weekends)
                continue;  // a day off
            // Resting on holidays applies only to positions that do not work weekends.
            if (plan.restOnHolidays && !position.weekends && holidayDates.contains(date))
                continue;
            if (pick(25) == 0)
                continue;  // absent
            for (int k = 0; k < int(position.times.size()); ++k) {
                // Times are taken as seconds of the day, so every time in a position must parse.
                const int scheduled = *engine::readTimeOfDay(position.times[k]);
                const bool in = k % 2 == 0;
                if (pick(40) == 0)
                    continue;  // a forgotten punch
                // IN a little early, OUT a little late, now and then the other way round.
                int at = scheduled + (in ? -1 : 1) * (pick(20) * 60 + pick(60));
                // One punch in 15 goes the other way: IN up to 24 whole minutes late, or OUT up to
                // 24 minutes early.
                if (pick(15) == 0)
                    at = scheduled + (in ? 1 : -1) * pick(25) * 60;
                QDate stampDate = date;
                // A punch pushed before midnight goes to the previous day. For example, 00:10
                // minus 20 minutes is -600 seconds, which becomes 85800 (23:50) on date - 1.
                if (at < 0) {
                    at += 86400;
                    stampDate = date.addDays(-1);
                }
                // Times after midnight of an overnight schedule fall on the next day.
                if (at >= 86400 || (k > 0 && scheduled < *engine::readTimeOfDay(position.times[0])))
                    stampDate = date.addDays(1);
                // A punch past midnight wraps within the day. For example, 23:50 plus 20 minutes
                // is 87000 seconds, which becomes 600 (00:10) on date + 1.
                at %= 86400;
                // The stamp carries the calendar day it was punched, and workDay keeps the day of
                // the schedule it belongs to.
                GeneratedPunch p{terminal, who.humanId, engine::dayKeyOf(stampDate) + QLatin1Char(' ') + engine::timeText(at),
                                 in ? QStringLiteral("IN") : QStringLiteral("OUT"), date};
                // One punch in 50 is stored twice, and both copies follow the held-back rule.
                const int copies = pick(50) == 0 ? 2 : 1;  // now and then the terminal sent it twice
                for (int c = 0; c < copies; ++c) {
                    // Held-back punches are judged by their work day, not their stamp date.
                    if (plan.heldBackFrom.isValid() && date >= plan.heldBackFrom)
                        heldBack.push_back(p);
                    else
                        add(GeneratedTable::Punches,
                            {p.terminal, p.humanId, p.stamp, p.status, plan.process, plan.upload});
                }
            }
        }
    }
    return heldBack;
}

}  // namespace att::bench
