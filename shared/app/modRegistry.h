#pragma once
// Settings by key text and value name, each call opening (and creating) its key and
// closing it again. Reading a value that does not exist stores it with its default, so
// that the key shows every setting a program has asked for.

#include "platform/Registry.h"

#include <QList>
#include <QString>

namespace att::shared {

// The value as text; "" when missing (and then stored as an empty string value) or when
// the key can be neither opened nor created.
QString GetSettingString(const QString& keyText, const QString& valueName);
// The value as a number; 0 when missing (and then stored as a DWORD 0).
qint32 GetSettingLong(const QString& keyText, const QString& valueName);
// Write a string, a DWORD; true when written.
bool SaveSettingString(const QString& keyText, const QString& valueName, const QString& text);
bool SaveSettingLong(const QString& keyText, const QString& valueName, qint32 value);
// Writes values that belong together in one step, creating the key: all are stored or
// none; false when they were not (the reason: platform::Registry::lastFailure()).
bool SaveSettings(const QString& keyText, const QList<platform::NamedRegValue>& values);
// Writes a number from 0 to 32767 as four bytes, low byte first; false for other numbers.
bool SaveSettingBinary(const QString& keyText, const QString& valueName, qint32 value);

}  // namespace att::shared
