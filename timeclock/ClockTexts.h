#pragma once
// The clock's texts by entry number: the built-in English texts, or the entries of the
// chosen language file when one is in use.

#include "shared/lang/LanguageTexts.h"

#include <QString>

namespace att::timeclock {

class ClockTexts {
public:
    ClockTexts() : table_(shared::clockEnglishTexts()) {}
    // The table a language file is read into.
    shared::LanguageTexts& table() { return table_; }
    const shared::LanguageTexts& table() const { return table_; }
    // True while the texts come from a language file.
    bool fromLanguage() const { return fromLanguage_; }
    void setFromLanguage(bool on) { fromLanguage_ = on; }
    QString operator()(int entry) const { return table_.pick(entry, fromLanguage_); }

private:
    shared::LanguageTexts table_;
    bool fromLanguage_ = false;
};

// The clock's numbered messages 1..8 and their entries.
enum ClockMessage {
    MsgNone = 0,
    MsgSearching = 1,
    MsgFingerSuccess = 2,
    MsgIdSuccess = 3,
    MsgNotFound = 4,
    MsgPutFinger = 5,
    MsgTakeOff = 6,
    MsgTypeId = 7,
    MsgTypeIdVerify = 8,
};
inline int messageEntry(int message) { return 342 + message; }

inline constexpr const char* kProductVersion = "3.5.0";

}  // namespace att::timeclock
