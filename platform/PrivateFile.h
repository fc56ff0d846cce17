#pragma once
// Files that only their owner may read (mode 0600): the registry and the protection key.
// Used inside platform/ only.

#include <QByteArray>
#include <QString>

#include <optional>

namespace att::platform {

// The file's bytes, or nullopt when it cannot be read. A file found readable by others
// is first narrowed to mode 0600.
std::optional<QByteArray> readPrivateFile(const QString& path);

// Replaces the file atomically with mode 0600 (the new content is written as a temporary
// file in the same folder, see TemporaryFile.h), creating its folder (mode 0700) when
// missing. False on any failure.
bool writePrivateFile(const QString& path, const QByteArray& data);

// Creates the file with mode 0600 only when it does not exist yet; false when it exists
// or cannot be written. Of two racing creators exactly one succeeds.
bool createPrivateFile(const QString& path, const QByteArray& data);

// An exclusive advisory lock (flock) on a lock file, held for the object's lifetime.
// It excludes other processes and other threads of this process alike.
class FileLock {
public:
    explicit FileLock(const QString& lockPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace att::platform
