#pragma once
// One open registry key and its values. The programs reach their settings through the
// one-call functions of modRegistry.h; this class is the layer below them.
//
// Every member that touches the registry hands back the registry's result code in its
// last argument (0 for success) and never throws.

#include "platform/Registry.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace att::shared {

// Result codes beyond those of platform::RegResult.
inline constexpr long kRegNoKeyOpen = 6;  // a value call without an open key

class CRegistry {
public:
    CRegistry() = default;
    ~CRegistry() { CloseKey(); }
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    // "ROOT\sub\key" -> (root word, sub key); a text without "\" is a root word alone.
    // nullopt for a root word outside HKLM, HKCU, HKCR, HKU, HKPD, HKCC, HKDD (short or
    // long form, any letter case).
    static std::optional<QString> rootKeyOf(const QString& keyText, QString* subKey = nullptr);

    // Opens an existing key for reading.
    bool OpenKey(const QString& keyText, long& result);
    bool OpenSubKey(const QString& rootKey, const QString& subKey, long& result);
    // Opens a key with full access, creating it when it is missing.
    bool CreateKey(const QString& keyText, long& result);
    bool CreateSubKey(const QString& rootKey, const QString& subKey, long& result);
    void CloseKey();

    bool isOpen() const { return key_.has_value(); }
    bool created() const { return created_; }
    // The full path of the key held, empty when none.
    QString keyPath() const { return key_.value_or(QString()); }

    // A string value as its text (up to the first NUL; the first string of a list), a
    // DWORD as decimal text; anything else gives `defaultValue`. A missing value gives
    // the default and, when the key was opened by CreateKey, is stored as the default.
    QString QueryValue(const QString& name, const QString& defaultValue, long& result);
    // As QueryValue for a number: a DWORD as it is, a string value by the number at its
    // start ("12abc" -> 12, rounded to a whole number; no number -> 0).
    qint32 QueryValueLong(const QString& name, qint32 defaultValue, long& result);

    // Writing needs a key opened by CreateKey; a key opened for reading refuses (5).
    bool SetValue(const QString& name, const QString& text, long& result);
    bool SetValueLong(const QString& name, qint32 value, long& result);
    bool SetValueByteArray(const QString& name, const QByteArray& bytes, long& result);

private:
    bool open(const QString& rootKey, const QString& subKey, bool create, long& result);
    // The value; nullopt when no key is open or the value is missing, which is then
    // stored as `fallback` when the key was opened by CreateKey.
    std::optional<platform::RegValue> readOrStore(const QString& name, const platform::RegValue& fallback,
                                                  long& result);

    std::optional<QString> key_;
    bool created_ = false;
};

// The number at the start of a text, as the settings read it: leading blanks, a sign,
// digits and a fraction, rounded half to even; nullopt when it does not fit 32 bits.
// A text without a number gives 0.
std::optional<qint32> leadingNumber(const QString& text);

}  // namespace att::shared
