#pragma once
// Export lines: one work-table row written field by field in a layout, and the sample
// line that previews a layout.

#include "export/ExportLayout.h"
#include "terminaltool/LogConversion.h"

#include <QString>

namespace att::exports {

// A row of the work table: HID, FID, GID, wDate ("yyyy/MM/dd", Christian year), wTime
// ("HH:mm:ss"), Status ("0", "1" IN, "2" OUT).
using WorkRow = terminaltool::LogRow;

// The delimiter as written between fields: "TAB" stands for the tab character.
QString delimiterText(const QString& delimiter);

// The date of `wDate` in the layout's era ("TH": a year of 2500 or less gains 543; any
// other era: a year above 2500 loses 543) written with `pattern`.
QString formatDate(const QString& wDate, const QString& era, const QString& pattern);
// `wTime` written with "HH:mm" or "HH:mm:ss".
QString formatTime(const QString& wTime, const QString& pattern);

// The export line of `row`: each field fitted to its width by its alignment and pad, the
// "Event" field unfitted; the delimiter between fields, none after the last. `processed`:
// the processed log is chosen (the Event field gives the layout's IN and OUT texts).
QString GetDatabaseExport(const ExportLayout& layout, const WorkRow& row, bool processed);

// The sample line of the fields with the given patterns: each kind's sample text fitted
// with its nominal length.
QString sampleLine(const std::vector<ExportField>& fields, const QString& delimiter, const QString& datePattern,
                   const QString& timePattern);
// The sample line of a layout with its own patterns.
QString GetSimpleText(const ExportLayout& layout);

}  // namespace att::exports
