/*
 * Finds a named program directly inside a folder and starts it from there.
 */
#include "shared/app/StartProgram.h"

#include "platform/Processes.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace att::shared {

QString programInFolder(const QString& fileName, const QString& folder)
{
    // Names containing '/' are refused, so only files directly in the folder can match.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || folder.isEmpty())
        return {};
    QStringList candidates;
    // "Tavrel.exe" tries "Tavrel" first and then "Tavrel.exe"; the first one that is an executable
    // regular file wins.
    if (fileName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        candidates << fileName.chopped(4);
    candidates << fileName;
    for (const QString& name : candidates) {
        const QFileInfo info(QDir(folder).absoluteFilePath(name));
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}

bool startProgramBeside(const QString& fileName, const QStringList& arguments)
{
    const QString folder = platform::programFolder();
    const QString path = programInFolder(fileName, folder);
    // An empty path stops here without trying to start anything.
    return !path.isEmpty() && platform::startProgram(path, arguments, folder);
}

}  // namespace att::shared
