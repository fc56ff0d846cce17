/*
 * Builds the records window's status-bar lines: import outcomes through the local counts helper,
 * run outcomes through dateText for the period. A run whose employees lacked a weekly schedule row
 * gets withoutScheduleText appended.
 */
#include "records/Outcome.h"

#include "engine/DayKeys.h"

namespace att::records {

namespace {

QString counts(const ImportResult& r)
{
    return QStringLiteral("นำเข้า %1 รายการ ซ้ำ %2 รายการ").arg(r.imported).arg(r.skipped);
}

QString dateText(const QDate& date, engine::Calendar calendar)
{
    // Turns the date into its engine day key, then into day/month/year text in the given calendar;
    // an empty text when that conversion yields nothing.
    return engine::YmdToSystemDmy(engine::dayKeyOf(date), calendar).value_or(QString());
}

}  // namespace

QString importOutcomeText(const FileImportOutcome& outcome)
{
    if (outcome.ok) {
        QString text = counts(outcome.result);
        if (outcome.unreadLines > 0)
            text += QStringLiteral(" ไม่ได้นำเข้า %1 บรรทัดหลังบรรทัดว่าง").arg(outcome.unreadLines);
        return text;
    }
    // A failed import that still imported or skipped punches stopped part way at a bad line; with
    // both counts zero nothing was written.
    if (outcome.result.imported > 0 || outcome.result.skipped > 0)
        return QStringLiteral("นำเข้าไม่ครบ หยุดที่บรรทัดที่ผิดพลาด: ") + counts(outcome.result);
    return QStringLiteral("นำเข้าไม่สำเร็จ ไม่ได้นำเข้าข้อมูล");
}

QString runOutcomeText(const engine::RunResult& result, const QDate& first, const QDate& last,
                       engine::Calendar calendar)
{
    // A run flagged otherRun or noTimeWindows wrote nothing, so only ไม่ได้ประมวลผล is shown,
    // without the period.
    if (result.otherRun || result.noTimeWindows)
        return QStringLiteral("ไม่ได้ประมวลผล");
    const QString period =
        QStringLiteral("วันที่ %1 ถึง %2").arg(dateText(first, calendar), dateText(last, calendar));
    if (!result.ok) {
        QStringList account = engine::runFailureAccount(result);
        // The period becomes the failure account's second item, right after its first.
        account.insert(1, period);
        return QStringLiteral("การประมวลผลหยุดลงเพราะเกิดข้อผิดพลาด ") + account.join(QLatin1Char(' '));
    }
    const QString done =
        QStringLiteral("พนักงาน %1 คน %2 วัน").arg(result.employees).arg(result.daysWritten);
    QString text = QStringLiteral("ประมวลผล ") + done + QLatin1Char(' ') + period;
    if (result.daysSkipped > 0)
        text += QStringLiteral(" ไม่ได้ประมวลผล %1 วันเพราะอ่านเวลาไม่ได้").arg(result.daysSkipped);
    if (result.employeesWithoutSchedule > 0)
        text += QLatin1Char(' ') + withoutScheduleText(result);
    return text;
}

QString withoutScheduleText(const engine::RunResult& result)
{
    return QStringLiteral("ไม่ได้ประมวลผลพนักงาน %1 คน รวม %2 วัน เพราะตำแหน่งของพนักงานไม่มีตารางเวลาทำงานประจำสัปดาห์ของวันนั้น")
        .arg(result.employeesWithoutSchedule)
        .arg(result.daysWithoutSchedule);
}

}  // namespace att::records
