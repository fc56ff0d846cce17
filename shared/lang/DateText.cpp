/*
 * Builds the clock's date line from a weekday name, the day, a month name and a year. The names
 * come from the built-in English table or from a language file, and the year is shifted by
 * calendar and language.
 */
#include "shared/lang/DateText.h"

namespace att::shared {

namespace {

// Buddhist year = Christian year + 543, so 2026 becomes 2569.
constexpr int kBuddhistOffset = 543;
// Weekday entries run 501 to 507 and month entries 508 to 519, in the English table and in
// language files alike.
constexpr int kFirstWeekdayEntry = 501;  // Sunday
constexpr int kFirstMonthEntry = 508;    // January

int calendarYearOf(const QDate& date, bool buddhistCalendar)
{
    return date.year() + (buddhistCalendar ? kBuddhistOffset : 0);
}

// Sunday 0 to Saturday 6.
int weekdayFromSunday(const QDate& date)
{
    // QDate counts Monday 1 to Sunday 7, so % 7 turns Sunday into 0, which indexes entry 501.
    return date.dayOfWeek() % 7;
}

QString dateLine(const QString& weekday, const QDate& date, const QString& month, int year)
{
    return weekday + QStringLiteral(" ,") + QString::number(date.day()) + u' ' + month + u' ' + QString::number(year);
}

}  // namespace

int yearForLanguage(int calendarYear, const QString& entry)
{
    if (entry.isEmpty())
        return calendarYear;
    const QString rest = entry.mid(1).trimmed();
    bool ok = false;
    const int n = rest.toInt(&ok);
    // Digits only: a second sign or a number of the other era's size is no offset.
    if (!ok || rest.isEmpty() || !rest[0].isDigit() || n > 9999)
        return calendarYear;
    // Year 2026 with "+543" shows 2569, and 2569 with "-543" shows 2026. An entry of "++5" or
    // "+12345" leaves the year unchanged.
    return entry[0] == u'-' ? calendarYear - n : calendarYear + n;
}

int yearForEnglish(int calendarYear, bool buddhistCalendar, const LanguageChoice& choice)
{
    // When the desktop-language option is on, the desktop language decides; otherwise the chosen
    // name does.
    const bool thai = choice.winsLang > 0 ? choice.desktopLanguage == QStringLiteral("Thai")
                                          : choice.language == QStringLiteral("Thai");
    return thai && buddhistCalendar ? calendarYear - kBuddhistOffset : calendarYear;
}

QString monthNameEnglish(int month)
{
    // December gives entry 508 + 11 = 519.
    return month >= 1 && month <= 12 ? clockEnglishTexts().value(kFirstMonthEntry + month - 1) : QString();
}

QString monthNameLanguage(int month, const LanguageTexts& texts)
{
    return month >= 1 && month <= 12 ? texts.text(kFirstMonthEntry + month - 1) : QString();
}

QString dateTextEnglish(const QDate& date, bool buddhistCalendar, const LanguageChoice& choice)
{
    return dateLine(clockEnglishTexts().value(kFirstWeekdayEntry + weekdayFromSunday(date)), date,
                    monthNameEnglish(date.month()),
                    yearForEnglish(calendarYearOf(date, buddhistCalendar), buddhistCalendar, choice));
}

QString dateTextLanguage(const QDate& date, bool buddhistCalendar, const LanguageTexts& texts)
{
    return dateLine(texts.text(kFirstWeekdayEntry + weekdayFromSunday(date)), date,
                    monthNameLanguage(date.month(), texts),
                    yearForLanguage(calendarYearOf(date, buddhistCalendar), texts.text(kYearOffsetEntry)));
}

}  // namespace att::shared
