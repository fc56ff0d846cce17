#pragma once
// Registry values by one full path ("HKCU\SOFTWARE\QIV Zentilo\Mesqin\DSN"): the last
// part names the value, the rest the key. Failures are passed over.

#include <QString>

namespace att::settings {

// The value as text (a number in decimal); empty text when it is missing or unreadable.
QString RegReadPath(const QString& fullPath);
// Writes a string value, creating the key when needed.
void RegWritePath(const QString& fullPath, const QString& value);
// Writes a DWORD value.
void RegWriteDWordPath(const QString& fullPath, quint32 value);
// Deletes the value at the path, or the key when the path ends with "\".
void RegDeletePath(const QString& fullPath);

}  // namespace att::settings
