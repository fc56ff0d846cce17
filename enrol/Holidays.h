#pragma once
// The company's holidays (HolidayType) without widgets: one day key ("yyyy/mm/dd",
// Buddhist-era year) and one description per holiday. Dates are shown "dd/mm/yyyy" in the
// system calendar (engine/Calendar).

#include "engine/Calendar.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

namespace att::db {
class Connection;
}

namespace att::enrol {

// The year list: sixteen years, ten before today's year to five after, in the
// calendar's era.
QStringList holidayYears(const QDate& today, engine::Calendar calendar);

struct Holiday {
    QString key;          // hDate
    QString shown;        // "dd/mm/yyyy" in the calendar's era
    QString description;  // hType
    // hID, hDate and hType as read, NULL kept: what finds the row again. Nothing makes a
    // date or a number unique in rows written by hand or by another program.
    QVariantList stored;
};
// Every holiday in table order, or those of `year` (a year of the year list, in the
// calendar's era) by day key. Throws db::DbError.
std::vector<Holiday> listHolidays(db::Connection& conn, engine::Calendar calendar,
                                  const std::optional<QString>& year = std::nullopt);

enum class HolidayOutcome {
    Saved,
    ReadOnly,
    Duplicate,
    NoDescription,
    OutOfRange,
    TooLong,
    ChangedSinceShown,
    NotWritten,
};
struct HolidayResult {
    HolidayOutcome outcome = HolidayOutcome::Saved;
    QString title, text;
    int changed = 0;  // how many rows an edit wrote or a delete deleted
};
// Adds the holiday of `date` (a calendar date of a year the day keys hold) with hID one
// more than the greatest number stored; refused when the date has one, or when the
// description is longer than hType holds (db::tooLongFor, named as the detail dialog
// names it). The check, the number and the insert are one locked unit (see
// shared/db/LockedSave.h). Throws db::DbError.
HolidayResult addHoliday(db::Connection& conn, bool readWrite, const QDate& date, const QString& description);
// A holiday row of a window: its date as the window shows it ("dd/mm/yyyy"), the row it
// shows (Holiday::stored) and the description it holds now.
struct HolidayEdit {
    QString date;
    QVariantList stored;
    QString text;
    // Whether the description differs from the one shown.
    bool changed() const;
};
// Sets the descriptions that the window changed, in one locked unit (see
// shared/db/LockedSave.h): each in a stored row of its own alike in every column with the
// row it shows (db::claimStoredRow; of two rows of one date, the other stays; of two rows
// alike, each window row its own), written as exactly that one row (db::UnkeyedTable). The
// rows it did not change stay as stored, whatever another window wrote since. A changed
// row no longer stored as shown (another window changed it since, or deleted it) refuses
// the whole edit, naming its date; so does a row the database did not write exactly once:
// nothing is written. A changed description longer than hType holds refuses the whole
// edit before anything is read, naming its date (a longer one stored and left as shown
// is not written, so it stops nothing). Refused for a read-only login. Throws db::DbError.
HolidayResult updateHolidays(db::Connection& conn, bool readWrite, const std::vector<HolidayEdit>& rows);
// A holiday row of a window as HolidayEdit's, and whether it is ticked to be deleted.
struct HolidayTick {
    QString date;
    QVariantList stored;
    bool ticked = false;
};
// Deletes the stored rows that the ticked rows of the window show, in one locked unit:
// each row of the window, ticked rows first and then the others, claims a stored row of
// its own alike in every column with the row it shows (of rows alike, a ticked one takes
// one still as shown), and each ticked row deletes exactly the row it claimed. A row the
// window never showed is never deleted: a ticked row whose row is no longer stored as
// shown (another window changed or deleted it since, whatever it stored in its place)
// refuses the whole delete, naming its date; so does a delete that the database did not
// make on exactly one row. Nothing is deleted then. Refused for a read-only login. Throws
// db::DbError.
HolidayResult deleteHolidays(db::Connection& conn, bool readWrite, const std::vector<HolidayTick>& rows);

}  // namespace att::enrol
