#pragma once
// Harmless processes under names of a test's choosing: copies of `sleep`.

#include "platform/Processes.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace att::test {

// True while the process is listed among the current user's processes.
inline bool isListed(qint64 pid)
{
    for (const auto& p : platform::listProcesses())
        if (p.pid == pid)
            return true;
    return false;
}

// Starts a copy of sleep named `name` (in `folder`) for a minute and waits until it is
// listed; its pid, 0 when it did not start.
inline qint64 startSleepCopy(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    if (!QFile::exists(path)) {
        QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), path);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    }
    qint64 pid = 0;
    if (!platform::startProgram(path, {QStringLiteral("60")}, {}, &pid))
        return 0;
    return QTest::qWaitFor([&] { return isListed(pid); }, 30000) ? pid : 0;
}

}  // namespace att::test
