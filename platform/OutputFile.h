#pragma once
// Every file the suite writes as an output (PDFs, text exports, punch files, layouts, log
// copies) goes through OutputFile. It refuses a target that is one of the suite's own
// files, an SQLite database or a file beside one that SQLite keeps, a file this process
// holds open, or no regular file; it writes a temporary file in the target's folder and
// puts it in the target's place only once every write, the flush, the sync and the close
// succeeded. Otherwise the earlier file stays as it was and the caller gets the reason.
// The temporary file has no name while it is written where the file system allows, else
// a hidden one that a program stopped by SIGTERM, SIGINT or SIGHUP removes (see
// TemporaryFile.h).
//
// The suite's own files are a process-wide set: the registry file and its lock, the
// protected store's key file, the one-instance lock files, the program folder's
// localdb.db and dataexport.db and the settings files the programs keep there (DefFMT.txt),
// every SQLite file the data layer opened, the attendance database that the stored
// connection settings name at the moment of the check (through the provider below), the
// files a tool was given to connect with, and the files added with protectFile; each
// database with its -wal, -shm and -journal. A target is compared with them by file identity (device and
// inode, through any link) and, where a file does not exist yet, by its resolved path.
// None of those files is opened here: only their status is read. The first 16 bytes of a
// target, or of the file a -wal/-shm/-journal target would sit beside, are read only when
// it is none of them and no descriptor of this process refers to it.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QIODevice;

namespace att::platform {

// Adds `path` to the suite's own files of this process.
void protectFile(const QString& path);

// Adds an SQLite database file and its -wal, -shm and -journal files.
void protectDatabaseFile(const QString& path);

// The databases the stored settings name, asked at every check (the settings can change
// while a program runs). The shared library registers it in every program; until one is
// registered, every output is refused.
using DatabaseFilesProvider = QStringList (*)();
// Sets the provider; the previous one.
DatabaseFilesProvider setDatabaseFilesProvider(DatabaseFilesProvider provider);

// Why `target` may not be written as an output (a message naming it), or nullopt when it
// may. `inputs` are further files that the run reads.
std::optional<QString> refusedOutput(const QString& target, const QStringList& inputs = {});

class OutputDevice;
class TemporaryFile;

class OutputFile {
public:
    // NewOnly: the target must not exist (a dangling link counts as existing); a file that
    // is there at open() or at commit() is left as it is and the write fails.
    enum class Mode { Replace, NewOnly };

    explicit OutputFile(const QString& target, QStringList inputs = {}, Mode mode = Mode::Replace);
    ~OutputFile();  // an uncommitted temporary file is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Checks the target and creates the temporary file; the reason when it cannot.
    std::optional<QString> open();
    // The temporary file, open for writing after a successful open(); null before and
    // after commit() or cancel(). Writes are buffered; a failed write is remembered.
    QIODevice* device() const;
    // Writes what is buffered, syncs and closes the temporary file, looks at the target
    // again and gives the temporary file the target's name (never over a file that a
    // new-only target finds there); the reason when any step or an earlier write failed (the target is
    // then unchanged and the temporary file gone).
    std::optional<QString> commit();
    // Drops the temporary file; the target stays as it was.
    void cancel();

    const QString& target() const { return target_; }

private:
    QString failure(const QString& why) const;
    QString existsAlready() const;
    // Why the target may not be written now (checked again just before the rename).
    std::optional<QString> refused() const;
    void dropTemporary();

    QString target_;
    QStringList inputs_;
    Mode mode_;
    QString final_;      // the file that is replaced: the target, or the file a link names
    std::unique_ptr<TemporaryFile> temporary_;
    std::unique_ptr<OutputDevice> device_;
};

// Writes `data` as the whole new content of `target` through an OutputFile.
std::optional<QString> writeOutputFile(const QString& target, const QByteArray& data, const QStringList& inputs = {});

}  // namespace att::platform
