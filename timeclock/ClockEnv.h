#pragma once
// What the clock's windows work with: the program folder, the options and installation
// settings, the texts, and the two connections on the local file.

#include "shared/db/Database.h"
#include "timeclock/ClockOptions.h"
#include "timeclock/ClockTexts.h"
#include "timeclock/PunchRecorder.h"
#include "shared/lang/LanguageFolder.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace att::timeclock {

struct ClockEnv {
    QString programFolder;
    InstallSettings install;
    ClockOptions options;
    ClockTexts texts;
    bool languageFailed = false;  // a chosen language could not be read in this run
    std::unique_ptr<db::Connection> lookup;  // typed-ID and template look-ups
    std::unique_ptr<db::Connection> record;  // punch display and punch rows
    std::vector<StampStatEntry> stampStats;  // tblStampStat, for the central look-up

    QString productName() const { return texts(201); }
    // Where the placeholder photo lies.
    QString placeholderPhoto() const;
    // The clock's local database: localdb.db in the program folder.
    QString localFile() const;
    // The folder of the language files.
    QString languageFolder() const;
    // The language choice of the options, with the desktop language.
    shared::LanguageChoice languageChoice() const;
};

// Prepares the language in use (decodes its master, reads its plain copy) and sets the
// texts: true when a language file is in use or English is chosen. When a chosen language
// cannot be read and `report` is set, says so once per run and goes back to English for
// good: the failure flag is set and optLanguage is stored as "Default (English)".
bool applyClockLanguage(ClockEnv& env, bool report);

// A database failure's text followed by the name of the local file.
QString withLocalFile(const ClockEnv& env, const QString& text);

// The date line under the time, in the texts in use (the system date is Christian).
QString clockDateLine(const ClockEnv& env, const QDate& date);

// Prompt countdown: half-second ticks for `promptMs`, rounded half to even.
int promptTicks(int promptMs);

}  // namespace att::timeclock
