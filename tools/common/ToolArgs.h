#pragma once
// Values of the command-line tools' options, read the same way by every tool.

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace att::tools {

// A date typed DD/MM/YYYY (day and month with one or two digits, the Christian year);
// nothing when the text has another form or names no date.
std::optional<QDate> readDayMonthYear(const QString& text);

// A day of a run or a report typed DD/MM/YYYY as the value of `option`, its year read by
// the era rule: up to 2500 a Christian year, above 2500 a Buddhist one. Gives the
// Christian date when it is a day the day keys hold (engine::keyedDate); else nothing,
// with `problem` set to notADateProblem() for another form or no such date, or to
// keyedYearProblem() for a year outside those days.
std::optional<QDate> readKeyedDay(const QString& option, const QString& text, QString* problem);
// Which written years the tools accept for runs and reports.
QString keyedYearsProblem();

// What a tool says of a value it cannot take as a date or a year, naming the option and
// the value as given:
//   --from "29/02/2023" is not a date DD/MM/YYYY
//   --year "99999999999": the year must be 1958-2499 (Christian) or ...
QString notADateProblem(const QString& option, const QString& text);
QString keyedYearProblem(const QString& option, const QString& text);
// Of a period whose first day comes after its last.
QString reversedPeriodProblem();

// What every tool says of a command line it does not take (exit status 2), after its name:
// an option that comes twice, a word it does not know, an option without its value.
QString givenTwiceProblem(const QString& option);       // --to is given more than once
QString notUnderstoodProblem(const QString& word);      // "--frob" is not understood
QString needsValueProblem(const QString& option);       // --out needs a value

// The value given to the option at args[i]: the next word when there is one that can be
// a value, that is not empty and not another option (a value never begins with "--"; a
// file so named is given as "./--name"). Else nothing, and the tool says
// needsValueProblem(args[i]).
std::optional<QString> optionValue(const QStringList& args, qsizetype i);

// The items of a comma-separated list, each trimmed; empty items are left out.
QStringList listItems(const QString& list);

}  // namespace att::tools
