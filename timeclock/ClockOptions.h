#pragma once
// The time clock's settings: every option with its default, read from and written to the
// values under HKCU\Kalvoss, and the installation settings (program paths, passwords).

#include "shared/lang/LanguageFolder.h"

#include <QString>

namespace att::timeclock {

inline const QString kClockKey = QStringLiteral("HKCU\\Kalvoss");
using shared::kDefaultLanguage;

// Settings of the installation, read once at start. Each is a value under the clock's key;
// an empty value gives the default.
struct InstallSettings {
    QString pellisarPath;      // PellisarPath: the enrolment program
    QString dbConfigPath;      // DBConfigPath: the database configuration program
    QString defaultAppPwd;     // DefaultAppPwd: options password while optAppPwd is unset
    QString localDbPassword;   // LocalDBPwd: password of a protected local file
};
// Reads the installation settings; the program paths default to programs beside the clock.
InstallSettings readInstallSettings(const QString& programFolder);

struct ClockOptions {
    QString language = kDefaultLanguage;  // optLanguage
    qint32 winsLang = 0;                  // optWinsLang
    bool autoScan = false;                // optAutoScan
    bool cardScan = false;                // optCardScan
    bool keyPad = false;                  // optKeyPad
    bool fullscreen = false;              // optFullscreen
    qint16 tmrAutoScan = 2000;            // optTmrAutoScan (ms)
    qint16 tmrStatePrompt = 5000;         // optTmrStatePrompt (ms)
    qint16 tmrDelay = 0;                  // optTmrDelay (s, 0..59)
    qint16 tmrLiveCap = 5000;             // optTmrLiveCap (ms)
    bool stampStat = false;               // optStampStat
    QString txtStampStat;                 // optTxtStampStat
    QString terminalId;                   // optTerminalID
    qint16 digitNum = 10;                 // optDigitNum
    qint16 levelFP = 0;                   // optLevelFP
    QString txtWallpaper;                 // optTxtWallpaper
    QString txtUserImgPath;               // optTxtUserImgPath
    QString txtFpIden;                    // optTxtFpIden
    QString txtFpIdenFail;                // optTxtFpIdenFail
    QString txtFpSearch;                  // optTxtFpSearch
    QString txtFpFake;                    // optTxtFpFake
    QString txtClock;                     // optTxtClock
    QString timeClock = QStringLiteral("00:00:00");  // optTimeClock
    QString appPwd;                       // optAppPwd: a hash, or an older clear value

    // The defaults of a clock installed in `programFolder`.
    static ClockOptions defaults(const QString& programFolder, const QString& defaultAppPwd);

    // The language whose texts are used: the system language's name when winsLang > 0.
    QString languageInUse(const QString& systemLanguage) const;
};

// The computer's name, the default terminal name.
QString computerName();

// Registry values over `options`: on/off values are on when above 0; numbers are taken
// when they lie in 1..32767 (optTmrDelay in 1..59); texts when not empty, except
// optTxtStampStat, which is taken as stored. The language is left to the language module.
void LoadOptions(ClockOptions& options, const QString& programFolder);
// Writes every option but optAppPwd in one write, all or none; `languageFailed` stores
// the built-in language. False when they were not stored (the reason:
// platform::Registry::lastFailure()).
bool SaveOptions(const ClockOptions& options, bool languageFailed);

// True when `typed` opens the options: against the stored hash, or against an older
// clear value exactly.
bool checkAppPassword(const QString& stored, const QString& typed);
// Stores a new options password (also empty) as a hash; returns the stored text, empty
// when it could not be hashed or stored (`failure` then gets the reason).
QString storeAppPassword(const QString& password, QString* failure = nullptr);

// The duplicate-window box: digits only, at most two characters, 60 and above become 59.
QString filterDelayText(const QString& typed);
// The prompt-time box: digits only, at most five characters.
QString filterPromptTimeText(const QString& typed);
// A number box's text as the stored 16-bit number; nullopt-like -1 when not a number in
// 0..32767.
int numberBoxValue(const QString& text);

}  // namespace att::timeclock
