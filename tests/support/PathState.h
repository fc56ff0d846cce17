#pragma once
// What a path holds, for checking that a step left files and folders as they were.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>

#include <ostream>
#include <utility>

#include <sys/stat.h>

namespace att::test {

// What a path holds: each path under it ("" for itself) with its kind and rights and a
// file's bytes.
struct PathState {
    QMap<QString, std::pair<mode_t, QByteArray>> entries;
    bool operator==(const PathState&) const = default;
};

inline void addPathState(PathState& s, const QString& path, const QString& relative)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return;
    QByteArray bytes;
    if (S_ISREG(st.st_mode)) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    } else if (S_ISDIR(st.st_mode)) {
        const QDir dir(path);
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            addPathState(s, dir.filePath(name), relative + QLatin1Char('/') + name);
    }
    s.entries.insert(relative, {st.st_mode, bytes});
}

inline PathState pathState(const QString& path)
{
    PathState s;
    addPathState(s, path, QString());
    return s;
}

// The paths under `path`, relative to it ("a", "a/b.db"), in order.
inline QStringList pathsBelow(const QString& path)
{
    QStringList out;
    for (const QString& key : pathState(path).entries.keys())
        if (!key.isEmpty())
            out << key.mid(1);
    return out;
}

// Relative paths with every folder above them ("a/b.db": "a" and "a/b.db"), each once, in
// the order of pathsBelow.
inline QStringList withFolders(const QStringList& relativePaths)
{
    QStringList out;
    for (const QString& path : relativePaths)
        for (QString part = path; !part.isEmpty() && part != QLatin1String("."); part = QFileInfo(part).path())
            out << part;
    out.removeDuplicates();
    out.sort();
    return out;
}

// For messages: each path with its mode and size.
inline void PrintTo(const PathState& s, std::ostream* os)
{
    for (auto it = s.entries.cbegin(); it != s.entries.cend(); ++it)
        *os << "\n  " << (it.key().isEmpty() ? "." : it.key().toStdString()) << " mode " << std::oct
            << it.value().first << std::dec << ", " << it.value().second.size() << " bytes";
}

}  // namespace att::test
