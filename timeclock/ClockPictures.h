#pragma once
// The clock window's own pictures, drawn here: the window icon (windowed, full screen), the
// options icon, the tray icons (waiting, failure, success) and the wallpaper used when no
// picture file is chosen.

#include <QImage>
#include <QPixmap>
#include <QSize>

namespace att::timeclock {

// Picture `number` of the clock (see ClockPicture) at `size` pixels square.
QPixmap clockPicture(int number, int size = 32);
// The options icon.
QPixmap optionsPicture(int size = 32);
// The built-in wallpaper at `size`.
QImage defaultWallpaper(QSize size);

}  // namespace att::timeclock
