#include "engine/PeriodRuns.h"

#include "engine/BulkStore.h"
#include "engine/DayKeys.h"
#include "engine/DayWords.h"
#include "engine/QueryStore.h"

namespace att::engine {

RunResult runPeriodDays(RunStore& store, const Selection& selection, const QDate& first, const QDate& last,
                        const RunProgress& progress, const PeriodDayWork& work)
{
    RunResult result;
    if (!first.isValid() || !last.isValid()) {
        result.ok = false;
        result.failure = QStringLiteral("วันที่เริ่มต้นหรือวันที่สิ้นสุดไม่ถูกต้อง");
        return result;
    }
    const QString firstKey = dayKeyOf(first);
    const QString lastKey = dayKeyOf(last);
    if (firstKey > lastKey) {
        result.statements = store.statements();
        return result;
    }
    std::vector<RunDay> days;
    for (QString key = firstKey; !key.isEmpty() && key <= lastKey;) {
        const QString next = nextDayKey(key);
        days.push_back({key, DayNameOf(*dateOfDayKey(key)), next});
        key = next;
    }
    std::vector<EmployeeRow> employees;
    try {
        employees = store.employees(selection);
    } catch (const db::DbError& e) {
        result.ok = false;
        result.failure = e.text();
        result.statements = store.statements();
        return result;
    }
    result.employeesChosen = int(employees.size());
    for (size_t i = 0; i < employees.size(); ++i) {
        const EmployeeRow& employee = employees[i];
        int written = 0;
        try {
            store.beginEmployee(employee, firstKey, lastKey);
            for (const RunDay& day : days) {
                work(store, employee, day);
                ++written;
            }
            store.commitEmployee();
        } catch (const std::exception& e) {
            failEmployee(store, result, employee, e);
            break;
        }
        ++result.employees;
        result.daysWritten += written;
        if (progress)
            progress(int(i + 1), int(employees.size()));
    }
    result.statements = store.statements();
    return result;
}

RunResult withPeriodStore(db::Connection& conn, StoreKind kind, const std::function<RunResult(RunStore&)>& run)
{
    db::RelaxedDurability relaxed(conn);  // day records are rebuilt from the punches
    if (kind == StoreKind::Query) {
        QueryStore store(conn, Marks::Keep);
        return run(store);
    }
    BulkStore store(conn, Marks::Keep);
    return run(store);
}

void setDayStatuses(RunStore& store, DayRecord& record, bool noTimes)
{
    record.dayStatus = store.dayStatus(record.dayName);
    if (store.isHoliday(record.dayKey))
        record.dayStatus = kDayOff;
    if (record.dayStatus == kDayWorking && noTimes)
        record.workStatus = kWorkAbsent;
    else if (record.dayStatus == kDayOff)
        record.workStatus = QString();
    else
        record.workStatus = kWorkNormal;
}

bool cutToMinutes(std::array<QString, 12>& times)
{
    bool allEmpty = true;
    for (QString& t : times) {
        if (!t.isEmpty()) {
            t = t.left(5);
            allEmpty = false;
        }
    }
    return allEmpty;
}

}  // namespace att::engine
