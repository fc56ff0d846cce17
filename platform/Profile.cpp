/*
 * Reads and writes INI-style profile files in the windows-874 code page. load() splits a file into
 * Line records that keep each line's raw bytes. A write therefore re-emits every untouched line
 * byte for byte, re-encodes only the line it changes or adds, and keeps the file's own line end.
 * Sections and keys are matched without regard to case, and the first match wins.
 */
#include "platform/Profile.h"

#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace att::platform {

namespace {

constexpr char kCodePage[] = "windows-874";

bool isBlank(QChar c)
{
    // Only these six ASCII blanks are trimmed.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
           || c == QLatin1Char('\n') || c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

QString trimBlanks(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

QString trimTrailingBlanks(const QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && isBlank(s[end - 1]))
        --end;
    return s.left(end);
}

QString dropQuotes(const QString& s)
{
    // One pair of matching quotes is removed: "'abc'" becomes abc, while "\"abc'" and a lone quote
    // stay as they are.
    if (s.size() >= 2 && (s.front() == QLatin1Char('"') || s.front() == QLatin1Char('\''))
        && s.back() == s.front())
        return s.mid(1, s.size() - 2);
    return s;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// One line of the file as read: its bytes (without the line end) and what it means.
struct Line {
    // Other covers blank lines, ';' comments, the lines before the first section and lines with an
    // empty name.
    enum Kind { Other, Section, Key };
    QByteArray raw;
    Kind kind = Other;
    QString name;   // section or key name
    QString value;  // key value, blanks and quotes kept
};

struct IniText {
    QList<Line> lines;
    QByteArray eol = "\r\n";  // the file's own line end; CR LF for a new file

    // Index of the first section header named `section`, or -1.
    qsizetype findSection(const QString& section) const
    {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Line::Section && sameName(lines[i].name, section))
                return i;
        return -1;
    }

    // One past the last line of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        // A section runs up to the next header or to the end of the file.
        while (i < lines.size() && lines[i].kind != Line::Section)
            ++i;
        return i;
    }

    // Index of the first line of `key` in the section at `header`, or -1.
    qsizetype findKey(qsizetype header, const QString& key) const
    {
        // When a key appears twice in a section, only its first line is found, read or replaced.
        for (qsizetype i = header + 1, end = sectionEnd(header); i < end; ++i)
            if (lines[i].kind == Line::Key && sameName(lines[i].name, key))
                return i;
        return -1;
    }
};

Line parseLine(const QByteArray& raw, QStringDecoder& decoder, bool inSection)
{
    // The raw bytes are kept, so a rewrite reproduces the line exactly.
    Line line{raw};
    const QString text = trimBlanks(decoder.decode(raw));
    if (text.startsWith(QLatin1Char('['))) {
        // The last ']' closes the name, so "[a]b]" names section "a]b" and any text after it is
        // ignored. A line without ']' is parsed as an ordinary line.
        const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = Line::Section;
            line.name = trimBlanks(text.mid(1, close - 1));
            return line;
        }
    }
    // Text before the first section never holds keys.
    if (!inSection || text.isEmpty() || text.startsWith(QLatin1Char(';')))
        return line;
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    line.kind = Line::Key;
    // A line without '=' is a key with an empty value. "=x" has an empty name and becomes Other.
    line.name = trimBlanks(eq < 0 ? text : text.left(eq));
    line.value = eq < 0 ? QString() : trimBlanks(text.mid(eq + 1));
    if (line.name.isEmpty())
        line.kind = Line::Other;
    return line;
}

// The file split into lines; nullopt when it cannot be read (a missing file included).
std::optional<IniText> load(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = f.readAll();
    QStringDecoder decoder(kCodePage);
    IniText ini;
    QList<QByteArray> raws = data.split('\n');
    // split leaves an empty last piece when the data ends with '\n', and a single empty piece for
    // empty data. Both are dropped. For "a\r\nb\r\n", the pieces are "a\r", "b\r" and "".
    if (data.isEmpty() || data.endsWith('\n'))
        raws.removeLast();
    // contains() is tested first, so first() is never called on an empty list. A file without any
    // '\n' keeps CR LF as its line end.
    if (data.contains('\n') && !raws.first().endsWith('\r'))
        ini.eol = "\n";
    bool inSection = false;
    for (QByteArray& raw : raws) {
        // The CR of every line is removed here, and on write each line gets ini.eol, so mixed line
        // ends become the first line's style.
        if (raw.endsWith('\r'))
            raw.chop(1);
        ini.lines.append(parseLine(raw, decoder, inSection));
        // Once a header has been seen, every later line is parsed as belonging to a section.
        inSection = inSection || ini.lines.last().kind == Line::Section;
    }
    return ini;
}

