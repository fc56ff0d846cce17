/*
 * Thin wrappers over CRegistry that open or create the key on every call. Only SaveSettings goes
 * through platform::Registry directly, so that several values are written together.
 */
#include "shared/app/modRegistry.h"

#include "shared/app/CRegistry.h"

namespace att::shared {

QString GetSettingString(const QString& keyText, const QString& valueName)
{
    CRegistry reg;
    long result = 0;
    if (!reg.CreateKey(keyText, result))
        return {};
    // Passing an empty default is what stores an empty string value when the value is missing.
    return reg.QueryValue(valueName, QString(), result);
}

qint32 GetSettingLong(const QString& keyText, const QString& valueName)
{
    CRegistry reg;
    long result = 0;
    if (!reg.CreateKey(keyText, result))
        return 0;
    return reg.QueryValueLong(valueName, 0, result);
}

bool SaveSettingString(const QString& keyText, const QString& valueName, const QString& text)
{
    CRegistry reg;
    long result = 0;
    return reg.CreateKey(keyText, result) && reg.SetValue(valueName, text, result);
}

bool SaveSettingLong(const QString& keyText, const QString& valueName, qint32 value)
{
    CRegistry reg;
    long result = 0;
    return reg.CreateKey(keyText, result) && reg.SetValueLong(valueName, value, result);
}

bool SaveSettings(const QString& keyText, const QList<platform::NamedRegValue>& values)
{
    return platform::Registry().writeValues(keyText, values) == platform::RegResult::Ok;
}

bool SaveSettingBinary(const QString& keyText, const QString& valueName, qint32 value)
{
    // The range limits the number to two bytes.
    if (value < 0 || value > 32767)
        return false;
    QByteArray bytes(4, '\0');
    // For example, 300 gives the bytes 44, 1, 0, 0 (300 % 256 = 44, 300 / 256 = 1).
    bytes[0] = char(value % 256);
    bytes[1] = char(value / 256);
    CRegistry reg;
    long result = 0;
    return reg.CreateKey(keyText, result) && reg.SetValueByteArray(valueName, bytes, result);
}

}  // namespace att::shared
