#pragma once
// The one-period run with overtime, for positions whose day has a working period (slot
// 1), an overtime period (slot 2) and a further period that may run past midnight (slot
// 3). Punches go to the slots by the time windows of BetweenTime around the scheduled
// times, a missing end is filled from the schedule, and the day's second pair becomes its
// overtime total.
//
// Every employee and day of the range gets a new wDravoleEmp row (times "hh:mm:ss"); a
// wDravole row (times "hh:mm", the overtime in wTotalOT) is written only in place of a
// day's row that carries the engine's own work status ("ปกติ", "ขาดงาน" or empty), so a
// day without a row gets none and a row set by hand stays. A day whose weekday has no
// schedule row for the employee's position is left as stored and counted (RunResult).
// Punches are read whatever their Process mark, and no mark is changed.

#include "engine/MultiPeriod.h"
#include "engine/PeriodRuns.h"

#include <QStringList>

#include <array>
#include <initializer_list>
#include <optional>

namespace att::engine {

// The punch stamps of a day and of the day after it, each list ascending.
struct DayPunches {
    QStringList in, out, nextIn, nextOut;
};

// One value of a day's pairs: a punch time or a scheduled time, and whether it lies on
// the day after the processed one (a punch of that day, or the scheduled OUT of a period
// that ends after midnight).
struct PairTime {
    QString text;
    bool nextDay = false;
};

// The candidates of one day: each punch is offered to the slots whose time windows may
// hold it, and each slot keeps its earliest IN and its latest OUT by time of day.
class OnePeriodMatcher {
public:
    // `schedule` null: the day has no schedule row, and no punch matches.
    OnePeriodMatcher(const TimeWindows& windows, const ScheduleRow* schedule);

    // A punch time "hh:mm:ss" of the day itself (IN, OUT) or of the following day. A
    // punch or a scheduled time that can't be read makes the punch count for nothing.
    void MatchInPunch(const QString& time);
    void MatchNextDayIn(const QString& time);
    void MatchOutPunch(const QString& time);
    void MatchNextDayOut(const QString& time);

    // IN1, OUT1, IN2, OUT2, IN3, OUT3: the candidates, with the schedule filling the
    // ends that have none.
    std::array<PairTime, 6> ResolveOnePeriodDay() const;

private:
    struct Side {
        QString scheduled;              // as stored; empty when the schedule has no time
        std::optional<int> seconds;     // the scheduled time of day
        PairTime candidate;             // empty text: none
        int candidateSeconds = 0;
        bool held() const { return !candidate.text.isEmpty(); }
    };
    struct Slot {
        Side in, out;
    };

    // A side and the window that a punch must lie in to fill it: up to `before` minutes
    // before its scheduled time, up to `after` minutes after it (none: that part of the
    // window is not looked at).
    struct WindowTest {
        Side* side;
        std::optional<int> before, after;
    };
    // Offers a punch to the sides; each side whose window holds it keeps the earlier (IN)
    // or the later (OUT) of it and its candidate by time of day. A punch or a scheduled
    // time that can't be read gives nothing.
    void offer(const QString& time, bool nextDay, bool keepEarliest, std::initializer_list<WindowTest> tests);

    int inBefore_ = 0, inAfter_ = 0, outBefore_ = 0, outAfter_ = 0;  // minutes
    std::array<Slot, 3> slots_;
};

// The overtime of a second pair: "hh:mm" from IN2 to OUT2, counted across midnight when
// OUT2 lies on the following day and IN2 does not; empty when OUT2 is not later than IN2.
// nullopt when either value is not a time.
std::optional<QString> overtimeOf(const PairTime& in2, const PairTime& out2);

// One employee's day: the pairs as written to wDravoleEmp and the overtime total.
struct OnePeriodDay {
    std::array<QString, 6> pairs;  // IN1, OUT1, IN2, OUT2, IN3, OUT3
    QString overtime;              // "hh:mm" or empty
    bool overtimePair = false;     // IN2 and OUT2 became the overtime: wDravole leaves them empty
};
OnePeriodDay resolveOnePeriodDay(const TimeWindows& windows, const ScheduleRow* schedule, const DayPunches& punches);

// The run over the days first..last. Like the multi-period run, it ends before writing
// anything when a day is one the day keys do not hold or BetweenTime lacks a usable IN or
// OUT row, and a database failure ends it as runEmployees tells.
RunResult ProcessOnePeriodOT(db::Connection& conn, const Selection& selection, const QDate& first,
                             const QDate& last, const RunProgress& progress = {},
                             StoreKind store = StoreKind::Bulk);
// `store` is one that leaves the Process marks alone (Marks::Keep).
RunResult ProcessOnePeriodOT(RunStore& store, const Selection& selection, const QDate& first,
                             const QDate& last, const RunProgress& progress = {});

}  // namespace att::engine
