/*
 * Turns command-line words into dates, option values and list items, and builds the one-line
 * messages the tools print when a value is refused. Both date readers use splitDayMonthYear, which
 * checks only the DD/MM/YYYY shape. readDayMonthYear then asks QDate whether the day exists, while
 * readKeyedDay passes the numbers to the engine's day keys and chooses which problem text to set.
 */
#include "tools/common/ToolArgs.h"

#include "engine/DayKeys.h"

#include <QRegularExpression>

namespace att::tools {

namespace {

struct DayMonthYear {
    int day = 0, month = 0, year = 0;
};

std::optional<DayMonthYear> splitDayMonthYear(const QString& text)
{
    // The pattern is anchored at both ends, so a five-digit year or trailing text is refused; the
    // numbers are not range-checked here.
    static const QRegularExpression form(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return DayMonthYear{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

}  // namespace

std::optional<QDate> readDayMonthYear(const QString& text)
{
    const auto dmy = splitDayMonthYear(text);
    if (!dmy)
        return std::nullopt;
    const QDate d(dmy->year, dmy->month, dmy->day);
    // QDate rejects days that do not exist, so 31/04 or 29/02 of a non-leap year gives nothing.
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<QDate> readKeyedDay(const QString& option, const QString& text, QString* problem)
{
    const auto dmy = splitDayMonthYear(text);
    // The year is checked before the day, so a well-formed text with a refused year gets the year
    // message even when its day does not exist.
    if (dmy && !engine::keyedYear(dmy->year)) {
        *problem = keyedYearProblem(option, text);
        return std::nullopt;
    }
    const auto date = dmy ? engine::keyedDate(dmy->year, dmy->month, dmy->day) : std::nullopt;
    if (!date)
        *problem = notADateProblem(option, text);
    return date;
}

QString notADateProblem(const QString& option, const QString& text)
{
    return QStringLiteral("%1 \"%2\" is not a date DD/MM/YYYY").arg(option, text);
}

QString keyedYearProblem(const QString& option, const QString& text)
{
    return QStringLiteral("%1 \"%2\": %3").arg(option, text, keyedYearsProblem());
}

QString reversedPeriodProblem()
{
    return QStringLiteral("the first day (--from) is after the last day (--to)");
}

QString keyedYearsProblem()
{
    using namespace engine;
    // The Buddhist bounds are the Christian ones plus 543, and the year named as refused is one
    // past the last keyed year.
    return QStringLiteral("the year must be %1-%2 (Christian) or %3-%4 (Buddhist); %5 and other years are refused")
        .arg(kFirstKeyedYear)
        .arg(kLastKeyedYear)
        .arg(kFirstKeyedYear + 543)
        .arg(kLastKeyedYear + 543)
        .arg(kLastKeyedYear + 1);
}

QString givenTwiceProblem(const QString& option)
{
    return QStringLiteral("%1 is given more than once").arg(option);
}

QString notUnderstoodProblem(const QString& word)
{
    return QStringLiteral("\"%1\" is not understood").arg(word);
}

QString needsValueProblem(const QString& option)
{
    return QStringLiteral("%1 needs a value").arg(option);
}

std::optional<QString> optionValue(const QStringList& args, qsizetype i)
{
    // With args {"--out"} and i 0, 1 >= 1 holds, so an option at the end of the line gets nothing.
    if (i + 1 >= args.size())
        return std::nullopt;
    const QString& value = args[i + 1];
    if (value.isEmpty() || value.startsWith(QLatin1String("--")))
        return std::nullopt;
    return value;
}

QStringList listItems(const QString& list)
{
    QStringList out;
    for (const QString& s : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    return out;
}

}  // namespace att::tools
