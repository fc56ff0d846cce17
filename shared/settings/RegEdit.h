#pragma once
// Registry values by one full path ("HKCU\SOFTWARE\QIV Zentilo\Mesqin\DSN"): the last
// part names the value, the rest the key. Reads pass failures over; writes report them
// (the reason: platform::Registry::lastFailure()).

#include <QString>

namespace att::settings {

// The value as text (a number in decimal); empty text when it is missing or unreadable.
QString RegReadPath(const QString& fullPath);
// Writes a string value, creating the key when needed; false when it was not stored.
bool RegWritePath(const QString& fullPath, const QString& value);
// Writes a DWORD value; false when it was not stored.
bool RegWriteDWordPath(const QString& fullPath, quint32 value);
// Deletes the value at the path, or the key when the path ends with "\".
void RegDeletePath(const QString& fullPath);

}  // namespace att::settings
