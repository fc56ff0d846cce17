/*
 * Reads string values from the registry and uses them to find and start the system information
 * program, showing a message when it cannot.
 */
#include "shared/app/SysInfo.h"

#include "platform/Processes.h"
#include "platform/Prompt.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>

namespace att::shared {

bool GetKeyValue(const QString& rootKey, const QString& keyName, const QString& valueName, QString& value)
{
    value.clear();
    platform::RegValue v;
    // The key path is rootKey, a backslash and keyName; values of any type other than string are
    // rejected.
    if (platform::Registry().readValue(rootKey + QLatin1Char('\\') + keyName, valueName, &v) !=
            platform::RegResult::Ok ||
        v.type != platform::RegType::String)
        return false;
    value = v.text;
    // Any text from the first NUL character onwards is cut off.
    const qsizetype nul = value.indexOf(QChar(0));
    if (nul >= 0)
        value.truncate(nul);
    return true;
}

void StartSysInfo(const QString& title)
{
    const QString hklm = QStringLiteral("HKEY_LOCAL_MACHINE");
    QString program;
    // The Shared Tools Location folder is used only when PATH is missing or empty, and only if
    // MSINFO32.EXE exists there.
    if (!GetKeyValue(hklm, kSysInfoKey, QStringLiteral("PATH"), program) || program.isEmpty()) {
        QString folder;
        if (GetKeyValue(hklm, kSysInfoLocationKey, QStringLiteral("MSINFO"), folder) && !folder.isEmpty() &&
            QFileInfo(QDir(folder).filePath(kSysInfoProgram)).isFile())
            program = QDir(folder).filePath(kSysInfoProgram);
    }
    // Both a missing path and a start that fails lead to the same message.
    if (program.isEmpty() || !platform::startProgram(program))
        platform::message(title, kSysInfoUnavailable, platform::Icon::None);
}

}  // namespace att::shared
