#pragma once
// Hexadecimal text to decimal text, as the fingerprint templates stored in hex are read.

#include <QChar>
#include <QString>

#include <stdexcept>

namespace att::shared {

// The value of one hex digit (0-9, A-F in either case; anything else 0) times 16 to the
// power of `position` - 1 (the last character of a text has position 1). Throws
// std::overflow_error when the weight does not fit a signed 32-bit number (position 9
// and beyond).
qint32 HexDigitValue(QChar digit, quint8 position);

// "ff" -> "255", "1A" -> "26", "G1" -> "1" (characters that are no digits add nothing),
// "" -> "0". Throws std::overflow_error for nine or more characters, or when the value
// reaches 2^31.
QString HexToDec(const QString& hex);

}  // namespace att::shared
