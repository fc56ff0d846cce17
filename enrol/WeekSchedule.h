#pragma once
// The weekly work times of a position (wSetTimeEmp) without widgets: seven rows, one per
// weekday, each with the day status, a start time, a lateness time and six IN/OUT pairs.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

namespace att::db {
class Connection;
}

namespace att::enrol {

// Monday first: "วันจันทร์" .. "วันอาทิตย์".
const QStringList& scheduleWeekdays();

// One grid row: cells 0..15 are the grid's sixteen columns (0 the weekday, 1 the day
// status, 2 the start time, 3 the lateness time, 4..15 IN1, OUT1 .. IN6, OUT6).
// `stored` holds the columns of the stored row the row was read from, as read, NULL kept:
// wID, PosID, the sixteen columns of the cells, then wOTstate, wOTin, wOTout and
// wRecordCount. Nothing keeps a wID unique (a weekday can have more than one row, a row
// written by hand may have a NULL wID or share one), so a save finds the row again by all
// of them. Empty for a weekday shown without a stored row. Comparing two rows compares
// their cells.
struct ScheduleRow : std::array<QString, 16> {
    QVariantList stored;
};
inline constexpr int kFirstTimeCell = 2;

// A time cell: "h:mm", "hh:mm", "h:mm:ss" or "hh:mm:ss" within the day gives
// "HH:mm:ss"; "" stays ""; nullopt for anything else.
std::optional<QString> normaliseScheduleTime(const QString& text);

struct Schedule {
    QString posId;                 // of the chosen position; empty when it was not found
    bool stored = false;           // the position has rows (edit) or not (add)
    std::vector<ScheduleRow> rows;  // the stored rows, or the seven empty weekdays
};
// The schedule of the position `position` of `department`, Monday to Sunday whatever
// order the database gives the rows in. Throws db::DbError.
Schedule loadSchedule(db::Connection& conn, const QString& department, const QString& position);

// Every row takes the first row's value in each of the columns 1..15 where that value is
// not empty.
void copyFirstRow(std::vector<ScheduleRow>& rows);
// Columns 1..15 of every row become empty.
void clearRows(std::vector<ScheduleRow>& rows);

enum class ScheduleOutcome { Saved, ReadOnly, BadTime, PositionNotFound, ChangedSinceShown, NotWritten };
struct ScheduleResult {
    ScheduleOutcome outcome = ScheduleOutcome::Saved;
    QString title, text;
};
// The week of the position `posId` (the one whose schedule a window shows), with `shown`
// the rows as the window showed them (the stored week, or the seven empty weekdays when
// it showed none) and `rows[i]` what the window holds in shown row i. Checks every row
// first (a bad time typed refuses the whole save; a cell that is no time but still holds
// what was shown is kept as stored), then in one locked unit (see
// shared/db/LockedSave.h): a position no longer stored is refused; each row the window
// changed claims a stored row of the position still as it was read (ScheduleRow::stored:
// its wID, position and cells, NULL kept), rows alike one each; for a weekday shown without a stored row, the
// first row of that weekday another window added since is judged, and must be still
// empty. A changed row with no such row stored any more refuses the whole save, naming
// the weekdays; otherwise a position without a week gets its seven rows (wID one more
// than the greatest number stored), and one with a week has only the rows the window
// changed written, each to exactly the one stored row it claimed. A write that does not
// write exactly one row refuses the whole save (NotWritten, nothing written). A row the
// window shows as it was shown is never written; in a changed row, an empty cell whose
// stored value is NULL stays NULL. The rows' time cells are normalised in place when the
// week is saved. Throws db::DbError.
ScheduleResult saveScheduleOf(db::Connection& conn, bool readWrite, const QString& posId, std::vector<ScheduleRow>& rows,
                              const std::vector<ScheduleRow>& shown);

}  // namespace att::enrol