bool hasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

}  // namespace

QString readProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue)
{
    const auto ini = load(file);
    // A missing file, a missing section or key, or an empty key all give the default with its
    // trailing blanks removed.
    const QString wantedSection = trimBlanks(section);
    const QString wantedKey = trimBlanks(key);
    if (ini && !wantedKey.isEmpty()) {
        const qsizetype header = ini->findSection(wantedSection);
        const qsizetype at = header < 0 ? -1 : ini->findKey(header, wantedKey);
        if (at >= 0)
            return dropQuotes(ini->lines[at].value);
    }
    return trimTrailingBlanks(defaultValue);
}

bool writeProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value)
{
    const QString sectionName = trimBlanks(section);
    const QString keyName = trimBlanks(key);
    // A '=' in the key would move the split point on the next read, and a line break would add
    // lines. A '=' in the value is allowed, because the first '=' splits the line.
    if (sectionName.isEmpty() || keyName.isEmpty() || keyName.contains(QLatin1Char('='))
        || hasLineBreak(sectionName) || hasLineBreak(keyName) || hasLineBreak(value))
        return false;

    // A missing or unreadable file starts out empty, with CR LF line ends.
    IniText ini = load(file).value_or(IniText{});
    QStringEncoder encoder(kCodePage);
    const auto keyLine = [&](const QString& name) {
        // The line is written as name=value with no blanks and no quotes added.
        return Line{QByteArray(encoder.encode(name + QLatin1Char('=') + value))};
    };
    const qsizetype header = ini.findSection(sectionName);
    if (header < 0) {
        ini.lines.append(Line{QByteArray(encoder.encode(QLatin1Char('[') + sectionName + QLatin1Char(']')))});
        ini.lines.append(keyLine(keyName));
    } else if (const qsizetype at = ini.findKey(header, keyName); at >= 0) {
        // The stored spelling of the key name is kept, and the whole line is rewritten.
        ini.lines[at] = keyLine(ini.lines[at].name);
    } else {
        // After the section's last line that is not blank, so that a blank line that
        // separates it from the next section stays where it is.
        qsizetype insertAt = ini.sectionEnd(header);
        // Example: the header [A] is at 0, "x=1" at 1, a blank line at 2 and [B] at 3. sectionEnd
        // gives 3, the loop steps back to 2, and the new key goes in before the blank line. The
        // loop never passes header + 1.
        while (insertAt > header + 1 && trimBlanks(QString::fromLatin1(ini.lines[insertAt - 1].raw)).isEmpty())
            --insertAt;
        ini.lines.insert(insertAt, keyLine(keyName));
    }

    QByteArray out;
    for (const Line& line : ini.lines)
        out += line.raw + ini.eol;
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves the old file.
    QSaveFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size() && f.commit();
}

QStringList profileSections(const QString& file)
{
    QStringList names;
    if (const auto ini = load(file))
        for (const Line& line : ini->lines)
            if (line.kind == Line::Section && !names.contains(line.name, Qt::CaseInsensitive))
                names << line.name;
    return names;
}

QStringList profileKeys(const QString& file, const QString& section)
{
    QStringList names;
    const auto ini = load(file);
    // Only the first section of that name is read, in the same way as findKey.
    const qsizetype header = ini ? ini->findSection(trimBlanks(section)) : -1;
    if (header < 0)
        return names;
    for (qsizetype i = header + 1, end = ini->sectionEnd(header); i < end; ++i)
        if (ini->lines[i].kind == Line::Key && !names.contains(ini->lines[i].name, Qt::CaseInsensitive))
            names << ini->lines[i].name;
    return names;
}

}  // namespace att::platform
