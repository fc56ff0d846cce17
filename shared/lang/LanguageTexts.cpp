/*
 * Keeps a language's numbered texts in a fixed table and supplies the clock's built-in English
 * texts. setText writes one entry and clearTexts empties them all. clockEnglishTexts builds its
 * hash once and returns the same one on every call.
 */
#include "shared/lang/LanguageTexts.h"

namespace att::shared {

bool LanguageTexts::setText(int n, const QString& text)
{
    // Numbers outside the table are refused with false, so a stray entry number in a file changes
    // nothing.
    if (!inRange(n))
        return false;
    texts_[size_t(n)] = text;
    return true;
}

void LanguageTexts::clearTexts()
{
    // The table keeps its size; each entry becomes a null text.
    texts_.fill(QString());
}

const QHash<int, QString>& clockEnglishTexts()
{
    // A function-local static is built on the first call, only once even when threads race, and it
    // lives until the program ends.
    static const QHash<int, QString> texts = [] {
        QHash<int, QString> t{
            {103, QStringLiteral("Employee ID not found!! Try again")},
            {105, QStringLiteral("Turn on automatic scan,  Tavrel 'll be restart")},
            {106, QStringLiteral("Turn off automatic scan, Tavrel 'll be restart")},
            {108, QStringLiteral("Reject! Incorrect password")},
            {110, QStringLiteral("Choose folder in Local computer only")},
            {112, QStringLiteral("Date")},
            {113, QStringLiteral("Time")},
            {903, QStringLiteral("DateTime Change")},
            {904, QStringLiteral("Automatic Scan")},
            {905, QStringLiteral("WARNING")},
            {906, QStringLiteral("ALERT")},
            {201, QStringLiteral("QIV Tavrel")},
            {202, QStringLiteral("Password")},
            {334, QStringLiteral("Back")},
            {335, QStringLiteral("Confirm")},
            {204, QStringLiteral("Change Password")},
            {336, QStringLiteral("OK")},
            {337, QStringLiteral("Cancel")},
            {203, QStringLiteral("Options")},
            {562, QStringLiteral("Alarm clock")},
            {561, QStringLiteral("Alarm clock")},
            {328, QStringLiteral("Custom")},
            {353, QStringLiteral("Use Window format")},
            {555, QStringLiteral("Scan Delay")},
            {556, QStringLiteral("Your record has been saved")},
            {351, QStringLiteral("IN")},
            {352, QStringLiteral("OUT")},
        };
        // Inserts `words` under consecutive numbers starting at `first`; insert replaces any
        // number already present.
        auto run = [&t](int first, std::initializer_list<const char*> words) {
            for (const char* s : words)
                t.insert(first++, QString::fromLatin1(s));
        };
        // Entries 301 to 305 here, then 306 to 310 in the next run.
        run(301, {"Program", "Fingerprint", "Config", "DateTime", "About"});
        run(306, {"Fingerprint", "Delay time setting", "Image", "Sound", "Product"});
        t.insert(354, QStringLiteral("Language"));
        // Twelve entries, 312 to 323; the next run starts at 324.
        run(312, {"Computer Name", "Employee image source path", "Security levels", "Employee ID length",
                  "Automatic scan", "Scan with ID key or smartcard", "User Info. and status Display", "Wallpaper",
                  "Match verify", "Mismatch verify", "Searching", "Take off your finger"});
        run(324, {"Time stamp record", "Open window full screen", "Automatic scan and searching (1:N)",
                  "ID key and verify(1:1)"});
        run(329, {"Password", "Close", "OK", "Cancel", "Edit"});
        // Entries 343 to 350, just below the fixed entries 351 to 353 above.
        run(343, {"Searching", "Verify your fingerprint success", "Verify your ID success",
                  "Not found your fingerprint", "Put your finger on scaner", "Take off your finger from scaner",
                  "Type your ID for time record", "Type your ID and verify fingerprint"});
        // Weekdays at 501 to 507 and months at 508 to 519 are the entries DateText.cpp reads.
        run(501, {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
        run(508, {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
                  "November", "December"});
        return t;
    }();
    return texts;
}

}  // namespace att::shared
