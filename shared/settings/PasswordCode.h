#pragma once
// The reversible code of the stored database password: every character of the plain
// text (as its code-page-874 byte) is shifted by a key byte, and the key itself follows
// as the last character. The connection tool writes it, every program reads it.
//
// The encoded text holds one character per byte, with the byte as its character code
// (0 to 255), so it survives any round trip through the registry unchanged.

#include <QString>

namespace att::settings {

// Used when a caller gives no usable key and asks for no random one.
inline constexpr quint8 kDefaultPasswordKey = 77;

// Encodes `plain`. A key of 0 or 255 becomes the default key; with `randomKey` a new key
// from 1 to 254 is drawn from the system's random source. `key` holds the key used.
QString EncodePassword(const QString& plain, quint8& key, bool randomKey);
// The same on bytes: the encoded bytes end with the key byte.
QByteArray EncodePasswordBytes(const QByteArray& plain, quint8 key);
QByteArray DecodePasswordBytes(const QByteArray& encoded);
// Turns an encoded text back into the password; empty or one-character text gives "".
QString DecodePassword(const QString& encoded);

}  // namespace att::settings
