#include "export/ExportLine.h"

#include "terminaltool/ToolHelpers.h"

namespace att::exports {

QString delimiterText(const QString& delimiter)
{
    return delimiter == QLatin1String("TAB") ? QStringLiteral("\t") : delimiter;
}

QString formatDate(const QString& wDate, const QString& era, const QString& pattern)
{
    const QString day = wDate.right(2);
    const QString month = wDate.mid(5, 2);
    const QString four = wDate.left(4);
    const int y = four.toInt();
    QString year = four;
    if (era == QLatin1String("TH")) {
        if (y <= 2500)
            year = QString::number(y + 543);
    } else if (y > 2500) {
        year = QString::number(y - 543);
    }
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QStringView rest = QStringView(pattern).mid(i);
        if (rest.startsWith(QLatin1String("yyyy"))) {
            out += year;
            i += 4;
        } else if (rest.startsWith(QLatin1String("yy"))) {
            out += year.right(2);
            i += 2;
        } else if (rest.startsWith(QLatin1String("dd"))) {
            out += day;
            i += 2;
        } else if (rest.startsWith(QLatin1String("MM"))) {
            out += month;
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
    return pattern == QLatin1String("HH:mm") ? wTime.left(5) : wTime.left(8);
}

namespace {

// Fits `value` into field `n` of the layout (its width, alignment and pad).
QString fitted(QString value, qsizetype length, const ExportField& f)
{
    return terminaltool::AlignText(value, int(length), fieldWidth(f.width), f.alignment, f.pad);
}

QString eventText(const ExportLayout& layout, const WorkRow& row, bool processed)
{
    if (!processed)
        return row.Status;
    if (layout.inOnly == 0 && layout.outOnly == 0) {
        if (row.Status == QLatin1String("1"))
            return layout.inCode;
        if (row.Status == QLatin1String("2"))
            return layout.outCode;
        return QStringLiteral("0");
    }
    return layout.inOnly == 1 ? layout.inCode : layout.outCode;
}

}  // namespace

QString GetDatabaseExport(const ExportLayout& layout, const WorkRow& row, bool processed)
{
    const QString delimiter = delimiterText(layout.delimiter);
    QString line;
    const size_t count = layout.fields.size();
    for (size_t n = 0; n < count; ++n) {
        const ExportField& f = layout.fields[n];
        const QString sep = n + 1 == count ? QString() : delimiter;
        QString value;
        if (f.kind == QLatin1String("UID"))
            value = row.HID;
        else if (f.kind == QLatin1String("Gorvask ID"))
            value = row.FID;
        else if (f.kind == QLatin1String("Group"))
            value = row.GID;
        else if (f.kind == QLatin1String("Date"))
            value = formatDate(row.wDate, layout.yearEra, layout.dateFormat);
        else if (f.kind == QLatin1String("Time"))
            value = formatTime(row.wTime, layout.timeFormat);
        else if (f.kind == QLatin1String("Event")) {
            line += eventText(layout, row, processed) + sep;
            continue;
        } else if (f.kind == QLatin1String("Space"))
            value = QStringLiteral(" ");
        else
            continue;  // a kind the layout does not know adds nothing
        line += fitted(value, value.size(), f) + sep;
    }
    return line;
}

QString sampleLine(const std::vector<ExportField>& fields, const QString& delimiter, const QString& datePattern,
                   const QString& timePattern)
{
    const QString sep = delimiterText(delimiter);
    QString line;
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
            continue;
        }
        line += fitted(sample, nominal, f) + (n + 1 == fields.size() ? QString() : sep);
    }
    return line;
}

QString GetSimpleText(const ExportLayout& layout)
{
    return sampleLine(layout.fields, layout.delimiter, layout.dateFormat, layout.timeFormat);
}

}  // namespace att::exports
