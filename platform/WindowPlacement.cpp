#include "platform/WindowPlacement.h"

#include <algorithm>

namespace att::platform {

namespace {

// `from` moved into [low, high - length], or to `low` when the length does not fit.
int within(int from, int length, int low, int high) { return std::max(low, std::min(from, high - length)); }

}  // namespace

QRect frameBeside(const QRect& available, const QMargins& frame, const QSize& size, const QRect& served, int gap)
{
    const QSize outer = size.grownBy(frame);
    const int availLeft = available.left();
    const int availEnd = available.left() + available.width();  // one past the last column
    const int right = served.left() + served.width() + gap;
    const int left = served.left() - gap - outer.width();
    int x;
    int y = served.top();
    if (right + outer.width() <= availEnd) {
        x = right;
    } else if (left >= availLeft) {
        x = left;
    } else {
        // Over the served window's lower right corner, clear of its title bar and menus.
        x = availEnd - outer.width();
        y = served.top() + served.height() - outer.height();
    }
    x = within(x, outer.width(), availLeft, availEnd);
    y = within(y, outer.height(), available.top(), available.top() + available.height());
    return QRect(QPoint(x, y), outer);
}

}  // namespace att::platform
