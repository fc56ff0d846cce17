#include "platform/Registry.h"

#include "platform/PrivateFile.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStandardPaths>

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
};

struct KeyData {
    QString path;  // canonical, as first created
    QList<NamedValue> values;

    NamedValue* find(const QString& name)
    {
        for (NamedValue& v : values)
            if (v.name.compare(name, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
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
        keys_.append(KeyData{path, {}});
        return keys_.last();
    }

    // Removes the key and every key below it.
    void remove(const QString& canonical)
    {
        const QString folded = fold(canonical);
        const QString below = folded + QLatin1Char('\\');
        keys_.removeIf([&](const KeyData& k) {
            const QString f = fold(k.path);
            return f == folded || f.startsWith(below);
        });
        reindex();
    }

    QStringList children(const QString& canonical) const
    {
        const QString below = fold(canonical) + QLatin1Char('\\');
        QStringList names;
        for (const KeyData& k : keys_) {
            const QString f = fold(k.path);
            if (f.startsWith(below) && !f.mid(below.size()).contains(QLatin1Char('\\')))
                names << k.path.mid(below.size());
        }
        return names;
    }

    QByteArray toJson() const
    {
        QJsonArray keys;
        for (const KeyData& k : keys_) {
            QJsonArray values;
            for (const NamedValue& v : k.values) {
                QJsonObject o{{"name", v.name}, {"type", typeWord(v.value.type)}};
                switch (v.value.type) {
                case RegType::String: o["data"] = v.value.text; break;
                case RegType::MultiString:
                    o["data"] = QJsonArray::fromStringList(v.value.strings);
                    break;
                case RegType::DWord: o["data"] = qint64(v.value.number); break;
                case RegType::Binary:
                    o["data"] = QString::fromLatin1(v.value.bytes.toHex());
                    break;
                }
                values.append(o);
            }
            keys.append(QJsonObject{{"key", k.path}, {"values", values}});
        }
        return QJsonDocument(QJsonObject{{"keys", keys}}).toJson(QJsonDocument::Indented);
    }

    // Anything that is not understood is left out: a damaged file reads as far as it
    // makes sense and the next write stores a clean one.
    static Store fromJson(const QByteArray& text)
    {
        Store s;
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        for (const QJsonValue& kv : doc.object().value("keys").toArray()) {
            const QJsonObject ko = kv.toObject();
            const auto canonical = Registry::canonicalKey(ko.value("key").toString());
            if (!canonical)
                continue;
            KeyData& key = s.create(*canonical);
            for (const QJsonValue& vv : ko.value("values").toArray()) {
                const QJsonObject vo = vv.toObject();
                const QJsonValue name = vo.value("name");
                const auto value = parseValue(vo.value("type").toString(), vo.value("data"));
                if (!name.isString() || !value || key.find(name.toString()))
                    continue;
                key.values.append(NamedValue{name.toString(), *value});
            }
        }
        return s;
    }

private:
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
            index_.insert(fold(keys_[i].path), i);
    }

    QList<KeyData> keys_;
    QHash<QString, qsizetype> index_;
};

Store loadStore(const QString& path)
{
    const std::optional<QByteArray> text = readPrivateFile(path);
    return text ? Store::fromJson(*text) : Store();
}

// Runs one read-modify-write step under the file's lock. `change` returns the result
// and sets `changed` when the store must be written back.
template <typename F>
RegResult modify(const QString& path, F change)
{
    const FileLock lock(path + QStringLiteral(".lock"));
    if (!lock.locked())
        return RegResult::WriteFailed;
    Store store = loadStore(path);
    bool changed = false;
    const RegResult r = change(store, changed);
    if (r == RegResult::Ok && changed && !writePrivateFile(path, store.toJson()))
        return RegResult::WriteFailed;
    return r;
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
    return canonical && loadStore(path_).exists(*canonical);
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
    Store s = loadStore(path_);
    KeyData* k = s.find(*canonical);
    const NamedValue* v = k ? k->find(name) : nullptr;
    if (!v)
        return RegResult::NotFound;
    if (out)
        *out = v->value;
    return RegResult::Ok;
}

RegResult Registry::writeValue(const QString& key, const QString& name, const RegValue& value)
{
    const auto canonical = canonicalKey(key);
    if (!canonical)
        return RegResult::BadKeyName;
    return modify(path_, [&](Store& s, bool& changed) {
        if (!s.exists(*canonical))
            return RegResult::NotFound;
        KeyData& k = s.create(*canonical);  // a root key gets its entry on first use
        if (NamedValue* v = k.find(name)) {
            changed = !(v->value == value);
            v->value = value;
        } else {
            k.values.append(NamedValue{name, value});
            changed = true;
        }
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
        if (!k || !k->find(name))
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
    Store s = loadStore(path_);
    QStringList names;
    if (const KeyData* k = s.find(*canonical))
        for (const NamedValue& v : k->values)
            names << v.name;
    return names;
}

QStringList Registry::subKeyNames(const QString& key) const
{
    const auto canonical = canonicalKey(key);
    return canonical ? loadStore(path_).children(*canonical) : QStringList();
}

}  // namespace att::platform
