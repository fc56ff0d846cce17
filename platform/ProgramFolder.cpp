/*
 * Resolves the program folder in order from a per-process override kept under a mutex, the
 * ATT_PROGRAM_DIR variable, then the executable's folder. programFile joins a name onto whichever
 * folder wins.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>

namespace att::platform {

namespace {

QMutex mutex;
QString overridden;

// Makes a relative folder absolute against the working folder, then drops "." and ".." parts,
// doubled separators and any trailing separator.
QString clean(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

}  // namespace

QString programFolder()
{
    {
        QMutexLocker lock(&mutex);
        if (!overridden.isEmpty())
            return overridden;
    }
    const QString fromEnvironment = qEnvironmentVariable("ATT_PROGRAM_DIR");
    if (!fromEnvironment.isEmpty())
        return clean(fromEnvironment);
    return clean(QCoreApplication::applicationDirPath());
}

QString programFile(const QString& fileName) { return QDir(programFolder()).absoluteFilePath(fileName); }

void setProgramFolder(const QString& folder)
{
    QMutexLocker lock(&mutex);
    overridden = folder.isEmpty() ? QString() : clean(folder);
}

}  // namespace att::platform
