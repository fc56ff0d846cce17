/*
 * Holds a process-wide calendar override in an atomic int, -1 meaning none, and otherwise reads
 * the registry setting on every systemCalendar call. CalendarScope saves the override in force,
 * installs its own, and restores the saved one on destruction, so nested scopes unwind in reverse
 * order.
 */
#include "engine/Calendar.h"

#include "shared/settings/RegEdit.h"

#include <atomic>

namespace att::engine {

namespace {

// -1: no override; otherwise the Calendar value.
std::atomic<int> overrideValue{-1};

}  // namespace

std::optional<Calendar> calendarFromText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("christian"))
        return Calendar::Christian;
    if (t == QLatin1String("buddhist"))
        return Calendar::Buddhist;
    return std::nullopt;
}

QString calendarText(Calendar calendar)
{
    return calendar == Calendar::Buddhist ? QStringLiteral("buddhist") : QStringLiteral("christian");
}

Calendar systemCalendar()
{
    const int o = overrideValue.load();
    if (o >= 0)
        return static_cast<Calendar>(o);
    return calendarFromText(settings::RegReadPath(QString::fromLatin1(kCalendarSetting)))
        .value_or(Calendar::Christian);
}

void setSystemCalendarOverride(std::optional<Calendar> calendar)
{
    overrideValue.store(calendar ? static_cast<int>(*calendar) : -1);
}

CalendarScope::CalendarScope(Calendar calendar)
{
    // With no override set, previous_ stays empty, so the destructor hands systemCalendar back to
    // the registry.
    const int o = overrideValue.load();
    if (o >= 0)
        previous_ = static_cast<Calendar>(o);
    setSystemCalendarOverride(calendar);
}

CalendarScope::~CalendarScope()
{
    setSystemCalendarOverride(previous_);
}

}  // namespace att::engine
