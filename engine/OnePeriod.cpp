/*
 * Builds one employee's day for the one-period overtime run. resolveOnePeriodDay feeds the IN and
 * OUT punches of the day and of the day after to a OnePeriodMatcher, whose offer keeps, per slot
 * side, the earliest IN or the latest OUT inside the windows. ResolveOnePeriodDay then turns those
 * candidates into six pair times, filling missing ends from the schedule, and pair 2 becomes the
 * overtime. processDay writes the times to wDravoleEmp, cuts them to minutes and sets the
 * statuses. It replaces wDravole only when every existing row has an engine status.
 * ProcessOnePeriodOT loads the windows once and hands processDay to runPeriodDays.
 */
#include "engine/OnePeriod.h"

#include "engine/DayKeys.h"

#include <algorithm>
#include <vector>

namespace att::engine {

namespace {

const QString kIn = QStringLiteral("IN");
const QString kOut = QStringLiteral("OUT");

// Minutes from a forward to b as the windows count them: 0 to 1439, equal times 0.
std::optional<int> distance(const QString& a, const QString& b)
{
    const auto m = TimeDiffMinutes(a, b);
    if (!m)
        return std::nullopt;
    return *m % 1440;
}

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

// The windows arrive in seconds and are kept in whole minutes, the unit distance works in: 1800
// seconds becomes 30, and 90 seconds becomes 1.
OnePeriodMatcher::OnePeriodMatcher(const TimeWindows& windows, const ScheduleRow* schedule)
    : inBefore_(windows.inBefore / 60),
      inAfter_(windows.inAfter / 60),
      outBefore_(windows.outBefore / 60),
      outAfter_(windows.outAfter / 60)
{
    if (!schedule)
        return;
    auto load = [](Side& side, const QString& stored) {
        // A blank stored time leaves the side unscheduled. A non-blank one that readTimeOfDay
        // cannot read keeps its text but no seconds, which the overnight and early-OUT checks in
        // ResolveOnePeriodDay treat as not known.
        if (stored.trimmed().isEmpty())
            return;
        side.scheduled = stored;
        side.seconds = readTimeOfDay(stored);
    };
    for (size_t k = 0; k < slots_.size(); ++k) {
        load(slots_[k].in, schedule->in[k]);
        load(slots_[k].out, schedule->out[k]);
    }
}

// Each side is tested on its own, with both bounds of its window included, so whether a
// punch counts never depends on the punches, days or employees before it.
void OnePeriodMatcher::offer(const QString& time, bool nextDay, bool keepEarliest,
                             std::initializer_list<WindowTest> tests)
{
    const auto t = readPunchTime(time);
    if (!t)
        return;
    std::vector<Side*> taken;
    for (const WindowTest& w : tests) {
        if (w.side->scheduled.isEmpty())
            continue;
        bool hit = false;
        // The before part measures forward from the punch to the schedule: punch 07:45 against
        // scheduled 08:00 gives 15, which is inside a 30-minute window.
        if (w.before) {
            const auto early = distance(time, w.side->scheduled);
            // An unreadable distance drops the whole punch, even for sides it already hit earlier
            // in this loop, because `taken` is only applied after the loop.
            if (!early)
                return;
            hit = *early <= *w.before;
        }
        if (w.after) {
            const auto late = distance(w.side->scheduled, time);
            if (!late)
                return;
            hit = hit || *late <= *w.after;
        }
        if (hit)
            taken.push_back(w.side);
    }
    // Candidates change only after every test has run, and only by strict comparison. On an equal
    // time, the punch offered first stays.
    for (Side* side : taken) {
        if (!side->held() || (keepEarliest ? *t < side->candidateSeconds : *t > side->candidateSeconds)) {
            side->candidate = {time, nextDay};
            side->candidateSeconds = *t;
        }
    }
}

void OnePeriodMatcher::MatchInPunch(const QString& time)
{
    // Same-day INs may fill slot 1 or slot 2 from either side of the schedule, but slot 3 only
    // early or on time. Slot 3's after window is tested only on next-day INs, in MatchNextDayIn.
    offer(time, false, true,
          {{&slots_[0].in, inBefore_, inAfter_}, {&slots_[1].in, inBefore_, inAfter_}, {&slots_[2].in, inBefore_, {}}});
}

void OnePeriodMatcher::MatchNextDayIn(const QString& time)
{
    offer(time, true, true, {{&slots_[2].in, {}, inAfter_}});
}

void OnePeriodMatcher::MatchOutPunch(const QString& time)
{
    // Same-day OUTs fill slot 1 on either side of its end, and slot 2 only up to its end. Slot 2's
    // after window, and every test of slot 3, are applied to next-day OUTs in MatchNextDayOut.
    offer(time, false, false, {{&slots_[0].out, outBefore_, outAfter_}, {&slots_[1].out, outBefore_, {}}});
}

void OnePeriodMatcher::MatchNextDayOut(const QString& time)
{
    offer(time, true, false, {{&slots_[1].out, {}, outAfter_}, {&slots_[2].out, outBefore_, outAfter_}});
}

std::array<PairTime, 6> OnePeriodMatcher::ResolveOnePeriodDay() const
{
    // The scheduled times of slot k (1 to 3); a scheduled OUT earlier in the day than its
    // IN lies after midnight.
    auto SI = [&](int k) { return PairTime{slots_[size_t(k - 1)].in.scheduled, false}; };
    auto SO = [&](int k) {
        const Slot& s = slots_[size_t(k - 1)];
        // Overnight needs both times to be readable: a schedule of 22:00 to 06:00 puts OUT on the
        // next day, while 08:00 to 17:00 does not.
        const bool overnight = s.in.seconds && s.out.seconds && *s.out.seconds < *s.in.seconds;
        return PairTime{s.out.scheduled, overnight};
    };
    auto hasI = [&](int k) { return slots_[size_t(k - 1)].in.held(); };
    auto hasO = [&](int k) { return slots_[size_t(k - 1)].out.held(); };
    auto I = [&](int k) { return slots_[size_t(k - 1)].in.candidate; };
    auto O = [&](int k) { return slots_[size_t(k - 1)].out.candidate; };
    auto IS = [&](int k) { return hasI(k) ? I(k) : SI(k); };
    auto OS = [&](int k) { return hasO(k) ? O(k) : SO(k); };
    const PairTime none;

    // The highest slot holding a candidate picks the layout. When slot 1 also holds one, the slots
    // fill the pairs in order; otherwise the lowest held slot moves up into pair 1.
    if (hasI(3) || hasO(3)) {
        if (hasI(1) && hasO(1))
            return {I(1), O(1), IS(2), OS(2), IS(3), OS(3)};
        if (hasI(1))
            return {I(1), SO(1), IS(2), OS(2), IS(3), OS(3)};
        if (hasO(1))
            return {SI(1), O(1), IS(2), OS(2), IS(3), OS(3)};
        if (hasI(2) && hasO(2))
            return {I(2), O(2), IS(3), OS(3), none, none};
        if (hasI(2))
            return {I(2), SO(2), IS(3), OS(3), none, none};
        if (hasO(2))
            return {SI(2), O(2), IS(3), OS(3), none, none};
        // Slot 3 alone is split at its scheduled end. IN3 (or its schedule) to scheduled OUT3 is
        // pair 1, and scheduled OUT3 to OUT3 (punch or schedule) is pair 2, which
        // resolveOnePeriodDay turns into overtime.
        return {IS(3), SO(3), SO(3), OS(3), none, none};
    }
    if (hasI(2) || hasO(2)) {
        if (hasI(1) && hasO(1))
            return {I(1), O(1), IS(2), OS(2), none, none};
        if (hasI(1))
            return {I(1), SO(1), IS(2), OS(2), none, none};
        if (hasO(1))
            return {SI(1), O(1), IS(2), OS(2), none, none};
        return {IS(2), SO(2), SO(2), OS(2), none, none};
    }
    const Slot& s1 = slots_[0];
    // With slot 1 alone, an OUT at or after its scheduled end splits the day there. A schedule of
    // 08:00–17:00 with punches 07:55 and 18:30 gives 07:55, 17:00, 17:00, 18:30 and 01:30 of
    // overtime. An OUT before 17:00 keeps a single pair, and an unreadable scheduled end counts as
    // not before.
    const bool outBeforeSchedule = hasO(1) && s1.out.seconds && s1.out.candidateSeconds < *s1.out.seconds;
    if (hasI(1) && hasO(1))
        return outBeforeSchedule ? std::array<PairTime, 6>{I(1), O(1), none, none, none, none}
                                 : std::array<PairTime, 6>{I(1), SO(1), SO(1), O(1), none, none};
    if (hasI(1))
        return {I(1), none, none, none, none, none};
    if (hasO(1))
        return outBeforeSchedule ? std::array<PairTime, 6>{none, O(1), none, none, none, none}
                                 : std::array<PairTime, 6>{none, SO(1), SO(1), O(1), none, none};
    return {};
}

std::optional<QString> overtimeOf(const PairTime& in2, const PairTime& out2)
{
    const auto from = readTimeOfDay(in2.text);
    const auto to = readTimeOfDay(out2.text);
    if (!from || !to)
        return std::nullopt;
    // Example: IN2 at 22:00 and OUT2 at 02:00 on the next day give -72000 + 86400 = 14400 seconds,
    // shown as 04:00. With OUT2 at 02:00 on the same day the value stays negative, which gives an
    // empty result.
    int seconds = *to - *from;
    // An OUT after midnight ends overtime that began the evening before.
    if (seconds < 0 && out2.nextDay && !in2.nextDay)
        seconds += 86400;
    if (seconds <= 0)
        return QString();
    // Seconds beyond whole minutes are dropped: 5459 seconds is 90 minutes, shown as "01:30".
    const int minutes = seconds / 60;
    return two(minutes / 60) + QLatin1Char(':') + two(minutes % 60);
}

OnePeriodDay resolveOnePeriodDay(const TimeWindows& windows, const ScheduleRow* schedule, const DayPunches& punches)
{
    OnePeriodMatcher matcher(windows, schedule);
    for (const QString& p : punches.in)
        matcher.MatchInPunch(punchTimeOf(p));
    for (const QString& p : punches.nextIn)
        matcher.MatchNextDayIn(punchTimeOf(p));
    for (const QString& p : punches.out)
        matcher.MatchOutPunch(punchTimeOf(p));
    for (const QString& p : punches.nextOut)
        matcher.MatchNextDayOut(punchTimeOf(p));
    const std::array<PairTime, 6> pairs = matcher.ResolveOnePeriodDay();

    OnePeriodDay day;
    for (size_t i = 0; i < pairs.size(); ++i)
        day.pairs[i] = pairs[i].text;
    // Overtime is taken only when both ends of pair 2 are present. Unreadable ends leave
    // overtimePair false, so wDravole keeps pair 2 as times.
    if (!pairs[2].text.isEmpty() && !pairs[3].text.isEmpty()) {
        if (const auto ot = overtimeOf(pairs[2], pairs[3])) {
            day.overtime = *ot;
            day.overtimePair = true;
        }
    }
    return day;
}

namespace {

void processDay(RunStore& store, const TimeWindows& windows, const EmployeeRow& employee, const RunDay& day)
{
    // The frame passes only days whose weekday has a schedule row.
    const ScheduleRow schedule = store.schedule(day.name);
    const DayPunches punches = {store.dayPunches(day.key, kIn), store.dayPunches(day.key, kOut),
                                store.dayPunches(day.next, kIn), store.dayPunches(day.next, kOut)};
    const OnePeriodDay resolved = resolveOnePeriodDay(windows, &schedule, punches);

    DayRecord record;
    record.humanId = employee.humanId;
    record.dayName = day.name;
    record.dayKey = day.key;
    std::copy(resolved.pairs.begin(), resolved.pairs.end(), record.times.begin());
    // wDravoleEmp is written before the cut to minutes and before the statuses, the mark and the
    // overtime are set, so it gets the full "hh:mm:ss" times.
    store.replaceDravoleEmp(record);

    const bool noTimes = cutToMinutes(record.times);
    setDayStatuses(store, record, noTimes);
    record.processed = QStringLiteral("1");
    if (resolved.overtimePair) {
        record.times[2].clear();
        record.times[3].clear();
    }
    record.totalOT = resolved.overtime;
    // Only a row with the engine's own work status is replaced; a day without one gets
    // no row, and a day with a row set by hand keeps all its rows.
    const QStringList statuses = store.dayRecordStatuses(day.key);
    if (statuses.isEmpty() || !std::all_of(statuses.begin(), statuses.end(), isEngineWorkStatus))
        return;
    store.writeDravole(record, true);
}

}  // namespace

RunResult ProcessOnePeriodOT(RunStore& store, const Selection& selection, const QDate& first, const QDate& last,
                             const RunProgress& progress)
{
    RunResult failed;
    failed.ok = false;
    std::optional<TimeWindows> windows;
    try {
        // The windows are read once per run, before any employee. A database error here keeps its
        // text, so the run fails with that error rather than as a run without windows.
        windows = LoadBetweenTime(store.timeWindows());
    } catch (const db::DbError& e) {
        failed.failure = e.text();
        failed.error = e;
    }
    if (!windows) {
        if (failed.failure.isEmpty()) {
            failed.noTimeWindows = true;
            failed.failure = noTimeWindowsMessage();
        }
        failed.statements = store.statements();
        return failed;
    }
    return runPeriodDays(store, selection, first, last, progress,
                         [&](RunStore& s, const EmployeeRow& employee, const RunDay& day) {
                             processDay(s, *windows, employee, day);
                         });
}

RunResult ProcessOnePeriodOT(db::Connection& conn, const Selection& selection, const QDate& first, const QDate& last,
                             const RunProgress& progress, StoreKind kind)
{
    if (auto refused = refusedRunDates(first, last))
        return *refused;
    return withPeriodStore(conn, kind,
                           [&](RunStore& store) { return ProcessOnePeriodOT(store, selection, first, last, progress); });
}

}  // namespace att::engine
