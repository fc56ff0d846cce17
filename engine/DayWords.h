#pragma once
// The day-status and work-status words that the runs write into the day records and
// that the grids and reports look for.

#include <QString>

namespace att::engine {

inline const QString kDayWorking = QStringLiteral("ทำงาน");
inline const QString kDayOff = QStringLiteral("วันหยุด");
inline const QString kWorkNormal = QStringLiteral("ปกติ");
inline const QString kWorkAbsent = QStringLiteral("ขาดงาน");

// True for the work statuses a run may replace: its own words or none; any other word
// was set by hand.
inline bool isEngineWorkStatus(const QString& status)
{
    return status.isEmpty() || status == kWorkNormal || status == kWorkAbsent;
}

}  // namespace att::engine
