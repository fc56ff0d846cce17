#pragma once
// The day-status and work-status words that the runs write into the day records and
// that the grids and reports look for.

#include <QString>

namespace att::engine {

inline const QString kDayWorking = QStringLiteral("ทำงาน");
inline const QString kDayOff = QStringLiteral("วันหยุด");
inline const QString kWorkNormal = QStringLiteral("ปกติ");
inline const QString kWorkAbsent = QStringLiteral("ขาดงาน");

// Work statuses set by hand (through LeaveState) that the reports count.
inline const QString kWorkLeave = QStringLiteral("ลางาน");
inline const QString kWorkLeaveMorning = QStringLiteral("ลาช่วงเช้า");
inline const QString kWorkLeaveAfternoon = QStringLiteral("ลาช่วงบ่าย");
inline const QString kWorkSick = QStringLiteral("ลาป่วย");
inline const QString kWorkAnnual = QStringLiteral("ลาพักร้อน");
inline const QString kWorkDuty = QStringLiteral("ปฎิบัติงาน");
inline const QString kWorkDutyMorning = QStringLiteral("ปฎิบัติงานเช้า");
inline const QString kWorkDutyAfternoon = QStringLiteral("ปฎิบัติงานบ่าย");
inline const QString kWorkSeminar = QStringLiteral("สัมมนา");
inline const QString kWorkOvertime = QStringLiteral("ล่วงเวลา");
inline const QString kWorkRosterOff = QStringLiteral("เวรหยุด");

// True for the work statuses a run may replace: its own words or none; any other word
// was set by hand.
inline bool isEngineWorkStatus(const QString& status)
{
    return status.isEmpty() || status == kWorkNormal || status == kWorkAbsent;
}

}  // namespace att::engine
