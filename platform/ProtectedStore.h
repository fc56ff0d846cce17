#pragma once
// Secrets kept for the current user: protect() seals bytes with a random per-user key
// (libsodium secretbox), unprotect() opens them again. The key lives in a file of mode
// 0600, made on first use; a blob that was changed or sealed with another key fails.

#include <QByteArray>
#include <QString>

#include <optional>

namespace att::platform {

class ProtectedStore {
public:
    // Uses the key in `keyFile`; an empty path means defaultKeyFile().
    explicit ProtectedStore(const QString& keyFile = {});

    // $ATT_KEYFILE when set, else "protect.key" beside the registry file.
    static QString defaultKeyFile();
    QString keyFile() const { return keyFile_; }

    // The sealed form of `data`; nullopt when the key file can be neither read nor made.
    std::optional<QByteArray> protect(const QByteArray& data) const;
    // The bytes sealed in `blob`; nullopt for a blob that is damaged, changed, sealed with
    // another key, or when the key file is missing or unusable.
    std::optional<QByteArray> unprotect(const QByteArray& blob) const;

private:
    QString keyFile_;
};

}  // namespace att::platform
