/*
 * Holds the layout that the editor window changes and keeps each edit within range. Rows are added
 * from a fixed default per kind, then moved, removed and changed by index, and each such call
 * returns the row to select next. Pattern numbers are clamped and copied into the layout's pattern
 * texts, the IN-only and OUT-only marks exclude each other, and the delimiter is kept as the text
 * the layout file stores. sample() previews the current layout, and nameProblem() checks a layout
 * name before it becomes a file name.
 */
#include "export/LayoutEditor.h"

#include "export/ExportLine.h"

#include <algorithm>

namespace att::exports {

const std::vector<ExportField>& allFields()
{
    // add() indexes this list by kind number. Each default width equals the nominal length
    // sampleLine uses for that kind, so a new row's sample is shown neither cut nor padded.
    static const std::vector<ExportField> fields = {
        {QStringLiteral("UID"), QStringLiteral("12"), 1, QStringLiteral("0")},
        {QStringLiteral("Gorvask ID"), QStringLiteral("3"), 1, QStringLiteral("0")},
        {QStringLiteral("Group"), QStringLiteral("3"), 1, QStringLiteral("0")},
        {QStringLiteral("Date"), QStringLiteral("10"), 1, QStringLiteral("0")},
        {QStringLiteral("Time"), QStringLiteral("8"), 1, QStringLiteral("0")},
        {QStringLiteral("Event"), QStringLiteral("2"), 1, QStringLiteral("0")},
        {QStringLiteral("Space"), QStringLiteral("1"), 1, QStringLiteral("0")},
    };
    return fields;
}

LayoutEditor::LayoutEditor()
{
    // A new layout starts with the first date and time patterns, the Christian era, and "1" and
    // "2" as its IN and OUT texts.
    layout_.dateFormat = datePatterns()[0];
    layout_.timeFormat = timePatterns()[0];
    layout_.yearEra = QStringLiteral("EN");
    layout_.inCode = QStringLiteral("1");
    layout_.outCode = QStringLiteral("2");
    layout_.viewName = QStringLiteral("ชื่อรูปแบบ");
}

LayoutEditor::LayoutEditor(const ExportLayout& layout, int dateIndex, int timeIndex) : layout_(layout)
{
    // Clamping here also replaces the loaded pattern texts with those of the numbers, so a pattern
    // number out of range falls back to the nearest valid one.
    setDateIndex(dateIndex);
    setTimeIndex(timeIndex);
    // The editor's reading keeps an empty era as it is; here an empty era becomes "EN".
    if (layout_.yearEra.isEmpty())
        layout_.yearEra = QStringLiteral("EN");
}

int LayoutEditor::add(int kindIndex)
{
    // An unknown kind adds nothing, and the result is still the last row: -1 when there is none.
    if (kindIndex < 0 || kindIndex >= int(allFields().size()))
        return int(layout_.fields.size()) - 1;
    layout_.fields.push_back(allFields()[size_t(kindIndex)]);
    return int(layout_.fields.size()) - 1;
}

int LayoutEditor::remove(int row)
{
    if (row >= 0 && row < int(layout_.fields.size()))
        layout_.fields.erase(layout_.fields.begin() + row);
    // Returns the last row to select, or -1 once the list is empty; an out-of-range row removes
    // nothing.
    return int(layout_.fields.size()) - 1;
}

int LayoutEditor::up(int row)
{
    // At the top row or out of range nothing moves, and the row is returned unchanged.
    if (row < 1 || row >= int(layout_.fields.size()))
        return row;
    std::swap(layout_.fields[size_t(row)], layout_.fields[size_t(row - 1)]);
    return row - 1;
}

int LayoutEditor::down(int row)
{
    // At the last row or out of range nothing moves, and the row is returned unchanged.
    if (row < 0 || row + 1 >= int(layout_.fields.size()))
        return row;
    std::swap(layout_.fields[size_t(row)], layout_.fields[size_t(row + 1)]);
    return row + 1;
}

void LayoutEditor::setWidth(int row, const QString& width)
{
    if (row >= 0 && row < int(layout_.fields.size()))
        layout_.fields[size_t(row)].width = width;
}

void LayoutEditor::setAlignment(int row, int alignment)
{
    if (row >= 0 && row < int(layout_.fields.size()))
        layout_.fields[size_t(row)].alignment = alignment;
}

void LayoutEditor::setPad(int row, const QString& pad)
{
    if (row >= 0 && row < int(layout_.fields.size()))
        layout_.fields[size_t(row)].pad = pad;
}

void LayoutEditor::setDateIndex(int index)
{
    // Out-of-range numbers are clamped: 9 gives 5 ("ddMMyy") and -1 gives 0.
    dateIndex_ = std::clamp(index, 0, int(datePatterns().size()) - 1);
    layout_.dateFormat = datePatterns()[dateIndex_];
}

void LayoutEditor::setTimeIndex(int index)
{
    timeIndex_ = std::clamp(index, 0, int(timePatterns().size()) - 1);
    layout_.timeFormat = timePatterns()[timeIndex_];
}

void LayoutEditor::setInOnly(bool on)
{
    // Setting one mark clears the other; clearing a mark leaves the other as it was.
    layout_.inOnly = on ? 1 : 0;
    if (on)
        layout_.outOnly = 0;
}

void LayoutEditor::setOutOnly(bool on)
{
    layout_.outOnly = on ? 1 : 0;
    if (on)
        layout_.inOnly = 0;
}

void LayoutEditor::setDelimiter(DelimiterOption option, const QString& customText)
{
    switch (option) {
    case Semicolon: layout_.delimiter = QStringLiteral(";"); break;
    case Comma: layout_.delimiter = QStringLiteral(","); break;
    case Space: layout_.delimiter = QStringLiteral(" "); break;
    case Tab: layout_.delimiter = QStringLiteral("TAB"); break;
    // Custom text is stored as typed, so a custom ";" reads back from delimiterOption() as
    // Semicolon and empty custom text as None.
    case Custom: layout_.delimiter = customText; break;
    case None: layout_.delimiter.clear(); break;
    }
}

DelimiterOption LayoutEditor::delimiterOption() const
{
    const QString& d = layout_.delimiter;
    if (d == QLatin1String(";"))
        return Semicolon;
    if (d == QLatin1String(","))
        return Comma;
    if (d == QLatin1String(" "))
        return Space;
    if (d == QLatin1String("TAB"))
        return Tab;
    if (d.isEmpty())
        return None;
    return Custom;
}

QString LayoutEditor::sample() const { return GetSimpleText(layout_); }

std::optional<QString> LayoutEditor::nameProblem(const QString& name)
{
    // The name is checked after trimming. "." and "..", slashes, backslashes and control
    // characters are refused, since the name becomes a file name in the format folder.
    const QString n = name.trimmed();
    if (n.isEmpty())
        return QStringLiteral("กรุณากรอกชื่อไฟล์รูปแบบ");
    if (n == QLatin1String(".") || n == QLatin1String(".."))
        return QStringLiteral("The layout name \"%1\" cannot name a file.").arg(n);
    for (QChar c : n)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return QStringLiteral("The layout name may hold no \"/\", \"\\\" or control character.");
    return std::nullopt;
}

}  // namespace att::exports
