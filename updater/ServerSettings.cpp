/*
 * Reads, seals and writes the ServerDB registry value under kUpdaterKey, and formats connection
 * strings and program paths. readServerDB returns empty for an absent, unreadable or empty value,
 * and nullopt only when a sealed value will not open. storeServerDB builds the value with
 * sealedServerDB and writes only that value.
 */
#include "updater/ServerSettings.h"

#include "platform/ProtectedStore.h"
#include "platform/Registry.h"
#include "shared/db/Database.h"

namespace att::updater {

namespace {
const QString kServerDB = QStringLiteral("ServerDB");
}  // namespace

std::optional<QString> readServerDB()
{
    platform::RegValue value;
    // Any result other than Ok, not only a missing value, reads as an empty connection string.
    if (platform::Registry().readValue(kUpdaterKey, kServerDB, &value) != platform::RegResult::Ok)
        return QString();
    switch (value.type) {
    case platform::RegType::String: return value.text;
    case platform::RegType::Binary:
        // An empty binary value counts as unset and is never passed to unprotect.
        if (value.bytes.isEmpty())
            return QString();
        if (const auto plain = platform::ProtectedStore().unprotect(value.bytes))
            return QString::fromUtf8(*plain);
        return std::nullopt;
    case platform::RegType::MultiString:
    // Multi-string and DWORD values fall through to the empty string.
    case platform::RegType::DWord: break;
    }
    return QString();
}

std::optional<platform::NamedRegValue> sealedServerDB(const QString& connectionString, QString* failure)
{
    const platform::ProtectedStore store;
    const auto sealed = store.protect(connectionString.toUtf8());
    if (!sealed) {
        if (failure)
            *failure = QStringLiteral("The connection string cannot be sealed: the key file %1 can be neither "
                                      "read nor made.")
                           .arg(store.keyFile());
        return std::nullopt;
    }
    return platform::NamedRegValue{kServerDB, platform::RegValue::binary(*sealed)};
}

bool storeServerDB(const QString& connectionString, QString* failure)
{
    const auto value = sealedServerDB(connectionString, failure);
    if (!value)
        return false;
    if (platform::Registry().writeValues(kUpdaterKey, {*value}) == platform::RegResult::Ok)
        return true;
    // The registry's own reason is reported; the earlier value is not touched by this path.
    if (failure)
        *failure = platform::Registry::lastFailure();
    return false;
}

QString withoutPassword(const QString& connectionString)
{
    auto pairs = db::connectionAttributes(connectionString);
    // Drops both password keys in any letter case. The remaining attributes are rebuilt by
    // buildConnectionString.
    std::erase_if(pairs, [](const auto& p) {
        return p.first.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
               || p.first.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
    });
    return db::buildConnectionString(pairs);
}

QString commandLineFor(const QString& program)
{
    // Inside quotes, a quote of the text is written as three quotes.
    QString quoted = program;
    // For example, C:\a"b becomes "C:\a"""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace att::updater
