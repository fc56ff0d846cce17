#pragma once
// The per-user registry: one file of keys and typed values shared by every program of
// the suite. Keys are named by full path ("HKCU\Kalvoss", "HKEY_CURRENT_USER\SOFTWARE\x");
// key and value names are matched without regard to case and keep the spelling of their
// first writer. Every change re-reads the file under a cross-process lock and replaces it
// atomically, so concurrent writers never lose each other's values.
//
// An absent or empty file holds no settings. A file that is there but cannot be read as
// settings (not JSON, not of the settings' shape, a member given twice in one of its
// objects, unreadable, no regular file, a link that leads nowhere, an SQLite database
// named by mistake) is damaged: every call then fails with RegResult::Damaged and nothing
// is ever written over it. Entries of a readable file that this reader does not
// understand (a value of an unknown type, a key under an unknown root, members it does
// not know) are written back as they were written, byte for byte; so is every entry a
// write leaves unchanged. A write whose file the reader would refuse (larger than a
// settings file can be) is not made: it fails with WriteFailed and says why.
//
// A byte-order mark at the start of the file (as some editors save it) is read past, and a
// write keeps it.
//
// A settings file that is a symbolic link (or a chain of them) is read and written where
// the links end: a write replaces that file, in its folder, and the links stay.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace att::platform {

// Value types; the numbers are the registry's own type codes.
enum class RegType : quint32 { String = 1, Binary = 3, DWord = 4, MultiString = 7 };

// One typed value. Only the member that belongs to `type` is meaningful.
struct RegValue {
    RegType type = RegType::String;
    QString text;         // String
    QStringList strings;  // MultiString
    quint32 number = 0;   // DWord
    QByteArray bytes;     // Binary

    static RegValue string(const QString& s);
    static RegValue multiString(const QStringList& list);
    static RegValue dword(quint32 n);
    static RegValue binary(const QByteArray& b);
    bool operator==(const RegValue& other) const;
};

// Outcome of a registry call; the numbers are the registry's own result codes so that
// callers can hand them on unchanged.
enum class RegResult : int {
    Ok = 0,
    NotFound = 2,        // the key or value does not exist
    AccessDenied = 5,    // e.g. deleting a root key
    BadKeyName = 161,    // an unknown root word or an empty key text
    WriteFailed = 29,    // the registry file could not be written
    Damaged = 1015,      // the registry file is there but cannot be read as settings
};

// Where and why a registry file cannot be read as settings.
struct RegistryDamage {
    QString file;
    int line = 0;    // 1-based; 0 when the file could not be read at all
    int column = 0;  // 1-based, in characters of the line
    QString reason;  // in English, e.g. "unterminated object"

    // "The settings file F is damaged (line L, column C: reason) and was left as it is."
    QString message() const;
    // The same in Thai.
    QString thaiMessage() const;
};

// One value of a write that stores several values together.
struct NamedRegValue {
    QString name;
    RegValue value;
};

class Registry {
public:
    // Opens the registry kept in `filePath`; an empty path means defaultPath().
    explicit Registry(const QString& filePath = {});

    // $ATT_REGISTRY when set, else "registry.json" in the user's config folder "attendance".
    static QString defaultPath();
    QString filePath() const { return path_; }

    // The canonical form of a key text: the root word in its long form
    // ("HKCU" -> "HKEY_CURRENT_USER"), empty path parts dropped; nullopt for an unknown
    // root word or an empty text. The sub key keeps the caller's spelling.
    static std::optional<QString> canonicalKey(const QString& key);

    // Creates the key and any missing parent keys; Ok when it exists afterwards.
    RegResult createKey(const QString& key);
    // True when the key exists (a root key always exists).
    bool keyExists(const QString& key) const;
    // Deletes the key with all its sub keys and values; root keys cannot be deleted.
    RegResult deleteKey(const QString& key);

    // Reads one value into `out`; NotFound when the key or the value is missing.
    RegResult readValue(const QString& key, const QString& name, RegValue* out) const;
    // Writes one value, replacing any value of that name; NotFound when the key is missing.
    RegResult writeValue(const QString& key, const QString& name, const RegValue& value);
    // Deletes one value; NotFound when the key or the value is missing.
    RegResult deleteValue(const QString& key, const QString& name);

    // Writes several values of one key, creating the key and its parents, in one replacement
    // of the file: all of them are stored or none.
    RegResult writeValues(const QString& key, const QList<NamedRegValue>& values);

    // Why the file cannot be read as settings; nullopt when it can (absent or empty too).
    std::optional<RegistryDamage> damage() const;
    // The reason of this thread's last failed call (Damaged or WriteFailed), naming the
    // file; empty after a call that succeeded.
    static QString lastFailure();

    // Names of the values of a key, in the order they were first written (empty if missing).
    QStringList valueNames(const QString& key) const;
    // Names of the direct sub keys of a key, in the order they were created (empty if missing).
    QStringList subKeyNames(const QString& key) const;

private:
    QString path_;
};

}  // namespace att::platform
