#pragma once
// The catalogue of report types: the thirteen types of the report list and the two
// special reports, with the input each needs, the grid columns it sets up, its work table
// and its viewer; the weekday and minute helpers the builders share; the year list and
// the holiday rows of the yearly holiday report.

#include "engine/Calendar.h"
#include "shared/db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace att::reports {

// What a type asks of the period inputs.
enum class Input { None, Period, SingleDay, Year };

struct ColumnDef {
    QString key;
    QString header;
    int width = 0;  // pixels; 0 hides the column
};

struct ReportType {
    int number = -1;
    bool special = false;
    QString name;      // the list item, also the document window's caption
    Input input = Input::None;
    QString workTable;  // empty: the type prints nothing
    QString viewer;     // the viewer window's name; empty: none
    std::vector<ColumnDef> columns;
};

inline constexpr int kReportTypes = 13;
inline constexpr int kSpecialReports = 2;

// The types of the report list (0 to 12) and the special reports (0, 1).
const std::vector<ReportType>& reportTypes();
const std::vector<ReportType>& specialReports();
// nullptr for a number outside the list.
const ReportType* reportType(int number, bool special = false);

// The document grid's columns before any type is chosen.
const std::vector<ColumnDef>& startupColumns();

// The weekday of a date as the short Thai form ("อา." .. "ส.") and as the long name
// ("วันอาทิตย์" .. "วันเสาร์").
QString DayT(const QDate& date);
QString findweek(const QDate& date);
// Minutes of an "hh:mm" text: the first two characters are the hours, the last two the
// minutes, each 0 when empty or not a number ("08:30" gives "510", "" gives "0").
QString CalMinHour(const QString& sTm);

// The number of days from begin to end, both included (0 or less when end is earlier).
int periodDayCount(const QDate& begin, const QDate& end);

// ---- The yearly holiday report

// The years offered: 2003 (2546 in the Buddhist calendar) up to the year after today's,
// ascending, in the era of the calendar.
QStringList yearList(const QDate& today, engine::Calendar calendar);

// The Buddhist-era year of a year chosen from the list (as the day keys carry it).
int buddhistYearOf(int listYear, engine::Calendar calendar);

struct HolidayRow {
    QString number;  // 1, 2, ...
    QString date;    // "dd/mm/" followed by the chosen year as the list shows it
    QString name;    // hType
};

// The holidays of a chosen list year, ordered by their day key; throws db::DbError.
std::vector<HolidayRow> holidaysOfYear(db::Connection& conn, const QString& listYear, engine::Calendar calendar);

// The title of the holiday viewer: "รายงานวันหยุดประจำปี พ.ศ.  " and the Buddhist year.
QString holidayTitle(const QString& listYear, engine::Calendar calendar);

}  // namespace att::reports
