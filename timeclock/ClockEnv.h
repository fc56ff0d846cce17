#pragma once
// What the clock's windows work with: the program folder, the options and installation
// settings, the texts, and the two connections on the local file.

#include "shared/db/Database.h"
#include "timeclock/ClockOptions.h"
#include "timeclock/ClockTexts.h"
#include "timeclock/PunchRecorder.h"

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
    // Plays a wave file without waiting; a missing file plays nothing.
    std::function<void(const QString&)> playSound = [](const QString&) {};
    // Prepares and reads the language in use into `texts`; false when it cannot be read.
    std::function<bool(ClockEnv&)> applyLanguage = [](ClockEnv& env) {
        env.texts.useEnglish();
        return true;
    };

    QString productName() const { return texts(201); }
    // Where the placeholder photo lies.
    QString placeholderPhoto() const;
};

// Prompt countdown: half-second ticks for `promptMs`, rounded half to even.
int promptTicks(int promptMs);

}  // namespace att::timeclock
