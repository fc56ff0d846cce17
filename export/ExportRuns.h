#pragma once
// The export runs as the export window and attexport make them: the selected punches go
// through the work table and out as a text file or into the attendance database.

#include "export/TextExport.h"
#include "export/WorkTable.h"

#include <QDate>

#include <optional>

namespace att::exports {

inline const QString kNoData = QStringLiteral(" No data for export !!!");
inline const QString kExportDone = QStringLiteral("Export successfully");

struct RunResult {
    bool noData = false;  // the work table stayed empty: nothing written
    int written = 0;      // lines written, or punches stored (each once)
    int skipped = 0;      // punches left out (no user or date; no direction)
    int unkeyable = 0;    // punches left out: their day is not one the day keys hold
};

// What the export window adds to its message when punches were left out for their day;
// empty for none.
QString unkeyableNote(int count);

// The selection of the run's choices: downloaded punches, or the server's when `zof` is
// given. Server rows left out are added to `skipped`. Throws db::DbError.
std::vector<WorkRow> selectRows(db::Connection& work, db::Connection* zof, const ExportChoices& choices, int* skipped);

// Rebuilds the work table from the punches of the run's choices (downloaded ones, or the
// server's when `zof` is given; server rows left out are added to `skipped`) and writes it
// to `target` in `layout`, line by line; with chosen IDs the lines are grouped in the
// order of the IDs. Punches whose day the day keys do not hold are left out and counted
// (such a line could never be imported); when every punch is left out nothing is written
// (noData). Throws db::DbError and std::runtime_error (the file could not be written; the
// target stays as it was).
RunResult exportText(db::Connection& work, db::Connection* zof, const ExportChoices& choices,
                     const ExportLayout& layout, const QString& target, const Progress& progress = {},
                     int* skipped = nullptr);

// Rebuilds the work table from `selected` (labelled) and writes it into the attendance
// database, leaving out and counting the punches whose day the day keys do not hold.
// Throws db::DbError.
RunResult exportAttendance(db::Connection& work, db::Connection& hv, const std::vector<WorkRow>& selected,
                           const Progress& progress = {});

// "yyyy/MM/dd" in the Christian era of a date whose year may be Buddhist (above 2500).
QString ConVDate(const QDate& date);

}  // namespace att::exports
