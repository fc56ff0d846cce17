#pragma once
// Day keys, eras and time arithmetic.
//
// Day key: "yyyy/mm/dd" with the Buddhist-era year; keys of one era compare as text in
// date order. Punch stamp: "yyyy/mm/dd hh:mm:ss" in the same era. Time texts: "hh:mm"
// in the day records and the time windows, "hh:mm:ss" in the schedules and the stamps.
// Era rule: a year up to 2500 is a Christian year and gets 543 added; a year above 2500
// is already Buddhist.
//
// Functions that read a text give std::nullopt when the text can't be read; nothing
// here falls back to a default value.

#include "engine/Calendar.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace att::engine {

// ---- Years and dates

// The year plus 543 when it is at most 2500, else unchanged.
QString ToBuddhistYear(int year);
// The year in the era of the calendar: on a Christian system a year above 2500 loses
// 543; on a Buddhist system a year up to 2500 gains 543.
QString ToSystemYear(int year, Calendar calendar);
QString ToSystemYear(int year);  // in the system calendar

// Date texts are read as "yyyy/mm/dd", "yyyy-mm-dd" or "dd/mm/yyyy" (day and month of one
// or two digits, an optional time after a blank); a year above 2500 is a Buddhist year.
// The results are "yyyy/mm/dd" with two-digit day and month; an empty text gives an
// empty text.
std::optional<QString> FormatDateSys(const QString& dateText, Calendar calendar);
std::optional<QString> FormatDateSys(const QString& dateText);
std::optional<QString> FormatDateBE(const QString& dateText);  // the day key
std::optional<QString> FormatDateCE(const QString& dateText);  // 543 taken off a year above 2500

// Conversions by position for texts that carry a Buddhist-era year: the year is turned
// to the calendar (on a Christian system 543 is taken off; on a Buddhist system the four
// characters stay). They never add 543. A year that is not a number gives nullopt on a
// Christian system.
std::optional<QString> YmdToSystemYmd(const QString& ymd, Calendar calendar);  // yyyy/mm/dd
std::optional<QString> DmyToSystemDmy(const QString& dmy, Calendar calendar);  // dd/mm/yyyy
std::optional<QString> YmdToSystemDmy(const QString& ymd, Calendar calendar);  // -> dd/mm/yyyy
std::optional<QString> YmdToSystemYmd(const QString& ymd);
std::optional<QString> DmyToSystemDmy(const QString& dmy);
std::optional<QString> YmdToSystemDmy(const QString& ymd);

// ---- Weekdays

// The long Thai weekday names, Sunday first (day 1).
const QString& weekdayName(int sundayBasedDay);  // 1..7
// The weekday name of a date.
QString DayNameOf(const QDate& date);

// ---- Day keys

// The day key of a date by the era rule.
QString dayKeyOf(const QDate& date);
// The calendar date a day key stands for (its year read by the era rule); nullopt when
// the key is not "yyyy/mm/dd" or names no date.
std::optional<QDate> dateOfDayKey(const QString& key);
// The key of the following calendar day; an empty text for a key that names no date.
QString nextDayKey(const QString& key);

// ---- The days the day keys hold
//
// A key's year above 2500 is read as Buddhist, so the keys stand for their days one to
// one, in text order, for the Christian years 1958-2499 only (keys 2501-3042): the day
// after 2500-12-31 gets the key "2501/01/01", which reads as 1958, and a key below 2501
// reads as its own Christian year. Runs and reports take only days of these years.
inline constexpr int kFirstKeyedYear = 1958;  // Christian years
inline constexpr int kLastKeyedYear = 2499;

// The Christian year a written year stands for by the era rule (a year above 2500 is
// Buddhist), when the day keys hold its days; nullopt for any other year, 2500 included.
std::optional<int> keyedYear(int writtenYear);
// The Christian date of a day, a month and a written year (read by the era rule); nullopt
// when it names no date or a day the keys do not hold.
std::optional<QDate> keyedDate(int writtenYear, int month, int day);
// The same for a date whose year is read by the era rule.
std::optional<QDate> keyedDate(const QDate& date);
// The day of a key that this module writes for a day the keys hold: "2543/01/01" gives
// 2000-01-01, but neither "2000/01/01" (read as the year 2000, whose key is 2543) nor
// "3043/01/01" gives a day.
std::optional<QDate> keyedDayOfKey(const QString& key);
// True when the stamp ("yyyy/mm/dd hh:mm:ss") starts with such a key: a punch that a run
// can ever read. Punches of any other stamp are kept out of the attendance database.
bool isKeyedStamp(const QString& stamp);
// What the windows and the runs say of a day outside these years.
QString keyedDaysMessage();
// The keys of the days firstKey to lastKey, both included, in date order: empty when
// either key is malformed or names a day the keys do not hold, or firstKey comes after
// lastKey. The walk ends by construction: at most as many steps as days between the ends,
// and a key that does not increase ends it.
QStringList dayKeysBetween(const QString& firstKey, const QString& lastKey);

// ---- Times of day

// Seconds after midnight of a time text "h:mm" or "h:mm:ss" (hour 0 to 23, one or two
// digits; minutes and seconds 0 to 59; blanks around it allowed).
std::optional<int> readTimeOfDay(const QString& text);
// Seconds after midnight of a text of exactly "hh:mm:ss", the form of a punch's time.
std::optional<int> readPunchTime(const QString& text);
// "hh:mm:ss" of seconds after midnight, taken modulo one day.
QString timeText(int seconds);
// The time of a punch: the last eight characters of its stamp after trimming.
QString punchTimeOf(const QString& stamp);
// A stamp of exactly "yyyy/mm/dd hh:mm:ss" (after trimming) with a readable time.
bool isWellFormedStamp(const QString& stamp);

// Minutes from A forward to B, seconds dropped: B - A when A is earlier, (B - A) + 1440
// when A is later, 1440 when they are equal (order judged with the seconds). A text
// starting with "24" is read as "00:" followed by its last two characters:
// MinutesBetween applies this to B only, TimeDiffMinutes to both.
std::optional<int> MinutesBetween(const QString& a, const QString& b);
std::optional<int> TimeDiffMinutes(const QString& a, const QString& b);

}  // namespace att::engine
