/*
 * Copies the server's images folder into the clock folder and reports the outcome to the user.
 * copyFolder walks the source recursively, creating directories and replacing files one at a time,
 * and keeps going after a failure so that as much as possible is copied. CopyImageFolder turns its
 * FolderCopy result into a flag, a warning message and a follow-up action.
 */
#include "updater/ImageFolder.h"

#include "platform/OpenFiles.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace att::updater {

bool isUsableImageSource(const QString& serverImage)
{
    // The path must be longer than six characters and end in "images" in any case: "/srv/Images"
    // qualifies, "images" alone does not.
    return serverImage.size() > 6 && serverImage.right(6).toLower() == QLatin1String("images");
}

namespace {

bool prepareDir(const QString& path)
{
    const QFileInfo info(path);
    // A symbolic link is refused even when it points to a directory.
    if (info.isSymLink())
        return false;
    if (info.exists())
        return info.isDir() && info.isWritable();
    return QDir().mkpath(path);
}

}  // namespace

FolderCopy copyFolder(const QString& source, const QString& target)
{
    const QFileInfo src(source);
    if (!src.isDir())
        return FolderCopy::SourceMissing;
    if (!prepareDir(target))
        return FolderCopy::CannotReplace;
    const QDir from(source);
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    bool failed = false;
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.isSymLink())
            continue;
        // The destination keeps the entry's path relative to the source root.
        const QString dest = QDir(target).filePath(from.relativeFilePath(entry.filePath()));
        if (entry.isDir()) {
            failed |= !prepareDir(dest);
            continue;
        }
        if (!entry.isFile())
            continue;  // devices, pipes and the like are not pictures
        if (platform::isOpenInThisProcess(entry.filePath())) {
            failed = true;  // a database this program has open: copying it would release its locks
            continue;
        }
        const QFileInfo existing(dest);
        if (existing.isSymLink() || existing.isDir()) {
            failed = true;
            continue;
        }
        // The parent must be a real directory; it can be missing, for example, when an earlier
        // prepareDir failed.
        if (!QFileInfo(existing.path()).isDir() || QFileInfo(existing.path()).isSymLink()) {
            failed = true;
            continue;
        }
        // QFile::copy does not overwrite an existing file, so the old one is removed first.
        if (existing.exists() && !QFile::remove(dest)) {
            failed = true;
            continue;
        }
        failed |= !QFile::copy(entry.filePath(), dest);
    }
    return failed ? FolderCopy::CannotReplace : FolderCopy::Copied;
}

bool CopyImageFolder(const QString& serverImage, const QString& clockFolder, const QString& dbConfig,
                     RunFlags& flags, const UpdaterTexts& texts, UpdaterHost& host)
{
    const FolderCopy result = isUsableImageSource(serverImage)
                                  ? copyFolder(serverImage, QDir(clockFolder).filePath(QStringLiteral("images")))
                                  : FolderCopy::SourceMissing;
    switch (result) {
    case FolderCopy::Copied:
        flags.updated = true;
        return true;
    case FolderCopy::SourceMissing:
        platform::message(texts(952), texts(154), platform::Icon::Warning);
        // The fallback program comes from splitting dbConfig; nothing starts when that yields
        // nothing.
        if (const auto c = splitCommandLine(dbConfig))
            host.startProgram(c->program, c->arguments, true);
        return false;
    case FolderCopy::CannotReplace:
        platform::message(texts(952), texts(155), platform::Icon::Warning);
        host.openFolder(clockFolder);
        return false;
    }
    return true;
}

}  // namespace att::updater
