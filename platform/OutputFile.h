#pragma once
// Every file the suite writes as an output (PDFs, text exports, punch files, layouts, log
// copies) goes through OutputFile. It refuses a target that is one of the suite's own
// data files or is no regular file, writes a temporary file beside the target and puts it
// in the target's place only once every write, the flush, the sync and the close
// succeeded. Otherwise the earlier file stays as it was and the caller gets the reason.
//
// The suite's own data files are a process-wide set: the registry file and the protected
// store's key file, the program folder's localdb.db and dataexport.db, every SQLite file
// the data layer opened (with its -wal, -shm and -journal), plus the inputs a writer names
// for its run. A target is compared with them by file identity (device and inode, through
// any link) and, where a file does not exist yet, by its resolved path. Nothing here opens
// any of those files: only their status is read.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QIODevice;
class QSaveFile;

namespace att::platform {

// Adds `path` to the suite's own data files of this process.
void protectFile(const QString& path);

// Adds an SQLite database file and its -wal, -shm and -journal files.
void protectDatabaseFile(const QString& path);

// Why `target` may not be written as an output (a message naming it), or nullopt when it
// may. `inputs` are further files that the run reads. Looks only at file status.
std::optional<QString> refusedOutput(const QString& target, const QStringList& inputs = {});

class OutputFile {
public:
    // NewOnly: the target must not exist; a file that is there at open() or at commit()
    // is left as it is and the write fails.
    enum class Mode { Replace, NewOnly };

    explicit OutputFile(const QString& target, QStringList inputs = {}, Mode mode = Mode::Replace);
    ~OutputFile();  // an uncommitted temporary file is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Checks the target and creates the temporary file; the reason when it cannot.
    std::optional<QString> open();
    // The temporary file, open for writing after a successful open(); null before.
    QIODevice* device() const;
    // Flushes, syncs and closes the temporary file and renames it over the target; the
    // reason when any step or an earlier write failed (the target is then unchanged and
    // the temporary file gone).
    std::optional<QString> commit();
    // Drops the temporary file; the target stays as it was.
    void cancel();

    const QString& target() const { return target_; }

private:
    QString failure(const QString& why) const;
    // Why the target may not be written now (checked again just before the rename).
    std::optional<QString> refused() const;

    QString target_;
    QStringList inputs_;
    Mode mode_;
    std::unique_ptr<QSaveFile> file_;
};

// Writes `data` as the whole new content of `target` through an OutputFile.
std::optional<QString> writeOutputFile(const QString& target, const QByteArray& data, const QStringList& inputs = {});

}  // namespace att::platform
