/*
 * Provides the clock's texts by number. A built-in English table is built once on first use, and
 * useLanguage can set an optional language table. Lookup tries the language table first and falls
 * back to English for any number it lacks, so a partial translation still fills every text.
 * useEnglish drops the language table, and a number found in neither table gives an empty string.
 */
#include "timeclock/ClockTexts.h"

namespace att::timeclock {

namespace {

const QMap<int, QString>& englishTable()
{
    // The function-local static is built on the first call, and since C++11 that initialisation is
    // thread-safe; later calls return the same map.
    static const QMap<int, QString> table = [] {
        // Several numbers share one English text (302 and 306 are both "Fingerprint", 331 and 336
        // both "OK"), so callers tell them apart by number, not by text.
        QMap<int, QString> t{
            {103, "Employee ID not found!! Try again"},
            {105, "Turn on automatic scan,  Tavrel 'll be restart"},
            {106, "Turn off automatic scan, Tavrel 'll be restart"},
            {108, "Reject! Incorrect password"},
            {110, "Choose folder in Local computer only"},
            {112, "Date"},
            {113, "Time"},
            {903, "DateTime Change"},
            {904, "Automatic Scan"},
            {905, "WARNING"},
            {906, "ALERT"},
            {201, "QIV Tavrel"},
            {202, "Password"},
            {334, "Back"},
            {335, "Confirm"},
            {204, "Change Password"},
            {336, "OK"},
            {337, "Cancel"},
            {203, "Options"},
            {301, "Program"},
            {302, "Fingerprint"},
            {303, "Config"},
            {304, "DateTime"},
            {305, "About"},
            {306, "Fingerprint"},
            {307, "Delay time setting"},
            {308, "Image"},
            {309, "Sound"},
            {310, "Product"},
            {354, "Language"},
            {312, "Computer Name"},
            {313, "Employee image source path"},
            {314, "Security levels"},
            {315, "Employee ID length"},
            {316, "Automatic scan"},
            {317, "Scan with ID key or smartcard"},
            {318, "User Info. and status Display"},
            {319, "Wallpaper"},
            {320, "Match verify"},
            {321, "Mismatch verify"},
            {322, "Searching"},
            {323, "Take off your finger"},
            {562, "Alarm clock"},
            {561, "Alarm clock"},
            {324, "Time stamp record"},
            {325, "Open window full screen"},
            {326, "Automatic scan and searching (1:N)"},
            {327, "ID key and verify(1:1)"},
            {328, "Custom"},
            {353, "Use Window format"},
            {555, "Scan Delay"},
            {329, "Password"},
            {330, "Close"},
            {331, "OK"},
            {332, "Cancel"},
            {333, "Edit"},
            {343, "Searching"},
            {344, "Verify your fingerprint success"},
            {345, "Verify your ID success"},
            {346, "Not found your fingerprint"},
            {347, "Put your finger on scaner"},
            {348, "Take off your finger from scaner"},
            {349, "Type your ID for time record"},
            {350, "Type your ID and verify fingerprint"},
            {556, "Your record has been saved"},
            {351, "IN"},
            {352, "OUT"},
        };
        const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        // Days fill 501..507 starting with Sunday, so a day counted from Sunday as 0 is 501 plus
        // that count; Wednesday is 504.
        for (int i = 0; i < 7; ++i)
            t.insert(501 + i, QString::fromLatin1(days[i]));
        const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                "July",    "August",   "September", "October", "November", "December"};
        // Months fill 508..519 starting with January, so month m in 1..12 is 507 + m; December is
        // 519.
        for (int i = 0; i < 12; ++i)
            t.insert(508 + i, QString::fromLatin1(months[i]));
        return t;
    }();
    return table;
}

}  // namespace

ClockTexts::ClockTexts() = default;

QString ClockTexts::english(int entry)
{
    // QMap::value returns an empty QString for a number not in the table.
    return englishTable().value(entry);
}

void ClockTexts::useLanguage(const QMap<int, QString>& table)
{
    language_ = table;
    // The flag, not whether the table is empty, decides if it is consulted, so an empty language
    // table is allowed and every lookup falls through to English.
    fromLanguage_ = true;
}

void ClockTexts::useEnglish()
{
    language_.clear();
    fromLanguage_ = false;
}

QString ClockTexts::operator()(int entry) const
{
    if (fromLanguage_) {
        // A number missing from the language table falls through to English rather than returning
        // empty.
        const auto it = language_.constFind(entry);
        if (it != language_.cend())
            return *it;
    }
    return english(entry);
}

}  // namespace att::timeclock
