#pragma once
// Export lines: one work-table row written field by field in a layout, and the sample
// line that previews a layout.

#include "export/ExportLayout.h"
#include "terminaltool/LogConversion.h"

#include <QString>

namespace att::exports {

// A row of the work table: HID, FID, GID, wDate ("yyyy/MM/dd", Christian year), wTime
// ("HH:mm:ss"), Status ("0", "1" IN, "2" OUT).
using WorkRow = terminaltool::LogRow;

// The delimiter as written between fields: "TAB" stands for the tab character.
QString delimiterText(const QString& delimiter);

// The date of `wDate` in the layout's era ("TH": a year of 2500 or less gains 543; any
// other era: a year above 2500 loses 543) written with `pattern`.
QString formatDate(const QString& wDate, const QString& era, const QString& pattern);
// `wTime` written with "HH:mm" or "HH:mm:ss".
QString formatTime(const QString& wTime, const QString& pattern);

// Where an export line goes, piece by piece.
class LineOut {
public:
    virtual ~LineOut() = default;
    virtual void text(QStringView piece) = 0;
    // `piece` `times` times over (a pad), without the whole run ever being built.
    virtual void repeat(QStringView piece, qsizetype times) = 0;
};

// A layout made ready for many export lines: the field kinds, widths, delimiter and
// event texts worked out once. Not for use by two threads at once.
class LineFormat {
public:
    // `processed`: the processed log is chosen (the Event field gives the layout's IN and
    // OUT texts).
    LineFormat(const ExportLayout& layout, bool processed);
    // Hands the export line of `row` (no line end) to `out`: each field fitted to its
    // width by its alignment and pad, the "Event" field unfitted; the delimiter between
    // fields, none after the last.
    void write(const WorkRow& row, LineOut& out) const;

private:
    enum class Kind { UID, FID, GID, Date, Time, Event, Space };
    struct Field {
        Kind kind;
        int width;
        int alignment;
        QString pad;
        QString separator;  // the delimiter, or nothing after the last field
    };
    QStringView dateText(const QString& wDate) const;
    QStringView eventText(const QString& status) const;

    std::vector<Field> fields_;
    QString datePattern_;
    bool thaiEra_ = false;
    bool shortTime_ = false;
    bool processed_ = false;
    int inOnly_ = 0, outOnly_ = 0;
    QString inCode_, outCode_, zero_ = QStringLiteral("0");
    // The last date written: rows of one day follow each other.
    mutable bool haveDate_ = false;
    mutable QString lastDate_, lastDateText_;
};

// The export line of `row` as one text.
QString GetDatabaseExport(const ExportLayout& layout, const WorkRow& row, bool processed);

// The sample line of the fields with the given patterns: each kind's sample text fitted
// with its nominal length. A preview: cut after kSampleChars characters.
inline constexpr qsizetype kSampleChars = 4096;
QString sampleLine(const std::vector<ExportField>& fields, const QString& delimiter, const QString& datePattern,
                   const QString& timePattern);
// The sample line of a layout with its own patterns.
QString GetSimpleText(const ExportLayout& layout);

}  // namespace att::exports
