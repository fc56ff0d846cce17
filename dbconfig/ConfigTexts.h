#pragma once
// The captions of the updater's configuration program: built-in English, or the numbered
// entries of a language file. Its numbers live in the updater's own language files (the
// "Config" subfolder of the clock's language folder), where they meet neither the clock's
// numbers nor each other's.

#include <QMap>
#include <QString>

#include <optional>

namespace att::dbconfig {

// The language choices of the Language menu.
inline const QString kEnglish = QStringLiteral("English");
inline const QString kThai = QStringLiteral("Thai");

class ConfigTexts {
public:
    // The numbers of the captions, ascending.
    static QList<int> numbers();
    static QString english(int number);

    // Takes the texts that `table` holds for the caption numbers; the others stay
    // English. An empty table goes back to English.
    void useLanguage(const QMap<int, QString>& table);
    QString operator()(int number) const;

private:
    QMap<int, QString> language_;
};

// The clock's folder seen from the configuration program's folder: the program lives in
// the clock's "Database Config" folder; a folder of another name is the clock's itself
// (the demo points every program at one folder).
QString clockFolderOf(const QString& programFolder);

// The captions of `language` from the language folder under `clockFolder`; nullopt when
// the language has no sound file there. English needs no file and gives an empty table.
std::optional<QMap<int, QString>> loadLanguage(const QString& clockFolder, const QString& language);

// Where the masters of the language files are kept, for telling the user.
QString languageMasterFolder(const QString& clockFolder);

}  // namespace att::dbconfig
