/*
 * Turns a scrambled master into a plain language file and reads plain files into a LanguageTexts
 * table. decodeLangFile checks and unscrambles the whole master with decodeLanguageMaster before
 * writing anything, then writes the copy through QSaveFile. readLangFile decodes the bytes from
 * code page 874 and passes each line to readLine, which parses its number and text.
 */
#include "shared/lang/LangFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace att::shared {

namespace {

// The entry number of a line: the leading digits of its first three characters, blanks
// left out; 0 when there are none.
int entryNumber(QStringView line)
{
    int n = 0;
    bool digits = false;
    // Blanks are skipped even between digits: " 12x" gives 12, "1 2" gives 12 and "abc" gives 0.
    for (QChar c : line.left(3)) {
        if (c == u' ' || c == u'\t')
            continue;
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + (c.unicode() - '0');
        digits = true;
    }
    return digits ? n : 0;
}

void readLine(QStringView line, LanguageTexts& texts)
{
    if (line.trimmed().isEmpty() || line.startsWith(u';'))
        return;
    // The fifth character starts the text, so "103 Date" gives "Date". A line of four characters
    // or fewer sets an empty text.
    QString text = line.size() > 4 ? line.mid(4).toString() : QString();
    text.replace(u'_', u'\r');
    texts.setText(entryNumber(line), text);  // numbers outside the table are ignored
}

}  // namespace

std::optional<QByteArray> decodeLanguageMaster(const QByteArray& master)
{
    if (master.size() % 3 != 0)
        return std::nullopt;
    QByteArray plain;
    plain.reserve(master.size() / 3);
    const auto* p = reinterpret_cast<const uchar*>(master.constData());
    for (qsizetype i = 0; i < master.size(); i += 3) {
        // The group 1, 200, 199 passes because 1 + 199 = 200, and it gives the plain byte 255 -
        // 200 = 55.
        if (int(p[i]) + int(p[i + 2]) != int(p[i + 1]))
            return std::nullopt;
        plain.append(char(255 - p[i + 1]));
    }
    return plain;
}

int decodeLangFile(const QString& masterPath, const QString& plainPath)
{
    QFile master(masterPath);
    // A missing master is told apart from one that exists but cannot be read.
    if (masterPath.isEmpty() || !QFileInfo(masterPath).isFile())
        return kNoMaster;
    if (!master.open(QIODevice::ReadOnly))
        return kWriteFailed;
    const QByteArray bytes = master.readAll();
    if (master.error() != QFileDevice::NoError)
        return kWriteFailed;
    const std::optional<QByteArray> plain = decodeLanguageMaster(bytes);
    if (!plain)
        return kMasterDamaged;

    // The updater's plain copies sit in a folder of their own that may not exist yet.
    QFileInfo(plainPath).dir().mkpath(QStringLiteral("."));
    QSaveFile out(plainPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(*plain) != plain->size() || !out.commit())
        return kWriteFailed;
    return kDecoded;
}

void readLanguageLines(const QByteArray& plain, LanguageTexts& texts)
{
    QStringDecoder decode("windows-874");
    const QString all = decode(plain);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = start;
        while (end < all.size() && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        readLine(QStringView(all).mid(start, end - start), texts);
        // A CR LF pair ends one line; a lone CR or a lone LF also ends a line.
        if (end < all.size() && all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

int readLangFile(const QString& plainPath, LanguageTexts& texts)
{
    if (plainPath.isEmpty() || !QFileInfo::exists(plainPath))
        return kNoLanguageFile;
    QFile file(plainPath);
    if (!file.open(QIODevice::ReadOnly))
        return kReadFailed;
    const QByteArray bytes = file.readAll();
    const bool failed = file.error() != QFileDevice::NoError;
    // Bytes read before a failure are still parsed.
    readLanguageLines(bytes, texts);
    return failed ? kReadFailed : kRead;
}

}  // namespace att::shared
