#pragma once
// Numbered texts of a language file, beside the built-in English ones.
//
// A language file fills entries by number; reading a file only overwrites the entries
// it contains, and an entry no file has set is empty. The built-in English texts are
// given by the program that owns the numbers (the clock's are below).

#include <QHash>
#include <QString>

#include <array>

namespace att::shared {

class LanguageTexts {
public:
    // Entry numbers the table holds; a line of a language file outside them is ignored.
    static constexpr int kFirstEntry = 1;
    static constexpr int kLastEntry = 999;

    explicit LanguageTexts(QHash<int, QString> english = {}) : english_(std::move(english)) {}

    // The text a language file gave entry `n`; empty when none did or `n` is out of range.
    QString text(int n) const { return inRange(n) ? texts_[size_t(n)] : QString(); }
    // The built-in English text of entry `n`; empty when there is none.
    QString english(int n) const { return english_.value(n); }
    // The language file's text when one is in use, else the English one.
    QString pick(int n, bool languageInUse) const { return languageInUse ? text(n) : english(n); }

    // False (and nothing changes) when `n` is out of range.
    bool setText(int n, const QString& text);
    // Forgets every text a file gave.
    void clearTexts();

    static bool inRange(int n) { return n >= kFirstEntry && n <= kLastEntry; }

private:
    std::array<QString, kLastEntry + 1> texts_;
    QHash<int, QString> english_;
};

// The time clock's built-in English texts by entry number (entry 527, the year offset,
// has none).
const QHash<int, QString>& clockEnglishTexts();

}  // namespace att::shared
