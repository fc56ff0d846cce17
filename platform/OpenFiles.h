#pragma once
// Whether this process already holds a file open. A POSIX record lock belongs to the
// process and the file: closing any descriptor of the file releases every lock the
// process holds on it, SQLite's included. A file that this process keeps open (a
// database, its write-ahead log or shared-memory file) must therefore never be opened and
// closed again beside its owner: code that reads a file of the user's choice asks first.

#include <QString>

namespace att::platform {

// True when `path` names a file (the same device and inode, through any name or link)
// that one of this process's descriptors refers to. Looks only at file status: it never
// opens the file.
bool isOpenInThisProcess(const QString& path);

}  // namespace att::platform
