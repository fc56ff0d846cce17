#include "platform/ProtectedStore.h"

#include "platform/PrivateFile.h"
#include "platform/Registry.h"

#include <QFileInfo>

#include <sodium.h>

namespace att::platform {

namespace {

// Blob: a format byte, the nonce, then the secretbox (MAC and cipher text).
constexpr char kFormat = 1;
constexpr qsizetype kHeader = 1 + crypto_secretbox_NONCEBYTES;

bool sodiumReady() { return sodium_init() >= 0; }

// The key in the file; with `create`, a new random key is stored first when the file is
// missing. A file of the wrong size is never replaced: what it sealed would be lost.
std::optional<QByteArray> loadKey(const QString& path, bool create)
{
    std::optional<QByteArray> key = readPrivateFile(path);
    // No existence check before the creation: a racing process may make the file between
    // the failed read and such a check, and this one would then use no key at all. The
    // creation never replaces a file.
    if (!key && create) {
        QByteArray fresh(crypto_secretbox_KEYBYTES, '\0');
        randombytes_buf(fresh.data(), size_t(fresh.size()));
        createPrivateFile(path, fresh);  // a racing process may win; read whichever won
        sodium_memzero(fresh.data(), size_t(fresh.size()));
        key = readPrivateFile(path);
    }
    if (key && key->size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    return key;
}

}  // namespace

ProtectedStore::ProtectedStore(const QString& keyFile)
    : keyFile_(keyFile.isEmpty() ? defaultKeyFile() : keyFile)
{
}

QString ProtectedStore::defaultKeyFile()
{
    const QString env = qEnvironmentVariable("ATT_KEYFILE");
    if (!env.isEmpty())
        return env;
    return QFileInfo(Registry::defaultPath()).absolutePath() + QStringLiteral("/protect.key");
}

std::optional<QByteArray> ProtectedStore::protect(const QByteArray& data) const
{
    if (!sodiumReady())
        return std::nullopt;
    std::optional<QByteArray> key = loadKey(keyFile_, true);
    if (!key)
        return std::nullopt;
    QByteArray blob(kHeader + crypto_secretbox_MACBYTES + data.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(blob.data());
    out[0] = kFormat;
    randombytes_buf(out + 1, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + kHeader, reinterpret_cast<const unsigned char*>(data.constData()),
                          quint64(data.size()), out + 1,
                          reinterpret_cast<const unsigned char*>(key->constData()));
    sodium_memzero(key->data(), size_t(key->size()));
    return blob;
}

std::optional<QByteArray> ProtectedStore::unprotect(const QByteArray& blob) const
{
    if (!sodiumReady() || blob.size() < kHeader + qsizetype(crypto_secretbox_MACBYTES)
        || blob[0] != kFormat)
        return std::nullopt;
    std::optional<QByteArray> key = loadKey(keyFile_, false);
    if (!key)
        return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(blob.constData());
    QByteArray data(blob.size() - kHeader - crypto_secretbox_MACBYTES, '\0');
    const bool ok = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(data.data()),
                                               in + kHeader, quint64(blob.size() - kHeader), in + 1,
                                               reinterpret_cast<const unsigned char*>(key->constData()))
                    == 0;
    sodium_memzero(key->data(), size_t(key->size()));
    if (!ok)
        return std::nullopt;
    return data;
}

}  // namespace att::platform
