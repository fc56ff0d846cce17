/*
 * Maps a language name to its master under bin/ and its plain copy beside it, and keeps the plain
 * copies in step with the masters. decode rewrites one copy from its master and deletes the copy
 * when that fails. prepare decodes and then reads the copy, and languageList decodes every master
 * it finds. Names pass isLanguageFileName before any path is built from them.
 */
#include "shared/lang/LanguageFolder.h"

#include "shared/lang/LangFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace att::shared {

namespace {

const QString kSuffix = QStringLiteral(".lng");

QString rightTrimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return s.left(n);
}

}  // namespace

bool isLanguageFileName(const QString& name)
{
    // Refusing separators and ".." keeps a name inside the folder it is joined to.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QStringLiteral(".."))
        && !name.contains(QChar(0));
}

QString desktopLanguageName()
{
    return QLocale::languageToString(QLocale::system().language());
}

LanguageFolder::LanguageFolder(QString root, QString subfolder)
{
    const QDir dir(root);
    // Without a subfolder, the plain copies sit in `root` and the masters in root/bin. With
    // "Config" they sit in root/Config and root/bin/Config.
    plainFolder_ = subfolder.isEmpty() ? dir.path() : dir.filePath(subfolder);
    masterFolder_ = subfolder.isEmpty() ? dir.filePath(QStringLiteral("bin"))
                                        : dir.filePath(QStringLiteral("bin/") + subfolder);
}

QString LanguageFolder::masterPath(const QString& language) const
{
    return isLanguageFileName(language) ? QDir(masterFolder_).filePath(language + kSuffix) : QString();
}

QString LanguageFolder::plainPath(const QString& language) const
{
    return isLanguageFileName(language) ? QDir(plainFolder_).filePath(language + kSuffix) : QString();
}

bool LanguageFolder::plainExists(const QString& language) const
{
    const QString path = plainPath(language);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

int LanguageFolder::decode(const QString& language) const
{
    if (!isLanguageFileName(language))
        return kNoMaster;
    const int result = decodeLangFile(masterPath(language), plainPath(language));
    // A failed decode leaves no plain copy, so the language is never read from a stale one.
    if (result != kDecoded && plainExists(language))
        QFile::remove(plainPath(language));
    return result;
}

int LanguageFolder::prepare(const QString& language, LanguageTexts& texts) const
{
    const QString name = rightTrimmed(language);
    if (!isLanguageFileName(name))
        return kNoLanguageFile;
    // The decode result is dropped: readLangFile reports kNoLanguageFile when no plain copy is
    // left.
    decode(name);
    return readLangFile(plainPath(name), texts);
}

QStringList LanguageFolder::languageList() const
{
    QStringList list{kDefaultLanguage};
    const QStringList masters =
        QDir(masterFolder_).entryList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    for (const QString& file : masters) {
        QString name = file;
        // remove drops every ".lng" in the file name, so "fr.lng" gives "fr".
        name.remove(kSuffix);
        if (!isLanguageFileName(name))
            continue;
        const QString plain = QDir(plainFolder_).filePath(file);
        if (QFileInfo(plain).isFile())
            QFile::remove(plain);
        if (decodeLangFile(QDir(masterFolder_).filePath(file), plain) == kDecoded)
            list.append(name);
    }
    return list;
}

}  // namespace att::shared
