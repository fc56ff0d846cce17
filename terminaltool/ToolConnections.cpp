#include "terminaltool/ToolConnections.h"

#include "platform/OutputFile.h"
#include "shared/settings/ConnectionSettings.h"

#include <QFileInfo>

namespace att::terminaltool {

namespace {

QString braced(const QString& value)
{
    QString v = value;
    v.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

}  // namespace

QString zofConnectionString(const ServerLogin& login)
{
    return QStringLiteral("Driver=FreeTDS;Server=%1;Port=%2;UID=%3;PWD=%4;Database={ZEDEDI}")
        .arg(braced(login.address), braced(login.port), braced(login.user), braced(login.password));
}

ToolConnections::ToolConnections(ToolFolder folder) : folder_(std::move(folder))
{
    hvOpener_ = [] { return db::Connection::open(settings::GetConnectionString()); };
    zofOpener_ = [](const ServerLogin& login) { return db::Connection::open(zofConnectionString(login)); };
}

ToolConnections::~ToolConnections() = default;

std::unique_ptr<db::Connection> openWorkDatabase(const QString& file)
{
    std::unique_ptr<db::Connection> conn;
    try {
        conn = db::Connection::open(
            db::buildConnectionString({{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                                       {QStringLiteral("Database"), file},
                                       {QStringLiteral("NoCreat"), QStringLiteral("1")}}));
        // A file that is no work database fails here rather than at the first run.
        conn->rows(QStringLiteral("SELECT HID FROM tblExport WHERE 1 = 0"));
    } catch (const db::DbError& e) {
        throw db::DbError(QStringLiteral("The work database \"%1\" cannot be opened. %2").arg(file, e.text()),
                          e.sqlState(), e.nativeCode());
    }
    // The work database lies in the tool's folder, beside the tool's settings file, which
    // no output of this process may replace (attexport is given the database, not the folder).
    platform::protectFile(ToolFolder(QFileInfo(file).absolutePath()).settingsFile());
    return conn;
}

void ToolConnections::OpenLocalDatabase()
{
    local_.reset();
    local_ = openWorkDatabase(folder_.workDatabase());
}

void ToolConnections::closeLocal() { local_.reset(); }

bool ToolConnections::ConnectHV()
{
    try {
        auto conn = hvOpener_();
        hv_ = std::move(conn);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

void ToolConnections::ConnectZOF(const ServerLogin& login)
{
    auto conn = zofOpener_(login);
    zof_ = std::move(conn);
}

}  // namespace att::terminaltool
