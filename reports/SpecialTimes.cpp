// Special report 0, employee in and out times: every day record that the processing runs
// wrote (wDravoleEmp) for the period, one row each, with the short weekday, the day as
// the day key carries it (Buddhist year) and the first three pairs.

#include "engine/DayKeys.h"
#include "reports/ReportBuilder.h"
#include "reports/ReportCatalogue.h"

namespace att::reports {

void buildSpecialTimes(ReportBuilder& f)
{
    f.data().readEngineDays();
    f.forEachEmployee([&](const QString&, const EmployeeInfo& emp) {
        f.forEachDay([&](const QString& key, const QDate& date) {
            // The year stays as the day key has it, whatever the system calendar.
            const QString day = engine::YmdToSystemDmy(key, engine::Calendar::Buddhist).value_or(QString());
            for (const DayRecord& r : f.data().dayRecords(emp.humanId, key))
                f.writeBlockRow(emp.name, {{QStringLiteral("rpt2"), DayT(date)},
                                           {QStringLiteral("rpt3"), day},
                                           {QStringLiteral("rpt4"), r.in[0]},
                                           {QStringLiteral("rpt5"), r.out[0]},
                                           {QStringLiteral("rpt6"), r.in[1]},
                                           {QStringLiteral("rpt7"), r.out[1]},
                                           {QStringLiteral("rpt8"), r.in[2]},
                                           {QStringLiteral("rpt9"), r.out[2]}});
        });
    });
}

}  // namespace att::reports
