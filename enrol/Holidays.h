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

enum class HolidayOutcome { Saved, ReadOnly, Duplicate, NoDescription, OutOfRange, ChangedSinceShown, StoredTwice };
struct HolidayResult {
    HolidayOutcome outcome = HolidayOutcome::Saved;
    QString title, text;
    int changed = 0;  // of an edit: how many rows it wrote
};
// Adds the holiday of `date` (a calendar date of a year the day keys hold) with hID one
// more than the greatest; refused when the date has one. The check, the number and the
// insert are one locked unit (see shared/db/LockedSave.h). Throws db::DbError.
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
// Sets the descriptions that the window changed, each in the stored row its window row
// shows (found by hID, hDate and hType as shown: of two rows of one date, the other
// stays), in one locked unit (see shared/db/LockedSave.h); the rows it did not change stay
// as stored, whatever another window wrote since. A changed row no longer stored as shown
// (another window changed it since, or deleted it) refuses the whole edit, naming its
// date: nothing is written. So does a changed row stored more than once alike, which no
// row of the window can tell apart. Refused for a read-only login. Throws db::DbError.
HolidayResult updateHolidays(db::Connection& conn, bool readWrite, const std::vector<HolidayEdit>& rows);
// Deletes the holidays of the day keys; -1 for a read-only login. Throws db::DbError.
int deleteHolidays(db::Connection& conn, bool readWrite, const QStringList& keys);

}  // namespace att::enrol
