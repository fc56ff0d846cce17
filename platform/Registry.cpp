#include "platform/Registry.h"

#include "platform/PrivateFile.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QFile>
#include <QList>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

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

// The text of a JSON file that parsed already, walked by hand for what the parsed
// document does not keep: where each member and element stands, the members' order and
// their exact text (numbers too long for a double included), and a member given twice.
class JsonText {
public:
    explicit JsonText(const QByteArray& text) : t_(text) {}

    struct Span {
        qsizetype begin = 0, end = 0;  // [begin, end) in bytes
    };
    struct Member {
        QString name;  // decoded
        Span nameSpan;  // the name with its quotes
        Span value;
    };

    qsizetype blanks(qsizetype i) const
    {
        while (i < t_.size() && (t_[i] == ' ' || t_[i] == '\t' || t_[i] == '\n' || t_[i] == '\r'))
            ++i;
        return i;
    }

    QByteArray text(Span s) const { return t_.mid(s.begin, s.end - s.begin); }

    // The members of the object that starts at `at`, in the file's order.
    QList<Member> members(qsizetype at) const
    {
        QList<Member> list;
        for (qsizetype i = blanks(at + 1); i < t_.size() && t_[i] == '"';) {
            Member m;
            m.nameSpan = {i, valueEnd(i)};
            m.name = decodeName(text(m.nameSpan));
            i = blanks(blanks(m.nameSpan.end) + 1);  // past the ':'
            m.value = {i, valueEnd(i)};
            list.append(m);
            i = blanks(m.value.end);
            if (i < t_.size() && t_[i] == ',')
                i = blanks(i + 1);
        }
        return list;
    }

    // The elements of the list that starts at `at`.
    QList<Span> elements(qsizetype at) const
    {
        QList<Span> list;
        for (qsizetype i = blanks(at + 1); i < t_.size() && t_[i] != ']';) {
            list.append(Span{i, valueEnd(i)});
            i = blanks(list.last().end);
            if (i < t_.size() && t_[i] == ',')
                i = blanks(i + 1);
        }
        return list;
    }

private:
    // The end of the value that starts at `i`; without recursion, since unknown members
    // may nest as deep as the parser allows.
    qsizetype valueEnd(qsizetype i) const
    {
        if (i >= t_.size())
            return i;
        if (t_[i] == '"')
            return stringEnd(i);
        if (t_[i] == '{' || t_[i] == '[') {
            int depth = 0;
            do {
                if (t_[i] == '"') {
                    i = stringEnd(i);
                    continue;
                }
                if (t_[i] == '{' || t_[i] == '[')
                    ++depth;
                else if (t_[i] == '}' || t_[i] == ']')
                    --depth;
                ++i;
            } while (depth > 0 && i < t_.size());
            return i;
        }
        while (i < t_.size() && !QByteArrayView(",]} \t\r\n").contains(t_[i]))
            ++i;
        return i;
    }

    qsizetype stringEnd(qsizetype i) const
    {
        for (++i; i < t_.size() && t_[i] != '"';)
            i += t_[i] == '\\' ? 2 : 1;
        return i + 1;
    }

    static QString decodeName(const QByteArray& quoted)
    {
        if (!quoted.contains('\\'))
            return QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
        return QJsonDocument::fromJson("[" + quoted + "]").array().at(0).toString();
    }

    const QByteArray& t_;
};

// A member of a stored object as it stands in the file.
struct RawMember {
    QString name;
    QByteArray nameText;   // with its quotes, as written
    QByteArray valueText;  // as written
};

QList<RawMember> rawMembers(const JsonText& j, const QList<JsonText::Member>& members)
{
    QList<RawMember> list;
    for (const JsonText::Member& m : members)
        list.append(RawMember{m.name, j.text(m.nameSpan), j.text(m.value)});
    return list;
}

const JsonText::Member* memberNamed(const QList<JsonText::Member>& members, QLatin1String name)
{
    for (const JsonText::Member& m : members)
        if (m.name == name)
            return &m;
    return nullptr;
}

// A JSON string of the text, written as the JSON writer writes strings.
QByteArray quoted(const QString& s)
{
    const QByteArray list = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return list.mid(1, list.size() - 2);
}

