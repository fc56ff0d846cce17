#pragma once
// The updater's eighteen numbered texts: built-in English, or the entries of its own
// language file.

#include <QMap>
#include <QString>

namespace att::updater {

class UpdaterTexts {
public:
    // The numbers of the texts, in the order of the table.
    static const QList<int>& numbers();
    static QString english(int number);

    // Takes the texts the table holds; the others stay English.
    void useLanguage(const QMap<int, QString>& table);
    QString operator()(int number) const;

private:
    QMap<int, QString> language_;
};

}  // namespace att::updater
