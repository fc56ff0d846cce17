#pragma once
// Registry files that refuse every write, for the tests of saves that a user asks for.
// None of them rests on permission bits, so they hold for root too: the lock is a folder,
// the file is a folder, or the file is there but cannot be read as settings (a trailing
// comma). Each is put on for the lifetime of a BrokenRegistry and taken off again after,
// with the file as it was.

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

// What is at `path`: a file's bytes, a folder's entries, or nothing; for comparing the
// registry file before and after a save that must not change it.
inline QByteArray pathState(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return "folder:" + QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join('/').toUtf8();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "missing";
    return "file:" + f.readAll();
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
            QFile f(path_);
            if (f.open(QIODevice::ReadOnly))
                earlier_ = f.readAll();
            hadFile_ = f.exists();
            f.close();
            // The settings as they were, with one comma too many before the last brace.
            QByteArray text = earlier_.trimmed();
            if (text.endsWith('}'))
                text.chop(1);
            else
                text = "{\"keys\": []";
            made_ = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text + ",\n}\n") > 0;
            break;
        }
        }
    }
    ~BrokenRegistry()
    {
        switch (fault_) {
        case RegistryFault::LockIsAFolder: QDir(lock()).removeRecursively(); break;
        case RegistryFault::FileIsAFolder:
            QDir(path_).removeRecursively();
            if (hadFile_)
                QFile::rename(aside(), path_);
            break;
        case RegistryFault::TrailingComma: {
            QFile::remove(path_);
            if (hadFile_) {
                QFile f(path_);
                if (f.open(QIODevice::WriteOnly))
                    f.write(earlier_);
            }
            break;
        }
        }
    }
    BrokenRegistry(const BrokenRegistry&) = delete;
    BrokenRegistry& operator=(const BrokenRegistry&) = delete;

    // False when the fault could not be put on.
    bool made() const { return made_; }
    // What is at the registry's path now.
    QByteArray state() const { return pathState(path_); }

private:
    QString lock() const { return path_ + QStringLiteral(".lock"); }
    QString aside() const { return path_ + QStringLiteral(".aside"); }

    RegistryFault fault_;
    QString path_;
    QByteArray earlier_;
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
        const QByteArray before = broken.state();
        attempt();
        EXPECT_EQ(broken.state(), before);
    }
}

}  // namespace att::test
