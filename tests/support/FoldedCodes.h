#pragma once
// Codes and names that a server's table may take as one when it was made before the suite
// (or converted since) in a collation that folds them: case, trailing spaces, Thai tone
// marks. Each pair stands for two different values, as they are on an SQLite file and on
// the suite's own tables. The second text has no blank at either end (a punch file's
// fields and typed names are trimmed) and both are in code page 874 and in tis620.

#include <QString>

#include <string>

namespace att::test {

struct FoldedPair {
    const char* collation;  // of the table on a server (recollate)
    QString stored;         // stored first
    QString other;          // the text the collation takes as `stored`
    std::string trace() const
    {
        return QStringLiteral("%1 [%2] [%3]").arg(QLatin1String(collation), stored, other).toStdString();
    }
};

inline const FoldedPair kFoldedPairs[] = {
    {"utf8mb4_general_ci", QStringLiteral("E1"), QStringLiteral("e1")},
    {"utf8mb4_general_ci", QStringLiteral("E1 "), QStringLiteral("E1")},
    {"tis620_thai_ci", QStringLiteral("e1"), QStringLiteral("E1")},
    {"tis620_thai_ci", QStringLiteral("สมชาย "), QStringLiteral("สมชาย")},
    {"utf8mb4_thai_520_w2", QStringLiteral("E1"), QStringLiteral("e1")},
    {"utf8mb4_unicode_ci", QStringLiteral("ก่า01"), QStringLiteral("ก้า01")},
};

}  // namespace att::test
