#pragma once
// How the SQLite driver is handed its file (the rest of the connection-string helpers are
// declared in Database.h).

#include <QString>

namespace att::db {

// The Database value of a connection string as the SQLite driver is handed it: the file
// `path` as an SQLite "file:" URI, percent-encoded byte by byte and opened read-write
// without ever being created ("mode=rw"). The driver keeps every value of the string up
// to the next ";" and knows no braces, and the driver manager's wide connect keeps only
// the low byte of each character: the URI, all ASCII and without ";", names any path the
// file system holds (Thai, spaces, '%', '?', '#', ';', braces). Throws DbError naming the
// file when the URI is longer than the driver keeps (it would cut it short and name
// another file).
QString sqliteDriverDatabase(const QString& path);

}  // namespace att::db
