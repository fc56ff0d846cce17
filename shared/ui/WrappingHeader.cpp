/*
 * Paints each header section in two parts. The style draws the section without text. Then the
 * heading is drawn as fitText splits and scales it, centred and clipped inside the section. The
 * size hint asks for enough height for two lines.
 */
#include "shared/ui/WrappingHeader.h"

#include "shared/lang/ThaiBreaks.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace att::shared {

namespace {

constexpr int kMargin = 3;
constexpr int kLines = 2;

}  // namespace

void WrappingHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    // Text cleared so the style paints only the section's background and frame.
    opt.text.clear();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    // Three pixels of margin at each side and one at top and bottom; the clip keeps text out of
    // the next column.
    const QRect inside = rect.adjusted(kMargin, 1, -kMargin, -1);
    const FittedText fitted = fitText(text, font(), inside.width(), kLines);
    painter->save();
    painter->setClipRect(inside);
    painter->setFont(fitted.font);
    painter->setPen(palette().color(QPalette::ButtonText));
    const int h = QFontMetrics(fitted.font).lineSpacing();
    // Centres the block of lines vertically. For example, two lines of spacing 16 start 16 pixels
    // above the centre.
    int y = inside.center().y() - h * int(fitted.lines.size()) / 2;
    for (const QString& line : fitted.lines) {
        painter->drawText(QRect(inside.left(), y, inside.width(), h), Qt::AlignCenter, line);
        y += h;
    }
    painter->restore();
}

QSize WrappingHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // At least two line spacings plus 6. For example, spacing 15 gives a minimum height of 36.
    size.setHeight(std::max(size.height(), QFontMetrics(font()).lineSpacing() * kLines + 6));
    return size;
}

}  // namespace att::shared
