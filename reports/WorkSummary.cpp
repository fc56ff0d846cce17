// Type 0, the work results summary: per employee the days off, normal, absent and leave
// days, duty, lateness, early leave and the overtime of the period, from the saved day
// records judged against the position's schedule and the holidays.

#include "engine/DayWords.h"
#include "reports/ReportBuilder.h"

namespace att::reports {

namespace {

using namespace engine;

// Per-employee tallies over the period, started fresh for each employee. Each field feeds one rpt
// column of the summary row, and nonWorking plus holidays together give rpt4.
struct Counts {
    int nonWorking = 0;      // days off: non-working days
    int holidays = 0;        // days off: holidays and rostered days off
    // Worked days. Half-day leave removes half a day from this count through takeHalf.
    HalfCount normal;
    int absent = 0, leave = 0, sick = 0;
    HalfCount annual;
    int leaveMorning = 0, leaveAfternoon = 0;
    int lateIn = 0, lateOver = 0, early = 0;
    int duty = 0, dutyMorning = 0, dutyAfternoon = 0, seminar = 0;
    TimeSum overtime;
    int unspecified = 0;
};

// Adds one to each counter whose lateness flag is set. It is called once for each checked period,
// so a single day can add more than once.
void countFlags(Counts& c, const LatenessValues& v)
{
    if (v.FlagLateIN)
        ++c.lateIn;
    if (v.FlagEarlyOUT)
        ++c.early;
    if (v.FlagLateOver)
        ++c.lateOver;
}

// Sorts one record of a scheduled working day into cases a to e. The sort uses the work status
// (null, normal or another) and whether the first in and out times are present. At most one case
// applies; after that the second and third periods are checked on their own.
void workingDay(ReportBuilder& f, Counts& c, const DayRecord& r, bool employeeTab)
{
    LatenessValues& v = f.lateness();
    const QString& status = r.workStatus;
    const bool in1 = !r.in[0].isEmpty();
    const bool out1 = !r.out[0].isEmpty();
    const bool other = !r.workStatusNull && status != kWorkNormal;

    // a: a normal day with both first times is checked against the schedule for lateness and
    // counted as one worked day.
    if (!r.workStatusNull && status == kWorkNormal && in1 && out1) {  // a
        f.setActual(r.in[0], r.out[0]);
        CheckLateGrace1(v);
        c.normal.addOne();
        countFlags(c, v);
    } else if (employeeTab && !r.workStatusNull && status == kWorkNormal && in1 != out1) {  // b
        ++c.unspecified;
    } else if (other && !in1 && !out1) {  // c
        if (status == kWorkAbsent)
            ++c.absent;
        else if (status == kWorkLeave)
            ++c.leave;
        else if (status == kWorkSeminar)
            ++c.seminar;
        else if (status == kWorkSick)
            ++c.sick;
        else if (status == kWorkAnnual)
            c.annual.addOne();
        else if (status == kWorkRosterOff)
            ++c.holidays;
        else if (status == kWorkDuty) {
            ++c.duty;
            c.normal.addOne();
        } else if (status == kWorkLeaveMorning) {
            ++c.leaveMorning;
            c.normal.takeHalf();
        } else if (status == kWorkLeaveAfternoon) {
            ++c.leaveAfternoon;
            c.normal.takeHalf();
        }
    } else if (other && (in1 || out1)) {  // d
        f.setActual(r.in[0], r.out[0]);
        CheckLateGrace1(v);
        c.normal.addOne();
        if (status == kWorkAnnual)
            c.annual.addHalf();
        if (status != kWorkDutyAfternoon && status != kWorkSeminar && v.FlagEarlyOUT)
            ++c.early;
        if (status == kWorkLeaveMorning) {
            ++c.leaveMorning;
            c.normal.takeHalf();
        } else if (status == kWorkLeaveAfternoon) {
            ++c.leaveAfternoon;
            c.normal.takeHalf();
        } else if (status == kWorkDutyMorning) {
            ++c.dutyMorning;
        } else if (status == kWorkDutyAfternoon) {
            ++c.dutyAfternoon;
        }
    } else if (r.workStatusNull && (!in1 || !out1)) {  // e
        ++c.unspecified;
    }

    // The further pairs of a schedule with two or three periods.
    if (!v.ShiftIN2.isEmpty() && !v.ShiftOUT2.isEmpty() && !r.in[1].isEmpty() && !r.out[1].isEmpty()) {
        f.setActual(r.in[1], r.out[1]);
        CheckLateGrace2(v);
        c.normal.addOne();
        countFlags(c, v);
    }
    if (!v.ShiftIN3.isEmpty() && !v.ShiftOUT3.isEmpty() && !r.in[2].isEmpty() && !r.out[2].isEmpty()) {
        f.setActual(r.in[2], r.out[2]);
        CheckLateGrace3(v);
        c.normal.addOne();
        countFlags(c, v);
    }
}

// Handles a day that the schedule does not make a working day. With no record it is simply a
// non-working day; with a record it is sorted into cases a to e by status and first times. The
// caller has already counted any holiday.
void dayOff(ReportBuilder& f, Counts& c, const DayRecord* r, bool holiday)
{
    if (!r) {
        ++c.nonWorking;
        return;
    }
    LatenessValues& v = f.lateness();
    const bool in1 = !r->in[0].isEmpty();
    const bool out1 = !r->out[0].isEmpty();
    const bool other = !r->workStatusNull && r->workStatus != kWorkNormal;
    // a: any status other than normal with both times is checked for lateness and early leave, but
    // counts no day.
    if (other && in1 && out1) {  // a
        f.setActual(r->in[0], r->out[0]);
        CheckLateEarly1(v);
        countFlags(c, v);
    } else if (!r->workStatusNull && r->workStatus == kWorkOvertime && (!in1 || !out1)) {  // b
    } else if (!in1 && !out1) {  // c
        // c: a day with no times is a non-working day unless it is a holiday. In case b, an
        // overtime record that lacks a time counts nothing at all.
        if (!holiday)
            ++c.nonWorking;
    } else if (!holiday && in1 && out1) {  // d
        // d: both times on a day off that is not a holiday, with normal or no status, count both
        // as a non-working day and as a worked day.
        ++c.nonWorking;
        c.normal.addOne();
    } else if (!holiday) {  // e
        // e: one time only on a day off that is not a holiday is a non-working day. A holiday with
        // times adds nothing beyond the holiday itself.
        ++c.nonWorking;
    }
}

}  // namespace

// Writes one row per employee. For each day of the period it clears the lateness results, counts
// any holiday, looks up the schedule and sorts the day as working or off, then adds the record's
// overtime.
void buildWorkSummary(ReportBuilder& f)
{
    const BuildRequest& req = f.request();
    const bool employeeTab = req.tab == Tab::Employee;
    f.forEachEmployee([&](const QString& item, const EmployeeInfo& emp) {
        Counts c;
        f.forEachDay([&](const QString& key, const QDate& date) {
            f.lateness().clearResults();
            // A holiday is counted whether or not the schedule makes it a working day, so a
            // scheduled working holiday is counted here and also goes through workingDay.
            const bool holiday = f.data().isHoliday(key);
            if (holiday)
                ++c.holidays;
            // The lookup happens for this employee and date before workingDay() is asked.
            f.scheduleLookup(emp, date);
            const DayRecord* r = f.data().dayRecord(emp.humanId, key);
            // A working day with no record adds nothing.
            if (f.workingDay()) {
                if (r)
                    workingDay(f, c, *r, employeeTab);
            } else {
                dayOff(f, c, r, holiday);
            }
            if (r)
                c.overtime.add(r->totalOT);
            c.overtime.zeroWhenEmpty();
        });
        // Only the department tab lets the window process events between employees.
        if (req.tab == Tab::Department)
            f.yieldToWindow();
        c.overtime.zeroWhenEmpty();
        const auto n = [](int v) { return QString::number(v); };
        // rpt5 is not written. rpt1 is the position on the employee tab and the checked item on
        // other tabs. rpt3 repeats the requested day count on every row.
        f.writeRow({
            {QStringLiteral("rpt1"), req.tab == Tab::Employee ? emp.position : item},
            {QStringLiteral("rpt2"), emp.name},
            {QStringLiteral("rpt3"), n(req.dayCount)},
            {QStringLiteral("rpt4"), n(c.nonWorking + c.holidays)},
            {QStringLiteral("rpt6"), c.normal.text()},
            {QStringLiteral("rpt7"), n(c.absent)},
            {QStringLiteral("rpt8"), n(c.leave)},
            {QStringLiteral("rpt9"), n(c.leaveMorning)},
            {QStringLiteral("rpt10"), n(c.leaveAfternoon)},
            {QStringLiteral("rpt11"), n(c.lateIn)},
            {QStringLiteral("rpt12"), n(c.lateOver)},
            {QStringLiteral("rpt13"), n(c.early)},
            {QStringLiteral("rpt14"), n(c.duty)},
            {QStringLiteral("rpt15"), n(c.dutyMorning)},
            {QStringLiteral("rpt16"), n(c.dutyAfternoon)},
            {QStringLiteral("rpt17"), n(c.seminar)},
            {QStringLiteral("rpt18"), c.overtime.text()},
            {QStringLiteral("rpt19"), n(c.unspecified)},
            {QStringLiteral("rpt20"), n(c.sick)},
            {QStringLiteral("rpt21"), c.annual.text()},
        });
    });
}

}  // namespace att::reports
