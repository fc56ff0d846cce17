#pragma once
// The export work table tblExport1: the punches a run selected (downloaded ones from
// tblExport, or the server's from RALog), copied as they are or labelled IN and OUT.

#include "export/ExportLine.h"
#include "shared/db/Database.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace att::exports {

// What a run exports, as chosen in the export window.
struct ExportChoices {
    bool chosenIds = false;
    QStringList ids;  // employee IDs
    bool processed = false;  // labelled IN/OUT (else the punches as stored)
    bool chosenDays = false;
    QString d1, d2;  // first and last day, "yyyy/MM/dd", Christian year
    bool chosenTerminals = false;
    QStringList terminals;
};

// The items of a comma-separated list, each trimmed, empty ones dropped.
QStringList splitList(const QString& text);

// Gives every unlabelled punch (status "0") a direction: the first of an employee's day
// IN, then OUT and IN in turn; a day that opens with IN or OUT goes on from it. A day is
// one employee on one date. A punch with a direction keeps it; one with any other status
// is kept as it stands and does not move the alternation. `rows` are ordered by
// employee, date and time.
void labelRows(std::vector<WorkRow>& rows);

// The downloaded punches the choices select, ordered for the mode (by HID; labelled: by
// HID, wDate, wTime), labelled when the choices ask for it. Every value bound.
std::vector<WorkRow> selectLocal(db::Connection& work, const ExportChoices& choices);

// The server's punches (RALog) the choices select, mapped to work rows and ordered as
// selectLocal orders them. Days are bound as date-time bounds: from d1 at 00:00:00 up to
// (not including) the day after d2. Rows without a user or a date are left out and
// counted in `skipped`; an empty InOutOption counts as 0.
std::vector<WorkRow> selectServer(db::Connection& zof, const ExportChoices& choices, int* skipped = nullptr);

// Empties tblExport1 and writes `rows` into it, in one transaction.
void rebuildWorkTable(db::Connection& work, const std::vector<WorkRow>& rows);

// Empties tblExport1 and fills it from the downloaded punches the choices select, in one
// transaction and inside the database: copied as they are (ordered by HID), or labelled
// as labelRows labels them. Every value bound.
void rebuildFromDownloaded(db::Connection& work, const ExportChoices& choices);

// The rows of tblExport1 ordered by HID, wDate, wTime.
std::vector<WorkRow> readWorkTable(db::Connection& work);

}  // namespace att::exports
