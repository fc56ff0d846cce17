// Type 9, daily late and absence: from the raw punches, each employee's heading row and
// the days without a punch ("ขาดงาน") or whose earliest punch came after the scheduled IN
// ("สายในเวลา") or after the late limit ("สายนอกเวลา").

#include "engine/DayKeys.h"
#include "reports/ReportBuilder.h"

namespace att::reports {

namespace {

const QColor kAlternate{255, 255, 224};

}  // namespace

void buildLateAbsence(ReportBuilder& f)
{
    f.forEachEmployee(
        [&](const QString&, const EmployeeInfo& emp) {
            f.writeRow({{QStringLiteral("rpt5"), emp.department},
                        {QStringLiteral("rpt6"), emp.position},
                        {QStringLiteral("rpt1"), emp.name}},
                       {}, false);
            f.forEachDay([&](const QString& key, const QDate& date) {
                const std::vector<Punch> punches = f.data().punchesOf(emp.humanId, key);
                if (punches.empty()) {
                    f.writeRow({{QStringLiteral("rpt2"), f.dayText(key)}, {QStringLiteral("rpt4"), QStringLiteral("ขาดงาน")}},
                               {}, false);
                } else {
                    // The earliest punch, IN or OUT, judged against slot 1 with seconds; a
                    // time that cannot be read makes its test hold.
                    const QString time = engine::punchTimeOf(punches.front().stamp);
                    const auto t = engine::readTimeOfDay(time);
                    const ScheduleRow* s = f.data().schedule(emp.posId, engine::DayNameOf(date));
                    const auto late = s ? engine::readTimeOfDay(s->rawTimeLate) : std::nullopt;
                    const auto in = s ? engine::readTimeOfDay(s->rawIn[0]) : std::nullopt;
                    QString remark;
                    if (!t || !late || *t > *late)
                        remark = QStringLiteral("สายนอกเวลา");
                    else if (!in || *t > *in)
                        remark = QStringLiteral("สายในเวลา");
                    if (!remark.isEmpty())
                        f.writeRow({{QStringLiteral("rpt2"), f.dayText(key)},
                                    {QStringLiteral("rpt3"), time.left(5)},
                                    {QStringLiteral("rpt4"), remark}},
                                   {}, false);
                }
                f.grid().setAlternateColour(kAlternate);
            });
        },
        true);
}

}  // namespace att::reports
