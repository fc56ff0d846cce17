#pragma once
// The layout editor's model: a copy of a layout whose field rows are added, removed and
// moved (each keeping its width, alignment and pad), with the date and time patterns as
// list positions, the era as a choice and the delimiter as one of six options. Saving
// checks the name and writes the whole file; the layout in use changes only then.

#include "export/ExportLayout.h"

#include <optional>

namespace att::exports {

// The seven field kinds with their default widths, in list order.
const std::vector<ExportField>& allFields();

// Delimiter options, in list order: ";", ",", " ", "TAB", the custom text, none.
enum DelimiterOption { Semicolon = 0, Comma, Space, Tab, Custom, None };

class LayoutEditor {
public:
    // A new layout (empty, no delimiter) or a copy of `layout` (dateIndex/timeIndex: the
    // pattern positions its file holds).
    LayoutEditor();
    LayoutEditor(const ExportLayout& layout, int dateIndex, int timeIndex);

    const ExportLayout& layout() const { return layout_; }
    int dateIndex() const { return dateIndex_; }
    int timeIndex() const { return timeIndex_; }
    bool christianYear() const { return layout_.yearEra != QLatin1String("TH"); }

    // Field rows, 0-based; each returns the row that is current afterwards (-1: none).
    int add(int kindIndex);
    int remove(int row);
    int up(int row);
    int down(int row);
    void setWidth(int row, const QString& width);
    void setAlignment(int row, int alignment);
    void setPad(int row, const QString& pad);

    void setDateIndex(int index);
    void setTimeIndex(int index);
    void setChristianYear(bool christian) { layout_.yearEra = christian ? QStringLiteral("EN") : QStringLiteral("TH"); }
    void setInCode(const QString& text) { layout_.inCode = text; }
    void setOutCode(const QString& text) { layout_.outCode = text; }
    // At most one of the two is set: setting one clears the other.
    void setInOnly(bool on);
    void setOutOnly(bool on);

    // Chooses a delimiter option; Custom takes `customText`.
    void setDelimiter(DelimiterOption option, const QString& customText = {});
    // The option that matches the delimiter (Custom for any other text).
    DelimiterOption delimiterOption() const;

    // The sample line with the editor's patterns.
    QString sample() const;

    // Why `name` cannot name a layout file: empty after trimming, a path separator, "." or
    // "..", a control character; nullopt when it can.
    static std::optional<QString> nameProblem(const QString& name);

private:
    ExportLayout layout_;
    int dateIndex_ = 0;
    int timeIndex_ = 0;
};

}  // namespace att::exports
