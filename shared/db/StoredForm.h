#pragma once
// Values stored in a form the windows do not write themselves. An SQLite file keeps a
// value of any type in any column: another program may leave a blob in a text column (the
// SQLite driver reads it as the literal X'..', two hexadecimal digits a byte, just as it
// reads a text that spells one), a text in a number column. A window shows such a value as
// well as it can and keeps it as stored until the user changes it: a value nobody touched
// is written back exactly as stored, or not written at all.

#include "shared/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace att::db {

// A select-list expression giving the storage type of each of `columns` ("text", "blob",
// "null", "integer", "real"), comma-separated, on an SQLite file; "NULL" elsewhere, where a
// column holds its own type only.
QString storageTypesSql(Dialect dialect, const QStringList& columns);

// The storage types read through storageTypesSql, in its order; empty where none were read.
QStringList storageTypes(const QVariant& read);

// The text a window shows of a value read from a text column of storage type
// `storageType`: a blob that holds UTF-8 text shows as that text, any other blob as read;
// NULL shows as an empty text.
QString shownText(const QVariant& value, const QString& storageType);

}  // namespace att::db
