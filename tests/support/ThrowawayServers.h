#pragma once
// Checks for tests of the throwaway MariaDB servers (scripts/mariadb.sh, PrivateMariaDb):
// where a server keeps its files, which processes still run on a folder, and stand-in
// programs that play a failing step.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace att::test {

// Whether `path` lies inside `folder` (links resolved; both must exist).
inline bool insideFolder(const QString& path, const QString& folder)
{
    const QString inner = QFileInfo(path).canonicalFilePath();
    const QString outer = QFileInfo(folder).canonicalFilePath();
    return !inner.isEmpty() && !outer.isEmpty() && inner.startsWith(outer + QLatin1Char('/'));
}

// How many processes name `folder` on their command line (a server runs on it); read from
// /proc only.
inline int processesNaming(const QString& folder)
{
    const QByteArray name = folder.toLocal8Bit();
    int count = 0;
    const QStringList ids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& id : ids) {
        bool number = false;
        id.toInt(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(id));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(name))
            ++count;
    }
    return count;
}

// Writes an executable shell script `name` into `folder`; its path, empty when it failed.
inline QString writeProgram(const QString& folder, const QString& name, const QByteArray& script)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + script) < 0)
        return {};
    file.close();
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return path;
}

// A stand-in mariadbd that writes `line` into the error log it is given and ends at once
// with `code`.
inline QByteArray endingServer(const QByteArray& line, int code)
{
    return "for a; do case $a in --log-error=*) echo '" + line + "' >>\"${a#--log-error=}\";; esac; done\nexit " +
           QByteArray::number(code) + "\n";
}

}  // namespace att::test
