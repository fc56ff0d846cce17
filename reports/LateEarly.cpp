// Type 4, late arrival and early leave: the days on which the first pair of a saved day
// record came late or left early against slot 1 of the schedule, with the time that did.

#include "engine/DayKeys.h"
#include "engine/DayWords.h"
#include "reports/ReportBuilder.h"

namespace att::reports {

void buildLateEarly(ReportBuilder& f)
{
    const BuildRequest& req = f.request();
    engine::LatenessValues& v = f.lateness();
    f.forEachEmployee([&](const QString&, const EmployeeInfo& emp) {
        f.forEachDay([&](const QString& key, const QDate& date) {
            v.clearResults();
            // Only a working day's row sets slot 1; no row keeps the day before's judgement.
            if (const ScheduleRow* s = f.data().schedule(emp.posId, engine::DayNameOf(date))) {
                const bool working = s->dateStatus == engine::kDayWorking;
                f.setWorkingDay(working);
                if (working) {
                    v.ShiftIN1 = s->in[0];
                    v.ShiftOUT1 = s->out[0];
                    v.TimeLate = s->timeLate;
                }
            }
            if (!f.workingDay())
                return;
            const DayRecord* r = f.data().dayRecord(emp.humanId, key);
            if (!r || (r->in[0].isEmpty() && r->out[0].isEmpty()))
                return;
            // The employee tab judges every status; the other tabs only normal days.
            if (req.tab != Tab::Employee && (r->workStatusNull || r->workStatus != engine::kWorkNormal))
                return;
            f.setActual(r->in[0], r->out[0]);
            engine::CheckLateGrace1(v);
            if (!v.FlagLateIN && !v.FlagLateOver && !v.FlagEarlyOUT)
                return;
            std::map<QString, QString> cells{{QStringLiteral("rpt2"), f.dayText(key)}};
            if (f.startsNameBlock(emp.name))
                cells[QStringLiteral("rpt1")] = emp.name;
            if (v.FlagLateIN && !r->in[0].isEmpty())
                cells[QStringLiteral("rpt3")] = v.ActualIN;
            if (v.FlagEarlyOUT && !r->out[0].isEmpty())
                cells[QStringLiteral("rpt5")] = v.ActualOUT;
            if (v.FlagLateOver && !r->in[0].isEmpty())
                cells[QStringLiteral("rpt4")] = v.ActualIN;
            f.writeRow(cells, {}, false);
        });
    });
}

}  // namespace att::reports
