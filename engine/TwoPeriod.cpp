/*
 * Builds each day of the two-period run. processDay reads the IN and OUT punches of the day and of
 * the following day, and resolveTwoPeriodDay picks the four times from them. The record is written
 * to wDravoleEmp with seconds, then cut to minutes, given its statuses and written to wDravole.
 * ProcessTwoPeriods passes processDay to runPeriodDays as the step for each day.
 */
#include "engine/TwoPeriod.h"

#include "engine/DayKeys.h"

namespace att::engine {

namespace {

const QString kIn = QStringLiteral("IN");
const QString kOut = QStringLiteral("OUT");

// A punch of a day: its time text and its seconds after midnight.
struct Time {
    QString text;
    int seconds = 0;
    bool isSet() const { return !text.isEmpty(); }
};

std::optional<Time> timeOf(const QString& stamp)
{
    const QString text = punchTimeOf(stamp);
    const auto seconds = readPunchTime(text);
    // A punch whose time can't be read is passed over by every loop below.
    if (!seconds)
        return std::nullopt;
    return Time{text, *seconds};
}

}  // namespace

std::array<QString, 4> resolveTwoPeriodDay(const DayPunches& punches)
{
    Time in1, out1, in2, out2, nextIn;
    for (const QString& stamp : punches.in) {
        const auto p = timeOf(stamp);
        if (!p)
            continue;
        // The earliest IN becomes in1. Each later IN overwrites in2, so with ascending stamps in2
        // ends as the last one. An IN at exactly in1's second is ignored.
        if (!in1.isSet() || p->seconds < in1.seconds)
            in1 = *p;
        else if (p->seconds > in1.seconds)
            in2 = *p;
    }
    for (const QString& stamp : punches.out) {
        const auto p = timeOf(stamp);
        // When the day has no IN, no OUT is kept.
        if (!p || !in1.isSet())
            continue;
        // For example, IN 08:00 and 13:00 with OUT 12:00 and 17:00 give OUT1 12:00 and OUT2 17:00.
        // An OUT at exactly either IN's second is ignored.
        if (in2.isSet()) {
            if (p->seconds > in1.seconds && p->seconds < in2.seconds)
                out1 = *p;
            else if (p->seconds > in2.seconds)
                out2 = *p;
        } else if (p->seconds > in1.seconds) {
            out1 = *p;
        }
    }
    for (const QString& stamp : punches.nextIn) {
        const auto p = timeOf(stamp);
        if (p && (!nextIn.isSet() || p->seconds < nextIn.seconds))
            nextIn = *p;
    }
    for (const QString& stamp : punches.nextOut) {
        const auto p = timeOf(stamp);
        if (!p)
            continue;
        // A next-day OUT overwrites OUT2 when it comes before the next day's first IN, or, when
        // that day has no IN, whenever this day has an IN1. For example, IN 20:00 with a next-day
        // OUT 04:00 and IN 20:00 gives OUT2 04:00, which replaces any same-day OUT2.
        if (nextIn.isSet() ? p->seconds < nextIn.seconds : in1.isSet())
            out2 = *p;
    }
    return {in1.text, out1.text, in2.text, out2.text};
}

namespace {

void processDay(RunStore& store, const EmployeeRow& employee, const RunDay& day)
{
    const std::array<QString, 4> pairs = resolveTwoPeriodDay(
        {store.dayPunches(day.key, kIn), store.dayPunches(day.key, kOut), store.dayPunches(day.next, kIn),
         store.dayPunches(day.next, kOut)});

    DayRecord record;
    record.humanId = employee.humanId;
    record.dayName = day.name;
    record.dayKey = day.key;
    std::copy(pairs.begin(), pairs.end(), record.times.begin());
    store.replaceDravoleEmp(record);

    // wDravoleEmp already holds the full times. The cut applies only to the wDravole record, and
    // its result is passed to setDayStatuses as noTimes.
    const bool noTimes = cutToMinutes(record.times);
    setDayStatuses(store, record, noTimes);
    record.processed = QStringLiteral("1");
    // true means the day's earlier wDravole rows are deleted whatever their work status.
    store.writeDravole(record, true);
}

}  // namespace

RunResult ProcessTwoPeriods(RunStore& store, const Selection& selection, const QDate& first, const QDate& last,
                            const RunProgress& progress)
{
    return runPeriodDays(store, selection, first, last, progress, processDay);
}

RunResult ProcessTwoPeriods(db::Connection& conn, const Selection& selection, const QDate& first, const QDate& last,
                             const RunProgress& progress, StoreKind kind)
{
    // Dates the day keys don't hold are refused before the store is opened, so nothing is touched.
    if (auto refused = refusedRunDates(first, last))
        return *refused;
    return withPeriodStore(conn, kind,
                           [&](RunStore& store) { return ProcessTwoPeriods(store, selection, first, last, progress); });
}

}  // namespace att::engine
