#pragma once
// Exports out of the tool: work rows as lines of a text file in a layout, and work rows
// as punches of the attendance database.

#include "export/ExportLine.h"
#include "shared/db/Database.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace att::exports {

// Called with the percent of rows done, each time it changes.
using Progress = std::function<void(int percent)>;

// The lines of `rows` in `layout`. With `idOrder` given, the rows are grouped by those
// IDs in that order (each ID once), each group in the rows' own order.
QStringList exportLines(const std::vector<WorkRow>& rows, const ExportLayout& layout, bool processed,
                        const QStringList* idOrder = nullptr);

// Writes `lines` (code page 874, each ended by CR LF) as the whole new content of
// `target`: written to a temporary file in the target's folder and renamed over it at the
// end. The error text when it cannot; the target stays as it was then.
std::optional<QString> writeTextFile(const QString& target, const QStringList& lines, const Progress& progress = {});

struct HvResult {
    int written = 0;
    int skipped = 0;  // rows whose status is neither "1" nor "2"
};

// The tblTransaction stamp of a work row: "yyyy/MM/dd HH:mm:ss" with the year in the
// Buddhist era (a year of 2500 or less gains 543).
QString stampOf(const WorkRow& row);

// Writes `rows` into tblTransaction in one transaction: each punch (terminal, user, stamp,
// IN or OUT) replaces any equal row, with Process "0" and Upload "1". Rows whose status
// is neither "1" nor "2" are skipped and counted. Throws db::DbError (nothing written).
HvResult writeToAttendance(db::Connection& hv, const std::vector<WorkRow>& rows, const Progress& progress = {});

}  // namespace att::exports
