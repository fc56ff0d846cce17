/*
 * Holds one registry key path at a time. The open calls split a "ROOT\sub" text, check the root
 * and the full path through Registry::canonicalKey, and keep the canonical path together with a
 * flag that says whether the key was opened for creating. Each value call then goes to
 * platform::Registry with that path. Reads fall back to the caller's default and store it on a
 * created key, and writes need a created key.
 */
#include "shared/app/CRegistry.h"

#include "platform/Registry.h"

#include <cmath>
#include <limits>

namespace att::shared {

using platform::RegResult;
using platform::RegType;
using platform::RegValue;
using platform::Registry;

namespace {

// The code that writes report for a key opened only for reading.
constexpr long kAccessDenied = long(RegResult::AccessDenied);

// Cuts a text at its first NUL character, so "ab\0cd" reads as "ab"; a text without a NUL comes
// back whole.
QString upToNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

}  // namespace

std::optional<QString> CRegistry::rootKeyOf(const QString& keyText, QString* subKey)
{
    // Only the first backslash splits: "HKCU\Software\A" gives root "HKCU" and sub key
    // "Software\A". The sub key is written out even when the root is then refused.
    const qsizetype cut = keyText.indexOf(QLatin1Char('\\'));
    const QString root = cut < 0 ? keyText : keyText.left(cut);
    if (subKey)
        *subKey = cut < 0 ? QString() : keyText.mid(cut + 1);
    // A root word alone is a full key of its own; anything the registry does not know as
    // a root is refused.
    if (root.isEmpty() || root.contains(QLatin1Char('\\')))
        return std::nullopt;
    const auto canonical = Registry::canonicalKey(root);
    // A root word whose canonical form is itself a path is refused, so a returned root never holds
    // a backslash.
    if (!canonical || canonical->contains(QLatin1Char('\\')))
        return std::nullopt;
    return canonical;
}

bool CRegistry::open(const QString& rootKey, const QString& subKey, bool create, long& result)
{
    // Closing first means a failed open leaves no key held, rather than the previous one.
    CloseKey();
    const auto root = rootKeyOf(rootKey);
    if (!root) {
        result = long(RegResult::BadKeyName);
        return false;
    }
    const QString full = subKey.isEmpty() ? *root : *root + QLatin1Char('\\') + subKey;
    // The joined path is checked again, because a valid root does not make the sub key valid.
    const auto canonical = Registry::canonicalKey(full);
    if (!canonical) {
        result = long(RegResult::BadKeyName);
        return false;
    }
    Registry reg;
    if (create) {
        result = long(reg.createKey(*canonical));
    } else {
        result = reg.keyExists(*canonical) ? long(RegResult::Ok) : long(RegResult::NotFound);
    }
    if (result != long(RegResult::Ok))
        return false;
    key_ = *canonical;
    // created_ gates every write and the storing of defaults in readOrStore.
    created_ = create;
    return true;
}

bool CRegistry::OpenSubKey(const QString& rootKey, const QString& subKey, long& result)
{
    return open(rootKey, subKey, false, result);
}

bool CRegistry::CreateSubKey(const QString& rootKey, const QString& subKey, long& result)
{
    return open(rootKey, subKey, true, result);
}

bool CRegistry::OpenKey(const QString& keyText, long& result)
{
    QString sub;
    // Called only to fill `sub`. The root word is taken again below and checked by open, so a bad
    // root ends in BadKeyName there.
    rootKeyOf(keyText, &sub);
    return open(keyText.section(QLatin1Char('\\'), 0, 0), sub, false, result);
}

bool CRegistry::CreateKey(const QString& keyText, long& result)
{
    QString sub;
    rootKeyOf(keyText, &sub);
    return open(keyText.section(QLatin1Char('\\'), 0, 0), sub, true, result);
}

void CRegistry::CloseKey()
{
    key_.reset();
    created_ = false;
}

std::optional<RegValue> CRegistry::readOrStore(const QString& name, const RegValue& fallback, long& result)
{
    if (!key_) {
        result = kRegNoKeyOpen;
        return std::nullopt;
    }
    RegValue v;
    result = long(Registry().readValue(*key_, name, &v));
    if (result == long(RegResult::Ok))
        return v;
    // A missing value on a created key is stored as the fallback. `result` then carries the
    // write's code, while the caller still gets nullopt and so returns its default. Example:
    // QueryValueLong("Port", 80) on a created key without Port stores DWORD 80 and returns 80.
    if (result == long(RegResult::NotFound) && created_)
        result = long(Registry().writeValue(*key_, name, fallback));
    return std::nullopt;
}

QString CRegistry::QueryValue(const QString& name, const QString& defaultValue, long& result)
{
    const auto v = readOrStore(name, RegValue::string(defaultValue), result);
    if (!v)
        return defaultValue;
    switch (v->type) {
    case RegType::String: return upToNul(v->text);
    case RegType::MultiString: return upToNul(v->strings.value(0));
    // The DWORD is read as signed, so 0xFFFFFFFF gives "-1".
    case RegType::DWord: return QString::number(qint32(v->number));
    case RegType::Binary: break;
    }
    return defaultValue;
}

qint32 CRegistry::QueryValueLong(const QString& name, qint32 defaultValue, long& result)
{
    const auto v = readOrStore(name, RegValue::dword(quint32(defaultValue)), result);
    if (!v)
        return defaultValue;
    switch (v->type) {
    case RegType::DWord: return qint32(v->number);
    case RegType::String: return leadingNumber(upToNul(v->text)).value_or(defaultValue);
    case RegType::MultiString: return leadingNumber(upToNul(v->strings.value(0))).value_or(defaultValue);
    case RegType::Binary: break;
    }
    return defaultValue;
}

namespace {

bool write(const std::optional<QString>& key, bool created, const QString& name, const RegValue& value,
           long& result)
{
    if (!key) {
        result = kRegNoKeyOpen;
        return false;
    }
    // Checked after the open key, so having no key gives 6 before a read-only key gives 5.
    if (!created) {
        result = kAccessDenied;
        return false;
    }
    result = long(Registry().writeValue(*key, name, value));
    return result == long(RegResult::Ok);
}

}  // namespace

bool CRegistry::SetValue(const QString& name, const QString& text, long& result)
{
    return write(key_, created_, name, RegValue::string(text), result);
}

bool CRegistry::SetValueLong(const QString& name, qint32 value, long& result)
{
    return write(key_, created_, name, RegValue::dword(quint32(value)), result);
}

bool CRegistry::SetValueByteArray(const QString& name, const QByteArray& bytes, long& result)
{
    return write(key_, created_, name, RegValue::binary(bytes), result);
}

std::optional<qint32> leadingNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces and tabs are skipped. A text with no digits leaves value at 0 and so gives 0.
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    double sign = 1;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-'))
            sign = -1;
        ++i;
    }
    double value = 0;
    for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        value = value * 10 + (text[i].unicode() - '0');
    if (i < n && text[i] == QLatin1Char('.')) {
        double scale = 0.1;
        for (++i; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i, scale /= 10)
            value += (text[i].unicode() - '0') * scale;
    }
    // nearbyint follows the current rounding mode, which by default rounds to nearest with ties to
    // even: " -12.5x" gives -12 and "3.5" gives 4.
    const double rounded = std::nearbyint(sign * value);  // half to even
    // The range is checked on the double before the cast, because converting an out-of-range
    // double to qint32 is undefined.
    if (rounded < double(std::numeric_limits<qint32>::min()) || rounded > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(rounded);
}

}  // namespace att::shared
