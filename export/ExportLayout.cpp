/*
 * Reads, checks and writes export layouts kept as INI-style profile files. Each file has a
 * QIVDataView section with Rows, Delimiter and ViewName, and one QIVData\ROW\n section per field.
 * layoutProblem checks a file before readLayout uses it, while readLayoutForEditor reads without
 * that check. Both go through readRows, which takes fields from the row sections that are present
 * and keeps the shared values of the last row read. writeLayout first checks every free text
 * against code page 874, then writes the whole file with the shared values repeated in every row
 * section, CRLF line ends and windows-874 bytes.
 */
#include "export/ExportLayout.h"

#include "platform/OutputFile.h"
#include "platform/Profile.h"
#include "terminaltool/ToolHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>

namespace att::exports {

namespace {

const QString kView = QStringLiteral("QIVDataView");
const QString kRowPrefix = QStringLiteral("QIVData\\ROW\\");

// Row n's section is the prefix plus n in decimal; row 3 is QIVData\ROW\3.
QString rowSection(int n) { return kRowPrefix + QString::number(n); }

// Puts the arguments in the order ReadIniString takes, section and key before the file.
QString read(const QString& file, const QString& section, const QString& key)
{
    return terminaltool::ReadIniString(section, key, file);
}

// The leading number of a text, nullopt when it has none.
std::optional<double> leadingNumberOf(const QString& text)
{
    // Allows leading blanks or tabs, an optional sign, then digits with an optional fraction or a
    // fraction with a leading dot. " 12.5px" gives 12.5, "-.5" gives -0.5 and "abc" gives nullopt.
    static const QRegularExpression number(QStringLiteral("^[ \\t]*([+-]?(?:\\d+\\.?\\d*|\\.\\d+))"));
    const auto m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toDouble();
}

// A 16-bit number key: missing, no number or out of range read as 0.
int smallNumber(const QString& text)
{
    // nearbyint rounds in the current rounding mode, which is to nearest, ties to even, by
    // default: "7.6" gives 8 and "2.5" gives 2. "40000" falls outside the range and reads as 0.
    const double v = std::nearbyint(leadingNumber(text));
    return v < -32768 || v > 32767 ? 0 : int(v);
}

// Why a number key's text is no 16-bit whole number (the whole text a number, rounded),
// nullopt when it is one; `value` receives it.
std::optional<QString> numberProblem(const QString& text, int& value)
{
    // Unlike leadingNumberOf, the whole text must be the number, with no blanks: "12 " and "12px"
    // both fail.
    static const QRegularExpression whole(QStringLiteral("^[+-]?(?:\\d+\\.?\\d*|\\.\\d+)$"));
    if (!whole.match(text).hasMatch())
        return QStringLiteral("is not a number");
    const double v = std::nearbyint(text.toDouble());
    if (v < -32768 || v > 32767)
        return QStringLiteral("is out of range");
    value = int(v);
    return std::nullopt;
}

// Why the bytes of `file` are no text of a layout: missing, not a regular file, empty,
// NUL bytes or UTF-16; nullopt when they can be read as one.
std::optional<QString> fileProblem(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return QStringLiteral("the file does not exist");
    if (!info.isFile())
        return QStringLiteral("it is not a regular file");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read (%1)").arg(f.errorString());
    // blank stays true until a byte other than space, tab, CR or LF is seen, so a file of only
    // whitespace counts as empty.
    bool first = true, blank = true;
    for (;;) {
        const QByteArray chunk = f.read(1 << 16);
        if (chunk.isEmpty())
            break;
        // A byte-order mark is looked for only at the start of the first chunk.
        if (first && (chunk.startsWith("\xFF\xFE") || chunk.startsWith("\xFE\xFF")))
            return QStringLiteral("it is UTF-16 text; a layout is written in code page 874");
        first = false;
        if (chunk.contains('\0'))
            return QStringLiteral("it holds NUL bytes: it is no text file");
        // The break leaves only this scan; later chunks are still read and checked for NUL bytes.
        for (const char c : chunk)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                blank = false;
                break;
            }
    }
    // A failed read also returns an empty chunk and ends the loop, so the device error is checked
    // after the loop.
    if (f.error() != QFileDevice::NoError)
        return QStringLiteral("it cannot be read (%1)").arg(f.errorString());
    if (blank)
        return QStringLiteral("the file is empty");
    return std::nullopt;
}

// The row numbers 1..rows whose sections the file holds, ascending.
std::vector<int> presentRows(const QString& file, int rows)
{
    std::vector<int> out;
    for (const QString& s : platform::profileSections(file)) {
        // The prefix is matched case-insensitively, but the number must be written in plain
        // decimal form: "07" and "+7" fail because QString::number(7) is "7".
        if (!s.startsWith(kRowPrefix, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const QString digits = s.mid(kRowPrefix.size());
        const int n = digits.toInt(&ok);
        if (ok && n >= 1 && n <= rows && QString::number(n) == digits)
            out.push_back(n);
    }
    // Sorting and removing repeats cover section names that differ only in case and name the same
    // row.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

struct RowValues {
    // dateType stays -1 only when no row was read; readRows sets both types from every row.
    int dateType = -1;
    int timeType = 0;
    bool anyRow = false;
    QString era, inCode, outCode;
    QString lastInCode, lastOutCode;  // as the last row carries them, whatever its kind
    bool dateRow = false, eventRow = false;
};

// Steps shared by both readers: the delimiter and the field rows.
RowValues readRows(ExportLayout& layout, const QString& file)
{
    layout.fields.clear();
    // Rows is floored and clamped. "3.9" gives 3, and a missing or non-numeric Rows gives 0, so no
    // row is read.
    const double rowsNumber = std::floor(leadingNumber(read(file, kView, QStringLiteral("Rows"))));
    const int rows = int(std::clamp(rowsNumber, 0.0, 1e9));
    layout.delimiter = read(file, kView, QStringLiteral("Delimiter"));
    RowValues v;
    // Only the row sections present are read, so fields can be fewer than Rows when sections are
    // missing.
    for (int n : presentRows(file, rows)) {
        const QString section = rowSection(n);
        ExportField f;
        f.kind = read(file, section, QStringLiteral("TextMatrix"));
        f.width = read(file, section, QStringLiteral("FixedWidth"));
        f.alignment = smallNumber(read(file, section, QStringLiteral("AlignmentData")));
        f.pad = read(file, section, QStringLiteral("spData"));
        layout.fields.push_back(f);
        v.anyRow = true;
        // The date and time types are overwritten on each row, so the last row read decides them.
        v.dateType = smallNumber(read(file, section, QStringLiteral("FormatDateType")));
        v.timeType = smallNumber(read(file, section, QStringLiteral("FormatTimeType")));
        if (f.kind == QLatin1String("Date")) {
            v.dateRow = true;
            v.era = read(file, section, QStringLiteral("FormatYear"));
        }
        v.lastInCode = read(file, section, QStringLiteral("IN"));
        v.lastOutCode = read(file, section, QStringLiteral("OUT"));
        if (f.kind == QLatin1String("Event")) {
            v.eventRow = true;
            v.inCode = v.lastInCode;
            v.outCode = v.lastOutCode;
            // INOnly and OUTOnly go straight into the layout from each Event row; with no Event
            // row the layout keeps its former values.
            layout.inOnly = smallNumber(read(file, section, QStringLiteral("INOnly")));
            layout.outOnly = smallNumber(read(file, section, QStringLiteral("OUTOnly")));
        }
    }
    return v;
}

// A value as written: quoted when the reader would otherwise lose blanks or quotes.
QString quoted(const QString& value)
{
    // An empty value stays empty. " a" is written in quotes. "'x'" is quoted because both ends are
    // the same quote, while a"b and a lone " are not.
    if (value.isEmpty())
        return value;
    const QChar first = value.front(), last = value.back();
    const bool blankEnds = first.isSpace() || last.isSpace();
    const bool quoteEnds = value.size() >= 2 && (first == QLatin1Char('"') || first == QLatin1Char('\'')) && last == first;
    return blankEnds || quoteEnds ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

// The first character of `text` that code page 874 cannot hold (it would be written as
// "?" or as another character), as the text "X" (U+XXXX); nullopt when there is none.
std::optional<QString> characterOutside874(const QString& text)
{
    // Walks the text by code point: a valid surrogate pair is taken as one character, and a lone
    // surrogate is taken alone.
    for (qsizetype i = 0; i < text.size();) {
        const char32_t code = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                                  ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                  : text.at(i).unicode();
        const QString one = text.mid(i, code > 0xFFFF ? 2 : 1);
        i += one.size();
        if (code < 0x80)
            continue;
        // A new encoder and decoder are made for each character so that no error state carries
        // over from an earlier one.
        QStringEncoder encode("windows-874");
        QStringDecoder decode("windows-874");
        const QByteArray bytes = encode(one);
        // The character must encode without error and decode back to itself; a character replaced
        // by another one fails the round trip.
        if (encode.hasError() || decode(bytes) != one)
            return QStringLiteral("\"%1\" (U+%2)")
                .arg(one, QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return std::nullopt;
}

}  // namespace

const QStringList& datePatterns()
{
    // FormatDateType is an index into this list, and FormatTimeType is an index into timePatterns.
    static const QStringList p = {QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy/MM/dd"), QStringLiteral("ddMMyyyy"),
                                  QStringLiteral("yy/MM/dd"),   QStringLiteral("yyMMdd"),     QStringLiteral("ddMMyy")};
    return p;
}

const QStringList& timePatterns()
{
    static const QStringList p = {QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")};
    return p;
}

QString layoutFile(const QString& formatFolder, const QString& name)
{
    // For instance "fmt" and "A" give fmt/A.ini.
    return QDir(formatFolder).filePath(name + QStringLiteral(".ini"));
}

double leadingNumber(const QString& text)
{
    return leadingNumberOf(text).value_or(0.0);
}

int fieldWidth(const QString& widthText)
{
    // Unlike smallNumber, out-of-range widths are clamped to the nearest limit, not read as 0:
    // "40000" gives 32767.
    const double v = std::nearbyint(leadingNumber(widthText));
    if (v > 32767)
        return 32767;
    if (v < -32768)
        return -32768;
    return int(v);
}

const QStringList& fieldKinds()
{
    // The TextMatrix values that layoutProblem accepts; they are compared case-sensitively.
    static const QStringList k = {QStringLiteral("UID"),  QStringLiteral("Gorvask ID"), QStringLiteral("Group"),
                                  QStringLiteral("Date"), QStringLiteral("Time"),       QStringLiteral("Event"),
                                  QStringLiteral("Space")};
    return k;
}

std::optional<QString> layoutProblem(const QString& file)
{
    if (auto problem = fileProblem(file))
        return problem;
    const QString rowsText = read(file, kView, QStringLiteral("Rows"));
    // Whether Rows is there is tested on the key list, case-insensitively. Once it is there, its
    // text must start with a number.
    if (!platform::profileKeys(file, kView).contains(QStringLiteral("Rows"), Qt::CaseInsensitive))
        return QStringLiteral("it has no Rows value in [%1]").arg(kView);
    const auto rowsNumber = leadingNumberOf(rowsText);
    if (!rowsNumber)
        return QStringLiteral("Rows \"%1\" is not a number").arg(rowsText);
    // "0.5" is refused here. "2.5" passes, and the loop below checks rows 1 and 2 because n <=
    // 2.5.
    if (*rowsNumber < 1)
        return QStringLiteral("Rows is %1: it has no field row").arg(rowsText);
    QSet<QString> sections;
    for (const QString& s : platform::profileSections(file))
        sections.insert(s.toLower());
    // Unlike readRows, which skips missing sections, every row from 1 to Rows must have its
    // section here; section names are compared without case.
    for (int n = 1; n <= *rowsNumber; ++n) {
        const QString section = rowSection(n);
        if (!sections.contains(section.toLower()))
            return QStringLiteral("the section [%1] of row %2 of %3 is missing").arg(section).arg(n).arg(rowsText);
        const QString kind = read(file, section, QStringLiteral("TextMatrix"));
        if (!fieldKinds().contains(kind))
            return kind.isEmpty() ? QStringLiteral("row %1 has no field kind (TextMatrix)").arg(n)
                                  : QStringLiteral("row %1 has the unknown field kind (TextMatrix) \"%2\"").arg(n).arg(kind);
        const QStringList keys = platform::profileKeys(file, section);
        QStringList numbers = {QStringLiteral("AlignmentData"), QStringLiteral("FormatDateType"),
                               QStringLiteral("FormatTimeType")};
        const bool event = kind == QLatin1String("Event");
        if (event)
            numbers << QStringLiteral("INOnly") << QStringLiteral("OUTOnly");
        // Each listed key must be present and be a whole 16-bit number. INOnly and OUTOnly are
        // required only on Event rows and must be 0 or 1.
        for (const QString& key : numbers) {
            if (!keys.contains(key, Qt::CaseInsensitive))
                return QStringLiteral("row %1 has no %2 value").arg(n).arg(key);
            const QString text = read(file, section, key);
            int value = 0;
            if (auto problem = numberProblem(text, value))
                return QStringLiteral("%1 \"%2\" of row %3 %4").arg(key, text).arg(n).arg(*problem);
            if ((key == QLatin1String("INOnly") || key == QLatin1String("OUTOnly")) && value != 0 && value != 1)
                return QStringLiteral("%1 \"%2\" of row %3 is neither 0 nor 1").arg(key, text).arg(n);
        }
    }
    return std::nullopt;
}

std::optional<QString> readLayout(ExportLayout& layout, const QString& file)
{
    // path is set before the check so the layout names the file even when it fails. On failure
    // only the fields and the delimiter are cleared.
    layout.path = file;
    if (const auto problem = layoutProblem(file)) {
        layout.fields.clear();
        layout.delimiter.clear();
        return QStringLiteral("The layout file \"%1\" cannot be used: %2.").arg(file, *problem);
    }
    const RowValues v = readRows(layout, file);
    // With no row read, the formats, era and codes keep their former values.
    if (!v.anyRow)
        return std::nullopt;
    // An out-of-range date type keeps the former date format. A time type of 1 gives HH:mm, and
    // any other value gives HH:mm:ss.
    if (v.dateType >= 0 && v.dateType < datePatterns().size())
        layout.dateFormat = datePatterns()[v.dateType];
    layout.timeFormat = v.timeType == 1 ? timePatterns()[1] : timePatterns()[0];
    // An empty era, IN or OUT text keeps the layout's former value.
    if (!v.era.isEmpty())
        layout.yearEra = v.era;
    if (!v.inCode.isEmpty())
        layout.inCode = v.inCode;
    if (!v.outCode.isEmpty())
        layout.outCode = v.outCode;
    return std::nullopt;
}

void readLayoutForEditor(ExportLayout& layout, const QString& file, int& dateIndex, int& timeIndex)
{
    layout.path = file;
    // No check is run here, and ViewName is read as well, so the editor can open a layout that
    // readLayout would refuse.
    layout.viewName = read(file, kView, QStringLiteral("ViewName"));
    const RowValues v = readRows(layout, file);
    if (!v.anyRow)
        return;
    if (v.dateType >= 0 && v.dateType < datePatterns().size()) {
        dateIndex = v.dateType;
        layout.dateFormat = datePatterns()[v.dateType];
    }
    // A time type outside the list leaves both timeIndex and the time format as they were.
    if (v.timeType >= 0 && v.timeType < timePatterns().size()) {
        timeIndex = v.timeType;
        layout.timeFormat = timePatterns()[v.timeType];
    }
    if (v.dateRow)
        layout.yearEra = v.era;
    // Every row carries the layout's IN and OUT texts: a layout without an "Event" row
    // keeps those, so that its next save writes them back as they were.
    layout.inCode = v.eventRow ? v.inCode : v.lastInCode;
    layout.outCode = v.eventRow ? v.outCode : v.lastOutCode;
}

std::optional<QString> codePageProblem(const ExportLayout& layout)
{
    std::vector<std::pair<QString, QString>> texts = {
        {QStringLiteral("the delimiter (ตัวคั้นฟิลด์)"), layout.delimiter},
        {QStringLiteral("the IN text (เข้า =)"), layout.inCode},
        {QStringLiteral("the OUT text (ออก =)"), layout.outCode},
        {QStringLiteral("the view name"), layout.viewName},
    };
    // The field numbers in the messages start at 1, like the row sections.
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        const ExportField& f = layout.fields[i];
        texts.push_back({QStringLiteral("the pad text (ตัวแทรก) of field %1 (%2)").arg(i + 1).arg(f.kind), f.pad});
    }
    // The texts are checked in the order listed, and the first one with a bad character decides
    // the message.
    for (const auto& [field, text] : texts)
        if (const auto character = characterOutside874(text))
            return QStringLiteral("The character %1 of %2 cannot be written in code page 874 (Thai): the layout "
                                  "was not saved.")
                .arg(*character, field);
    return std::nullopt;
}

bool writeLayout(const ExportLayout& layout, int dateIndex, int timeIndex, bool christianYear, const QString& file,
                 QString* error)
{
    // An empty field list writes no file and returns true.
    if (layout.fields.empty())
        return true;
    if (const auto problem = codePageProblem(layout)) {
        if (error)
            *error = *problem;
        return false;
    }
    QStringList lines;
    auto key = [&lines](const QString& name, const QString& value) { lines << name + QLatin1Char('=') + quoted(value); };
    lines << QLatin1Char('[') + kView + QLatin1Char(']');
    // Rows is the field count, so the rows are renumbered 1..n on each write, whatever numbers the
    // file had before.
    key(QStringLiteral("Rows"), QString::number(layout.fields.size()));
    key(QStringLiteral("Delimiter"), layout.delimiter);
    key(QStringLiteral("ViewName"), layout.viewName);
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        const ExportField& f = layout.fields[i];
        lines << QLatin1Char('[') + rowSection(int(i + 1)) + QLatin1Char(']');
        key(QStringLiteral("TextMatrix"), f.kind);
        key(QStringLiteral("FixedWidth"), f.width);
        key(QStringLiteral("AlignmentData"), QString::number(f.alignment));
        key(QStringLiteral("spData"), f.pad);
        // The date and time indexes and the IN and OUT texts are written into every row.
        // FormatYear is TH only on Date rows when christianYear is false; every other row gets EN.
        key(QStringLiteral("FormatDateType"), QString::number(dateIndex));
        key(QStringLiteral("FormatTimeType"), QString::number(timeIndex));
        const bool date = f.kind == QLatin1String("Date");
        key(QStringLiteral("FormatYear"), date && !christianYear ? QStringLiteral("TH") : QStringLiteral("EN"));
        key(QStringLiteral("IN"), layout.inCode);
        key(QStringLiteral("OUT"), layout.outCode);
        if (f.kind == QLatin1String("Event")) {
            key(QStringLiteral("INOnly"), QString::number(layout.inOnly));
            key(QStringLiteral("OUTOnly"), QString::number(layout.outOnly));
        }
        key(QStringLiteral("DataFormat"), QStringLiteral("Test"));
    }
    // The check runs after quoting, on whole lines. A value with CR or LF would split its line, so
    // the whole write is refused.
    for (const QString& l : lines)
        if (l.contains(QLatin1Char('\n')) || l.contains(QLatin1Char('\r'))) {
            if (error)
                *error = QStringLiteral("A value of the layout holds a line break.");
            return false;
        }
    QStringEncoder enc("windows-874");
    // Lines are joined with CRLF and end with one, then encoded as windows-874.
    const QByteArray bytes = enc.encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // writeOutputFile gives back an error text on failure, which is passed on through error.
    if (const auto failed = platform::writeOutputFile(file, bytes)) {
        if (error)
            *error = *failed;
        return false;
    }
    return true;
}

}  // namespace att::exports
