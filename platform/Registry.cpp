#include "platform/Registry.h"

#include "platform/PrivateFile.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QFile>
#include <QList>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <variant>

namespace att::platform {

RegValue RegValue::string(const QString& s) { return {RegType::String, s}; }

RegValue RegValue::multiString(const QStringList& list) { return {RegType::MultiString, {}, list}; }

RegValue RegValue::dword(quint32 n) { return {RegType::DWord, {}, {}, n}; }

RegValue RegValue::binary(const QByteArray& b) { return {RegType::Binary, {}, {}, 0, b}; }

bool RegValue::operator==(const RegValue& o) const
{
    if (type != o.type)
        return false;
    switch (type) {
    case RegType::String: return text == o.text;
    case RegType::MultiString: return strings == o.strings;
    case RegType::DWord: return number == o.number;
    case RegType::Binary: return bytes == o.bytes;
    }
    return false;
}

namespace {

struct RootWord {
    const char* shortName;
    const char* longName;
};

constexpr RootWord kRoots[] = {
    {"HKLM", "HKEY_LOCAL_MACHINE"}, {"HKCU", "HKEY_CURRENT_USER"},
    {"HKCR", "HKEY_CLASSES_ROOT"},  {"HKU", "HKEY_USERS"},
    {"HKPD", "HKEY_PERFORMANCE_DATA"}, {"HKCC", "HKEY_CURRENT_CONFIG"},
    {"HKDD", "HKEY_DYN_DATA"},
};

QString fold(const QString& s) { return s.toUpper(); }

QString parentOf(const QString& canonical)
{
    const qsizetype cut = canonical.lastIndexOf(QLatin1Char('\\'));
    return cut < 0 ? QString() : canonical.left(cut);
}

bool isRoot(const QString& canonical) { return !canonical.contains(QLatin1Char('\\')); }

const char* typeWord(RegType t)
{
    switch (t) {
    case RegType::String: return "REG_SZ";
    case RegType::MultiString: return "REG_MULTI_SZ";
    case RegType::DWord: return "REG_DWORD";
    case RegType::Binary: return "REG_BINARY";
    }
    return "REG_SZ";
}

struct NamedValue {
    QString name;
    RegValue value;
    QJsonObject raw;         // the stored object: members this reader does not know ride along
    bool understood = true;  // false: kept only to be written back as it was
};

struct KeyData {
    QString path;            // canonical, as first created; empty for a key not understood
    QList<NamedValue> values;
    QJsonObject raw;         // the stored object, for the members this reader does not know

    bool understood() const { return !path.isEmpty(); }

