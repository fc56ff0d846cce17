#include "shared/lang/ThaiBreaks.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace att::shared {

namespace {

// The words of the suite's fixed headings and captions, for the pieces that the
// boundary finder leaves whole.
const char16_t* const kWords[] = {
    u"ปฎิบัติ", u"ปฏิบัติ", u"งาน",  u"ทำงาน", u"เช้า",   u"บ่าย",  u"ลา",      u"กิจ",    u"ช่วง",  u"มา",
    u"สาย",   u"ใน",     u"เกิน", u"นอก",  u"เวลา",   u"ออก",  u"ก่อน",    u"วัน",    u"หยุด",  u"รวม",
    u"ชั่วโมง", u"พักร้อน", u"ป่วย", u"ล่วง",  u"สัมมนา", u"ไม่",   u"ระบุ",    u"ขาด",   u"ปกติ",  u"ชื่อ",
    u"พนักงาน", u"แผนก", u"ตำแหน่ง", u"เข้า", u"สรุป",   u"นาที",  u"จำนวน",  u"หมายเหตุ", u"ประเภท", u"ลำดับที่",
    u"สถานะ", u"ประมวลผล", u"สามารถ", u"ได้", u"การ",   u"ประจำ", u"ข้อมูล",  u"เดือน",  u"ปี",    u"นามสกุล",
};

bool isThai(QChar c)
{
    return c.unicode() >= 0x0E00 && c.unicode() <= 0x0E7F;
}

// `piece` cut into words of the table, or nothing when it is not made of them only.
// Longest words first at each place, with backtracking.
QStringList tableWords(const QString& piece)
{
    const qsizetype n = piece.size();
    // from[i]: where the word that ends at i starts, on a cut of piece[0, i) into words
    std::vector<qsizetype> from(size_t(n) + 1, -1);
    std::vector<bool> reached(size_t(n) + 1, false);
    reached[0] = true;
    for (qsizetype i = 0; i < n; ++i) {
        if (!reached[size_t(i)])
            continue;
        for (const char16_t* w : kWords) {
            const QString word = QString::fromUtf16(w);
            const qsizetype end = i + word.size();
            if (end > n || reached[size_t(end)] || QStringView(piece).mid(i, word.size()) != word)
                continue;
            // A word must not leave a combining mark to the next one.
            if (end < n && QChar::category(piece.at(end).unicode()) == QChar::Mark_NonSpacing)
                continue;
            reached[size_t(end)] = true;
            from[size_t(end)] = i;
        }
    }
    if (!reached[size_t(n)] || n == 0)
        return {};
    QStringList words;
    for (qsizetype end = n; end > 0; end = from[size_t(end)])
        words.prepend(piece.mid(from[size_t(end)], end - from[size_t(end)]));
    return words;
}

}  // namespace

QStringList lineBreakPieces(const QString& text)
{
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qsizetype last = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype at = finder.position();
        if (at > last)
            pieces << text.mid(last, at - last);
        last = at;
    }
    if (last < text.size())
        pieces << text.mid(last);

    // Thai runs that the finder left whole: the table's words, where they make up the run.
    QStringList out;
    for (const QString& piece : pieces) {
        qsizetype start = 0;
        while (start < piece.size() && !isThai(piece.at(start)))
            ++start;
        qsizetype end = piece.size();
        while (end > start && !isThai(piece.at(end - 1)))
            --end;
        const QStringList words = end - start > 1 ? tableWords(piece.mid(start, end - start)) : QStringList();
        if (words.size() < 2) {
            out << piece;
            continue;
        }
        QStringList cut = words;
        cut.first().prepend(piece.left(start));
        cut.last().append(piece.mid(end));
        out << cut;
    }
    return out;
}

QStringList wrapPieces(const QString& text, const QFont& font, double width, QPaintDevice* device)
{
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    QStringList lines;
    QString line;
    for (const QString& piece : lineBreakPieces(text)) {
        const QString longer = line + piece;
        if (line.isEmpty() || metrics.horizontalAdvance(longer.trimmed()) <= width) {
            line = longer;
            continue;
        }
        lines << line.trimmed();
        line = piece;
    }
    if (!line.trimmed().isEmpty() || lines.isEmpty())
        lines << line.trimmed();
    return lines;
}

FittedText fitText(const QString& text, QFont font, double width, int maxLines, QPaintDevice* device, double smallest)
{
    const double full = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
    FittedText out;
    for (double size = full; size >= full * smallest - 1e-9; size -= full * 0.05) {
        font.setPointSizeF(size);
        const QStringList lines = wrapPieces(text, font, width, device);
        const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
        const bool fits = lines.size() <= maxLines && std::all_of(lines.begin(), lines.end(), [&](const QString& l) {
                              return metrics.horizontalAdvance(l) <= width;
                          });
        out = {font, lines, fits};
        if (fits)
            break;
    }
    return out;
}

}  // namespace att::shared
