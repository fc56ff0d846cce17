/*
 * Turns work-table rows into export lines and layouts into preview lines. LineFormat works out a
 * layout's field kinds, widths and delimiters once. Its write() then takes each field's value from
 * the row, fits it with fit() and hands the pieces to a LineOut. TextOut is the LineOut that
 * gathers those pieces into a QString, with an optional cap on length. GetDatabaseExport builds a
 * fresh LineFormat for each row, while sampleLine fits each kind's fixed sample text against a
 * nominal length instead of its real one.
 */
#include "export/ExportLine.h"

namespace att::exports {

namespace {

// Fits `value` (taken as `length` characters long) to the field's width by its alignment
// and pad, as the tool's fitting routine does: nothing for a width of 0 or less, the first
// width characters when it is long enough, else the pad once for each missing character
// after it (0), before it (1) or split around it (2, the odd one after); any other
// alignment leaves it as it is.
void fit(QStringView value, qsizetype length, int width, int alignment, QStringView pad, LineOut& out)
{
    // A width text with no leading number gives a width of 0, so such a field writes nothing, not
    // even its value.
    if (width <= 0)
        return;
    // Too long or exactly fitting: cut to the width. In sampleLine `length` is a nominal length,
    // so the UID sample "0000001" (nominal 12) in a width of 5 gives "00000", and in a width of 12
    // gives all seven characters with no pad.
    if (length >= width) {
        out.text(value.left(width));
        return;
    }
    // This counts missing characters, not pad characters: a two-character pad repeated `missing`
    // times writes twice as many characters as are missing.
    const qsizetype missing = width - length;
    switch (alignment) {
    case 0:
        out.text(value);
        out.repeat(pad, missing);
        break;
    case 1:
        out.repeat(pad, missing);
        out.text(value);
        break;
    // Centre: a width of 10 and a value length of 5 leave 5 missing, so 2 pads go before and 3
    // after.
    case 2:
        out.repeat(pad, missing / 2);
        out.text(value);
        out.repeat(pad, missing - missing / 2);
        break;
    default: out.text(value); break;
    }
}

// Collects a line into a text, at most `limit` characters of it.
class TextOut : public LineOut {
public:
    // A negative limit means no limit; GetDatabaseExport uses that, while sampleLine passes
    // kSampleChars.
    explicit TextOut(qsizetype limit = -1) : limit_(limit) {}
    void text(QStringView piece) override
    {
        // Keeps only what still fits under the limit, so once the line is full each further piece
        // adds nothing.
        if (limit_ >= 0)
            piece = piece.left(std::max<qsizetype>(0, limit_ - line.size()));
        line += piece;
    }
    void repeat(QStringView piece, qsizetype times) override
    {
        // Stops as soon as the limit is reached, so a long pad run on a capped line costs no more
        // than the cap.
        for (qsizetype i = 0; i < times && (limit_ < 0 || line.size() < limit_); ++i)
            text(piece);
    }
    QString line;

private:
    qsizetype limit_;
};

// The year of `wDate` in the era: "TH" adds 543 to a year of 2500 or less; any other era
// takes 543 from a year above 2500.
QString yearOf(const QString& wDate, bool thai)
{
    // Only the first four characters are read as the year. "2023/07/15" in "TH" gives "2566", and
    // "2566/07/15" in any other era gives "2023"; a year already in the era is returned as its
    // original text.
    const QString four = wDate.left(4);
    const int y = four.toInt();
    if (thai)
        return y <= 2500 ? QString::number(y + 543) : four;
    return y > 2500 ? QString::number(y - 543) : four;
}

}  // namespace

QString delimiterText(const QString& delimiter)
{
    return delimiter == QLatin1String("TAB") ? QStringLiteral("\t") : delimiter;
}

QString formatDate(const QString& wDate, const QString& era, const QString& pattern)
{
    const QString year = yearOf(wDate, era == QLatin1String("TH"));
    QString out;
    // Scans the pattern left to right, trying "yyyy" before "yy" so a four-letter year is not read
    // as two short ones. Day and month are taken by position from a "yyyy/MM/dd" date:
    // "2023/07/15" in "TH" gives "15/07/2566" with "dd/MM/yyyy" and "660715" with "yyMMdd". Any
    // other character is copied as it is.
    for (qsizetype i = 0; i < pattern.size();) {
        const QStringView rest = QStringView(pattern).mid(i);
        if (rest.startsWith(QLatin1String("yyyy"))) {
            out += year;
            i += 4;
        } else if (rest.startsWith(QLatin1String("yy"))) {
            out += QStringView(year).right(2);
            i += 2;
        } else if (rest.startsWith(QLatin1String("dd"))) {
            out += QStringView(wDate).right(2);
            i += 2;
        } else if (rest.startsWith(QLatin1String("MM"))) {
            out += QStringView(wDate).mid(5, 2);
            i += 2;
        } else {
            out += pattern[i];
            ++i;
        }
    }
    return out;
}

QString formatTime(const QString& wTime, const QString& pattern)
{
    // Any pattern other than "HH:mm" keeps the first eight characters, the full "HH:mm:ss".
    return pattern == QLatin1String("HH:mm") ? wTime.left(5) : wTime.left(8);
}

LineFormat::LineFormat(const ExportLayout& layout, bool processed)
    : datePattern_(layout.dateFormat),
      thaiEra_(layout.yearEra == QLatin1String("TH")),
      shortTime_(layout.timeFormat == QLatin1String("HH:mm")),
      processed_(processed),
      inOnly_(layout.inOnly),
      outOnly_(layout.outOnly),
      inCode_(layout.inCode),
      outCode_(layout.outCode)
{
    // The kind texts are compared exactly, so a difference in case or an extra blank makes a kind
    // unknown.
    static const std::pair<QLatin1String, Kind> kinds[] = {
        {QLatin1String("UID"), Kind::UID},   {QLatin1String("Gorvask ID"), Kind::FID}, {QLatin1String("Group"), Kind::GID},
        {QLatin1String("Date"), Kind::Date}, {QLatin1String("Time"), Kind::Time},      {QLatin1String("Event"), Kind::Event},
        {QLatin1String("Space"), Kind::Space}};
    const QString delimiter = delimiterText(layout.delimiter);
    const size_t count = layout.fields.size();
    for (size_t n = 0; n < count; ++n) {
        const ExportField& f = layout.fields[n];
        for (const auto& [name, kind] : kinds)
            if (f.kind == name) {
                // The width text is turned into a number once, here. Only the field at the last
                // position of layout.fields gets no delimiter.
                fields_.push_back({kind, fieldWidth(f.width), f.alignment, f.pad, n + 1 == count ? QString() : delimiter});
                break;
            }
        // a kind the layout does not know adds nothing, not even its delimiter
    }
}

QStringView LineFormat::dateText(const QString& wDate) const
{
    // Rows of one day follow each other, so the date is formatted again only when its text
    // changes. The returned view points into lastDateText_ and stays valid only until a call with
    // another date; write() uses it before the next row.
    if (!haveDate_ || wDate != lastDate_) {
        haveDate_ = true;
        lastDate_ = wDate;
        lastDateText_ = formatDate(wDate, thaiEra_ ? QStringLiteral("TH") : QStringLiteral("EN"), datePattern_);
    }
    return lastDateText_;
}

QStringView LineFormat::eventText(const QString& status) const
{
    // Raw log: the Status text goes out as it is.
    if (!processed_)
        return status;
    // With no only-mark, "1" gives the IN text, "2" the OUT text and anything else "0". That "0"
    // is the member zero_, so the returned view outlives the call.
    if (inOnly_ == 0 && outOnly_ == 0) {
        if (status == QLatin1String("1"))
            return inCode_;
        if (status == QLatin1String("2"))
            return outCode_;
        return zero_;
    }
    // An IN-only mark of 1 gives the IN text for every row; in any other case the OUT text is
    // given, whatever the status.
    return inOnly_ == 1 ? inCode_ : outCode_;
}

void LineFormat::write(const WorkRow& row, LineOut& out) const
{
    static const QString blank = QStringLiteral(" ");
    for (const Field& f : fields_) {
        QStringView value;
        switch (f.kind) {
        case Kind::UID: value = row.HID; break;
        case Kind::FID: value = row.FID; break;
        case Kind::GID: value = row.GID; break;
        case Kind::Date: value = dateText(row.wDate); break;
        // The time is cut to 5 or 8 characters of "HH:mm:ss"; a shorter time text gives what there
        // is.
        case Kind::Time: value = QStringView(row.wTime).left(shortTime_ ? 5 : 8); break;
        // A Space field is a single blank fitted like any value: width 3, right aligned, pad "0"
        // gives "00 ".
        case Kind::Space: value = blank; break;
        case Kind::Event: value = eventText(row.Status); break;
        }
        if (f.kind == Kind::Event)
            out.text(value);  // the event text is written as it is, whatever the width
        else
            fit(value, value.size(), f.width, f.alignment, f.pad, out);
        if (!f.separator.isEmpty())
            out.text(f.separator);
    }
}

QString GetDatabaseExport(const ExportLayout& layout, const WorkRow& row, bool processed)
{
    TextOut out;
    // A new LineFormat is built for each call, so the date cache does not carry over between rows;
    // use LineFormat directly for many rows.
    LineFormat(layout, processed).write(row, out);
    return out.line;
}

QString sampleLine(const std::vector<ExportField>& fields, const QString& delimiter, const QString& datePattern,
                   const QString& timePattern)
{
    const QString sep = delimiterText(delimiter);
    TextOut out(kSampleChars);
    for (size_t n = 0; n < fields.size(); ++n) {
        const ExportField& f = fields[n];
        QString sample;
        int nominal = 0;
        if (f.kind == QLatin1String("UID")) {
            sample = QStringLiteral("0000001");
            nominal = 12;
        } else if (f.kind == QLatin1String("Gorvask ID")) {
            sample = QStringLiteral("02");
            nominal = 3;
        } else if (f.kind == QLatin1String("Group")) {
            sample = QStringLiteral("03");
            nominal = 3;
        } else if (f.kind == QLatin1String("Date")) {
            // The date and time samples are the pattern texts themselves, such as "dd/MM/yyyy",
            // fitted as if 10 and 8 characters long.
            sample = datePattern;
            nominal = 10;
        } else if (f.kind == QLatin1String("Time")) {
            sample = timePattern;
            nominal = 8;
        } else if (f.kind == QLatin1String("Event")) {
            sample = QStringLiteral("01");
            nominal = 2;
        } else if (f.kind == QLatin1String("Space")) {
            sample = QStringLiteral(" ");
            nominal = 1;
        } else {
            // An unknown kind is skipped, and no delimiter of its own is written.
            continue;
        }
        fit(sample, nominal, fieldWidth(f.width), f.alignment, f.pad, out);
        if (n + 1 != fields.size())
            out.text(sep);
    }
    return out.line;
}

QString GetSimpleText(const ExportLayout& layout)
{
    return sampleLine(layout.fields, layout.delimiter, layout.dateFormat, layout.timeFormat);
}

}  // namespace att::exports
