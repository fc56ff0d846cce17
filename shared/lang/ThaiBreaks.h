#pragma once
// Where a line of Thai text may break. Thai writes words without blanks, so a plain word
// wrap never breaks a heading such as "ลากิจช่วงเช้า". Qt finds the word boundaries
// through libthai's dictionary when that library is there; words the dictionary does not
// know (the headings spell "ปฎิบัติ" with ฎ) and machines without it fall back to the
// suite's own table of the words its fixed headings are made of.

#include <QFont>
#include <QString>
#include <QStringList>

class QPaintDevice;

namespace att::shared {

// The text cut at every place where a line may break; the pieces joined give the text.
QStringList lineBreakPieces(const QString& text);

// The text set in lines no wider than `width` (device pixels of `device`, or screen
// pixels without one), breaking only between pieces; a piece wider than `width` gets a
// line of its own.
QStringList wrapPieces(const QString& text, const QFont& font, double width, QPaintDevice* device = nullptr);

// The text in at most `maxLines` lines no wider than `width`, in `font` or a smaller size
// of it (down to `smallest` of its point size): the font and lines that fit, or, when
// none fits, the smallest size's lines (the caller clips them).
struct FittedText {
    QFont font;
    QStringList lines;
    bool fits = false;
};
FittedText fitText(const QString& text, QFont font, double width, int maxLines, QPaintDevice* device = nullptr,
                   double smallest = 0.6);

}  // namespace att::shared