// `members` as written, with the text of the members named in `own` put in their place
// (and added after the others when missing, in the order given).
QByteArrayList withOwnMembers(const QList<RawMember>& members, const QList<std::pair<QLatin1String, QByteArray>>& own)
{
    QByteArrayList out;
    QList<bool> placed(own.size(), false);
    for (const RawMember& m : members) {
        QByteArray value = m.valueText;
        for (qsizetype i = 0; i < own.size(); ++i)
            if (m.name == own[i].first) {
                value = own[i].second;
                placed[i] = true;
            }
        out << m.nameText + ": " + value;
    }
    for (qsizetype i = 0; i < own.size(); ++i)
        if (!placed[i])
            out << quoted(own[i].first) + ": " + own[i].second;
    return out;
}

// A JSON list or object of items already written, one item a line at `indent`.
QByteArray block(char open, char close, const QByteArrayList& items, int indent)
{
    if (items.isEmpty())
        return QByteArray() + open + close;
    const QByteArray inner(indent + 4, ' ');
    return open + ("\n" + inner + items.join(",\n" + inner)) + "\n" + QByteArray(indent, ' ') + close;
}

struct NamedValue {
    QString name;
    RegValue value;
    QList<RawMember> members;  // the stored entry's members; empty for a new value
    QByteArray text;           // the stored entry as written; empty once changed
    bool understood = true;    // false: kept only to be written back as it was
};

struct KeyData {
    QString path;            // canonical, as first created; empty for a key not understood
    QList<NamedValue> values;
    QList<RawMember> members;  // the stored entry's members (a merged second entry's too)
    QByteArray text;           // a key not understood: its entry as written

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

// The UTF-8 byte-order mark that some editors put at the start of a file.
const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// Thrown by the reader at the first place where the file is not of the settings' shape.
struct ShapeFault {
    qsizetype offset;
    QString reason;
};

// Where the parsed document and the walk over its text see a different number of members
// or elements, which of them a write would keep is not certain: the file is refused
// rather than read past either list's end.
ShapeFault notReadAlike(qsizetype at)
{
    return ShapeFault{at, QStringLiteral("the text here cannot be read for certain")};
}

// The members of an object of the settings' shape, which the parsed document holds as
// `parsed`; a member given twice would lose one of the two at the next write, so the
// file is not read as settings.
QList<JsonText::Member> uniqueMembers(const JsonText& j, qsizetype at, const QJsonObject& parsed)
{
    const QList<JsonText::Member> members = j.members(at);
    QSet<QString> seen;
    for (const JsonText::Member& m : members) {
        if (seen.contains(m.name))
            throw ShapeFault{m.nameSpan.begin, QStringLiteral("the member \"%1\" appears a second time").arg(m.name)};
        seen.insert(m.name);
    }
    if (members.size() != parsed.size())
        throw notReadAlike(at);
    return members;
}

// The elements of a list of the settings' shape, which the parsed document holds as
// `parsed`.
QList<JsonText::Span> listElements(const JsonText& j, qsizetype at, const QJsonArray& parsed)
{
    QList<JsonText::Span> elements = j.elements(at);
    if (elements.size() != parsed.size())
        throw notReadAlike(at);
    return elements;
}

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
        keys_.append(KeyData{path, {}, {}, {}});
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

    // The file's text. What was read and not changed is written as it was read, byte for
    // byte; what is new or changed is written one value entry a line.
    QByteArray toText() const
    {
        QByteArrayList keys;
        for (const KeyData& k : keys_) {
            if (!k.understood()) {
                keys << k.text;
                continue;
            }
            QByteArrayList values;
            for (const NamedValue& v : k.values)
                values << (v.text.isEmpty() ? valueText(v) : v.text);
            keys << block('{', '}',
                          withOwnMembers(k.members, {{QLatin1String("key"), quoted(k.path)},
                                                     {QLatin1String("values"), block('[', ']', values, 12)}}),
                          8);
        }
        return (byteOrderMark_ ? kByteOrderMark : QByteArray()) +
               block('{', '}', withOwnMembers(top_, {{QLatin1String("keys"), block('[', ']', keys, 4)}}), 0) + "\n";
    }

