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
    if (platform::Registry().readValue(kUpdaterKey, kServerDB, &value) != platform::RegResult::Ok)
        return QString();
    switch (value.type) {
    case platform::RegType::String: return value.text;
    case platform::RegType::Binary:
        if (value.bytes.isEmpty())
            return QString();
        if (const auto plain = platform::ProtectedStore().unprotect(value.bytes))
            return QString::fromUtf8(*plain);
        return std::nullopt;
    case platform::RegType::MultiString:
    case platform::RegType::DWord: break;
    }
    return QString();
}

bool storeServerDB(const QString& connectionString)
{
    const auto sealed = platform::ProtectedStore().protect(connectionString.toUtf8());
    if (!sealed)
        return false;
    platform::Registry reg;
    return reg.createKey(kUpdaterKey) == platform::RegResult::Ok
           && reg.writeValue(kUpdaterKey, kServerDB, platform::RegValue::binary(*sealed)) == platform::RegResult::Ok;
}

QString withoutPassword(const QString& connectionString)
{
    auto pairs = db::connectionAttributes(connectionString);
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
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace att::updater
