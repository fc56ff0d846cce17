// Types 5, 6, 11 and 12: the day records or the first punches of each day, one row each,
// with the name once per block of rows of one name.
//   5  in and out times summary: the first three pairs and the status of an incomplete day;
//   6  daily work: the first punch of every day judged against the schedule;
//   11 daily work summary: the first IN of each record judged against the schedule;
//   12 working time summary: the first pair of one day's records.

#include "engine/DayKeys.h"
#include "engine/DayWords.h"
#include "reports/ReportBuilder.h"

namespace att::reports {

namespace {

const QColor kDayOffColour{180, 227, 234};
const QColor kAbsentColour{149, 156, 147};

// The status shown for a record whose first pair is incomplete ("ปกติ" shows nothing).
QString incompleteRemark(const DayRecord& r)
{
    if (!r.in[0].isEmpty() && !r.out[0].isEmpty())
        return QString();
    return r.workStatus == engine::kWorkNormal ? QString() : r.workStatus;
}

// The judgement of a first IN against slot 1 of a schedule row, with seconds; a time that
// cannot be read makes its test hold.
QString judgeFirstIn(std::optional<int> t, const ScheduleRow* s)
{
    const auto late = s ? engine::readTimeOfDay(s->rawTimeLate) : std::nullopt;
    if (!t || !late || *t > *late)
        return QStringLiteral("สายนอกเวลา");
    const auto in = engine::readTimeOfDay(s->rawIn[0]);
    if (!in || *t > *in)
        return QStringLiteral("สายในเวลา");
    return engine::kWorkNormal;
}

}  // namespace

void buildTimesSummary(ReportBuilder& f)
{
    f.forEachEmployee([&](const QString&, const EmployeeInfo& emp) {
        f.forEachDay([&](const QString& key, const QDate&) {
            for (const DayRecord& r : f.data().dayRecords(emp.humanId, key))
                f.writeBlockRow(emp.name, {{QStringLiteral("rpt2"), f.dayText(key)},
                          {QStringLiteral("rpt3"), r.in[0]},
                          {QStringLiteral("rpt4"), r.out[0]},
                          {QStringLiteral("rpt5"), r.in[1]},
                          {QStringLiteral("rpt6"), r.out[1]},
                          {QStringLiteral("rpt7"), r.in[2]},
                          {QStringLiteral("rpt8"), r.out[2]},
                          {QStringLiteral("rpt9"), incompleteRemark(r)}});
        });
    });
}

void buildDailyWork(ReportBuilder& f)
{
    f.forEachEmployee(
        [&](const QString&, const EmployeeInfo& emp) {
            f.forEachDay([&](const QString& key, const QDate& date) {
                const std::vector<Punch> punches = f.data().punchesOf(emp.humanId, key);
                const ScheduleRow* s = f.data().schedule(emp.posId, engine::DayNameOf(date));
                std::map<QString, QString> cells{{QStringLiteral("rpt2"), f.dayText(key)}};
                QColor instead;
                if (punches.empty()) {
                    if (s && s->dateStatus == engine::kDayOff) {
                        cells[QStringLiteral("rpt4")] = engine::kDayOff;
                        instead = kDayOffColour;
                    } else if (s && s->dateStatus == engine::kDayWorking) {
                        cells[QStringLiteral("rpt4")] = engine::kWorkAbsent;
                        instead = kAbsentColour;
                    }
                } else {
                    const QString time = engine::punchTimeOf(punches.front().stamp);
                    cells[QStringLiteral("rpt3")] = time;
                    cells[QStringLiteral("rpt4")] = judgeFirstIn(engine::readTimeOfDay(time), s);
                }
                f.writeBlockRow(emp.name, cells, instead);
            });
        },
        true);
}

void buildDailySummary(ReportBuilder& f)
{
    f.forEachEmployee([&](const QString&, const EmployeeInfo& emp) {
        f.forEachDay([&](const QString& key, const QDate& date) {
            for (const DayRecord& r : f.data().dayRecords(emp.humanId, key)) {
                QString remark = r.workStatus;
                if (!r.in[0].isEmpty() || r.workStatus == engine::kWorkNormal) {
                    const ScheduleRow* s = f.data().schedule(emp.posId, engine::DayNameOf(date));
                    remark = judgeFirstIn(engine::readTimeOfDay(r.in[0]), s);
                    if (s && s->dateStatus == engine::kDayOff)
                        remark = engine::kDayOff;
                }
                f.writeBlockRow(emp.name, {{QStringLiteral("rpt2"), f.dayText(key)},
                          {QStringLiteral("rpt3"), r.in[0]},
                          {QStringLiteral("rpt4"), remark}});
            }
        });
    });
}

void buildWorkingTime(ReportBuilder& f)
{
    f.forEachEmployee([&](const QString&, const EmployeeInfo& emp) {
        for (const DayRecord& r : f.data().dayRecords(emp.humanId, f.firstKey()))
            f.writeBlockRow(emp.name, {{QStringLiteral("rpt2"), f.dayText(f.firstKey())},
                      {QStringLiteral("rpt3"), r.in[0]},
                      {QStringLiteral("rpt4"), r.out[0]},
                      {QStringLiteral("rpt5"), incompleteRemark(r)}});
    });
}

}  // namespace att::reports