    // A file that began with a byte-order mark (as some editors save it) keeps it.
    void keepByteOrderMark(bool kept) { byteOrderMark_ = kept; }

    // Reads a file that parsed as `doc`; throws ShapeFault where it is not of the
    // settings' shape. Entries inside that shape which are not understood are kept as
    // they are written.
    static Store fromText(const QByteArray& text, const QJsonDocument& doc)
    {
        const JsonText j(text);
        const qsizetype start = j.blanks(0);
        if (!doc.isObject())
            throw ShapeFault{start, QStringLiteral("the file is not a JSON object")};
        Store s;
        if (start >= text.size() || text[start] != '{')
            throw notReadAlike(start);
        const QList<JsonText::Member> top = uniqueMembers(j, start, doc.object());
        s.top_ = rawMembers(j, top);
        const JsonText::Member* keysMember = memberNamed(top, QLatin1String("keys"));
        if (!keysMember)
            return s;
        const QJsonValue keysValue = doc.object().value(QLatin1String("keys"));
        if (!keysValue.isArray())
            throw ShapeFault{keysMember->value.begin, QStringLiteral("\"keys\" is not a list")};
        const QJsonArray keys = keysValue.toArray();
        const QList<JsonText::Span> keySpans = listElements(j, keysMember->value.begin, keys);
        for (qsizetype ki = 0; ki < keys.size(); ++ki) {
            const qsizetype keyAt = keySpans[ki].begin;
            if (!keys[ki].isObject())
                throw ShapeFault{keyAt, QStringLiteral("a key entry is not a JSON object")};
            const QJsonObject ko = keys[ki].toObject();
            const QList<JsonText::Member> members = uniqueMembers(j, keyAt, ko);
            const QJsonValue keyText = ko.value(QLatin1String("key"));
            const QJsonValue valuesValue = ko.value(QLatin1String("values"));
            const JsonText::Member* keyMember = memberNamed(members, QLatin1String("key"));
            const JsonText::Member* valuesMember = memberNamed(members, QLatin1String("values"));
            if (!keyText.isString())
                throw ShapeFault{keyMember ? keyMember->value.begin : keyAt, QStringLiteral("a key entry has no key name")};
            if (valuesMember && !valuesValue.isArray())
                throw ShapeFault{valuesMember->value.begin, QStringLiteral("\"values\" is not a list")};
            const QJsonArray values = valuesValue.toArray();
            const QList<JsonText::Span> valueSpans = valuesMember ? listElements(j, valuesMember->value.begin, values)
                                                                  : QList<JsonText::Span>();
            if (valueSpans.size() != values.size())
                throw notReadAlike(keyAt);
            QList<QList<JsonText::Member>> valueMembers;
            for (qsizetype vi = 0; vi < values.size(); ++vi) {
                if (!values[vi].isObject())
                    throw ShapeFault{valueSpans[vi].begin, QStringLiteral("a value entry is not a JSON object")};
                valueMembers.append(uniqueMembers(j, valueSpans[vi].begin, values[vi].toObject()));
            }
            const auto canonical = Registry::canonicalKey(keyText.toString());
            if (!canonical) {
                s.keys_.append(KeyData{{}, {}, {}, j.text(keySpans[ki])});
                continue;
            }
            KeyData& key = s.create(*canonical);
            for (qsizetype vi = 0; vi < values.size(); ++vi)
                key.values.append(readValueEntry(key, values[vi].toObject(), rawMembers(j, valueMembers[vi]),
                                                 j.text(valueSpans[vi])));
            mergeMembers(key.members, rawMembers(j, members));
        }
        return s;
    }

private:
    // A second entry of a key adds its members to the first's; of a name both have, the
    // second one's value is kept.
    static void mergeMembers(QList<RawMember>& into, const QList<RawMember>& from)
    {
        for (const RawMember& m : from) {
            const auto same = std::find_if(into.begin(), into.end(), [&](const RawMember& o) { return o.name == m.name; });
            if (same == into.end())
                into.append(m);
            else if (m.name != QLatin1String("key") && m.name != QLatin1String("values"))
                same->valueText = m.valueText;
        }
    }

