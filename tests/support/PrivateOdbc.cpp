/*
 * Points unixODBC's configuration for this process at private files. machineOdbcDrivers reads the
 * machine's odbcinst.ini once, and usePrivateOdbcFiles copies that text into a "system" folder
 * beside empty odbc.ini files, then sets ODBCSYSINI and ODBCINI to those files.
 */
#include "tests/support/PrivateOdbc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace att::test {

namespace {

bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QFile f(path);
    // A short write fails just like an open error; the file may then be left truncated or partial.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size())
        return true;
    if (error)
        *error = path + QStringLiteral(": ") + f.errorString();
    return false;
}

}  // namespace

QString machineOdbcDrivers()
{
    // Read once, from where the driver manager looks when the process starts.
    static const QString drivers = [] {
        const QString folder = qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc"));
        const QString name = qEnvironmentVariable("ODBCINSTINI", QStringLiteral("odbcinst.ini"));
        QFile f(folder + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }();
    return drivers;
}

bool usePrivateOdbcFiles(const QString& folder, QString* error)
{
    // Read before the environment is changed below, so even a first call here copies the machine's
    // file.
    const QString drivers = machineOdbcDrivers();
    const QDir dir(folder);
    const QString system = dir.filePath(QStringLiteral("system"));
    const QString user = dir.filePath(QStringLiteral("user"));
    for (const QString& d : {system, user})
        if (!QDir().mkpath(d)) {
            if (error)
                *error = d + QStringLiteral(": cannot be made");
            return false;
        }
    const QString userIni = user + QStringLiteral("/odbc.ini");
    if (!writeFile(system + QStringLiteral("/odbcinst.ini"), drivers.toUtf8(), error)
        || !writeFile(system + QStringLiteral("/odbc.ini"), {}, error) || !writeFile(userIni, {}, error))
        return false;
    qputenv("ODBCSYSINI", QFile::encodeName(QDir(system).absolutePath()));
    // With ODBCINSTINI unset, the default name odbcinst.ini applies inside the new system folder,
    // matching the copy written above.
    qunsetenv("ODBCINSTINI");
    qputenv("ODBCINI", QFile::encodeName(QFileInfo(userIni).absoluteFilePath()));
    return true;
}

}  // namespace att::test
