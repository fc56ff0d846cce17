/*
 * Turns hexadecimal text into decimal text by giving each character its digit value times a power
 * of 16 and summing the results. Overflow of a signed 32-bit number is thrown as
 * std::overflow_error.
 */
#include "shared/app/Convert.h"

#include <limits>

namespace att::shared {

qint32 HexDigitValue(QChar digit, quint8 position)
{
    qint64 weight = 1;
    for (int i = 1; i < position; ++i) {
        weight *= 16;
        // Checked while the weight grows, so position 9 (16^8) throws even for the digit 0.
        if (weight > std::numeric_limits<qint32>::max())
            throw std::overflow_error("hexadecimal number too large");
    }
    const char16_t c = QChar(digit).toUpper().unicode();
    int value = 0;
    if (c >= u'0' && c <= u'9')
        value = c - u'0';
    else if (c >= u'A' && c <= u'F')
        value = c - u'A' + 10;
    const qint64 result = weight * value;
    if (result > std::numeric_limits<qint32>::max())
        throw std::overflow_error("hexadecimal number too large");
    return qint32(result);
}

QString HexToDec(const QString& hex)
{
    if (hex.size() > 255)
        throw std::overflow_error("hexadecimal text too long");
    qint64 sum = 0;
    const qsizetype n = hex.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Position counts from the right: in "1A", '1' has position 2 and adds 16, and 'A' has
        // position 1 and adds 10, for 26.
        sum += HexDigitValue(hex[i], quint8(n - i));
        if (sum > std::numeric_limits<qint32>::max())
            throw std::overflow_error("hexadecimal number too large");
    }
    return QString::number(sum);
}

}  // namespace att::shared