    static QByteArray valueText(const NamedValue& v)
    {
        QByteArray data;
        switch (v.value.type) {
        case RegType::String: data = quoted(v.value.text); break;
        case RegType::MultiString: {
            QByteArrayList items;
            for (const QString& s : v.value.strings)
                items << quoted(s);
            data = "[" + items.join(", ") + "]";
            break;
        }
        case RegType::DWord: data = QByteArray::number(v.value.number); break;
        case RegType::Binary: data = quoted(QString::fromLatin1(v.value.bytes.toHex())); break;
        }
        return "{" +
               withOwnMembers(v.members, {{QLatin1String("name"), quoted(v.name)},
                                          {QLatin1String("type"), quoted(QLatin1String(typeWord(v.value.type)))},
                                          {QLatin1String("data"), data}})
                   .join(", ") +
               "}";
    }

    // A value entry; one of an unknown type, with data of another type, without a name
    // or a second one of a name is kept but not understood.
    static NamedValue readValueEntry(KeyData& key, const QJsonObject& vo, const QList<RawMember>& members,
                                     const QByteArray& text)
    {
        const QJsonValue name = vo.value("name");
        const auto value = parseValue(vo.value("type").toString(), vo.value("data"));
        if (!name.isString() || !value || key.find(name.toString()))
            return NamedValue{name.toString(), {}, {}, text, false};
        return NamedValue{name.toString(), *value, members, text, true};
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
    QList<RawMember> top_;  // the file's members, "keys" among them
    bool byteOrderMark_ = false;
};

thread_local QString tLastFailure;

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

struct Loaded {
    Store store;
    std::optional<RegistryDamage> damage;
    QString file;  // the file a write replaces: the one the settings file's links end at
};

// A file larger than this is no settings file of ours.
constexpr qint64 kMaxSettingsBytes = 16 * 1024 * 1024;

Loaded damaged(const QString& path, const QString& reason, const QByteArray& text = {}, qsizetype offset = -1)
{
    RegistryDamage d{path, 0, 0, reason};
    if (offset >= 0)
        std::tie(d.line, d.column) = lineAndColumn(text, offset);
    return Loaded{Store(), d, {}};
}

// The reader's checks of a settings file's text; `path` names it in the damage.
Loaded readText(const QString& path, const QByteArray& text)
{
    if (text.size() > kMaxSettingsBytes)
        return damaged(path, QStringLiteral("it is larger than a settings file can be"));
    if (text.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return damaged(path, QStringLiteral("it is an SQLite database, not a settings file"), text, 0);
    // The settings start after a byte-order mark; places are told in the text after it,
    // as an editor shows the file.
    const bool marked = text.startsWith(kByteOrderMark);
    const QByteArray body = marked ? text.mid(kByteOrderMark.size()) : text;
    Loaded loaded;
    if (body.trimmed().isEmpty()) {
        loaded.store.keepByteOrderMark(marked);
        return loaded;
    }
    if (const qsizetype nul = body.indexOf('\0'); nul >= 0)
        return damaged(path, QStringLiteral("a NUL byte"), body, nul);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        // The parser reports the place just after the character it stopped at.
        return damaged(path, error.errorString(), body, qMax(0, error.offset - 1));
    try {
        loaded.store = Store::fromText(body, doc);
    } catch (const ShapeFault& fault) {
        return damaged(path, fault.reason, body, fault.offset);
    }
    loaded.store.keepByteOrderMark(marked);
    return loaded;
}

// Where the symbolic links that `path` may be end: the file itself when it is none.
// A link's target is taken in the link's folder; the folder of a file reached through
// links is given without links, so that a new file made beside it lands in that folder.
struct LinkEnd {
    QString file;
    bool throughLink = false;
    int error = 0;  // ELOOP for a chain that does not end
};

LinkEnd followLinks(const QString& path)
{
    constexpr int kMaxLinks = 40;  // as the kernel follows them
    QByteArray p = QFile::encodeName(path);
    bool throughLink = false;
    for (int hop = 0;; ++hop) {
        struct stat st {};
        if (::lstat(p.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        if (hop == kMaxLinks)
            return {path, true, ELOOP};
        QByteArray target(qMax<qsizetype>(st.st_size, 255) + 1, '\0');
        const ssize_t n = ::readlink(p.constData(), target.data(), size_t(target.size()));
        if (n < 0 || n >= target.size())
            return {path, true, n < 0 ? errno : ENAMETOOLONG};
        target.truncate(n);
        const qsizetype cut = p.lastIndexOf('/');
        p = target.startsWith('/') || cut < 0 ? target : p.left(cut + 1) + target;
        throughLink = true;
    }
    if (throughLink) {
        const qsizetype cut = p.lastIndexOf('/');
        char folder[PATH_MAX];
        if (::realpath(cut < 0 ? "." : cut == 0 ? "/" : p.left(cut).constData(), folder))
            p = QByteArray(folder) + (folder[1] ? "/" : "") + p.mid(cut + 1);
    }
    return {QFile::decodeName(p), throughLink, 0};
}

// Reads the file without following it into anything but a regular file. The file is
// narrowed to its owner when others may read it (it holds the connection settings). A
// link is followed to its file; a link to nowhere is no absent file but a fault of the
// settings file, which a write must not replace.
Loaded loadStore(const QString& path)
{
    const LinkEnd end = followLinks(path);
    if (end.error != 0)
        return damaged(path, QStringLiteral("it cannot be opened: %1").arg(errnoText(end.error)));
    const int fd = ::open(QFile::encodeName(end.file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && end.throughLink)
            return damaged(path, QStringLiteral("it is a link to %1, which does not exist").arg(end.file));
        if (error == ENOENT)
            return Loaded{Store(), std::nullopt, end.file};
        return damaged(path, QStringLiteral("it cannot be opened: %1").arg(errnoText(error)));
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
    Loaded l = readText(path, text);
    l.file = end.file;
    return l;
}

// The store of a readable file; nullopt (and the reason kept) for a damaged one.
std::optional<Loaded> readableStore(const QString& path)
{
    Loaded l = loadStore(path);
    if (l.damage) {
        tLastFailure = l.damage->message();
        return std::nullopt;
    }
    tLastFailure.clear();
    return l;
}

// Runs one read-modify-write step under the file's lock. `change` returns the result
// and sets `changed` when the store must be written back. A damaged file is never
// written over, and nothing is written that the reader would not take back.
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
    std::optional<Loaded> loaded = readableStore(path);
    if (!loaded)
        return RegResult::Damaged;
    bool changed = false;
    const RegResult r = change(loaded->store, changed);
    if (r != RegResult::Ok || !changed)
        return r;
    const QByteArray text = loaded->store.toText();
    if (const std::optional<RegistryDamage> refused = readText(path, text).damage) {
        const QString why = refused->line > 0 ? QStringLiteral("line %1, column %2: %3")
                                                    .arg(refused->line)
                                                    .arg(refused->column)
                                                    .arg(refused->reason)
                                              : refused->reason;
        tLastFailure = QStringLiteral("The settings file %1 was not written: with this change it could not be read "
                                      "again (%2). It was left as it is.")
                           .arg(path, why);
        return RegResult::WriteFailed;
    }
    if (!writePrivateFile(loaded->file, text)) {
        tLastFailure = QStringLiteral("The settings file %1 cannot be written (%2).").arg(path, errnoText(errno));
        return RegResult::WriteFailed;
    }
    return r;
}

// Runs a read-only look at the store; `fallback` for a damaged file.
template <typename T, typename F>
T inspect(const QString& path, T fallback, F look)
{
    std::optional<Loaded> loaded = readableStore(path);
    return loaded ? look(loaded->store) : fallback;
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
        if (v->understood && v->value == value)
            return false;
        if (!v->understood)
            *v = NamedValue{name, value, {}, {}, true};
        v->value = value;
        v->text.clear();  // written anew, with the members it had that are not ours
        return true;
    }
    k.values.append(NamedValue{name, value, {}, {}, true});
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