    // The understood value of that name; with `anyEntry` also an entry not understood.
    NamedValue* find(const QString& name, bool anyEntry = false)
    {
        for (NamedValue& v : values)
            if ((v.understood || anyEntry) && v.name.compare(name, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
};

// Where a value sits in the file's text, found by its path of member names and list
// positions: the line and column that a shape fault is reported at. The text is JSON
// that parsed already.
class JsonPositions {
public:
    explicit JsonPositions(const QByteArray& text) : t_(text) {}

    using Step = std::variant<QString, qsizetype>;

    // The byte offset of the value at `path`, or of the deepest step that was found.
    qsizetype offsetOf(const QList<Step>& path)
    {
        i_ = 0;
        blanks();
        for (const Step& step : path) {
            const qsizetype at = i_;
            if (!(std::holds_alternative<QString>(step) ? member(std::get<QString>(step))
                                                        : element(std::get<qsizetype>(step)))) {
                return at;
            }
        }
        return i_;
    }

private:
    char at() const { return i_ < t_.size() ? t_[i_] : '\0'; }

    void blanks()
    {
        while (i_ < t_.size() && (at() == ' ' || at() == '\t' || at() == '\n' || at() == '\r'))
            ++i_;
    }

    // Skips a string and returns its raw text between the quotes.
    QByteArray string()
    {
        const qsizetype from = ++i_;
        while (i_ < t_.size() && at() != '"')
            i_ += at() == '\\' ? 2 : 1;
        return t_.mid(from, (i_++) - from);
    }

    void skipValue()
    {
        if (at() == '"') {
            string();
            return;
        }
        if (at() == '{' || at() == '[') {
            int depth = 0;
            do {
                if (at() == '"') {
                    string();
                    continue;
                }
                if (at() == '{' || at() == '[')
                    ++depth;
                else if (at() == '}' || at() == ']')
                    --depth;
                ++i_;
            } while (depth > 0 && i_ < t_.size());
            return;
        }
        while (i_ < t_.size() && !QByteArrayView(",]} \t\r\n").contains(at()))
            ++i_;
    }

    bool member(const QString& name)
    {
        if (at() != '{')
            return false;
        ++i_;
        for (blanks(); at() == '"'; blanks()) {
            const QByteArray key = string();
            blanks();
            ++i_;  // ':'
            blanks();
            if (key == name.toUtf8())
                return true;
            skipValue();
            blanks();
            if (at() == ',')
                ++i_;
        }
        return false;
    }

    bool element(qsizetype index)
    {
        if (at() != '[')
            return false;
        ++i_;
        blanks();
        for (qsizetype n = 0; at() != ']' && i_ < t_.size(); ++n) {
            if (n == index)
                return true;
            skipValue();
            blanks();
            if (at() == ',')
                ++i_;
            blanks();
        }
        return false;
    }

    const QByteArray& t_;
    qsizetype i_ = 0;
};

// Line and column (both 1-based, the column in characters) of a byte offset.
std::pair<int, int> lineAndColumn(const QByteArray& text, qsizetype offset)
{
    offset = qBound<qsizetype>(0, offset, text.size());
    // At the first byte the line starts there (lastIndexOf from -1 would search from the end).
    const qsizetype lineStart = offset == 0 ? 0 : text.lastIndexOf('\n', offset - 1) + 1;
    const int line = int(text.left(lineStart).count('\n')) + 1;
    const int column = int(QString::fromUtf8(text.mid(lineStart, offset - lineStart)).size()) + 1;
    return {line, column};
}

// Thrown by the reader at the first place where the file is not of the settings' shape.
struct ShapeFault {
    QList<JsonPositions::Step> path;
    QString reason;
};

// The whole registry in memory: keys in creation order with an index by folded path.
class Store {
public:
    KeyData* find(const QString& canonical)
    {
        const auto it = index_.constFind(fold(canonical));
        return it == index_.cend() ? nullptr : &keys_[*it];
    }

    bool exists(const QString& canonical) { return isRoot(canonical) || find(canonical); }

    // Creates the key and its parents; parents keep their stored spelling.
    KeyData& create(const QString& canonical)
    {
        if (KeyData* k = find(canonical))
            return *k;
        QString path = canonical;
        if (!isRoot(canonical)) {
            const QString parent = parentOf(canonical);
            const QString parentPath = create(parent).path;
            path = parentPath + canonical.mid(parent.size());
        }
        index_.insert(fold(path), keys_.size());
        keys_.append(KeyData{path, {}, {}});
        return keys_.last();
    }

    // Removes the key and every key below it.
    void remove(const QString& canonical)
    {
        const QString folded = fold(canonical);
        const QString below = folded + QLatin1Char('\\');
        keys_.removeIf([&](const KeyData& k) {
            const QString f = fold(k.path);
            return k.understood() && (f == folded || f.startsWith(below));
        });
        reindex();
    }

    QStringList children(const QString& canonical) const
    {
        const QString below = fold(canonical) + QLatin1Char('\\');
        QStringList names;
        for (const KeyData& k : keys_) {
            const QString f = fold(k.path);
            if (k.understood() && f.startsWith(below) && !f.mid(below.size()).contains(QLatin1Char('\\')))
                names << k.path.mid(below.size());
        }
        return names;
    }

    QByteArray toJson() const
    {
        QJsonArray keys;
        for (const KeyData& k : keys_) {
            if (!k.understood()) {
                keys.append(k.raw);
                continue;
            }
            QJsonArray values;
            for (const NamedValue& v : k.values)
                values.append(v.understood ? valueObject(v) : v.raw);
            QJsonObject ko = k.raw;
            ko["key"] = k.path;
            ko["values"] = values;
            keys.append(ko);
        }
        QJsonObject top = extra_;
        top["keys"] = keys;
        return QJsonDocument(top).toJson(QJsonDocument::Indented);
    }

    // Reads a parsed file; throws ShapeFault where it is not of the settings' shape.
    // Entries inside that shape which are not understood are kept as they are.
    static Store fromJson(const QJsonDocument& doc)
    {
        using Path = QList<JsonPositions::Step>;
        if (!doc.isObject())
            throw ShapeFault{{}, QStringLiteral("the file is not a JSON object")};
        Store s;
        s.extra_ = doc.object();
        const QJsonValue keysValue = s.extra_.take(QStringLiteral("keys"));
        if (!keysValue.isUndefined() && !keysValue.isArray())
            throw ShapeFault{{QStringLiteral("keys")}, QStringLiteral("\"keys\" is not a list")};
        const QJsonArray keys = keysValue.toArray();
        for (qsizetype ki = 0; ki < keys.size(); ++ki) {
            const Path keyPath{QStringLiteral("keys"), ki};
            if (!keys[ki].isObject())
                throw ShapeFault{keyPath, QStringLiteral("a key entry is not a JSON object")};
            QJsonObject ko = keys[ki].toObject();
            const QJsonValue keyText = ko.take(QStringLiteral("key"));
            const QJsonValue valuesValue = ko.take(QStringLiteral("values"));
            if (!keyText.isString())
                throw ShapeFault{keyPath + Path{QStringLiteral("key")}, QStringLiteral("a key entry has no key name")};
            if (!valuesValue.isUndefined() && !valuesValue.isArray())
                throw ShapeFault{keyPath + Path{QStringLiteral("values")}, QStringLiteral("\"values\" is not a list")};
            const QJsonArray values = valuesValue.toArray();
            for (qsizetype vi = 0; vi < values.size(); ++vi)
                if (!values[vi].isObject())
                    throw ShapeFault{keyPath + Path{QStringLiteral("values"), vi},
                                     QStringLiteral("a value entry is not a JSON object")};
            const auto canonical = Registry::canonicalKey(keyText.toString());
            if (!canonical) {
                s.keys_.append(KeyData{{}, {}, keys[ki].toObject()});
                continue;
            }
            KeyData& key = s.create(*canonical);
            for (const QJsonValue& vv : values)
                key.values.append(readValueEntry(key, vv.toObject()));
            for (auto it = ko.constBegin(); it != ko.constEnd(); ++it)
                key.raw.insert(it.key(), it.value());
        }
        return s;
    }

private:
    static QJsonObject valueObject(const NamedValue& v)
    {
        QJsonObject o = v.raw;
        o["name"] = v.name;
        o["type"] = typeWord(v.value.type);
        switch (v.value.type) {
        case RegType::String: o["data"] = v.value.text; break;
        case RegType::MultiString: o["data"] = QJsonArray::fromStringList(v.value.strings); break;
        case RegType::DWord: o["data"] = qint64(v.value.number); break;
        case RegType::Binary: o["data"] = QString::fromLatin1(v.value.bytes.toHex()); break;
        }
        return o;
    }

    // A value entry; one of an unknown type, with data of another type, without a name
    // or a second one of a name is kept but not understood.
    static NamedValue readValueEntry(KeyData& key, const QJsonObject& vo)
    {
        const QJsonValue name = vo.value("name");
        const auto value = parseValue(vo.value("type").toString(), vo.value("data"));
        if (!name.isString() || !value || key.find(name.toString()))
            return NamedValue{name.toString(), {}, vo, false};
        QJsonObject extra = vo;
        for (const char* known : {"name", "type", "data"})
            extra.remove(QLatin1String(known));
        return NamedValue{name.toString(), *value, extra, true};
    }

    static std::optional<RegValue> parseValue(const QString& type, const QJsonValue& data)
    {
        if (type == QLatin1String("REG_SZ") && data.isString())
            return RegValue::string(data.toString());
        if (type == QLatin1String("REG_MULTI_SZ") && data.isArray()) {
            QStringList list;
            for (const QJsonValue& item : data.toArray()) {
                if (!item.isString())
                    return std::nullopt;
                list << item.toString();
            }
            return RegValue::multiString(list);
        }
        if (type == QLatin1String("REG_DWORD") && data.isDouble()) {
            const double d = data.toDouble();
            if (d < 0 || d > 4294967295.0 || d != qint64(d))
                return std::nullopt;
            return RegValue::dword(quint32(qint64(d)));
        }
        if (type == QLatin1String("REG_BINARY") && data.isString()) {
            const QByteArray hex = data.toString().toLatin1();
            const QByteArray bytes = QByteArray::fromHex(hex);
            if (bytes.toHex() != hex.toLower())
                return std::nullopt;
            return RegValue::binary(bytes);
        }
        return std::nullopt;
    }

    void reindex()
    {
        index_.clear();
        for (qsizetype i = 0; i < keys_.size(); ++i)
            if (keys_[i].understood())
                index_.insert(fold(keys_[i].path), i);
    }

    QList<KeyData> keys_;
    QHash<QString, qsizetype> index_;
    QJsonObject extra_;  // members of the file beside "keys"
};

thread_local QString tLastFailure;

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

struct Loaded {
    Store store;
    std::optional<RegistryDamage> damage;
};

// A file larger than this is no settings file of ours.
constexpr qint64 kMaxSettingsBytes = 16 * 1024 * 1024;

Loaded damaged(const QString& path, const QString& reason, const QByteArray& text = {}, qsizetype offset = -1)
{
    RegistryDamage d{path, 0, 0, reason};
    if (offset >= 0)
        std::tie(d.line, d.column) = lineAndColumn(text, offset);
    return Loaded{Store(), d};
}

// Reads the file without following it into anything but a regular file. The file is
// narrowed to its owner when others may read it (it holds the connection settings).
Loaded loadStore(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        return damaged(path, QStringLiteral("it cannot be opened: %1").arg(errnoText(errno)));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return damaged(path, QStringLiteral("it is not a regular file"));
    }
    if (st.st_mode & 077)
        ::fchmod(fd, 0600);
    QFile file;
    QByteArray text;
    bool readOk = false;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        text = file.read(kMaxSettingsBytes + 1);
        readOk = file.error() == QFileDevice::NoError;
    } else {
        ::close(fd);
    }
    if (!readOk)
        return damaged(path, QStringLiteral("it cannot be read: %1").arg(file.errorString()));
    if (text.size() > kMaxSettingsBytes)
        return damaged(path, QStringLiteral("it is larger than a settings file can be"));
    if (text.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return damaged(path, QStringLiteral("it is an SQLite database, not a settings file"), text, 0);
    if (text.trimmed().isEmpty())
        return {};
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
        return damaged(path, QStringLiteral("a NUL byte"), text, nul);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        // The parser reports the place just after the character it stopped at.
        return damaged(path, error.errorString(), text, qMax(0, error.offset - 1));
    try {
        return Loaded{Store::fromJson(doc), std::nullopt};
    } catch (const ShapeFault& fault) {
        return damaged(path, fault.reason, text, JsonPositions(text).offsetOf(fault.path));
    }
}

// The store of a readable file; nullopt (and the reason kept) for a damaged one.
std::optional<Store> readableStore(const QString& path)
{
    Loaded l = loadStore(path);
    if (l.damage) {
        tLastFailure = l.damage->message();
        return std::nullopt;
    }
    tLastFailure.clear();
    return std::move(l.store);
}

// Runs one read-modify-write step under the file's lock. `change` returns the result
// and sets `changed` when the store must be written back. A damaged file is never
// written over.
template <typename F>
RegResult modify(const QString& path, F change)
{
    const QString lockPath = path + QStringLiteral(".lock");
    const FileLock lock(lockPath);
    if (!lock.locked()) {
        tLastFailure = QStringLiteral("The settings file %1 cannot be written: its lock %2 cannot be taken (%3).")
                           .arg(path, lockPath, errnoText(errno));
        return RegResult::WriteFailed;
    }
    std::optional<Store> store = readableStore(path);
    if (!store)
        return RegResult::Damaged;
    bool changed = false;
    const RegResult r = change(*store, changed);
    if (r == RegResult::Ok && changed && !writePrivateFile(path, store->toJson())) {
        tLastFailure = QStringLiteral("The settings file %1 cannot be written (%2).").arg(path, errnoText(errno));
        return RegResult::WriteFailed;
    }
    return r;
}

// Runs a read-only look at the store; `fallback` for a damaged file.
template <typename T, typename F>
T inspect(const QString& path, T fallback, F look)
{
    std::optional<Store> store = readableStore(path);
    return store ? look(*store) : fallback;
}

}  // namespace

Registry::Registry(const QString& filePath) : path_(filePath.isEmpty() ? defaultPath() : filePath)
{
}

QString Registry::defaultPath()
{
    const QString env = qEnvironmentVariable("ATT_REGISTRY");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/attendance/registry.json");
}

std::optional<QString> Registry::canonicalKey(const QString& key)
{
    const qsizetype cut = key.indexOf(QLatin1Char('\\'));
    const QString rootWord = (cut < 0 ? key : key.left(cut)).toUpper();
    const RootWord* root = nullptr;
    for (const RootWord& r : kRoots)
        if (rootWord == QLatin1String(r.shortName) || rootWord == QLatin1String(r.longName))
            root = &r;
    if (!root)
        return std::nullopt;
    QStringList parts{QString::fromLatin1(root->longName)};
    if (cut >= 0)
        parts += key.mid(cut + 1).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('\\'));
}

RegResult Registry::createKey(const QString& key)
{
    const auto canonical = canonicalKey(key);
    if (!canonical)
        return RegResult::BadKeyName;
    return modify(path_, [&](Store& s, bool& changed) {
        if (!s.exists(*canonical)) {
            s.create(*canonical);
            changed = true;
        }
        return RegResult::Ok;
    });
}

bool Registry::keyExists(const QString& key) const
{
    const auto canonical = canonicalKey(key);
    return canonical && inspect(path_, false, [&](Store& s) { return s.exists(*canonical); });
}

RegResult Registry::deleteKey(const QString& key)
{
    const auto canonical = canonicalKey(key);
    if (!canonical)
        return RegResult::BadKeyName;
    if (isRoot(*canonical))
        return RegResult::AccessDenied;
    return modify(path_, [&](Store& s, bool& changed) {
        if (!s.find(*canonical))
            return RegResult::NotFound;
        s.remove(*canonical);
        changed = true;
        return RegResult::Ok;
    });
}

RegResult Registry::readValue(const QString& key, const QString& name, RegValue* out) const
{
    const auto canonical = canonicalKey(key);
    if (!canonical)
        return RegResult::BadKeyName;
    return inspect(path_, RegResult::Damaged, [&](Store& s) {
        KeyData* k = s.find(*canonical);
        const NamedValue* v = k ? k->find(name) : nullptr;
        if (!v)
            return RegResult::NotFound;
        if (out)
            *out = v->value;
        return RegResult::Ok;
    });
}

namespace {

// Stores one value in a key; true when that changed the key. An entry of that name that
// was not understood is replaced in its place.
bool setValue(KeyData& k, const QString& name, const RegValue& value)
{
    if (NamedValue* v = k.find(name, true)) {
        const bool changed = !v->understood || !(v->value == value);
        if (!v->understood)
            *v = NamedValue{name, value, {}, true};
        v->value = value;
        return changed;
    }
    k.values.append(NamedValue{name, value, {}, true});
    return true;
}

}  // namespace

RegResult Registry::writeValue(const QString& key, const QString& name, const RegValue& value)
{
    const auto canonical = canonicalKey(key);
    if (!canonical)
        return RegResult::BadKeyName;
    return modify(path_, [&](Store& s, bool& changed) {
        if (!s.exists(*canonical))
            return RegResult::NotFound;
        changed = setValue(s.create(*canonical), name, value);  // a root key gets its entry on first use
        return RegResult::Ok;
    });
}

RegResult Registry::writeValues(const QString& key, const QList<NamedRegValue>& values)
{
    const auto canonical = canonicalKey(key);
    if (!canonical)
        return RegResult::BadKeyName;
    return modify(path_, [&](Store& s, bool& changed) {
        changed = !s.exists(*canonical);
        KeyData& k = s.create(*canonical);
        for (const NamedRegValue& v : values)
            changed = setValue(k, v.name, v.value) || changed;
        return RegResult::Ok;
    });
}

RegResult Registry::deleteValue(const QString& key, const QString& name)
{
    const auto canonical = canonicalKey(key);
    if (!canonical)
        return RegResult::BadKeyName;
    return modify(path_, [&](Store& s, bool& changed) {
        KeyData* k = s.find(*canonical);
        if (!k || !k->find(name, true))
            return RegResult::NotFound;
        k->values.removeIf([&](const NamedValue& v) { return v.name.compare(name, Qt::CaseInsensitive) == 0; });
        changed = true;
        return RegResult::Ok;
    });
}

QStringList Registry::valueNames(const QString& key) const
{
    const auto canonical = canonicalKey(key);
    if (!canonical)
        return {};
    return inspect(path_, QStringList(), [&](Store& s) {
        QStringList names;
        if (const KeyData* k = s.find(*canonical))
            for (const NamedValue& v : k->values)
                if (v.understood)
                    names << v.name;
        return names;
    });
}

QStringList Registry::subKeyNames(const QString& key) const
{
    const auto canonical = canonicalKey(key);
    return canonical ? inspect(path_, QStringList(), [&](Store& s) { return s.children(*canonical); })
                     : QStringList();
}

std::optional<RegistryDamage> Registry::damage() const { return loadStore(path_).damage; }

QString Registry::lastFailure() { return tLastFailure; }

QString RegistryDamage::message() const
{
    const QString where = line > 0 ? QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(reason) : reason;
    return QStringLiteral("The settings file %1 is damaged (%2). Nothing was written to it: mend it, or move it "
                          "aside to start with new settings.")
        .arg(file, where);
}

QString RegistryDamage::thaiMessage() const
{
    const QString where =
        line > 0 ? QStringLiteral("บรรทัดที่ %1 ตำแหน่งที่ %2: %3").arg(line).arg(column).arg(reason) : reason;
    return QStringLiteral("ไฟล์การตั้งค่า %1 เสียหาย (%2) โปรแกรมไม่ได้เขียนสิ่งใดลงในไฟล์นี้ "
                          "กรุณาแก้ไขไฟล์ หรือย้ายไฟล์ไปไว้ที่อื่นเพื่อเริ่มการตั้งค่าใหม่")
        .arg(file, where);
}

}  // namespace att::platform
