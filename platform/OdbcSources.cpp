#include "platform/OdbcSources.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

// Exported by libodbcinst; declared only in its extension header.
extern "C" char* odbcinst_system_file_path(char* buffer);

namespace att::platform {

namespace {

// The driver manager's texts are bytes in the locale's encoding (UTF-8 here).
QString fromOdbc(const SQLCHAR* text, SQLSMALLINT length, int capacity)
{
    const int n = std::clamp<int>(length, 0, capacity - 1);
    return QString::fromLocal8Bit(reinterpret_cast<const char*>(text), n);
}

QByteArray toOdbc(const QString& text) { return text.toLocal8Bit(); }

// An ODBC 3 environment, freed when it goes out of scope.
class Environment {
public:
    Environment()
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
            env_ = SQL_NULL_HENV;
            return;
        }
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~Environment()
    {
        if (env_)
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    SQLHENV handle() const { return env_; }

private:
    SQLHENV env_ = SQL_NULL_HENV;
};

// Sets the installer's configuration mode for the lifetime of the scope; the installer
// is always left in its normal mode (user and system data sources together).
class ConfigMode {
public:
    explicit ConfigMode(DsnScope scope)
    {
        SQLSetConfigMode(scope == DsnScope::System ? ODBC_SYSTEM_DSN : ODBC_USER_DSN);
    }
    ~ConfigMode() { SQLSetConfigMode(ODBC_BOTH_DSN); }
    ConfigMode(const ConfigMode&) = delete;
    ConfigMode& operator=(const ConfigMode&) = delete;
};

// A value that could end its line in odbc.ini and start another.
bool breaksLine(const QString& value)
{
    return value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
           || value.contains(QChar(0));
}

const char* kOdbcIni = "odbc.ini";

}  // namespace

namespace {

// SQLDataSources and SQLDrivers: a name and a second text per call.
using Enumerator = SQLRETURN (*)(SQLHENV, SQLUSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLCHAR*,
                                 SQLSMALLINT, SQLSMALLINT*);

// Every (name, second text) that the enumerator gives from `first` on, skipping names of
// blanks only.
QList<std::pair<QString, QString>> enumerate(Enumerator next, SQLUSMALLINT first = SQL_FETCH_FIRST)
{
    QList<std::pair<QString, QString>> out;
    Environment env;
    if (!env.handle())
        return out;
    SQLUSMALLINT direction = first;
    for (;;) {
        SQLCHAR name[1024];
        SQLCHAR second[2048];
        SQLSMALLINT nameLen = 0;
        SQLSMALLINT secondLen = 0;
        const SQLRETURN r = next(env.handle(), direction, name, sizeof name, &nameLen, second, sizeof second, &secondLen);
        direction = SQL_FETCH_NEXT;
        if (!SQL_SUCCEEDED(r))
            break;
        const QString n = fromOdbc(name, nameLen, sizeof name);
        if (!n.trimmed().isEmpty())
            out.append({n, fromOdbc(second, secondLen, sizeof second)});
    }
    return out;
}

}  // namespace

QList<DataSource> listDataSources()
{
    QList<DataSource> out;
    for (const auto& [name, driver] : enumerate(&SQLDataSources))
        out.append({name, driver});
    return out;
}

QList<DataSource> listDataSources(DsnScope scope)
{
    QList<DataSource> out;
    const SQLUSMALLINT first = scope == DsnScope::User ? SQL_FETCH_FIRST_USER : SQL_FETCH_FIRST_SYSTEM;
    for (const auto& [name, driver] : enumerate(&SQLDataSources, first))
        out.append({name, driver});
    return out;
}

QStringList listInstalledDrivers()
{
    QStringList out;
    for (const auto& entry : enumerate(&SQLDrivers))
        out.append(entry.first);
    return out;
}

QString systemOdbcIni()
{
    char buffer[4096] = {};
    const char* folder = odbcinst_system_file_path(buffer);
    return QFile::decodeName(folder ? folder : "/etc") + QStringLiteral("/odbc.ini");
}

bool maySystemWrite()
{
    const QByteArray file = QFile::encodeName(systemOdbcIni());
    if (::access(file.constData(), F_OK) == 0)
        return ::access(file.constData(), W_OK) == 0;
    const QByteArray folder = QFile::encodeName(QFileInfo(systemOdbcIni()).absolutePath());
    return ::access(folder.constData(), W_OK) == 0;
}

QString dataSourceValue(const QString& name, const QString& key)
{
    if (name.isEmpty() || key.isEmpty())
        return {};
    char value[4096] = {};
    // Both scopes: the driver manager reads the user file first, as a connection does.
    const int n = SQLGetPrivateProfileString(toOdbc(name).constData(), toOdbc(key).constData(), "", value,
                                             sizeof value, kOdbcIni);
    return n > 0 ? QString::fromLocal8Bit(value, std::min<int>(n, sizeof value - 1)) : QString();
}

QString driverValue(const QString& driver, const QString& key)
{
    if (driver.isEmpty() || key.isEmpty())
        return {};
    char value[4096] = {};
    const int n = SQLGetPrivateProfileString(toOdbc(driver).constData(), toOdbc(key).constData(), "", value,
                                             sizeof value, "ODBCINST.INI");
    return n > 0 ? QString::fromLocal8Bit(value, std::min<int>(n, sizeof value - 1)) : QString();
}

bool removeDataSource(DsnScope scope, const QString& name)
{
    ConfigMode mode(scope);
    const QByteArray n = toOdbc(name);
    SQLRemoveDSNFromIni(n.constData());
    char probe[16] = {};
    return SQLGetPrivateProfileString(n.constData(), "Driver", "", probe, sizeof probe, kOdbcIni) <= 0;
}

bool writeDataSource(DsnScope scope, const QString& name, const QString& driver, const Attributes& attributes)
{
    if (name.trimmed().isEmpty() || driver.trimmed().isEmpty() || breaksLine(name) || breaksLine(driver))
        return false;
    for (const auto& [key, value] : attributes)
        if (key.isEmpty() || breaksLine(key) || key.contains(QLatin1Char('=')) || breaksLine(value))
            return false;

    bool ok = true;
    {
        ConfigMode mode(scope);
        const QByteArray n = toOdbc(name);
        // Replaces any data source of that name in this scope with a fresh section.
        ok = SQLWriteDSNToIni(n.constData(), toOdbc(driver).constData());
        for (auto it = attributes.begin(); ok && it != attributes.end(); ++it)
            ok = SQLWritePrivateProfileString(n.constData(), toOdbc(it->first).constData(),
                                              toOdbc(it->second).constData(), kOdbcIni);
    }
    if (!ok)
        removeDataSource(scope, name);
    return ok;
}

bool writeDataSourceWherePossible(const QString& name, const QString& driver, const Attributes& attributes)
{
    if (maySystemWrite() && writeDataSource(DsnScope::System, name, driver, attributes))
        return removeDataSource(DsnScope::User, name);
    return writeDataSource(DsnScope::User, name, driver, attributes);
}

}  // namespace att::platform
