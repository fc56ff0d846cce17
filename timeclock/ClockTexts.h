#pragma once
// The clock's texts by entry number: the built-in English texts, or the entries of the
// chosen language file where it holds them.

#include <QMap>
#include <QString>

namespace att::timeclock {

class ClockTexts {
public:
    // The built-in English texts.
    ClockTexts();
    // The English text of an entry; empty for an entry without one.
    static QString english(int entry);
    // Texts of a language: each entry the table holds replaces the English one.
    void useLanguage(const QMap<int, QString>& table);
    void useEnglish();
    bool fromLanguage() const { return fromLanguage_; }
    QString operator()(int entry) const;

private:
    QMap<int, QString> language_;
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
