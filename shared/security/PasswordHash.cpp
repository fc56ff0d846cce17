/*
 * Hashes and checks login passwords with libsodium's password-hash string functions, after a
 * one-time library initialisation.
 */
#include "shared/security/PasswordHash.h"

#include <sodium.h>

namespace att::security {

namespace {
bool sodiumReady()
{
    // A function-local static, so `sodium_init` runs once, on first use, and its result is kept
    // for every later call.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
}  // namespace

QString hashPassword(const QString& password)
{
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    // The hash string is NUL-terminated ASCII, so Latin-1 reads it unchanged.
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& storedHash, const QString& password)
{
    if (!sodiumReady())
        return false;
    const QByteArray hash = storedHash.toLatin1();
    // The prefix and length checks turn any stored text that is not an Argon2 string into a plain
    // mismatch; the string must fit the buffer with its terminator.
    if (!hash.startsWith("$argon2") || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

}  // namespace att::security
