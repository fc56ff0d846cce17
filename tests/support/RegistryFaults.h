#pragma once
// Registry files that refuse every write, for the tests of saves that a user asks for.
// None of them rests on permission bits, so they hold for root too: the lock is a folder,
// the file is a folder, or the file is there but cannot be read as settings (a trailing
// comma). Each is put on for the lifetime of a BrokenRegistry and taken off again after,
// with the file as it was.

#include "tests/support/PathState.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace att::test {

enum class RegistryFault { LockIsAFolder, FileIsAFolder, TrailingComma };

inline constexpr RegistryFault kRegistryFaults[] = {RegistryFault::LockIsAFolder, RegistryFault::FileIsAFolder,
                                                    RegistryFault::TrailingComma};

inline const char* faultName(RegistryFault fault)
{
    switch (fault) {
    case RegistryFault::LockIsAFolder: return "lock is a folder";
    case RegistryFault::FileIsAFolder: return "file is a folder";
    case RegistryFault::TrailingComma: return "trailing comma";
    }
    return "";
}

class BrokenRegistry {
public:
    BrokenRegistry(RegistryFault fault, QString path) : fault_(fault), path_(std::move(path))
    {
        switch (fault_) {
        case RegistryFault::LockIsAFolder:
            QFile::remove(lock());
            made_ = QDir().mkpath(lock());
            break;
        case RegistryFault::FileIsAFolder:
            hadFile_ = QFile::rename(path_, aside());
            made_ = QDir().mkpath(path_);
            break;
        case RegistryFault::TrailingComma: {
            QByteArray text;
            QFile f(path_);
            if (f.open(QIODevice::ReadOnly))
                text = f.readAll().trimmed();
            f.close();
            // The file itself waits aside; in its place the settings as they were, with one
            // comma too many before the last brace.
            hadFile_ = QFile::rename(path_, aside());
            if (text.endsWith('}'))
                text.chop(1);
            else
                text = "{\"keys\": []";
            // Private as the registry keeps it (its reader narrows a file others may read).
            made_ = f.open(QIODevice::WriteOnly | QIODevice::NewOnly)
                    && f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                    && f.write(text + ",\n}\n") > 0;
            break;
        }
        }
    }
    ~BrokenRegistry()
    {
        switch (fault_) {
        case RegistryFault::LockIsAFolder: QDir(lock()).removeRecursively(); break;
        case RegistryFault::FileIsAFolder:
        case RegistryFault::TrailingComma:
            if (QFileInfo(path_).isDir())
                QDir(path_).removeRecursively();
            else
                QFile::remove(path_);
            if (hadFile_)
                QFile::rename(aside(), path_);
            break;
        }
    }
    BrokenRegistry(const BrokenRegistry&) = delete;
    BrokenRegistry& operator=(const BrokenRegistry&) = delete;

    // False when the fault could not be put on.
    bool made() const { return made_; }
    // What is at the registry's path now.
    PathState state() const { return pathState(path_); }

private:
    QString lock() const { return path_ + QStringLiteral(".lock"); }
    QString aside() const { return path_ + QStringLiteral(".aside"); }

    RegistryFault fault_;
    QString path_;
    bool hadFile_ = false;
    bool made_ = false;
};

// Runs `attempt` once under each fault of the registry file at `path`, and checks that
// the attempt left what is at the path as it was.
template <typename Attempt>
void forEachRegistryFault(const QString& path, Attempt attempt)
{
    for (const RegistryFault fault : kRegistryFaults) {
        SCOPED_TRACE(faultName(fault));
        const BrokenRegistry broken(fault, path);
        ASSERT_TRUE(broken.made());
        const PathState before = broken.state();
        attempt();
        EXPECT_EQ(broken.state(), before);
    }
}

}  // namespace att::test
