#pragma once
// Where a command-line tool's connection string comes from, the same for every tool:
//   --connect STRING       a string without a password (the process list shows it);
//   --connect-file FILE    the string read from a file only its owner may read (0600 or
//                          stricter), so a password stays off the command line;
//   neither                the stored connection settings, as the programs use them.

#include <QString>
#include <QStringList>

#include <optional>

namespace att::tools {

// The options and their values in a usage text.
inline constexpr const char* kConnectUsage = "[--connect \"ODBC CONNECTION STRING\" | --connect-file FILE]";

// Takes the connection options out of `args` and returns the connection string, or
// nothing with the reason in `error` (a wrong command line, an unsafe or unreadable file).
std::optional<QString> takeConnection(QStringList& args, QString* error);

// Whether a connection string carries a password: any PWD or PASSWORD key with a value,
// whatever its case, the blanks around it or the braces of its value, and however many
// times the key is given.
bool holdsPassword(const QString& connectionString);

// The connection string in a file given with --connect-file: a regular file with no
// rights for group or others, its first line without the line end.
std::optional<QString> readConnectFile(const QString& path, QString* error);

}  // namespace att::tools
