#pragma once
// Export layouts: how a work-table row becomes one line of an export text file. A layout
// is one ini file in the tool folder's "ExportFormat" folder; its base name is the
// layout's name.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace att::exports {

// One field row: its kind ("UID", "Gorvask ID", "Group", "Date", "Time", "Event",
// "Space"), its width text as typed, its alignment (0 left, 1 right, 2 centre) and pad.
struct ExportField {
    QString kind;
    QString width;
    int alignment = 0;
    QString pad;
    bool operator==(const ExportField&) const = default;
};

// The date patterns by number, and the two time patterns.
const QStringList& datePatterns();  // "dd/MM/yyyy", "yyyy/MM/dd", "ddMMyyyy", "yy/MM/dd", "yyMMdd", "ddMMyy"
const QStringList& timePatterns();  // "HH:mm:ss", "HH:mm"

// The layout in use: what the export window shows and the export lines are made with.
struct ExportLayout {
    QString path;       // the file last loaded or saved
    QString delimiter;  // ";", ",", " ", "TAB", "" or any other text
    std::vector<ExportField> fields;
    QString dateFormat;  // one of datePatterns()
    QString timeFormat;  // one of timePatterns()
    QString yearEra;     // "EN" (Christian year) or "TH" (Buddhist year)
    QString inCode, outCode;
    int inOnly = 0, outOnly = 0;
    QString viewName;
};

// The file of layout `name` in `formatFolder`.
QString layoutFile(const QString& formatFolder, const QString& name);

// The leading number of a text as the export reads widths and counts: blanks skipped, an
// optional sign, digits and one decimal point; 0 when there is none.
double leadingNumber(const QString& text);
// A field's width: the leading number of its width text rounded to a whole number (a half
// to the even one), at most 32767.
int fieldWidth(const QString& widthText);

// The seven field kinds, in the editor's list order.
const QStringList& fieldKinds();

// Why `file` cannot be an export layout, or nullopt when it can. A layout must be a
// regular text file in code page 874 (not empty, no NUL byte, no UTF-16) whose `Rows` has
// a leading number of at least 1, with a section for each row 1..Rows; each row a known
// field kind and whole numbers (16-bit) for AlignmentData, FormatDateType and
// FormatTimeType, and on an "Event" row INOnly and OUTOnly of 0 or 1.
std::optional<QString> layoutProblem(const QString& file);

// Loads `file` into `layout` by the export window's rules: the fields and the delimiter
// are replaced; the date pattern only by a known number, the time pattern always; the era,
// the IN and OUT texts only by values that are not empty, the IN-only and OUT-only marks
// only from an "Event" row. A file that layoutProblem() refuses loads no field and no
// delimiter (the rest stays) and gives the message naming the file and the reason.
[[nodiscard]] std::optional<QString> readLayout(ExportLayout& layout, const QString& file);

// The editor's reading of the same file: as readLayout, but the era and the IN and OUT
// texts take what the rows hold, empty values included (without an "Event" row the IN and
// OUT texts that every row carries, so that a save keeps them), and the view name is read.
// `dateIndex` and `timeIndex` receive the pattern numbers of the last row.
void readLayoutForEditor(ExportLayout& layout, const QString& file, int& dateIndex, int& timeIndex);

// Why the texts of `layout` cannot be written in code page 874: a message naming the first
// character that cannot and the editor's field that holds it; nullopt when all can.
std::optional<QString> codePageProblem(const ExportLayout& layout);

// Writes `layout` as the whole new content of `file` (replaced only once complete), keys
// in the order of the save; values with blanks at either end are quoted so that they read
// back as written. `dateIndex` and `timeIndex` are the pattern numbers, `christianYear`
// the era of the "Date" row. With no field nothing is written. False (and `error` set)
// when the file cannot be written, or when a text of the layout holds a character that
// code page 874 cannot hold (the error names the character and the field; nothing is
// written).
bool writeLayout(const ExportLayout& layout, int dateIndex, int timeIndex, bool christianYear, const QString& file,
                 QString* error = nullptr);

}  // namespace att::exports
