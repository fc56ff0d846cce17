#pragma once
// Profile (ini) files read and written one key at a time by the Windows rules. The file
// text is in code page 874 ("windows-874").
//
// Reading: section and key names match without regard to case; the first matching section
// and the first matching key in it count; the value loses the blanks around it and then one
// pair of enclosing quotes (both " or both '); a line "key" without "=" has the empty value;
// lines starting with ";" are comments. Writing changes one line (or adds the key, and the
// section when missing) and keeps every other line as it is, in the file's own line ends.

#include <QString>
#include <QStringList>

namespace att::platform {

// The value of `key` in `section`; a missing file, section or key gives `defaultValue`
// without its trailing blanks.
QString readProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue = {});

// Sets `key` in `section` to `value` (written as "key=value"), creating the key, the
// section and the file when missing. Characters outside code page 874 become "?". False
// when the file cannot be written, a name is empty, the key holds "=", or any text holds
// a line break.
bool writeProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value);

// The section names of the file, in file order, each once.
QStringList profileSections(const QString& file);

// The key names of the first matching section, in file order, each once.
QStringList profileKeys(const QString& file, const QString& section);

}  // namespace att::platform
