#pragma once
// The folder of language files: scrambled masters in "bin/", each named after its language
// with ".lng", and the plain copies decoded from them beside "bin/". A program whose
// numbers differ keeps its files in a subfolder of both ("bin/Config/" and "Config/").

#include "shared/lang/LanguageTexts.h"

#include <QString>
#include <QStringList>

namespace att::shared {

// The language choice that stands for the built-in English texts; it has no file.
inline const QString kDefaultLanguage = QStringLiteral("Default (English)");

// The name of the language folder inside the program folder.
inline const QString kLanguageFolderName = QStringLiteral("zuvuzavir");

// A language name that may name a file: not empty, no path separator, no "..", no NUL.
bool isLanguageFileName(const QString& name);

// The language in use and the choice it comes from: the user's desktop language when
// `winsLang` is above 0, else `language`.
struct LanguageChoice {
    QString language = kDefaultLanguage;  // optLanguage
    int winsLang = 0;                     // optWinsLang
    QString desktopLanguage;              // the user's desktop language by name ("Thai")

    QString used() const { return winsLang > 0 ? desktopLanguage : language; }
};

// The English name of the user's desktop language ("Thai", "English"), from the locale.
QString desktopLanguageName();

class LanguageFolder {
public:
    // `root`: the language folder; `subfolder`: empty for the clock's files, "Config" for
    // the updater's.
    explicit LanguageFolder(QString root, QString subfolder = {});

    // Paths of a language's master and plain copy; empty for a name that may not name a
    // file (see isLanguageFileName).
    QString masterPath(const QString& language) const;
    QString plainPath(const QString& language) const;

    // The language has a plain copy.
    bool plainExists(const QString& language) const;

    // Decodes the language's master into its plain copy; when that fails, removes an
    // earlier plain copy (a language without a sound master cannot be used). Result of
    // decodeLangFile; a name that may not name a file gives kNoMaster and touches nothing.
    int decode(const QString& language) const;

    // decode(), then reads the plain copy into `texts`: the result of readLangFile. The
    // name is taken without trailing blanks.
    int prepare(const QString& language, LanguageTexts& texts) const;

    // "Default (English)" and every language whose master decodes, by name. Each
    // master is decoded afresh; its old plain copy is removed first.
    QStringList languageList() const;

private:
    QString plainFolder_;
    QString masterFolder_;
};

}  // namespace att::shared
