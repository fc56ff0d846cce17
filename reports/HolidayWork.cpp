// Type 7, the holiday work summary: per employee the days off of the weekly schedule in
// the period, the days worked on a day off (a saved day record whose day status says
// "วันหยุด" with both times of its first pair), and how many of those came late within
// the grace, late beyond it, or left early.

#include "engine/DayKeys.h"
#include "engine/DayWords.h"
#include "reports/ReportBuilder.h"

#include <optional>

namespace att::reports {

namespace {

// The saved record of a day whose day status is a day off, if there is one.
std::optional<DayRecord> dayOffRecord(ReportData& data, const QString& humanId, const QString& key)
{
    for (const DayRecord& r : data.dayRecords(humanId, key))
        if (r.processed && r.dateStatus == engine::kDayOff)
            return r;
    return std::nullopt;
}

}  // namespace

void buildHolidayWork(ReportBuilder& f)
{
    engine::LatenessValues& v = f.lateness();
    f.forEachEmployee([&](const QString&, const EmployeeInfo& emp) {
        int daysOff = 0, worked = 0, lateIn = 0, lateOver = 0, early = 0;
        f.forEachDay([&](const QString& key, const QDate& date) {
            v.clearResults();
            // A scheduled day off counts and gives its slot-1 times; other days leave the
            // times as they were.
            const ScheduleRow* s = f.data().schedule(emp.posId, engine::DayNameOf(date));
            if (s && s->dateStatus == engine::kDayOff) {
                v.ShiftIN1 = s->in[0];
                v.ShiftOUT1 = s->out[0];
                v.TimeLate = s->timeLate;
                ++daysOff;
            }
            const std::optional<DayRecord> r = dayOffRecord(f.data(), emp.humanId, key);
            if (!r || r->in[0].isEmpty() || r->out[0].isEmpty())
                return;
            f.setActual(r->in[0], r->out[0]);
            // A worked public holiday on a scheduled working day is judged against that
            // weekday's own times, not against those an earlier day off left.
            engine::LatenessValues judged = v;
            if (s && s->dateStatus != engine::kDayOff) {
                judged.ShiftIN1 = s->in[0];
                judged.ShiftOUT1 = s->out[0];
                judged.TimeLate = s->timeLate;
            }
            engine::CheckLateGrace1(judged);
            v.FlagLateIN = judged.FlagLateIN;
            v.FlagLateOver = judged.FlagLateOver;
            v.FlagEarlyOUT = judged.FlagEarlyOUT;
            ++worked;
            if (v.FlagLateIN)
                ++lateIn;
            if (v.FlagEarlyOUT)
                ++early;
            if (v.FlagLateOver)
                ++lateOver;
        });
        const auto n = [](int c) { return QString::number(c); };
        f.writeRow({{QStringLiteral("rpt1"), emp.position},
                    {QStringLiteral("rpt2"), emp.name},
                    {QStringLiteral("rpt3"), n(daysOff)},
                    {QStringLiteral("rpt4"), n(worked)},
                    {QStringLiteral("rpt5"), n(lateIn)},
                    {QStringLiteral("rpt6"), n(lateOver)},
                    {QStringLiteral("rpt7"), n(early)}});
    });
}

}  // namespace att::reports
