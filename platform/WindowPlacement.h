#pragma once
// Where a small helper window goes beside the window it serves, as plain arithmetic on
// rectangles so that it does not depend on a screen or a window manager.

#include <QMargins>
#include <QRect>
#include <QSize>

namespace att::platform {

// The frame rectangle (title bar and borders included) for a window of client size
// `size` whose window manager adds `frame` around it, beside the window whose frame is
// `served`, on the screen area `available` (the screen less its panels and docks).
// To the right of `served`, else to its left, at the height of its top; where neither
// side has room, over its lower right corner at the right edge of `available` (clear of
// its title bar and menus). The whole frame stays inside
// `available`; a frame larger than `available` keeps its top left corner (the title bar)
// inside it.
QRect frameBeside(const QRect& available, const QMargins& frame, const QSize& size, const QRect& served,
                  int gap = 8);

}  // namespace att::platform
