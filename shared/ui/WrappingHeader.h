#pragma once
// A horizontal header for grids with Thai column headings: each heading in up to two
// lines broken between words, in a smaller size where it still does not fit its column,
// and never painted into the next column. The model's tool tip of a header, where it has
// one, shows the whole heading.

#include <QHeaderView>

namespace att::shared {

class WrappingHeader : public QHeaderView {
public:
    explicit WrappingHeader(QWidget* parent = nullptr) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

}  // namespace att::shared
