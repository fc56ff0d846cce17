#include "platform/OutputFile.h"

#include "platform/OpenFiles.h"
#include "platform/OutputFileSteps.h"
#include "platform/ProgramFolder.h"
#include "platform/ProtectedStore.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "platform/TemporaryFile.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QMutex>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace att::platform {

namespace {

QMutex mutex;
QSet<QString> protectedFiles;
constinit std::atomic<DatabaseFilesProvider> databaseFilesProvider{nullptr};

const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

// The settings files the programs keep in their program folder (the terminal tool's).
const char* const kProgramSettingsFiles[] = {"DefFMT.txt"};

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// ---- what a target is --------------------------------------------------------------

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

bool statOf(const QString& path, struct stat& st)
{
    return !path.isEmpty() && ::stat(encoded(path).constData(), &st) == 0;
}

bool sameIdentity(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The file a write to `path` replaces: the file at the end of a chain of links (a dangling
// link stands for the file it names), else `path` itself.
QString finalPath(const QString& path)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? QFileInfo(path).absoluteFilePath() : info.absoluteFilePath();
}

// The path a file has or would have: the canonical path of an existing file, else the
// canonical folder (where it exists) and the name of the file a link names.
QString resolvedPath(const QString& path)
{
    const QFileInfo info(finalPath(path));
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + QLatin1Char('/') + info.fileName();
}

// A target as it is now: its status (through links) and, when nothing is there, the path
// it would have.
struct Target {
    QString name;
    bool exists = false;
    struct stat st {};
    QString path;

    explicit Target(const QString& target) : name(target)
    {
        exists = statOf(target, st);
        if (!exists)
            path = resolvedPath(target);
    }

    // The same file as `other`: the same device and inode when both exist, else the same
    // resolved path.
    bool is(const QString& other) const
    {
        if (other.isEmpty())
            return false;
        struct stat os {};
        if (statOf(other, os))
            return exists && sameIdentity(os, st);
        return !exists && resolvedPath(other) == path;
    }
};

// Whether the regular file at `path` (whose status is `expected`) begins with SQLite's
// header. The file is opened without waiting and only when it is still that regular file;
// a file that changed under us counts as a database.
bool beginsWithSqliteHeader(const QString& path, const struct stat& expected)
{
    static const char header[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    const int fd = ::open(encoded(finalPath(path)).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ELOOP;  // a link put in its place since
    struct stat st {};
    bool database = true;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && sameIdentity(st, expected)) {
        char bytes[sizeof header] = {};
        size_t got = 0;
        while (got < sizeof bytes) {
            const ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
        }
        database = got == sizeof header && std::memcmp(bytes, header, sizeof header) == 0;
    }
    ::close(fd);
    return database;
}

QStringList withCompanions(const QString& database)
{
    QStringList files{database};
    for (const char* suffix : kCompanions)
        files << database + QLatin1String(suffix);
    return files;
}

// The suite's own files at the moment of the check; empty with `known` false when no
// provider of the stored settings' databases is registered.
QStringList suiteFiles(bool* known)
{
    QStringList files{Registry::defaultPath(), Registry::defaultPath() + QStringLiteral(".lock"),
                      ProtectedStore::defaultKeyFile()};
    files << withCompanions(programFile(QStringLiteral("localdb.db")))
          << withCompanions(programFile(QStringLiteral("dataexport.db")));
    for (const char* name : kProgramSettingsFiles)
        files << programFile(QLatin1String(name));
    const DatabaseFilesProvider provider = databaseFilesProvider.load();
    *known = provider != nullptr;
    if (provider)
        for (const QString& db : provider())
            if (!db.isEmpty())
                files << withCompanions(QFileInfo(db).absoluteFilePath());
    QMutexLocker lock(&mutex);
    for (const QString& f : protectedFiles)
        files << f;
    return files;
}

// A one-instance lock file of any program of the suite: "*.lock" in the lock folder.
bool isInstanceLock(const QString& resolved)
{
    const QFileInfo info(resolved);
    if (!info.fileName().endsWith(QLatin1String(".lock")))
        return false;
    const QString folder = QDir(SingleInstance::defaultFolder()).canonicalPath();
    return !folder.isEmpty() && QDir(info.absolutePath()).canonicalPath() == folder;
}

QString cannotWrite(const QString& target, const QString& why)
{
    return QStringLiteral("The file \"%1\" cannot be written: %2").arg(target, why);
}

// Why an SQLite file would be damaged by a write to `name`, a -wal, -shm or -journal
// name: the file it would sit beside is one of the suite's own files, is open in this
// process or begins with SQLite's header.
std::optional<QString> besideDatabase(const QString& target, const QString& name, const QStringList& own)
{
    for (const char* suffix : kCompanions) {
        if (!name.endsWith(QLatin1String(suffix)))
            continue;
        const QString stem = name.chopped(qsizetype(std::strlen(suffix)));
        struct stat st {};
        if (stem.isEmpty() || !statOf(stem, st))
            return std::nullopt;
        const Target beside(stem);
        for (const QString& f : own)
            if (beside.is(f))
                return cannotWrite(target, QStringLiteral("it is the %1 file of \"%2\", one of the suite's own data "
                                                          "files.")
                                               .arg(QLatin1String(suffix), f));
        if (!S_ISREG(st.st_mode))
            return std::nullopt;
        if (isOpenInThisProcess(stem))
            return cannotWrite(target, QStringLiteral("it would be the %1 file of \"%2\", which this program holds "
                                                      "open.")
                                           .arg(QLatin1String(suffix), stem));
        if (beginsWithSqliteHeader(stem, st))
            return cannotWrite(target, QStringLiteral("it would be the %1 file of the SQLite database \"%2\".")
                                           .arg(QLatin1String(suffix), stem));
        return std::nullopt;
    }
    return std::nullopt;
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
    for (const QString& f : withCompanions(path))
        protectFile(f);
}

DatabaseFilesProvider setDatabaseFilesProvider(DatabaseFilesProvider provider)
{
    return databaseFilesProvider.exchange(provider);
}

std::optional<QString> refusedOutput(const QString& target, const QStringList& inputs)
{
    if (target.isEmpty())
        return QStringLiteral("No output file is named.");
    const Target t(target);
    for (const QString& input : inputs)
        if (t.is(input))
            return cannotWrite(target, QStringLiteral("it is the file \"%1\" that this run reads.").arg(input));
    bool known = false;
    const QStringList own = suiteFiles(&known);
    if (!known)
        return cannotWrite(target, QStringLiteral("this program does not know which database its settings name."));
    for (const QString& f : own)
        if (t.is(f))
            return cannotWrite(target, QStringLiteral("it is \"%1\", one of the suite's own data files.").arg(f));
    if (isInstanceLock(t.exists ? resolvedPath(target) : t.path))
        return cannotWrite(target, QStringLiteral("it is a lock file of the suite's programs."));
    if (t.exists && !S_ISREG(t.st.st_mode))
        return cannotWrite(target, QStringLiteral("it is not a regular file."));
    if (t.exists && isOpenInThisProcess(target))
        return cannotWrite(target, QStringLiteral("this program holds it open."));
    if (t.exists && beginsWithSqliteHeader(target, t.st))
        return cannotWrite(target, QStringLiteral("it is an SQLite database."));
    // A log, shared-memory or journal file beside a database, under the name written or
    // under the name of the file a link names.
    const QString absolute = QFileInfo(target).absoluteFilePath();
    const QString final = finalPath(target);
    for (const QString& name : final == absolute ? QStringList{absolute} : QStringList{absolute, final})
        if (auto why = besideDatabase(target, name, own))
            return why;
    return std::nullopt;
}

// ---- the temporary file as a device ------------------------------------------------

// Writes into a file descriptor through the writer's steps, with a buffer of its own. The
// first failure is kept: every later write fails, and the commit tells it.
class OutputDevice : public QIODevice {
public:
    static constexpr qsizetype kBufferBytes = 1 << 16;

    explicit OutputDevice(int fd) : fd_(fd) { QIODevice::open(QIODevice::WriteOnly); }
    ~OutputDevice() override { closeFile(); }

    bool isSequential() const override { return false; }
    qint64 size() const override { return end_; }

    bool seek(qint64 pos) override
    {
        if (!drain())
            return false;
        if (::lseek(fd_, pos, SEEK_SET) < 0) {
            fail(errno);
            return false;
        }
        return QIODevice::seek(pos);
    }

    // Writes what is buffered; false (and the reason kept) when a write fails.
    bool drain()
    {
        if (!error_.isEmpty())
            return false;
        const OutputFileSteps s = outputFileSteps();
        qsizetype done = 0;
        while (done < buffer_.size()) {
            const ssize_t n = s.write(fd_, buffer_.constData() + done, size_t(buffer_.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                fail(n < 0 ? errno : ENOSPC);
                return false;
            }
            done += qsizetype(n);
        }
        buffer_.clear();
        return true;
    }

    // Syncs and closes the file; the reason when either fails.
    std::optional<QString> finish()
    {
        if (!drain())
            return error_;
        const OutputFileSteps s = outputFileSteps();
        int syncError = 0;
        while (s.fsync(fd_) != 0) {
            if (errno != EINTR) {
                syncError = errno;
                break;
            }
        }
        const int closed = s.close(fd_);
        const int closeError = errno;
        fd_ = -1;
        QIODevice::close();
        if (syncError)
            return errnoText(syncError);
        if (closed != 0 && closeError != EINTR)
            return errnoText(closeError);
        return std::nullopt;
    }

    const QString& error() const { return error_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        if (!error_.isEmpty())
            return -1;
        buffer_.append(data, qsizetype(len));
        end_ = std::max(end_, pos() + len);
        if (buffer_.size() >= kBufferBytes && !drain())
            return -1;
        return len;
    }

private:
    void fail(int error)
    {
        if (error_.isEmpty())
            error_ = errnoText(error);
        setErrorString(error_);
    }
    void closeFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    int fd_;
    QByteArray buffer_;
    qint64 end_ = 0;
    QString error_;
};

OutputFile::OutputFile(const QString& target, QStringList inputs, Mode mode)
    : target_(target), inputs_(std::move(inputs)), mode_(mode), temporary_(std::make_unique<TemporaryFile>())
{
}

OutputFile::~OutputFile() { cancel(); }

QString OutputFile::failure(const QString& why) const { return cannotWrite(target_, why); }

QString OutputFile::existsAlready() const
{
    return QStringLiteral("The file \"%1\" exists already; it is left as it is.").arg(target_);
}

std::optional<QString> OutputFile::refused() const
{
    if (auto refused = refusedOutput(target_, inputs_))
        return refused;
    if (mode_ == Mode::NewOnly && (QFileInfo::exists(target_) || QFileInfo(target_).isSymLink()))
        return existsAlready();
    // The file a link named when the temporary file was made is the one replaced.
    if (!final_.isEmpty() && final_ != finalPath(target_))
        return failure(QStringLiteral("it was changed into a link to another file while it was being written."));
    return std::nullopt;
}

void OutputFile::dropTemporary()
{
    device_.reset();
    temporary_->drop();
}

std::optional<QString> OutputFile::open()
{
    cancel();
    final_.clear();
    if (auto why = refused())
        return why;
    final_ = finalPath(target_);
    // The temporary file is made in the folder of the file that is replaced. A new file
    // gets the rights the process's mask leaves of 0666; a replaced one keeps its rights
    // (the temporary file is private until they are set).
    struct stat existing {};
    const bool replaces = statOf(final_, existing);
    const int fd = temporary_->create(QFileInfo(final_).absolutePath(), replaces ? 0600 : 0666);
    if (fd < 0)
        return failure(errnoText(errno));
    if (replaces && ::fchmod(fd, existing.st_mode & 0777) != 0) {
        const int error = errno;
        ::close(fd);
        dropTemporary();
        return failure(errnoText(error));
    }
    device_ = std::make_unique<OutputDevice>(fd);
    return std::nullopt;
}

QIODevice* OutputFile::device() const { return device_.get(); }

std::optional<QString> OutputFile::commit()
{
    if (!device_)
        return failure(QStringLiteral("it was not opened."));
    if (auto why = device_->finish()) {
        dropTemporary();
        return failure(*why);
    }
    // The target may have changed while the content was made (a long report): look again.
    if (auto refusedNow = refused()) {
        dropTemporary();
        return refusedNow;
    }
    if (temporary_->place(final_, mode_ == Mode::Replace) != 0) {
        const int error = errno;
        dropTemporary();
        if (error == EEXIST && mode_ == Mode::NewOnly)
            return existsAlready();
        return failure(errnoText(error));
    }
    device_.reset();
    return std::nullopt;
}

void OutputFile::cancel() { dropTemporary(); }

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
