/*
 * Implements the small helpers the terminal tool's windows share. Ini access goes through the
 * platform profile routines, and text written to files or passed through the position scramble is
 * converted to and from code page 874. The server password is sealed with the platform protected
 * store, and the position scramble is kept as the fallback for older values. The layout list and
 * window placement work only on the folder and sizes they are given, except that a missing layout
 * folder is created.
 */
#include "terminaltool/ToolHelpers.h"

#include "platform/Profile.h"
#include "platform/ProtectedStore.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cmath>

namespace att::terminaltool {

namespace {

constexpr char kCodePage[] = "windows-874";

QByteArray toCodePage(const QString& text)
{
    // A fresh encoder for each call means no conversion state carries over from one text to the
    // next.
    QStringEncoder enc(kCodePage);
    return enc.encode(text);
}

QString fromCodePage(const QByteArray& bytes)
{
    QStringDecoder dec(kCodePage);
    return dec.decode(bytes);
}

}  // namespace

QString trimSpaces(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    // Only U+0020 is stripped; a string of spaces alone ends with begin equal to end and gives an
    // empty string.
    while (begin < end && s[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && s[end - 1] == QLatin1Char(' '))
        --end;
    return s.mid(begin, end - begin);
}

bool WriteIniValue(const QString& section, const QString& key, const QString& value, const QString& file)
{
    return platform::writeProfileString(file, section, key, value);
}

QString ReadIniValue(const QString& section, const QString& key, const QString& defaultValue, const QString& file)
{
    // The value is cut to 254 characters before NULs are removed and the ends trimmed, so the
    // result can be shorter than 254.
    QString v = platform::readProfileString(file, section, key, defaultValue).left(254);
    v.remove(QChar(0));
    return trimSpaces(v);
}

QString ReadIniString(const QString& section, const QString& key, const QString& file)
{
    // Unlike ReadIniValue, the value ends at its first NUL instead of having NULs removed, and
    // nothing is trimmed.
    const QString v = platform::readProfileString(file, section, key, QStringLiteral(" ")).left(255);
    const qsizetype nul = v.indexOf(QChar(0));
    return nul < 0 ? v : v.left(nul);
}

bool AppendTextLine(const QString& text, const QString& file)
{
    QFile f(file);
    // Append mode writes after any existing content and creates a missing file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Lines end in CR LF on every platform.
    f.write(toCodePage(text) + "\r\n");
    return true;
}

QString AlignText(QString& text, int length, int width, int alignment, const QString& pad)
{
    if (width <= 0)
        return QString();
    // length is the caller's measure, not text.size(); on this path text is left unchanged.
    if (length >= width)
        return text.left(width);
    const int diff = width - length;
    switch (alignment) {
    case 0: text = text + pad.repeated(diff); break;
    case 1: text = pad.repeated(diff) + text; break;
    // When centring with a difference of 5, two pads go before the text and three after it.
    case 2: text = pad.repeated(diff / 2) + text + pad.repeated(diff - diff / 2); break;
    default: break;
    }
    return text;
}

QString EncodeByPosition(const QString& text)
{
    QByteArray bytes = toCodePage(text);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((static_cast<unsigned char>(bytes[i]) + i + 1) & 0xFF);
    return fromCodePage(bytes);
}

QString DecodeByPosition(const QString& text)
{
    QByteArray bytes = toCodePage(text);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Subtracting the same position undoes EncodeByPosition; a result below 0x20 or equal to
        // 0x7F refuses the whole text.
        const int code = static_cast<unsigned char>(bytes[i]) - int(i + 1);
        if (code < 0x20 || code == 0x7F)
            return QString();
        bytes[i] = char(code);
    }
    return fromCodePage(bytes);
}

QString ProtectServerPassword(const QString& password)
{
    // The password is sealed as UTF-8 so that any character survives, and Base64 turns the sealed
    // bytes into storable ini text.
    const auto sealed = platform::ProtectedStore().protect(password.toUtf8());
    return sealed ? QString::fromLatin1(sealed->toBase64()) : QString();
}

QString ServerPasswordFrom(const QString& stored)
{
    if (stored.isEmpty())
        return QString();
    // Decoding is strict, so any character outside Base64 skips unsealing and goes straight to the
    // scramble.
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && !decoded.decoded.isEmpty()) {
        if (const auto plain = platform::ProtectedStore().unprotect(decoded.decoded))
            return QString::fromUtf8(*plain);
    }
    // This is reached when the value is not Base64, decodes to nothing, or does not unseal.
    return DecodeByPosition(stored);
}

QString zofPassword(const QString& settingsFile)
{
    const QString stored = ReadIniValue(kSection, key::PASSZOF, QString(), settingsFile);
    // An empty or absent PASSZOF gives the built-in default instead of an empty password.
    return stored.isEmpty() ? kDefaultZofPassword : ServerPasswordFrom(stored);
}

QStringList LoadFormatList(const QString& formatFolder)
{
    QDir dir(formatFolder);
    // Creating a missing folder makes the result an empty list.
    if (!dir.exists())
        QDir().mkpath(formatFolder);
    QStringList names;
    const QStringList files =
        dir.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& f : files)
        names << f.left(f.size() - 4);
    return names;
}

QPoint centredPosition(QSize parent, QSize child)
{
    // At 15 twips per pixel, 1500 and 1000 twips are 100 and about 66.7 pixels; an 800x600 area
    // with a 400x300 child gives x = 200 - 100 = 100 and y = 150 - 66.67, which rounds to 83.
    const int x = int(std::lround((parent.width() - child.width()) / 2.0 - 1500 / 15.0));
    const int y = int(std::lround((parent.height() - child.height()) / 2.0 - 1000 / 15.0));
    // A child nearly as large as the area gives negative values, and these are clamped to 0.
    return QPoint(std::max(0, x), std::max(0, y));
}

}  // namespace att::terminaltool
