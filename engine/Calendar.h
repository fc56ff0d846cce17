#pragma once
// The system calendar: whether dates shown to users carry the Christian or the Buddhist
// year. It is a setting of the suite, read here and nowhere else.

#include <QString>

#include <optional>

namespace att::engine {

enum class Calendar { Christian, Buddhist };

// The registry value that holds the setting: "christian" or "buddhist".
inline constexpr const char* kCalendarSetting = "HKCU\\SOFTWARE\\QIV Zentilo\\Horvane\\Calendar";

// The calendar in force: the override when one is set, else the registry value
// (Christian when it is missing or not understood).
Calendar systemCalendar();

// Makes systemCalendar() answer `calendar` regardless of the registry (nullopt: back to
// the registry). Used by tests and by the command-line harness.
void setSystemCalendarOverride(std::optional<Calendar> calendar);

// "christian" / "buddhist" (case-insensitive); nullopt for anything else.
std::optional<Calendar> calendarFromText(const QString& text);
QString calendarText(Calendar calendar);

// Installs an override for the lifetime of this object and then restores the previous one.
class CalendarScope {
public:
    explicit CalendarScope(Calendar calendar);
    ~CalendarScope();
    CalendarScope(const CalendarScope&) = delete;
    CalendarScope& operator=(const CalendarScope&) = delete;

private:
    std::optional<Calendar> previous_;
};

}  // namespace att::engine
