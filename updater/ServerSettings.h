#pragma once
// The updater's values that its configuration program stores under HKCU\Kalvoss: the
// attendance database's connection string (ServerDB), the employee picture folder
// (ServerImage) and the configuration program's command line (DBConfig).
//
// The configuration program keeps ServerDB sealed for the user (a binary value opened
// with the user's key of the protected store), so the server's password is never in the
// registry file in clear; a string value, as written by hand, is taken as it stands.

#include "platform/Registry.h"

#include <QString>

#include <optional>

namespace att::updater {

inline const QString kUpdaterKey = QStringLiteral("HKCU\\Kalvoss");

// ServerDB: the connection string; empty when the value is missing; nullopt when it is
// sealed and this user's key cannot open it.
std::optional<QString> readServerDB();
// The ServerDB value for the connection string: sealed for the user. Nullopt when it
// cannot be sealed; `failure` then gets the reason, naming the key file.
std::optional<platform::NamedRegValue> sealedServerDB(const QString& connectionString, QString* failure = nullptr);
// Stores the connection string sealed for the user. False when it could not be sealed
// or written; the earlier value then stays, and `failure` gets the reason.
bool storeServerDB(const QString& connectionString, QString* failure = nullptr);

// The connection string without its password, for showing.
QString withoutPassword(const QString& connectionString);

// The command line that starts `program` alone, quoted so that splitCommandLine
// (UpdateErrors.h) gives the program back.
QString commandLineFor(const QString& program);

}  // namespace att::updater
