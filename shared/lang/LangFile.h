#pragma once
// Language files: the scrambled master shipped with the programs and the plain copy
// decoded from it, which is read into a LanguageTexts table.
//
// Master: three bytes for every plain byte b: r, 255 - b, 255 - b - r, with r 0 or 1. A
// group is sound when its first byte plus its third equals its second.
// Plain copy: text lines in code page 874. Blank lines and lines beginning with ";" are
// skipped; otherwise the first three characters give the entry number (blanks allowed)
// and the text starts at the fifth character, with "_" standing for a line break (a
// carriage return). A later line with the same number wins.

#include "shared/lang/LanguageTexts.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace att::shared {

// Results of decodeLangFile.
enum DecodeResult : int {
    kDecoded = 0,       // the plain copy was written
    kMasterDamaged = 1,  // a group failed its check, or a group was cut short; nothing written
    kNoMaster = 2,       // the master does not exist
    kWriteFailed = 3,    // the master could not be read or the plain copy not written
};

// Results of readLangFile.
enum ReadResult : int {
    kRead = 0,
    kNoLanguageFile = 1,  // the path is empty or names no file
    kReadFailed = 2,      // the file could not be read; entries read so far stay
};

// The plain bytes of a master, or nothing when it is damaged.
std::optional<QByteArray> decodeLanguageMaster(const QByteArray& master);

// Decodes the master at `masterPath` into `plainPath`. The copy is written to a new file of
// its own in the same folder and renamed into place, so a reader never sees half a file
// and an earlier copy stays whole when writing fails.
int decodeLangFile(const QString& masterPath, const QString& plainPath);

// Reads the lines of a plain language file into `texts` (see above).
void readLanguageLines(const QByteArray& plain, LanguageTexts& texts);

// Reads the plain language file at `plainPath` into `texts`.
int readLangFile(const QString& plainPath, LanguageTexts& texts);

}  // namespace att::shared
