#pragma once
// Login passwords are kept as salted hashes (Argon2id through libsodium), never as text.

#include <QString>

namespace att::security {

// A self-describing hash string ("$argon2id$..."), or an empty text when hashing fails.
QString hashPassword(const QString& password);
// True when the password matches the stored hash; the comparison is constant-time.
// A stored text that is no hash never matches.
bool verifyPassword(const QString& storedHash, const QString& password);

}  // namespace att::security
