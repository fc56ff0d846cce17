/*
 * Reads, writes and deletes registry values named by one full path. Each call splits the path at
 * its last backslash into key and value name, then acts through a new platform::Registry.
 */
#include "shared/settings/RegEdit.h"

#include "platform/Registry.h"

namespace att::settings {

namespace {

// "ROOT\key\name" -> ("ROOT\key", "name").
std::pair<QString, QString> split(const QString& fullPath)
{
    // With no backslash, the whole path is the key and the name is empty; a trailing backslash
    // also gives an empty name, so "HKCU\A\" becomes ("HKCU\A", "").
    const int at = fullPath.lastIndexOf(QLatin1Char('\\'));
    if (at < 0)
        return {fullPath, QString()};
    return {fullPath.left(at), fullPath.mid(at + 1)};
}

}  // namespace

QString RegReadPath(const QString& fullPath)
{
    const auto [key, name] = split(fullPath);
    platform::RegValue v;
    if (platform::Registry().readValue(key, name, &v) != platform::RegResult::Ok)
        return {};
    switch (v.type) {
    case platform::RegType::String: return v.text;
    case platform::RegType::DWord: return QString::number(v.number);
    // A multi-string gives only its first entry, or empty text when it has none.
    case platform::RegType::MultiString: return v.strings.value(0);
    case platform::RegType::Binary: return {};
    }
    return {};
}

bool RegWritePath(const QString& fullPath, const QString& value)
{
    const auto [key, name] = split(fullPath);
    return platform::Registry().writeValues(key, {{name, platform::RegValue::string(value)}}) == platform::RegResult::Ok;
}

bool RegWriteDWordPath(const QString& fullPath, quint32 value)
{
    const auto [key, name] = split(fullPath);
    return platform::Registry().writeValues(key, {{name, platform::RegValue::dword(value)}}) == platform::RegResult::Ok;
}

void RegDeletePath(const QString& fullPath)
{
    const auto [key, name] = split(fullPath);
    platform::Registry reg;
    if (name.isEmpty())
        reg.deleteKey(key);
    else
        reg.deleteValue(key, name);
}

}  // namespace att::settings
