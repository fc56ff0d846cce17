#pragma once
// The clock's date texts: month names, the displayed year and the date line under the
// time ("Sunday ,13 December 2026"), in English or from a language file.
//
// `calendarYear` is the year as the system calendar counts it (the Christian year, or the
// Buddhist year when the calendar setting is Buddhist).

#include "shared/lang/LanguageFolder.h"
#include "shared/lang/LanguageTexts.h"

#include <QDate>
#include <QString>

namespace att::shared {

// Entry of a language file that holds the year offset: a sign and a number ("+543").
inline constexpr int kYearOffsetEntry = 527;

// The calendar year moved by a language's year offset `entry`: "-N" subtracts N, any
// other first character is skipped and the rest added ("+543" adds 543, "543" adds 43).
// An offset that is empty or not a number leaves the year unchanged.
int yearForLanguage(int calendarYear, const QString& entry);

// The year shown with the English texts: with Thai chosen (by name, or as the desktop
// language with "Use Window format") a Buddhist calendar year is shown as the Christian
// year; otherwise the calendar year unchanged.
int yearForEnglish(int calendarYear, bool buddhistCalendar, const LanguageChoice& choice);

// Month 1 to 12 by name; other numbers give an empty text.
QString monthNameEnglish(int month);
QString monthNameLanguage(int month, const LanguageTexts& texts);

// The date line of the clock for `date` (a Christian date).
QString dateTextEnglish(const QDate& date, bool buddhistCalendar, const LanguageChoice& choice);
QString dateTextLanguage(const QDate& date, bool buddhistCalendar, const LanguageTexts& texts);

}  // namespace att::shared
