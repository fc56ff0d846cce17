#include "updater/UpdateErrors.h"

#include "platform/Prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace att::updater {

UpdateFailure::UpdateFailure(Kind kind, const QString& detail)
    : std::runtime_error(detail.toStdString()), kind_(kind), detail_(detail)
{
}

namespace {
std::unique_ptr<db::Connection> openNamed(const QString& connectionString, const char* name)
{
    if (connectionString.trimmed().isEmpty())
        throw UpdateFailure(UpdateFailure::Kind::Connection, QStringLiteral("%1 is empty").arg(QLatin1String(name)));
    try {
        return db::Connection::open(connectionString);
    } catch (const db::DbError& e) {
        throw UpdateFailure(UpdateFailure::Kind::Connection, e.text());
    }
}
}  // namespace

std::unique_ptr<db::Connection> UpdateConnections::openServer() const
{
    return openNamed(server, "ServerDB");
}

std::unique_ptr<db::Connection> UpdateConnections::openLocal() const
{
    return openNamed(local, "LocalDB");
}

void requireColumns(db::Connection& conn, const QString& side, const QString& table, const QStringList& columns)
{
    try {
        if (!conn.tableExists(table))
            throw UpdateFailure(UpdateFailure::Kind::Mismatch, QStringLiteral("%1: no table %2").arg(side, table));
        const QStringList have = conn.columns(table);
        for (const QString& c : columns)
            if (!have.contains(c, Qt::CaseInsensitive))
                throw UpdateFailure(UpdateFailure::Kind::Mismatch,
                                    QStringLiteral("%1: no column %2.%3").arg(side, table, c));
    } catch (const db::DbError& e) {
        throw UpdateFailure(UpdateFailure::Kind::Database, e.text());
    }
}

std::optional<CommandLine> splitCommandLine(const QString& commandLine)
{
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty() || !QDir::isAbsolutePath(parts.first()))
        return std::nullopt;
    CommandLine c;
    c.program = parts.takeFirst();
    c.arguments = parts;
    return c;
}

QString configProgramBeside(const QString& clockFolder)
{
    return QDir(clockFolder).filePath(QStringLiteral("Database Config/Config"));
}

void HandleUpdateError(const UpdateFailure& failure, RunFlags& flags, const UpdaterTexts& texts,
                       UpdaterHost& host, const QString& dbConfig, const QString& clockFolder)
{
    if (failure.kind() == UpdateFailure::Kind::Mismatch && !flags.errorReported) {
        platform::message(texts(951), texts(151), platform::Icon::Critical);
        flags.errorReported = true;
        if (const auto c = splitCommandLine(dbConfig))
            host.startProgram(c->program, c->arguments, false);
        if (!clockFolder.isEmpty())
            host.startProgram(configProgramBeside(clockFolder), {}, false);
    } else if (flags.uploadFailed) {
        platform::message(texts(954), texts(152), platform::Icon::Critical);
    } else {
        platform::message(texts(951), texts(160) + QLatin1Char('\n') + texts(153) + QLatin1Char('\n') + texts(159),
                          platform::Icon::Critical);
    }
    flags.updated = false;
    host.trayFailure(texts(954));
}

}  // namespace att::updater
