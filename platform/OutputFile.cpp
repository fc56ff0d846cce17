#include "platform/OutputFile.h"

#include "platform/ProgramFolder.h"
#include "platform/ProtectedStore.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace att::platform {

namespace {

QMutex mutex;
QSet<QString> protectedFiles;

bool statOf(const QString& path, struct stat& st)
{
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// The path a file has or would have: the canonical path of an existing file, else the
// canonical folder (where it exists) and the name. A dangling link stands for its target.
QString resolvedPath(const QString& path)
{
    QFileInfo info(path);
    if (!info.exists() && info.isSymLink())
        info = QFileInfo(info.symLinkTarget());
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + QLatin1Char('/') + info.fileName();
}

// The same file: the same device and inode when both exist, else the same resolved path.
bool sameFile(const QString& target, bool targetExists, const struct stat& targetStat, const QString& targetPath,
              const QString& other)
{
    if (other.isEmpty())
        return false;
    struct stat st {};
    if (statOf(other, st))
        return targetExists && st.st_dev == targetStat.st_dev && st.st_ino == targetStat.st_ino;
    return !targetExists && resolvedPath(other) == (targetPath.isEmpty() ? resolvedPath(target) : targetPath);
}

QStringList suiteFiles()
{
    QStringList files{Registry::defaultPath(), ProtectedStore::defaultKeyFile(),
                      programFile(QStringLiteral("localdb.db")), programFile(QStringLiteral("dataexport.db"))};
    for (const QString& db : {files[2], files[3]})
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            files << db + QLatin1String(suffix);
    QMutexLocker lock(&mutex);
    for (const QString& f : protectedFiles)
        files << f;
    return files;
}

QString cannotWrite(const QString& target, const QString& why)
{
    return QStringLiteral("The file \"%1\" cannot be written: %2").arg(target, why);
}

}  // namespace

void protectFile(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&mutex);
    protectedFiles.insert(absolute);
}

void protectDatabaseFile(const QString& path)
{
    if (path.isEmpty())
        return;
    protectFile(path);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        protectFile(path + QLatin1String(suffix));
}

std::optional<QString> refusedOutput(const QString& target, const QStringList& inputs)
{
    if (target.isEmpty())
        return QStringLiteral("No output file is named.");
    struct stat st {};
    const bool exists = statOf(target, st);
    const QString path = exists ? QString() : resolvedPath(target);
    for (const QString& input : inputs)
        if (sameFile(target, exists, st, path, input))
            return cannotWrite(target, QStringLiteral("it is the file \"%1\" that this run reads.").arg(input));
    for (const QString& own : suiteFiles())
        if (sameFile(target, exists, st, path, own))
            return cannotWrite(target, QStringLiteral("it is \"%1\", one of the suite's own data files.").arg(own));
    if (exists && !S_ISREG(st.st_mode))
        return cannotWrite(target, QStringLiteral("it is not a regular file."));
    return std::nullopt;
}

OutputFile::OutputFile(const QString& target, QStringList inputs, Mode mode)
    : target_(target), inputs_(std::move(inputs)), mode_(mode)
{
}

OutputFile::~OutputFile() = default;  // QSaveFile removes a temporary file it did not commit

QString OutputFile::failure(const QString& why) const { return cannotWrite(target_, why); }

std::optional<QString> OutputFile::refused() const
{
    if (auto refused = refusedOutput(target_, inputs_))
        return refused;
    if (mode_ == Mode::NewOnly && (QFileInfo::exists(target_) || QFileInfo(target_).isSymLink()))
        return QStringLiteral("The file \"%1\" exists already; it is left as it is.").arg(target_);
    return std::nullopt;
}

std::optional<QString> OutputFile::open()
{
    file_.reset();
    if (auto why = refused())
        return why;
    // QSaveFile never falls back to writing into the target itself unless asked to.
    auto file = std::make_unique<QSaveFile>(target_);
    file->setDirectWriteFallback(false);
    if (!file->open(QIODevice::WriteOnly))
        return failure(file->errorString());
    file_ = std::move(file);
    return std::nullopt;
}

QIODevice* OutputFile::device() const { return file_.get(); }

std::optional<QString> OutputFile::commit()
{
    if (!file_)
        return failure(QStringLiteral("it was not opened."));
    // A write that failed in the buffer shows only in the flush; QSaveFile's commit alone
    // would not tell it. The sync makes the disk report what it could not keep.
    QString why;
    if (!file_->flush() || file_->error() != QFileDevice::NoError)
        why = file_->errorString();
    else if (::fsync(file_->handle()) != 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    if (!why.isEmpty()) {
        file_->cancelWriting();
        file_.reset();
        return failure(why);
    }
    // The target may have changed while the content was made (a long report): look again.
    if (auto refusedNow = refused()) {
        file_->cancelWriting();
        file_.reset();
        return refusedNow;
    }
    if (!file_->commit()) {
        why = file_->errorString();
        file_.reset();
        return failure(why);
    }
    file_.reset();
    return std::nullopt;
}

void OutputFile::cancel()
{
    if (file_)
        file_->cancelWriting();
    file_.reset();
}

std::optional<QString> writeOutputFile(const QString& target, const QByteArray& data, const QStringList& inputs)
{
    OutputFile out(target, inputs);
    if (auto error = out.open())
        return error;
    if (out.device()->write(data) != data.size()) {
        const QString why = out.device()->errorString();
        out.cancel();
        return cannotWrite(target, why);
    }
    return out.commit();
}

}  // namespace att::platform
