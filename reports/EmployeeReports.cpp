// Type 1, employee data (one row per employee, no days), and type 2, employee in and out
// times (one row per raw punch of the period).

#include "engine/DayKeys.h"
#include "reports/ReportBuilder.h"

namespace att::reports {

void buildEmployeeData(ReportBuilder& f)
{
    f.forEachEmployee(
        [&](const QString&, const EmployeeInfo& emp) {
            // This is written with writeRow, not writeBlockRow, so the name appears on every row;
            // rpt5 is always left empty.
            f.writeRow({{QStringLiteral("rpt1"), emp.humanId},
                        {QStringLiteral("rpt2"), emp.name},
                        {QStringLiteral("rpt3"), emp.position},
                        {QStringLiteral("rpt4"), emp.department},
                        {QStringLiteral("rpt5"), QStringLiteral("")}});
        },
        false, false);
}

void buildEmployeeTimes(ReportBuilder& f)
{
    f.forEachEmployee(
        [&](const QString&, const EmployeeInfo& emp) {
            f.forEachDay([&](const QString& key, const QDate&) {
                for (const Punch& p : f.data().punchesOf(emp.humanId, key)) {
                    // The shown day comes from the first ten characters of the punch's own stamp
                    // rather than from key. The rpt5 and rpt6 cells are left empty.
                    std::map<QString, QString> cells{
                        {QStringLiteral("rpt2"), f.dayText(p.stamp.left(10))},
                        {QStringLiteral("rpt3"), engine::punchTimeOf(p.stamp)},
                        {QStringLiteral("rpt4"), p.status},
                        {QStringLiteral("rpt5"), QStringLiteral("")},
                        {QStringLiteral("rpt6"), QStringLiteral("")},
                    };
                    // Each punch is its own row, and the name appears once per block of rows of
                    // one employee.
                    f.writeBlockRow(emp.name, cells);
                }
            });
        },
        true);
}

}  // namespace att::reports
