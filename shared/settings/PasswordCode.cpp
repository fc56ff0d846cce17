/*
 * Encodes and decodes the stored connection password: text goes through code page 874, each byte
 * is shifted by a one-byte key, and the key itself is appended as the last byte.
 */
#include "shared/settings/PasswordCode.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>

namespace att::settings {

namespace {

QByteArray toCodePage(const QString& text)
{
    // When the code page is unavailable, the text is encoded as Latin-1 instead.
    QStringEncoder enc("windows-874");
    if (!enc.isValid())
        return text.toLatin1();
    return enc.encode(text);
}

QString fromCodePage(const QByteArray& bytes)
{
    QStringDecoder dec("windows-874");
    if (!dec.isValid())
        return QString::fromLatin1(bytes);
    return dec.decode(bytes);
}

// The byte behind one character of an encoded text: its code when below 256, else the
// character's code-page-874 byte (a value that went through a code-page conversion).
quint8 byteOf(QChar c)
{
    // Characters below 256 give their code directly; any other character is mapped back through
    // the code page.
    if (c.unicode() < 256)
        return quint8(c.unicode());
    const QByteArray b = toCodePage(QString(c));
    return b.isEmpty() ? 0 : quint8(b.at(0));
}

}  // namespace

QByteArray EncodePasswordBytes(const QByteArray& plain, quint8 key)
{
    QByteArray out;
    out.reserve(plain.size() + 1);
    for (char ch : plain) {
        const int c = quint8(ch);
        // The wrap subtracts 255, not 256: stored passwords depend on it.
        out += char(c + key < 256 ? c + key : c + key - 255);
    }
    out += char(key);
    return out;
}

QByteArray DecodePasswordBytes(const QByteArray& encoded)
{
    // Fewer than two bytes cannot hold both a key and a character, so the result is empty.
    if (encoded.size() < 2)
        return {};
    const int key = quint8(encoded.back());
    QByteArray plain;
    plain.reserve(encoded.size() - 1);
    for (int i = 0; i + 1 < encoded.size(); ++i) {
        const int e = quint8(encoded.at(i));
        plain += char(e < key ? e - key + 255 : e - key);
    }
    return plain;
}

QString EncodePassword(const QString& plain, quint8& key, bool randomKey)
{
    // The key values 0 and 255 are replaced by the default key.
    if (key == 0 || key == 255)
        key = kDefaultPasswordKey;
    // `bounded(1, 255)` yields 1 to 254, so a random key is never 0 or 255.
    if (randomKey)
        key = quint8(QRandomGenerator::system()->bounded(1, 255));
    // Latin-1 keeps each byte as one character, which `byteOf` reads back on decoding.
    return QString::fromLatin1(EncodePasswordBytes(toCodePage(plain), key));
}

QString DecodePassword(const QString& encoded)
{
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (QChar c : encoded)
        bytes += char(byteOf(c));
    return fromCodePage(DecodePasswordBytes(bytes));
}

}  // namespace att::settings
