// Type 8, overtime: each day of a saved day record that carries an overtime total.

#include "reports/ReportBuilder.h"

namespace att::reports {

void buildOvertime(ReportBuilder& f)
{
    f.forEachEmployee([&](const QString&, const EmployeeInfo& emp) {
        f.forEachDay([&](const QString& key, const QDate&) {
            const DayRecord* r = f.data().dayRecord(emp.humanId, key);
            if (!r || r->totalOT.isEmpty())
                return;
            f.writeRow({{QStringLiteral("rpt1"), emp.position},
                        {QStringLiteral("rpt2"), emp.name},
                        {QStringLiteral("rpt3"), f.dayText(key)},
                        {QStringLiteral("rpt4"), r->totalOT}});
        });
    });
}

}  // namespace att::reports
