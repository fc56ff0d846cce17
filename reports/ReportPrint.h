#pragma once
// Printing: the rows of the document grid go into the chosen type's work table, which its
// viewer then lays out. A print empties the table and fills it in one transaction; a
// failure leaves the table as it was and is returned, and no viewer is shown for it.

#include "reports/ReportGrid.h"
#include "shared/db/Database.h"

#include <QString>

#include <functional>

namespace att::reports {

struct PrintRequest {
    int type = -1;          // Combo9's list index
    bool special = false;   // mnunew is checked
    int specialType = -1;   // Combo10's list index
};

struct PrintResult {
    bool ok = true;
    QString failure;       // when !ok
    QString table;         // the work table written; empty when nothing was printed
    QString viewer;        // the viewer to show; empty for none
    int rows = 0;          // table rows written
};

// Whether a type has its printing (the grid-to-table mapping) in this build.
bool printable(const PrintRequest& request);

// Copies the grid into the type's work table. Nothing happens when no type is chosen.
// `reason` words a database failure for PrintResult::failure: a window tells it in Thai
// (db::saveFailureText); without one, the error's own text (the command-line tool's, which
// names the lock it gave up waiting for).
PrintResult printReport(db::Connection& conn, const ReportGrid& grid, const PrintRequest& request,
                        const std::function<QString(const db::DbError&)>& reason = {});

// The title the daily viewer (rptDaily) shows for a type: 6 and 11 have their own; empty
// for the other types.
QString dailyTitle(int type);

// Creates the special reports' work table rptRewTimeIN_OUT when the catalogue lacks it
// (on a server waiting at most a few seconds for the table's name); throws DbError.
void ensureSpecialTable(db::Connection& conn);

}  // namespace att::reports
